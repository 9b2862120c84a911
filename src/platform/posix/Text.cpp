// SPDX-License-Identifier: Zlib
#include "../Text.h"

#include <cstring>

#include "Utf8.h"

namespace pellicor {
namespace platform {

int WideToAnsi(const WChar *pszSrc, int nSrcUnits, char *pDst, int nDstBytes)
{
    int nOut = 0;
    int i = 0;
    while (i < nSrcUnits) {
        int32_t c = NextCodePoint(pszSrc, nSrcUnits, &i);
        char bytes[4];
        // An unpaired surrogate becomes a single '?'; the comma expression stores it and yields
        // its length, 1.
        int n = c < 0 ? (bytes[0] = '?', 1) : EncodeUtf8(static_cast<uint32_t>(c), bytes);
        // A character is written whole or not at all. When one does not fit the result is 0,
        // though pDst already holds those before it.
        if (nOut + n > nDstBytes)
            return 0;
        std::memcpy(pDst + nOut, bytes, static_cast<size_t>(n));
        nOut += n;
    }
    return nOut;
}

// Invalid sequences become U+FFFD, one per offending byte.
int AnsiToWide(const char *pszSrc, WChar *pDst, int nDstUnits)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(pszSrc);
    int nOut = 0;
    for (;;) {
        uint32_t c = *p;
        // The lead byte gives the number of trailing bytes: 0xE2 gives 2. A stray continuation
        // byte, or 0xF8 and above, gives -1.
        int nTrail = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        int nUsed = 1;
        if (nTrail < 0) {
            c = 0xFFFD;
        } else if (nTrail > 0) {
            // Keeps the lead byte's payload bits: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3
            // trailing bytes.
            uint32_t v = c & (0x3F >> nTrail);
            int k = 1;
            // The terminator is no continuation byte, so a sequence cut short by the end of the
            // string stops here and nothing past it is read.
            for (; k <= nTrail && (p[k] & 0xC0) == 0x80; ++k)
                v = (v << 6) | (p[k] & 0x3F);
            static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
            // Refuses truncated and overlong forms, values past U+10FFFF and encoded surrogates.
            // nUsed stays 1, so decoding resumes at the very next byte. C0 80 decodes to 0, below
            // the minimum 0x80, and is refused.
            if (k <= nTrail || v < kMin[nTrail] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
                c = 0xFFFD;
            } else {
                c = v;
                nUsed = nTrail + 1;
            }
        }
        int nNeed = c >= 0x10000 ? 2 : 1;
        if (nOut + nNeed > nDstUnits)
            return 0;
        if (nNeed == 2) {
            // U+1F600 leaves 0xF600 after the subtraction: the high ten bits 0x3D give D83D, the
            // low ten 0x200 give DE00.
            pDst[nOut++] = static_cast<WChar>(0xD800 + ((c - 0x10000) >> 10));
            pDst[nOut++] = static_cast<WChar>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            pDst[nOut++] = static_cast<WChar>(c);
        }
        // Tested after the write, so that the terminator is converted and counted too.
        if (*p == 0)
            return nOut;
        p += nUsed;
    }
}

int AsciiStrnicmp(const char *pszA, const char *pszB, size_t nCount)
{
    for (size_t i = 0; i < nCount; ++i) {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII whatever the sign of char.
        int a = static_cast<unsigned char>(pszA[i]);
        int b = static_cast<unsigned char>(pszB[i]);
        if (a >= 'A' && a <= 'Z')
            a += 'a' - 'A';
        if (b >= 'A' && b <= 'Z')
            b += 'a' - 'A';
        if (a != b)
            return a - b;
        // Both strings end here; going on would read past their terminators.
        if (a == 0)
            return 0;
    }
    return 0;
}

} // namespace platform
} // namespace pellicor
