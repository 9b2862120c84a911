// SPDX-License-Identifier: Zlib
#include "TestFiles.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#include "SourceBytes.h"

namespace pellicor {
namespace test {

// Gives tests their paths, files and temporary folders, and puts things back through destructors.
// TempDir and CurrentFolder undo their change when they go out of scope, and ScratchStream builds
// on TempDir to hold an open file. ReadBytes, WriteBytes and the constructors throw when they
// fail, while Exists, StreamPath and the destructors use error codes for their file system calls.
PathString ToLibraryPath(const fs::path &path)
{
#if defined(_WIN32)
    return path.wstring();
#else
    return path.u16string();
#endif
}

PathString Utf16(const std::string &utf8)
{
    return ToLibraryPath(fs::u8path(utf8));
}

TempDir::TempDir()
{
    std::random_device rd;
    std::mt19937_64 rng(rd());
    fs::path base = fs::temp_directory_path();
    for (int i = 0; i < 100; ++i) {
        fs::path p = base / ("pellicor-test-" + std::to_string(rng()));
        // create_directory returns false when the folder already exists, so a name that is taken
        // leads to another draw and a folder in use is not adopted.
        if (fs::create_directory(p)) {
            m_path = p;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

CurrentFolder::CurrentFolder(const fs::path &path) : m_previous(fs::current_path())
{
    fs::current_path(path);
}

CurrentFolder::~CurrentFolder()
{
    std::error_code ec;
    fs::current_path(m_previous, ec);
}

std::vector<uint8_t> ReadBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.u8string());
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.u8string());
}

std::vector<uint8_t> WriteCleanSource(const fs::path &path, int nPacks)
{
    const std::vector<uint8_t> bytes = CleanStream(nPacks);
    WriteBytes(path, bytes);
    return bytes;
}

bool Exists(const fs::path &path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

fs::path StreamPath(const std::string &name)
{
    const char *dir = std::getenv("PELLICOR_TEST_STREAMS");
    if (!dir || !*dir)
        return fs::path();
    fs::path p = fs::u8path(dir) / name;
    std::error_code ec;
    return fs::is_regular_file(p, ec) ? p : fs::path();
}

ScratchStream::ScratchStream() : m_fp(nullptr)
{
#if defined(_WIN32)
    m_fp = _wfopen((m_dir.Path() / "lines.txt").wstring().c_str(), L"w+b");
#else
    m_fp = std::fopen((m_dir.Path() / "lines.txt").c_str(), "w+b");
#endif
    if (!m_fp)
        throw std::runtime_error("no scratch file for the diagnostic lines");
}

ScratchStream::~ScratchStream()
{
    // Runs before m_dir is destroyed, so the file is closed by the time its folder is removed;
    // Windows would refuse to delete it while open.
    std::fclose(m_fp);
}

std::string ScratchStream::ReadAll()
{
    std::string text;
    // C requires a flush or a reposition between writing and reading the same stream.
    std::fflush(m_fp);
    std::rewind(m_fp);
    char buf[4096];
    size_t n;
    // Reading up to end of file also lets a job write on afterwards without a seek, so the lines
    // of several runs add up.
    while ((n = std::fread(buf, 1, sizeof buf, m_fp)) > 0)
        text.append(buf, n);
    return text;
}

} // namespace test
} // namespace pellicor
