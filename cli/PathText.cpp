// SPDX-License-Identifier: Zlib
#include "PathText.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/PathSyntax.h"

namespace pellicor {
namespace cli {

// Length of the well-formed UTF-8 sequence at p (at most nLeft bytes), with
// its code point in *pCode, or 0 when the bytes there are not one.
static size_t DecodeOne(const unsigned char *p, size_t nLeft, uint32_t *pCode, bool bSurrogates = false)
{
    // The first byte is read before nLeft is looked at, so a caller must have at least one byte
    // left, as both loops below ensure.
    const uint32_t c = p[0];
    if (c < 0x80) {
        *pCode = c;
        return 1;
    }
    size_t nLen;
    // The smallest code point that needs this length; a lower value is an overlong form. C0 AF
    // would give 0x2F, below 0x80, and is refused.
    uint32_t nMin;
    uint32_t v;
    if ((c & 0xE0) == 0xC0) {
        nLen = 2, nMin = 0x80, v = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        nLen = 3, nMin = 0x800, v = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        nLen = 4, nMin = 0x10000, v = c & 0x07;
    } else {
        // A continuation byte (80 to BF) or F8 and above cannot start a sequence.
        return 0;
    }
    if (nLen > nLeft)
        return 0;
    for (size_t k = 1; k < nLen; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        v = (v << 6) | (p[k] & 0x3F);
    }
    // ED A0 80 decodes to 0xD800, a surrogate: it passes only when the caller asks for surrogates.
    if (v < nMin || v > 0x10FFFF || (!bSurrogates && v >= 0xD800 && v <= 0xDFFF))
        return 0;
    *pCode = v;
    return nLen;
}

String16 Utf8ToUtf16(const std::string &strText)
{
    String16 out;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(strText.data());
    size_t nLeft = strText.size();
    while (nLeft > 0) {
        uint32_t c;
        size_t n = DecodeOne(p, nLeft, &c, true);
        if (n == 0)
            break;
        // U+1F600 less 0x10000 is 0xF600: its upper bits, 0x3D, give D83D and its lower ten,
        // 0x200, give DE00.
        if (c >= 0x10000) {
            out.push_back(pellicor_char16(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(pellicor_char16(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(pellicor_char16(c));
        }
        p += n;
        nLeft -= n;
    }
    return out;
}

std::string Printable(const std::string &strText, bool bKeepControls)
{
    std::string out;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(strText.data());
    size_t nLeft = strText.size();
    while (nLeft > 0) {
        uint32_t c;
        size_t n = DecodeOne(p, nLeft, &c);
        // Only one byte is escaped and skipped, so decoding resumes at the very next byte and a
        // good character after a bad byte is kept. A lone surrogate comes out as three escapes,
        // since DecodeOne refuses it here.
        if (n == 0 || (!bKeepControls && (c < 0x20 || c == 0x7F))) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", p[0]);
            out += hex;
            n = 1;
        } else {
            out.append(reinterpret_cast<const char *>(p), n);
        }
        p += n;
        nLeft -= n;
    }
    return out;
}

// The path without the separators that end it; a root keeps its own.
static std::string WithoutTrailingSeparators(const std::string &strPath)
{
    std::string s = strPath;
    // One character after the drive is never removed, so "/" and "//" both end as "/", while "a//"
    // becomes "a".
    const size_t nKeep = DriveLength(s) + 1;
    while (s.size() > nKeep && IsPathSeparator(s.back()))
        s.pop_back();
    return s;
}

// The last separator after the drive, or npos.
static size_t LastSeparator(const std::string &s)
{
    const size_t nDrive = DriveLength(s);
    // i stands one past the character tested, so the unsigned count can go down to nDrive, even 0,
    // without wrapping.
    for (size_t i = s.size(); i > nDrive; --i)
        if (IsPathSeparator(s[i - 1]))
            return i - 1;
    return std::string::npos;
}

std::string JoinPath(const std::string &strDir, const std::string &strName)
{
    const std::string s = WithoutTrailingSeparators(strDir);
    // Only a root still ends in a separator here, so "/" and "x" give "/x", not "//x".
    return !s.empty() && IsPathSeparator(s.back()) ? s + strName : s + "/" + strName;
}

std::string BaseName(const std::string &strPath)
{
    const std::string s = WithoutTrailingSeparators(strPath);
    const size_t nDrive = DriveLength(s);
    const size_t nSep = LastSeparator(s);
    if (nSep == std::string::npos)
        return s.substr(nDrive);
    // With a separator found and just one character after the drive, the path is a root, which is
    // its own base name.
    return s.size() == nDrive + 1 ? s : s.substr(nSep + 1);
}

std::string DirName(const std::string &strPath)
{
    const std::string s = WithoutTrailingSeparators(strPath);
    const size_t nDrive = DriveLength(s);
    const size_t nSep = LastSeparator(s);
    if (nSep == std::string::npos)
        return s.substr(0, nDrive) + ".";
    // The separator right after the drive is the root and must stay: "/a" gives "/", not an empty
    // text.
    if (nSep == nDrive)
        return s.substr(0, nDrive + 1);
    return s.substr(0, nSep);
}

std::string InSentence(std::string s)
{
    // The second letter must be lower case, so "Cannot" changes but "I/O" and a single letter do
    // not. The casts matter because the ctype functions are undefined for negative char values.
    if (s.size() > 1 && std::isupper(static_cast<unsigned char>(s[0])) &&
        std::islower(static_cast<unsigned char>(s[1])))
        s[0] = char(std::tolower(static_cast<unsigned char>(s[0])));
    return s;
}

} // namespace cli
} // namespace pellicor
