// SPDX-License-Identifier: Zlib
// The pack rule against a plain walk written from the layout alone, and the
// start-code search against a byte-by-byte one, over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "repair/PackLayout.h"

using namespace pellicor;

namespace {

// A pack: 00 00 01 BA, '01' in the top bits of byte 4, a 14-byte header and
// pack_stuffing_length (low three bits of byte 13) stuffing bytes, then
// packets of a 6-byte head (00 00 01, stream id, 16-bit length) and that
// many bytes, the last ending exactly with byte 2047.
bool ReferencePack(const uint8_t *p)
{
    static const uint8_t kStart[4] = {0x00, 0x00, 0x01, 0xBA};
    if (std::memcmp(p, kStart, 4) != 0 || (p[4] >> 6) != 1)
        return false;
    long pos = 14 + (p[13] & 7);
    for (;;) {
        if (pos == 2048)
            return true;
        if (pos + 6 > 2048)
            return false;
        if (p[pos] != 0 || p[pos + 1] != 0 || p[pos + 2] != 1)
            return false;
        pos += 6 + p[pos + 4] * 256 + p[pos + 5];
    }
}

int32_t ReferenceFind(const uint8_t *p, int32_t nFrom, int32_t nTo)
{
    for (int32_t c = nFrom; c < nTo; ++c)
        if (p[c] == 0x00 && p[c + 1] == 0x00 && p[c + 2] == 0x01 && p[c + 3] == 0xBA)
            return c;
    return nTo;
}

void Check(bool bAgree)
{
    if (!bAgree)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    // An exact-size copy: a read past the end is a sanitizer report.
    std::vector<uint8_t> buf(pData, pData + nSize);
    if (nSize < size_t(PACK_SIZE)) {
        std::vector<uint8_t> pack(PACK_SIZE, 0);
        std::copy(buf.begin(), buf.end(), pack.begin());
        Check(IsValidPack(pack.data()) == ReferencePack(pack.data()));
    } else {
        // Every offset with a whole pack after it, up to a bound that keeps
        // one input cheap.
        const size_t nLast = std::min(nSize - PACK_SIZE, size_t(8192));
        for (size_t c = 0; c <= nLast; ++c)
            Check(IsValidPack(buf.data() + c) == ReferencePack(buf.data() + c));
        const size_t c = nSize - PACK_SIZE; // the pack that ends the buffer
        Check(IsValidPack(buf.data() + c) == ReferencePack(buf.data() + c));
    }

    if (nSize >= 3 && nSize < size_t(INT32_MAX)) {
        // Bytes p[nFrom] to p[nTo + 2] must be readable.
        const int32_t nMaxTo = int32_t(nSize) - 3;
        Check(FindPackStartCode(buf.data(), 0, nMaxTo) == ReferenceFind(buf.data(), 0, nMaxTo));
        if (nSize >= 4) {
            const uint32_t a = uint32_t(buf[0]) | uint32_t(buf[1]) << 8, b = uint32_t(buf[2]) | uint32_t(buf[3]) << 8;
            const int32_t nFrom = int32_t(a % uint32_t(nMaxTo + 1));
            const int32_t nTo = nFrom + int32_t(b % uint32_t(nMaxTo - nFrom + 1));
            Check(FindPackStartCode(buf.data(), nFrom, nTo) == ReferenceFind(buf.data(), nFrom, nTo));
        }
    }
    return 0;
}
