/* SPDX-License-Identifier: Zlib */
// UTF-16 <-> UTF-8, the POSIX side's "ANSI code page".
#ifndef PELLICOR_PLATFORM_POSIX_UTF8_H
#define PELLICOR_PLATFORM_POSIX_UTF8_H

#include <cstddef>
#include <cstdint>

#include "../Stream.h"

namespace pellicor {
namespace platform {

// Decodes the code point at pSrc[*pIndex] and advances *pIndex past it.
// An unpaired surrogate yields -1 (and advances by one unit).
inline int32_t NextCodePoint(const WChar *pSrc, int nUnits, int *pIndex)
{
    uint32_t u = static_cast<uint16_t>(pSrc[(*pIndex)++]);
    if (u < 0xD800 || u > 0xDFFF)
        return static_cast<int32_t>(u);
    if (u <= 0xDBFF && *pIndex < nUnits) {
        uint32_t v = static_cast<uint16_t>(pSrc[*pIndex]);
        if (v >= 0xDC00 && v <= 0xDFFF) {
            ++*pIndex;
            return static_cast<int32_t>(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        }
    }
    return -1;
}

// Encodes one code point; returns its byte count (1 to 4). pDst has room
// for 4 bytes.
inline int EncodeUtf8(uint32_t c, char *pDst)
{
    unsigned char *p = reinterpret_cast<unsigned char *>(pDst);
    if (c < 0x80) {
        p[0] = static_cast<unsigned char>(c);
        return 1;
    }
    if (c < 0x800) {
        p[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        p[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        p[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        p[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        p[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 3;
    }
    p[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
    p[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    p[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    p[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 4;
}

} // namespace platform
} // namespace pellicor

#endif
