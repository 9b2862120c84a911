// SPDX-License-Identifier: Zlib
#include "ReadOnlyFile.h"

#include <windows.h>
#include <winioctl.h>

#include "DrivePath.h"
#include "ReadFully.h"
#include "Wide.h"

namespace pellicor {
namespace disc {

// Reads a file or a drive through one Win32 handle, kept as an integer that is -1 while nothing is
// open. Open sets the handle and the drive flag together and Close resets both; Kind and Size
// answer from them. ReadAt passes the handle on unchecked, so it needs a successful Open first.
static HANDLE HandleOf(intptr_t n)
{
    return reinterpret_cast<HANDLE>(n);
}

int ReadOnlyFile::Open(const std::string &strPath)
{
    // Closing first keeps a second Open from leaking the old handle, and leaves the object closed
    // if this one fails.
    Close();
    const std::string strDevice = DriveDevicePath(strPath);
    // Others may go on reading and writing the file; this reads only.
    const HANDLE h = CreateFileW(WideFromUtf8(strDevice.empty() ? strPath : strDevice).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return int(GetLastError());
    m_nHandle = reinterpret_cast<intptr_t>(h);
    m_bDevice = !strDevice.empty();
    return 0;
}

void ReadOnlyFile::Close()
{
    // The test makes a repeated Close harmless.
    if (m_nHandle != -1)
        CloseHandle(HandleOf(m_nHandle));
    m_nHandle = -1;
    m_bDevice = false;
}

PathKind ReadOnlyFile::Kind() const
{
    if (m_nHandle == -1)
        return PATH_OTHER;
    if (m_bDevice)
        return PATH_DEVICE;
    // A path can also open a pipe or a console, which GetFileType tells apart from a file on disk.
    return GetFileType(HandleOf(m_nHandle)) == FILE_TYPE_DISK ? PATH_FILE : PATH_OTHER;
}

int64_t ReadOnlyFile::Size() const
{
    if (m_nHandle == -1)
        return -1;
    // A drive's handle has no file size; the disc's length is asked of the
    // device.
    GET_LENGTH_INFORMATION length;
    DWORD nReturned = 0;
    // If the device does not give its length, the call below is tried too, and -1 is returned when
    // that fails as well.
    if (m_bDevice && DeviceIoControl(HandleOf(m_nHandle), IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &length,
                                     sizeof length, &nReturned, nullptr))
        return int64_t(length.Length.QuadPart);
    LARGE_INTEGER size;
    return GetFileSizeEx(HandleOf(m_nHandle), &size) ? int64_t(size.QuadPart) : -1;
}

uint32_t ReadOnlyFile::ReadAt(void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError) const
{
    return os::ReadFullyAt(HandleOf(m_nHandle), pBuf, nLen, llOffset, pnError);
}

} // namespace disc
} // namespace pellicor
