// SPDX-License-Identifier: Zlib
#include "RepairReference.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace pellicor {
namespace test {

// Throws on failure because gtest's fatal assertions need a function that returns void. The bytes
// are in memory before the temporary folder goes away with dir.
Bytes FullRepair(const fs::path &src)
{
    TempDir dir;
    RunResult r = RepairFile(src, dir / "full.vob");
    if (r.nRetCode != REPAIR_OK)
        throw std::runtime_error(std::string("reference repair failed: ") + PellicorRetCodeName(r.nRetCode));
    return ReadBytes(dir / "full.vob");
}

Bytes ReadIfExists(const fs::path &path)
{
    // One read of the whole file: the stop tests read thousands of targets.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // A file that cannot be opened gives the same empty result as an empty one, so a caller that
    // must tell them apart asks fs::exists as well.
    if (!in)
        return Bytes();
    // The stream was opened at its end, so the position is the file size; the seek then goes back
    // for the read.
    Bytes bytes(size_t(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!in)
        throw std::runtime_error("cannot read " + path.u8string());
    return bytes;
}

::testing::AssertionResult IsPrefixOf(const Bytes &target, const Bytes &full, bool bPartialTail)
{
    if (!bPartialTail && target.size() % PACK_SIZE != 0)
        return ::testing::AssertionFailure() << "target of " << target.size() << " bytes is not whole packs";
    // Has to come before std::mismatch, which takes no end for full and would run past it with a
    // longer target. An empty target passes every check.
    if (target.size() > full.size())
        return ::testing::AssertionFailure()
               << "target of " << target.size() << " bytes is longer than the full repair (" << full.size() << ")";
    const auto diff = std::mismatch(target.begin(), target.end(), full.begin());
    if (diff.first != target.end()) {
        const size_t i = size_t(diff.first - target.begin());
        return ::testing::AssertionFailure()
               << "target differs from the full repair at byte " << i << " (pack " << i / PACK_SIZE << ")";
    }
    return ::testing::AssertionSuccess();
}

fs::path ConcatStream(const fs::path &stream, int copies, const fs::path &out)
{
    Bytes one = ReadBytes(stream);
    Bytes all;
    // Reserves the final size once, so appending the copies does not reallocate.
    all.reserve(one.size() * size_t(copies));
    for (int i = 0; i < copies; ++i)
        all.insert(all.end(), one.begin(), one.end());
    WriteBytes(out, all);
    return out;
}

} // namespace test
} // namespace pellicor
