/* SPDX-License-Identifier: Zlib */
// A file object that also tells whether it holds a stream.
#ifndef PELLICOR_TESTS_JOB_FILEPROBE_H
#define PELLICOR_TESTS_JOB_FILEPROBE_H

#include <string>

#include "TestFiles.h"
#include "file/FileEx.h"

namespace pellicor {
namespace test {

class FileProbe : public FileEx {
public:
    // Stays false for an accepted ".iso:" member path, although Open returned 1.
    bool HasStream() const { return m_fp != nullptr; }
    int Open(const PathString &path, const char *pszMode) { return FileEx::Open(path.c_str(), pszMode); }
    int Open(const fs::path &path, const char *pszMode) { return Open(ToLibraryPath(path), pszMode); }
};

// The buffer is cut to the count Read returns: asking for 100 bytes with 3 left gives 3
// characters, and at the end of the file an empty string.
inline std::string ReadString(FileEx &file, uint32_t nLen)
{
    std::string text(nLen, '\0');
    text.resize(file.Read(&text[0], nLen));
    return text;
}

// Counts direct entries only, without descending into subfolders.
inline size_t CountEntries(const fs::path &folder)
{
    size_t n = 0;
    for (fs::directory_iterator it(folder), end; it != end; ++it)
        ++n;
    return n;
}

} // namespace test
} // namespace pellicor

#endif
