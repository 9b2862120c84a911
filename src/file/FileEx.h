/* SPDX-License-Identifier: Zlib */
// The one way the engine touches files: a buffered byte stream of the C
// run-time opened by UTF-16 path, with 64-bit offsets, or a disc-image
// member path that is accepted without opening anything.
#ifndef PELLICOR_FILE_FILEEX_H
#define PELLICOR_FILE_FILEEX_H

#include <cstdint>
#include <cstdio>

#include "../platform/Stream.h"

namespace pellicor {

typedef platform::WChar WChar;

class FileEx {
public:
    FileEx();
    virtual ~FileEx();
    FileEx(const FileEx &) = delete;
    FileEx &operator=(const FileEx &) = delete;

    // Closes whatever was open, then opens pszPath with the stream mode
    // pszMode (NULL counts as empty, which fails). 1 on success or for an
    // accepted member path, 0 on failure.
    virtual int Open(const WChar *pszPath, const char *pszMode);
    // 0, or nonzero when closing a stream failed to write out what it held.
    virtual int Close();
    virtual int Flush();
    virtual uint32_t Write(const void *pBuf, uint32_t nLen);
    // Short at the end of the file and on an error; HasError tells which.
    virtual uint32_t Read(void *pBuf, uint32_t nLen);
    // The stream's length; the position is unchanged. 1 for a member path.
    virtual int64_t GetSize();
    // 0 on success, -1 on failure; origin 0 start, 1 current, 2 end.
    virtual int Seek(int64_t llOffset, int nOrigin);
    virtual int64_t Tell();
    virtual int Reserved(int32_t nIgnored);
    // Reads at llOffset below the stream's buffer, so that a read never
    // reaches past what it asks for (a buffered read fills ahead and can
    // fail on a neighbour's account). Short at the end of the file and on an
    // error. The stream's position is undefined afterwards: Seek to an
    // absolute offset before the next Read.
    virtual uint32_t ReadAt(void *pBuf, uint32_t nLen, int64_t llOffset);
    // Nonzero when the last Read, ReadAt or Write came back short because of
    // an error rather than the end of the file.
    virtual int HasError();
    // Gives the stream a buffer of nSize bytes owned by this object, for
    // writers that want fewer, larger system calls. Before the first
    // Write only; 0 when there is no stream or no memory.
    virtual int SetStreamBuffer(uint32_t nSize);
    // The OS error number of the last operation that failed (errno of the
    // C run-time), or 0 when none has or the OS gave none.
    virtual int GetErrorNumber();
    // 1 when any of the nLen bytes at llOffset was never read from the
    // medium, though a read gives bytes for them (an image with holes); a
    // plain file has none.
    virtual int IsUnread(int64_t llOffset, uint32_t nLen);
    // Writes the nLen bytes the source holds at llSourceOffset straight
    // from the source, as Write would write them after what was written
    // before. Fewer with HasError() 0 when this target cannot (a stream
    // never can): the caller then writes the rest itself.
    virtual uint32_t CopyFrom(int64_t llSourceOffset, uint32_t nLen);

    bool IsIsoMember() const { return m_bIsoMember != 0; }
    const WChar *GetPath() const { return m_pszPath; }

protected:
    // Keeps nError (when not 0) as the number GetErrorNumber reports.
    void RecordError(int nError)
    {
        if (nError != 0)
            m_nErrorNumber = nError;
    }

    std::FILE *m_fp;
    WChar *m_pszPath;
    int32_t m_bIsoMember;

private:
    char *m_pStreamBuffer;
    bool m_bReadAtError;
    int m_nErrorNumber;
};

// True when pszSuffix, the text from the last dot of a path on, marks a
// member of a disc image: its first five bytes in the ANSI code page are
// ".iso:" in any case.
bool IsIsoMemberPath(const WChar *pszSuffix);
// The rule applied to a whole path: its last dot, searching the whole path,
// begins a suffix that IsIsoMemberPath accepts.
bool IsDiscImageMemberPath(const WChar *pszPath);

// A path's length in UTF-16 units.
size_t WideLength(const WChar *psz);
// A copy of the path with its terminator, at its exact length; NULL when
// memory is short. Freed with delete[].
WChar *WideDuplicate(const WChar *psz);

} // namespace pellicor

#endif
