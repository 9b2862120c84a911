#include "SourceFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "ExitStatus.h"
#include "PathText.h"
#include "ReadFully.h"
#include "ScrambleCheck.h"

namespace pellicor {
namespace cli {

SourceFile::~SourceFile()
{
    Close();
}

void SourceFile::Close()
{
    if (m_pStream)
        m_pStream->Close();
    if (m_nFd >= 0)
        close(m_nFd);
    m_nFd = -1;
}

static const char *KindOf(mode_t nMode)
{
    if (S_ISFIFO(nMode))
        return "a pipe";
    if (S_ISCHR(nMode))
        return "a character device";
    if (S_ISSOCK(nMode))
        return "a socket";
    return "not a regular file";
}

void SourceFile::Adopt(disc::Stream *pStream, const struct stat &stIdentity, int64_t llSize)
{
    m_pStream = pStream;
    m_st = stIdentity;
    m_st.st_size = off_t(llSize);
}

int SourceFile::OpenStream(std::string &strMessage)
{
    if (!m_pStream->Open(strMessage))
        return EXIT_SOURCE;
    // The engine measures the stream through its operations; the status
    // keeps the identity and takes the size, for the progress.
    m_st.st_size = off_t(m_pStream->Size());
    switch (disc::CheckScrambling(m_pStream->Ops(), m_pStream->Size())) {
    case disc::SCRAMBLE_ENCRYPTED:
        strMessage = "its packs are encrypted (CSS): this command reads no encrypted disc, and a copy of the "
                     "scrambled packs would play as garbage; decrypt it with a player's tools first";
        return EXIT_ENCRYPTED;
    case disc::SCRAMBLE_READ_FAILED:
        // Four stretches spread over the stream, none readable: a disc
        // damaged throughout, or a drive that keeps encrypted sectors to
        // players that unlocked them.
        strMessage = "no part of it can be read: the disc is encrypted (CSS), which this command cannot unlock, "
                     "or damaged throughout";
        return EXIT_READ;
    default: return EXIT_OK;
    }
}

int SourceFile::Open(const std::string &strPath, std::string &strMessage)
{
    if (m_pStream) {
        const int nStatus = OpenStream(strMessage);
        if (nStatus != EXIT_OK)
            strMessage = Printable(strPath) + ": " + strMessage;
        return nStatus;
    }
    const std::string strName = Printable(strPath);
    if (!IsValidUtf8(strPath)) {
        strMessage = strName + ": the file name is not valid UTF-8, and the repair engine takes only names it can "
                               "convert to UTF-16; rename the file";
        return EXIT_SOURCE;
    }
    // Not blocking: a FIFO without a writer would hold the open for ever,
    // and it is refused below anyway.
    m_nFd = open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_nFd < 0) {
        const int nErr = errno;
        strMessage = "cannot open " + strName + " for reading: " + ErrnoText(nErr);
        return EXIT_SOURCE;
    }
    if (fstat(m_nFd, &m_st) != 0) {
        const int nErr = errno;
        strMessage = "cannot examine " + strName + ": " + ErrnoText(nErr);
        return EXIT_SOURCE;
    }
    if (S_ISDIR(m_st.st_mode)) {
        strMessage = "cannot repair " + strName + ": it is a directory; give the VOB files inside it";
        return EXIT_SOURCE;
    }
    // The engine reads bytes again after every stretch it scans: a stream
    // that can be read only once would come out short without a word.
    if (!S_ISREG(m_st.st_mode) && !S_ISBLK(m_st.st_mode)) {
        strMessage = "cannot repair " + strName + ": it is " + KindOf(m_st.st_mode) +
                     ", which can be read only once; save it to a file first";
        return EXIT_SOURCE;
    }
    return EXIT_OK;
}

PellicorExtSource SourceFile::Ops()
{
    if (m_pStream)
        return m_pStream->Ops();
    PellicorExtSource ops = {};
    ops.pContext = this;
    ops.pfnReadAt = &SourceFile::ReadAt;
    ops.pfnSize = &SourceFile::MeasureSize;
    return ops;
}

uint32_t SourceFile::ReadAt(void *pThis, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError)
{
    return disc::ReadFullyAt(static_cast<SourceFile *>(pThis)->m_nFd, pBuf, nLen, llOffset, pnError);
}

int64_t SourceFile::MeasureSize(void *pThis)
{
    SourceFile *pSource = static_cast<SourceFile *>(pThis);
    if (S_ISREG(pSource->m_st.st_mode))
        return int64_t(pSource->m_st.st_size);
    // A block device has no size in its status; its end tells it. Reads are
    // positional, so the descriptor's position plays no part.
    const off_t llEnd = lseek(pSource->m_nFd, 0, SEEK_END);
    return llEnd < 0 ? -1 : int64_t(llEnd);
}

} // namespace cli
} // namespace pellicor
