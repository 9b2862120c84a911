#include "PathText.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "ErrorText.h"

namespace pellicor {
namespace cli {

// Length of the well-formed UTF-8 sequence at p (at most nLeft bytes), with
// its code point in *pCode, or 0 when the bytes there are not one.
static size_t DecodeOne(const unsigned char *p, size_t nLeft, uint32_t *pCode)
{
    const uint32_t c = p[0];
    if (c < 0x80) {
        *pCode = c;
        return 1;
    }
    size_t nLen;
    uint32_t nMin;
    uint32_t v;
    if ((c & 0xE0) == 0xC0) {
        nLen = 2, nMin = 0x80, v = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        nLen = 3, nMin = 0x800, v = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        nLen = 4, nMin = 0x10000, v = c & 0x07;
    } else {
        return 0;
    }
    if (nLen > nLeft)
        return 0;
    for (size_t k = 1; k < nLen; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        v = (v << 6) | (p[k] & 0x3F);
    }
    if (v < nMin || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return 0;
    *pCode = v;
    return nLen;
}

bool IsValidUtf8(const std::string &strText)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(strText.data());
    size_t nLeft = strText.size();
    while (nLeft > 0) {
        uint32_t c;
        size_t n = DecodeOne(p, nLeft, &c);
        if (n == 0)
            return false;
        p += n;
        nLeft -= n;
    }
    return true;
}

String16 Utf8ToUtf16(const std::string &strText)
{
    String16 out;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(strText.data());
    size_t nLeft = strText.size();
    while (nLeft > 0) {
        uint32_t c;
        size_t n = DecodeOne(p, nLeft, &c);
        if (n == 0)
            break;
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

std::string Printable(const std::string &strText)
{
    std::string out;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(strText.data());
    size_t nLeft = strText.size();
    while (nLeft > 0) {
        uint32_t c;
        size_t n = DecodeOne(p, nLeft, &c);
        if (n == 0 || c < 0x20 || c == 0x7F) {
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

std::string BaseName(const std::string &strPath)
{
    std::string s = strPath;
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    size_t nSlash = s.rfind('/');
    return nSlash == std::string::npos || s == "/" ? s : s.substr(nSlash + 1);
}

std::string DirName(const std::string &strPath)
{
    std::string s = strPath;
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    size_t nSlash = s.rfind('/');
    if (nSlash == std::string::npos)
        return ".";
    if (nSlash == 0)
        return "/";
    return s.substr(0, nSlash);
}

std::string ErrnoText(int nErrno)
{
    return disc::ErrorText(nErrno);
}

} // namespace cli
} // namespace pellicor
