// SPDX-License-Identifier: Zlib
#include "SourceFile.h"

#include <algorithm>

#include "DiscSources.h"
#include "ExitStatus.h"
#include "PathText.h"
#include "RescueMap.h"
#include "platform/ErrorText.h"

namespace pellicor {
namespace cli {

// Gives the engine one set of read operations over either a plain file opened by name or a stream
// adopted beforehand, with a rescue map optionally laid over both. Adopt and UseMap come first,
// then Open completes m_info, and Ops chooses the operations by m_pStream. With a map set, Ops
// keeps those operations in m_inner and hands out wrappers that forward to them and consult the
// map as well. Changes compares the open file with m_info as Open left it.
void SourceFile::Adopt(disc::Stream *pStream, const FileIdentity &idSource, int64_t llSize)
{
    m_pStream = pStream;
    m_info = PathInfo();
    m_info.bRegular = true;
    m_info.id = idSource;
    m_info.llSize = llSize;
}

void SourceFile::Close()
{
    if (m_pStream)
        CloseAdoptedStream(m_pStream);
    m_file.Close();
}

int SourceFile::Open(const std::string &strPath, std::string &strMessage)
{
    if (m_pStream) {
        // The stream gets m_info.llSize to fill in, so the size given to Adopt holds only until
        // here.
        const int nStatus = OpenAdoptedStream(m_pStream, &m_info.llSize, strMessage);
        if (nStatus != EXIT_OK)
            strMessage = Printable(strPath) + ": " + strMessage;
        return nStatus;
    }
    const std::string strName = Printable(strPath);
    int nErr = m_file.Open(strPath);
    if (nErr != 0) {
        strMessage = "cannot open " + strName + " for reading: " + ErrorText(nErr);
        return EXIT_SOURCE;
    }
    // Taken from the open file, not from its name: this is the state that Changes compares with
    // and MeasureSize reports.
    nErr = m_file.Examine(m_info);
    if (nErr != 0) {
        strMessage = "cannot examine " + strName + ": " + ErrorText(nErr);
        return EXIT_SOURCE;
    }
    if (m_info.bFolder) {
        strMessage = "cannot read " + strName + ": it is a directory; give the VOB files inside it";
        return EXIT_SOURCE;
    }
    // The engine reads bytes again after every stretch it scans: a stream
    // that can be read only once would come out short without a word.
    if (m_info.pszReadOnce) {
        strMessage = "cannot read " + strName + ": it is " + m_info.pszReadOnce +
                     ", which can be read only once; save it to a file first";
        return EXIT_SOURCE;
    }
    return EXIT_OK;
}

std::string SourceFile::Changes() const
{
    PathInfo now;
    // A stream, a device and a failed examination give the same empty answer as an unchanged file,
    // so empty is no proof that nothing changed.
    if (m_pStream || !m_info.bRegular || m_file.Examine(now) != 0)
        return std::string();
    if (now.llSize != m_info.llSize)
        return "it changed while it was read (" + std::to_string(m_info.llSize) + " bytes when opened, " +
               std::to_string(now.llSize) + " at the end)";
    // Reached only when the lengths agree: a rewrite in place shows in the time alone.
    if (now.llModified != m_info.llModified)
        return "it was written to while it was read";
    return std::string();
}

PellicorExtSource SourceFile::Ops()
{
    PellicorExtSource ops = {};
    if (m_pStream) {
        ops = AdoptedStreamOps(m_pStream);
    } else {
        ops.pContext = this;
        ops.pfnReadAt = &SourceFile::ReadAt;
        ops.pfnSize = &SourceFile::MeasureSize;
    }
    if (!m_pMap)
        return ops;
    // Set before the wrappers are handed out, since each gets this object as its context and finds
    // the real operation and its context here. An operation that the inner set lacks stays null in
    // the mapped one, because its wrapper would call through a null pointer.
    m_inner = ops;
    PellicorExtSource mapped = {};
    mapped.pContext = this;
    mapped.pfnOpen = ops.pfnOpen ? &SourceFile::OpenMapped : nullptr;
    mapped.pfnReadAt = &SourceFile::ReadMapped;
    mapped.pfnSize = ops.pfnSize ? &SourceFile::SizeMapped : nullptr;
    mapped.pfnIsUnread = &SourceFile::IsUnreadMapped;
    return mapped;
}

std::vector<mapfile::ByteRange> SourceFile::MapUnread(int64_t llSize) const
{
    std::vector<mapfile::ByteRange> v;
    if (!m_pMap || llSize <= 0)
        return v;
    // Map offsets count from the start of the medium. With a base of 4096 and llSize 10240 the
    // window is 4096 to 14336: an unread range 2048 to 6144 is clipped to 4096 to 6144 and
    // returned as 0 to 2048. If the map ends at 12288, the tail 8192 to 10240 is added.
    const int64_t llEnd = m_llMapBase + llSize;
    for (const mapfile::ByteRange &r : m_pMap->Unread()) {
        const int64_t llFrom = std::max(r.llBegin, m_llMapBase), llTo = std::min(r.llEnd, llEnd);
        if (llFrom < llTo)
            v.push_back(mapfile::ByteRange{llFrom - m_llMapBase, llTo - m_llMapBase});
    }
    // Past the map's end nothing is known to have been read.
    const int64_t llFrom = std::max(m_pMap->Extent(), m_llMapBase);
    if (llFrom < llEnd) {
        // A tail that touches the last range lengthens it, so the two come out as one stretch.
        if (!v.empty() && v.back().llEnd == llFrom - m_llMapBase)
            v.back().llEnd = llSize;
        else
            v.push_back(mapfile::ByteRange{llFrom - m_llMapBase, llSize});
    }
    return v;
}

int SourceFile::OpenMapped(void *pThis)
{
    const SourceFile *p = static_cast<SourceFile *>(pThis);
    return p->m_inner.pfnOpen(p->m_inner.pContext);
}

uint32_t SourceFile::ReadMapped(void *pThis, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError)
{
    const SourceFile *p = static_cast<SourceFile *>(pThis);
    return p->m_inner.pfnReadAt(p->m_inner.pContext, pBuf, nLen, llOffset, pnError);
}

int64_t SourceFile::SizeMapped(void *pThis)
{
    const SourceFile *p = static_cast<SourceFile *>(pThis);
    return p->m_inner.pfnSize(p->m_inner.pContext);
}

int SourceFile::IsUnreadMapped(void *pThis, int64_t llOffset, uint32_t nLength)
{
    const SourceFile *p = static_cast<SourceFile *>(pThis);
    // Either side is enough to call the bytes unread; the map is asked only when the inner
    // operations have no objection.
    if (p->m_inner.pfnIsUnread && p->m_inner.pfnIsUnread(p->m_inner.pContext, llOffset, nLength))
        return 1;
    return p->m_pMap->TouchesUnread(p->m_llMapBase + llOffset, nLength) ? 1 : 0;
}

uint32_t SourceFile::ReadAt(void *pThis, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError)
{
    return static_cast<SourceFile *>(pThis)->m_file.ReadAt(pBuf, nLen, llOffset, pnError);
}

int64_t SourceFile::MeasureSize(void *pThis)
{
    const SourceFile *pSource = static_cast<SourceFile *>(pThis);
    // The size from Open is given even if the file has grown since, so the engine works with one
    // length throughout.
    if (pSource->m_info.bRegular)
        return pSource->m_info.llSize;
    // A block device has no size in its status; its end tells it.
    return pSource->m_file.End();
}

} // namespace cli
} // namespace pellicor
