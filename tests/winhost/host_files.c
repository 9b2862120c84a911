/* SPDX-License-Identifier: Zlib */
/* Files and paths for the host checks, by UTF-16 path throughout. */
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "winhost.h"

#include <winioctl.h>

/* Builds the paths and damaged sources that the checks feed to the library, and compares the
   targets that come back. MakeHoleySource reads the clean stream into memory and lays its packs
   and junk bytes down through one file handle, whose position carries from each write to the next.
   The comparisons load both files whole, so they suit targets below 2 GiB and not the sparse
   sources. Failures come back as return values, and the callers report them. */
#define PACK 2048

void PathJoin(wchar_t *pDst, const wchar_t *pszA, const wchar_t *pszB)
{
    size_t nA = wcslen(pszA), nB = wcslen(pszB);
    /* Counts the separator, and >= leaves room for the terminator: 1000 and 22 units fit as 1023,
       while 1000 and 23 give an empty path. */
    if (nA + 1 + nB >= WH_PATH) {
        pDst[0] = 0;
        return;
    }
    /* pDst may be pszA itself, as when a path is extended in place, so the copy must allow
       overlap. */
    memmove(pDst, pszA, nA * sizeof(wchar_t));
    pDst[nA] = L'\\';
    memcpy(pDst + nA + 1, pszB, (nB + 1) * sizeof(wchar_t));
}

/* A Unix absolute path names drive Z:, where the emulator maps "/"; any
 * other argument is taken as a Windows path already. */
void PathFromArg(wchar_t *pDst, const char *pszArg)
{
    size_t i = 0, j = 0;
    if (pszArg[0] == '/') {
        pDst[j++] = L'Z';
        pDst[j++] = L':';
    }
    /* Each byte becomes one unit, so multi-byte characters are not decoded. An argument that is
       too long is cut to fit. */
    for (; pszArg[i] && j + 1 < WH_PATH; ++i)
        pDst[j++] = pszArg[i] == '/' ? L'\\' : (wchar_t)(unsigned char)pszArg[i];
    /* "/work/" becomes Z:\work, but the first three units stay, so "/" remains the root Z:\. */
    while (j > 3 && pDst[j - 1] == L'\\')
        --j;
    pDst[j] = 0;
}

int EnsureDir(const wchar_t *pszPath)
{
    DWORD dw = GetFileAttributesW(pszPath);
    if (dw == INVALID_FILE_ATTRIBUTES) {
        /* The parent first, then this folder. */
        wchar_t wszParent[WH_PATH];
        wchar_t *pSep;
        wcscpy(wszParent, pszPath);
        pSep = wcsrchr(wszParent, L'\\');
        /* Stops the recursion at a drive root: in C:\a the separator is at index 2, while C:\a\b
           goes on to make C:\a. */
        if (pSep && pSep > wszParent + 3) {
            *pSep = 0;
            EnsureDir(wszParent);
        }
        CreateDirectoryW(pszPath, NULL);
        /* The attributes decide, not CreateDirectoryW's result, so a folder that appeared
           meanwhile counts as success and a plain file of that name does not. */
        dw = GetFileAttributesW(pszPath);
    }
    return dw != INVALID_FILE_ATTRIBUTES && (dw & FILE_ATTRIBUTE_DIRECTORY);
}

int64_t FileSize(const wchar_t *pszPath)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(pszPath, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    return (int64_t)(((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow);
}

int FileExists(const wchar_t *pszPath)
{
    return GetFileAttributesW(pszPath) != INVALID_FILE_ATTRIBUTES;
}

unsigned char *ReadAll(const wchar_t *pszPath, size_t *pnSize)
{
    /* Sharing writes lets a file be read while another handle has it open for writing. */
    HANDLE h = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    LARGE_INTEGER size;
    unsigned char *p = NULL;
    DWORD nRead = 0;
    *pnSize = 0;
    if (h == INVALID_HANDLE_VALUE)
        return NULL;
    if (GetFileSizeEx(h, &size) && size.QuadPart < 0x7FFFFFFF) {
        /* The extra byte keeps the request above zero, so an empty file gives a buffer and NULL
           means failure. The caller frees it. */
        p = (unsigned char *)malloc((size_t)size.QuadPart + 1);
        if (p && (!ReadFile(h, p, (DWORD)size.QuadPart, &nRead, NULL) || nRead != (DWORD)size.QuadPart)) {
            free(p);
            p = NULL;
        }
        *pnSize = p ? (size_t)nRead : 0;
    }
    CloseHandle(h);
    return p;
}

static int CompareFiles(const wchar_t *pszA, const wchar_t *pszB, int bPrefix)
{
    size_t nA, nB;
    unsigned char *pA = ReadAll(pszA, &nA), *pB = ReadAll(pszB, &nB);
    /* The lengths are tested before memcmp, so nA bytes exist in both buffers. An empty pszA is a
       prefix of any readable file. */
    int bSame = pA && pB && (bPrefix ? nA <= nB : nA == nB) && memcmp(pA, pB, nA) == 0;
    free(pA);
    free(pB);
    return bSame;
}

int SameBytes(const wchar_t *pszA, const wchar_t *pszB)
{
    return CompareFiles(pszA, pszB, 0);
}

int IsPrefixOf(const wchar_t *pszPrefix, const wchar_t *pszWhole)
{
    return CompareFiles(pszPrefix, pszWhole, 1);
}

int CopyPacks(HANDLE hOut, const unsigned char *pStream, size_t nFirst, size_t nCount)
{
    DWORD nWritten = 0;
    /* The byte count must fit in 32 bits; 300 packs are 614400 bytes. */
    DWORD nBytes = (DWORD)(nCount * PACK);
    return WriteFile(hOut, pStream + nFirst * PACK, nBytes, &nWritten, NULL) && nWritten == nBytes ? 0 : -1;
}

int WriteJunk(HANDLE hOut, DWORD nBytes, uint32_t nSeed)
{
    unsigned char *p = (unsigned char *)malloc(nBytes);
    DWORD i, nWritten = 0;
    int nResult;
    if (!p)
        return -1;
    for (i = 0; i < nBytes; ++i) {
        nSeed = nSeed * 1103515245u + 12345u;
        /* Bits 16 to 23 are taken because the low bits of such a generator repeat quickly. Seed 77
           gives 0xA5 first. */
        p[i] = (unsigned char)(nSeed >> 16);
    }
    nResult = WriteFile(hOut, p, nBytes, &nWritten, NULL) && nWritten == nBytes ? 0 : -1;
    free(p);
    return nResult;
}

int MakeHoleySource(Host *pHost, const wchar_t *pszPath, size_t nBefore, int64_t llResume, size_t nBurstAfter,
                    DWORD nBurst, int *pbSparseFlag)
{
    wchar_t wszStream[WH_PATH];
    size_t nSize, nPacks;
    unsigned char *pStream;
    HANDLE h;
    DWORD dwBytes = 0;
    LARGE_INTEGER pos;
    int nResult = -1;

    PathJoin(wszStream, pHost->wszStreams, L"ntsc.vob");
    pStream = ReadAll(wszStream, &nSize);
    nPacks = nSize / PACK;
    if (!pStream || nPacks < nBefore + nBurstAfter)
        return -1;
    /* Opened without sharing, and an existing file is emptied first. */
    h = CreateFileW(pszPath, GENERIC_READ | GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h != INVALID_HANDLE_VALUE) {
        *pbSparseFlag = DeviceIoControl(h, FSCTL_SET_SPARSE, NULL, 0, NULL, 0, &dwBytes, NULL) != 0;
        pos.QuadPart = llResume;
        /* The order of these writes is the file's layout. Seeking past the end and writing there
           leaves the gap that reads as zeros. A burst of 3001 bytes also moves the packs after it
           953 bytes off the earlier 2048-byte grid. */
        if (CopyPacks(h, pStream, 0, nBefore) == 0 && SetFilePointerEx(h, pos, NULL, FILE_BEGIN) &&
            CopyPacks(h, pStream, nBefore, nBurstAfter) == 0 && WriteJunk(h, nBurst, 77) == 0 &&
            CopyPacks(h, pStream, nBefore + nBurstAfter, nPacks - nBefore - nBurstAfter) == 0)
            nResult = 0;
        CloseHandle(h);
    }
    free(pStream);
    return nResult;
}
