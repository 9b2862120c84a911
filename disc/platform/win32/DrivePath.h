/* SPDX-License-Identifier: Zlib */
// A drive as the command is given it: "D:" (which to Windows alone would
// be the current folder of that drive) or the device path "\\.\D:" itself.
// "D:\" stays the drive's root folder. Header-only, so that tests can
// parse paths without the rest of the component.
#ifndef PELLICOR_DISC_PLATFORM_WIN32_DRIVEPATH_H
#define PELLICOR_DISC_PLATFORM_WIN32_DRIVEPATH_H

#include <string>

namespace pellicor {
namespace disc {

// "\\.\D:" for a path that names drive D as a device, with either kind of
// slash and either case of letter; empty for every other path.
inline std::string DriveDevicePath(const std::string &strPath)
{
    auto isSlash = [](char c) { return c == '\\' || c == '/'; };
    auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    std::string strLetter;
    if (strPath.size() == 2 && isLetter(strPath[0]) && strPath[1] == ':')
        strLetter = strPath.substr(0, 1);
    else if (strPath.size() == 6 && isSlash(strPath[0]) && isSlash(strPath[1]) && strPath[2] == '.' &&
             isSlash(strPath[3]) && isLetter(strPath[4]) && strPath[5] == ':')
        strLetter = strPath.substr(4, 1);
    if (strLetter.empty())
        return std::string();
    if (strLetter[0] >= 'a')
        strLetter[0] = char(strLetter[0] - 'a' + 'A');
    return "\\\\.\\" + strLetter + ":";
}

} // namespace disc
} // namespace pellicor

#endif
