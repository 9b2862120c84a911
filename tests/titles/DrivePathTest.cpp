// SPDX-License-Identifier: Zlib
// How pellicor.exe tells a drive from a folder or a file among the paths it
// is given.
#include <gtest/gtest.h>

#include "DrivePath.h"

using pellicor::disc::DriveDevicePath;

TEST(DrivePath, TakesALetterAndColonOrTheDevicePathForTheDrive)
{
    const struct {
        const char *pszGiven;
        const char *pszDevice;
    } kCases[] = {
        {"D:", "\\\\.\\D:"},
        {"d:", "\\\\.\\D:"},
        {"\\\\.\\E:", "\\\\.\\E:"},
        {"//./e:", "\\\\.\\E:"},
        {"\\\\.\\z:", "\\\\.\\Z:"},
        // The drive's root folder, a folder on it, and what is no drive.
        {"D:\\", ""},
        {"D:/", ""},
        {"D:VIDEO_TS", ""},
        {"\\\\.\\D:\\", ""},
        {"\\\\?\\D:", ""},
        {"\\\\.\\PhysicalDrive0", ""},
        {"1:", ""},
        {"DD:", ""},
        {"dvd.iso", ""},
        {"", ""},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(DriveDevicePath(c.pszGiven), c.pszDevice) << c.pszGiven;
}
