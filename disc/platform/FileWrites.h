/* SPDX-License-Identifier: Zlib */
// What the disc's navigation writes: IFO files and the folders they go in,
// the IFO bytes it hands the disc library in a folder of their own, and the
// VOB parts of a repaired copy it mends sector by sector. Never the disc
// it reads. Error numbers are the OS's; ErrorText tells them.
#ifndef PELLICOR_DISC_PLATFORM_FILEWRITES_H
#define PELLICOR_DISC_PLATFORM_FILEWRITES_H

#include <cstdint>
#include <string>

namespace pellicor {
namespace disc {

// Writes strBytes as the whole of the file, made or cut to nothing first:
// 0, or the error number.
int WriteWholeFile(const std::string &strPath, const std::string &strBytes);
// Makes the folder; one that is there already counts as made. 0, or the
// error number.
int MakeFolder(const std::string &strPath);
// Makes a new folder in the system's temporary folder, named after
// strPrefix and one only this user may enter on POSIX: 0 with its path in
// strFolder, or the error number.
int MakeTemporaryFolder(const std::string &strPrefix, std::string &strFolder);
void RemoveFile(const std::string &strPath);
void RemoveFolder(const std::string &strPath);

// A file read and, when opened so, written at offsets.
class RewritableFile {
public:
    RewritableFile() {}
    ~RewritableFile() { Close(); }
    RewritableFile(const RewritableFile &) = delete;
    RewritableFile &operator=(const RewritableFile &) = delete;

    // For reading, and for writing too with bWrite: 0, or the error number.
    int Open(const std::string &strPath, bool bWrite);
    void Close();
    // Its length; -1 when it cannot be told.
    int64_t Size() const;
    // All nLen bytes at llOffset: false when they could not be read or
    // written whole.
    bool ReadAt(void *pBuf, uint32_t nLen, int64_t llOffset) const;
    bool WriteAt(const void *pBuf, uint32_t nLen, int64_t llOffset) const;

private:
    intptr_t m_nHandle = -1; // a descriptor on POSIX, a HANDLE on Windows
};

} // namespace disc
} // namespace pellicor

#endif
