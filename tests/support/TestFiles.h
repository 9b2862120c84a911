/* SPDX-License-Identifier: Zlib */
// Files, folders and paths shared by the test programs.
#ifndef PELLICOR_TESTS_TESTFILES_H
#define PELLICOR_TESTS_TESTFILES_H

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pellicor.h"

namespace pellicor {
namespace test {

namespace fs = std::filesystem;
typedef std::basic_string<pellicor_char16> PathString;

// The path as the library takes it (UTF-16).
PathString ToLibraryPath(const fs::path &path);
// A UTF-8 string as UTF-16 units, for paths built by hand (any units,
// unpaired surrogates included, can be appended afterwards).
PathString Utf16(const std::string &utf8);

// A fresh folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const fs::path &Path() const { return m_path; }
    fs::path operator/(const std::string &name) const { return m_path / fs::u8path(name); }

private:
    fs::path m_path;
};

// Makes the process work in another folder for its scope.
class CurrentFolder {
public:
    explicit CurrentFolder(const fs::path &path);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder &) = delete;
    CurrentFolder &operator=(const CurrentFolder &) = delete;

private:
    fs::path m_previous;
};

std::vector<uint8_t> ReadBytes(const fs::path &path);
void WriteBytes(const fs::path &path, const std::vector<uint8_t> &bytes);
// Writes CleanStream(nPacks) as a source and returns its bytes.
std::vector<uint8_t> WriteCleanSource(const fs::path &path, int nPacks);
// Whether anything stands at path; false where it cannot be told.
bool Exists(const fs::path &path);

// A real stream made by tests/data/make-streams.sh ("ntsc.vob", "pal.vob"),
// or an empty path when it was not made (ffmpeg missing).
fs::path StreamPath(const std::string &name);
#define PELLICOR_REQUIRE_STREAM(var, name)                                                                             \
    const ::pellicor::test::fs::path var = ::pellicor::test::StreamPath(name);                                         \
    if (var.empty())                                                                                                   \
    GTEST_SKIP() << "real stream " << name << " missing: ffmpeg is needed to make it (scripts/install-deps.sh)"

// A scratch stream for a job's diagnostic lines, in a fresh temporary
// folder (the C run-time's tmpfile writes to the drive's root on Windows,
// and its names collide between processes).
class ScratchStream {
public:
    ScratchStream();
    ~ScratchStream();
    ScratchStream(const ScratchStream &) = delete;
    ScratchStream &operator=(const ScratchStream &) = delete;
    std::FILE *Get() const { return m_fp; }
    // Everything written so far, read from the start.
    std::string ReadAll();

private:
    TempDir m_dir;
    std::FILE *m_fp;
};

} // namespace test
} // namespace pellicor

#endif
