// SPDX-License-Identifier: Zlib
#include "RescueFile.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace pellicor {

// The first skip after a bad sector, 64 KiB as ddrescue's, and the longest,
// 32 MiB: a scratch across a disc's spiral is rarely longer.
static const int64_t kFirstSkip = 32;
static const int64_t kMaxSkip = 16384;

static double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

RescueFile::RescueFile(FileEx *pInner)
    : m_pInner(pInner), m_llSize(0), m_bError(false), m_bStopped(false), m_nRetries(1), m_dTimeLimit(0), m_dSpent(0),
      m_dChunkStart(0), m_llSkipFrom(-1), m_llSkipUntil(-1), m_nSkip(kFirstSkip), m_pfnStop(nullptr),
      m_pfnReached(nullptr), m_pWatchContext(nullptr)
{
}

RescueFile::~RescueFile()
{
    delete m_pInner;
}

int RescueFile::Open(const WChar *pszPath, const char *pszMode)
{
    m_mUnread.clear();
    m_bError = false;
    m_bStopped = false;
    m_dSpent = 0;
    m_llSkipFrom = -1;
    m_llSkipUntil = -1;
    m_nSkip = kFirstSkip;
    int nOk = m_pInner->Open(pszPath, pszMode);
    m_llSize = nOk ? m_pInner->GetSize() : 0;
    return nOk;
}

int RescueFile::Close()
{
    return m_pInner->Close();
}
int RescueFile::Flush()
{
    return m_pInner->Flush();
}
uint32_t RescueFile::Write(const void *pBuf, uint32_t nLen)
{
    return m_pInner->Write(pBuf, nLen);
}
int64_t RescueFile::GetSize()
{
    return m_pInner->GetSize();
}
int RescueFile::Seek(int64_t llOffset, int nOrigin)
{
    return m_pInner->Seek(llOffset, nOrigin);
}
int64_t RescueFile::Tell()
{
    return m_pInner->Tell();
}
uint32_t RescueFile::ReadAt(void *pBuf, uint32_t nLen, int64_t llOffset)
{
    return m_pInner->ReadAt(pBuf, nLen, llOffset);
}
int RescueFile::HasError()
{
    return m_bError ? 1 : 0;
}
int RescueFile::SetStreamBuffer(uint32_t nSize)
{
    return m_pInner->SetStreamBuffer(nSize);
}

int RescueFile::IsUnread(int64_t llOffset, uint32_t nLen)
{
    // The sectors this rescue could not read are zeros, which the pack rule
    // judges as it judges any bytes: only what the medium's own map says
    // was never read is refused outright.
    return m_pInner->IsUnread(llOffset, nLen);
}

int RescueFile::GetErrorNumber()
{
    return m_pInner->GetErrorNumber();
}

std::vector<RescueArea> RescueFile::GetAreas() const
{
    std::vector<RescueArea> v;
    for (const auto &entry : m_mUnread) {
        const int64_t llOffset = entry.first * RESCUE_SECTOR_SIZE;
        if (!v.empty() && v.back().llOffset + v.back().llLength == llOffset && v.back().cStatus == entry.second)
            v.back().llLength += RESCUE_SECTOR_SIZE;
        else
            v.push_back(RescueArea{llOffset, RESCUE_SECTOR_SIZE, entry.second});
    }
    return v;
}

bool RescueFile::MayRead(bool bLatePass)
{
    if (m_bStopped || (m_pfnStop && m_pfnStop(m_pWatchContext))) {
        m_bStopped = true;
        return false;
    }
    if (m_dTimeLimit <= 0)
        return true;
    const double dSpent = m_dSpent + (Seconds() - m_dChunkStart);
    return dSpent < (bLatePass ? m_dTimeLimit / 2 : m_dTimeLimit);
}

// The sectors of one failed read, and what each pass made of them.
class RescueFile::Chunk {
public:
    enum { UNKNOWN = 0, READ = '+', SKIPPED = '?', NON_SCRAPED = '/', BAD = '-' };

    Chunk(RescueFile &file, uint8_t *pOut, int64_t llPos, int64_t llEnd)
        : m_file(file), m_pOut(pOut), m_llPos(llPos), m_llEnd(llEnd), m_llFirst(llPos / RESCUE_SECTOR_SIZE),
          m_vStatus(size_t((llEnd - 1) / RESCUE_SECTOR_SIZE - m_llFirst + 1), char(UNKNOWN)),
          m_vKnown(m_vStatus.size(), false), m_llEof(-1)
    {
        // Sectors an earlier read has rescued already (the copy reads again
        // what the search read) had their passes: they are not read again.
        for (auto it = file.m_mUnread.lower_bound(m_llFirst);
             it != file.m_mUnread.end() && it->first < m_llFirst + int64_t(m_vStatus.size()); ++it) {
            m_vStatus[size_t(it->first - m_llFirst)] = it->second;
            m_vKnown[size_t(it->first - m_llFirst)] = true;
        }
    }

    size_t Count() const { return m_vStatus.size(); }
    char &Status(size_t i) { return m_vStatus[i]; }
    bool Known(size_t i) const { return m_vKnown[i]; }
    bool AtEof() const { return m_llEof >= 0; }

    // Reads the part of sector i that the read asked for: true when it
    // read. A short read without an error is the file's end, which ends
    // the whole rescue there.
    bool Read(size_t i)
    {
        const int64_t llSector = (m_llFirst + int64_t(i)) * RESCUE_SECTOR_SIZE;
        const int64_t llFrom = std::max(llSector, m_llPos);
        const int64_t llTo = std::min(llSector + RESCUE_SECTOR_SIZE, m_llEnd);
        if (m_file.m_pfnReached)
            m_file.m_pfnReached(m_file.m_pWatchContext, llFrom);
        const uint32_t nWant = uint32_t(llTo - llFrom);
        const uint32_t nGot = m_file.m_pInner->ReadAt(m_pOut + (llFrom - m_llPos), nWant, llFrom);
        if (nGot == nWant) {
            m_vStatus[i] = char(READ);
            return true;
        }
        if (!m_file.m_pInner->HasError()) {
            m_llEof = m_llEof < 0 ? llFrom + nGot : std::min(m_llEof, llFrom + nGot);
            m_vStatus[i] = char(READ);
            return true;
        }
        m_vStatus[i] = char(BAD);
        return false;
    }

    // Where the rescued bytes end; every sector not read reads as zeros and
    // is recorded.
    int64_t Finish()
    {
        const int64_t llEnd = m_llEof >= 0 ? m_llEof : m_llEnd;
        for (size_t i = 0; i < m_vStatus.size(); ++i) {
            const int64_t llSector = (m_llFirst + int64_t(i)) * RESCUE_SECTOR_SIZE;
            if (llSector >= llEnd)
                break;
            if (m_vStatus[i] == READ)
                continue;
            if (m_vStatus[i] == UNKNOWN)
                m_vStatus[i] = char(SKIPPED);
            const int64_t llFrom = std::max(llSector, m_llPos);
            const int64_t llTo = std::min(llSector + RESCUE_SECTOR_SIZE, llEnd);
            std::memset(m_pOut + (llFrom - m_llPos), 0, size_t(llTo - llFrom));
            try {
                m_file.m_mUnread[m_llFirst + int64_t(i)] = m_vStatus[i];
            } catch (...) {
                // The list is best effort; the bytes are zeros all the same.
            }
        }
        return llEnd;
    }

private:
    RescueFile &m_file;
    uint8_t *m_pOut;
    int64_t m_llPos;
    int64_t m_llEnd;
    int64_t m_llFirst;
    std::vector<char> m_vStatus;
    std::vector<bool> m_vKnown;
    int64_t m_llEof;
};

int64_t RescueFile::RescueRange(uint8_t *pOut, int64_t llPos, int64_t llEnd)
{
    m_dChunkStart = Seconds();
    Chunk chunk(*this, pOut, llPos, llEnd);
    const size_t n = chunk.Count();
    const int64_t llFirst = llPos / RESCUE_SECTOR_SIZE;

    // The first pass: forward, skipping after every bad sector, each skip
    // twice the one before while they keep failing. A skip that ran past
    // the end of the read before goes on here.
    int64_t nSkip = m_nSkip;
    size_t i = 0;
    if (llFirst == m_llSkipFrom && m_llSkipUntil > llFirst) {
        for (; i < n && int64_t(i) < m_llSkipUntil - llFirst; ++i)
            if (!chunk.Known(i))
                chunk.Status(i) = Chunk::SKIPPED;
    } else {
        nSkip = kFirstSkip;
    }
    m_llSkipUntil = -1;
    while (i < n && !chunk.AtEof()) {
        if (chunk.Known(i)) {
            ++i;
            continue;
        }
        if (!MayRead(false))
            break;
        if (chunk.Read(i)) {
            nSkip = kFirstSkip;
            ++i;
            continue;
        }
        const size_t nTo = std::min(n, i + 1 + size_t(nSkip));
        for (size_t j = i + 1; j < nTo; ++j)
            if (!chunk.Known(j))
                chunk.Status(j) = Chunk::SKIPPED;
        if (i + 1 + size_t(nSkip) > n) {
            m_llSkipFrom = llFirst + int64_t(n);
            m_llSkipUntil = llFirst + int64_t(i + 1) + nSkip;
        }
        i = nTo;
        nSkip = std::min(nSkip * 2, kMaxSkip);
    }
    m_nSkip = nSkip;

    // Back to each skipped stretch: trimmed from its end, then from its
    // start, until a bad sector; what is left inside is not scraped yet.
    for (size_t j = 0; j < n && !chunk.AtEof(); ++j) {
        if (chunk.Known(j) || chunk.Status(j) != Chunk::SKIPPED)
            continue;
        size_t nTo = j;
        while (nTo < n && !chunk.Known(nTo) && chunk.Status(nTo) == Chunk::SKIPPED)
            ++nTo;
        // Each end is trimmed until a sector fails (or none is left);
        // only a stretch trimmed from both ends is left for scraping.
        size_t nBack = nTo;
        bool bBackTrimmed = false;
        while (!bBackTrimmed && MayRead(false)) {
            if (nBack == j || !chunk.Read(nBack - 1))
                bBackTrimmed = true;
            else
                --nBack;
        }
        size_t nFront = j;
        bool bFrontTrimmed = false;
        while (bBackTrimmed && !bFrontTrimmed && MayRead(false)) {
            if (nFront >= nBack || chunk.Status(nFront) != Chunk::SKIPPED || !chunk.Read(nFront))
                bFrontTrimmed = true;
            else
                ++nFront;
        }
        if (bBackTrimmed && bFrontTrimmed)
            for (size_t k = nFront; k < nBack; ++k)
                if (chunk.Status(k) == Chunk::SKIPPED)
                    chunk.Status(k) = Chunk::NON_SCRAPED;
        j = nTo;
    }

    // Scraping, then the retries of the bad sectors, while half the time
    // is left.
    for (size_t j = 0; j < n && !chunk.AtEof(); ++j)
        if (!chunk.Known(j) && chunk.Status(j) == Chunk::NON_SCRAPED && MayRead(true))
            chunk.Read(j);
    for (int nTry = 0; nTry < m_nRetries; ++nTry)
        for (size_t j = 0; j < n && !chunk.AtEof(); ++j)
            if (!chunk.Known(j) && chunk.Status(j) == Chunk::BAD && MayRead(true))
                chunk.Read(j);

    const int64_t llDone = chunk.Finish();
    m_dSpent += Seconds() - m_dChunkStart;
    return llDone - llPos;
}

void RescueFile::TakePlainRead(uint8_t *pBuf, uint32_t nLen, int64_t llPos)
{
    // What a reader returns and what the map says of it must agree: the
    // engine keeps what it read last of each byte, and a later pass over
    // the map's image trusts exactly the sectors the map calls finished.
    // A sector left untried when the time ran out reads well when the scan
    // window reads its tail again.
    const int64_t llEnd = llPos + nLen;
    auto it = m_mUnread.lower_bound(llPos / RESCUE_SECTOR_SIZE);
    while (it != m_mUnread.end() && it->first * RESCUE_SECTOR_SIZE < llEnd) {
        const int64_t llSector = it->first * RESCUE_SECTOR_SIZE;
        const int64_t llSectorEnd = std::min<int64_t>(llSector + RESCUE_SECTOR_SIZE, m_llSize);
        if (llSector >= llPos && llSectorEnd <= llEnd) {
            it = m_mUnread.erase(it);
            continue;
        }
        const int64_t llFrom = std::max(llSector, llPos), llTo = std::min(llSectorEnd, llEnd);
        if (llTo > llFrom)
            std::memset(pBuf + (llFrom - llPos), 0, size_t(llTo - llFrom));
        ++it;
    }
}

uint32_t RescueFile::Read(void *pBuf, uint32_t nLen)
{
    m_bError = false;
    int64_t llStart = m_pInner->Tell();
    uint32_t nDone = m_pInner->Read(pBuf, nLen);
    if (llStart >= 0 && !m_mUnread.empty())
        TakePlainRead(static_cast<uint8_t *>(pBuf), nDone, llStart);
    if (nDone == nLen || !m_pInner->HasError())
        return nDone;
    if (llStart < 0) {
        m_bError = true;
        return nDone;
    }

    // The rest goes through the passes, below the stream's buffer, so that
    // each attempt reads its own sector and no more; a sector is never read
    // past the end the file had when opened. Past the time limit the rest of
    // the read is not tried at all.
    uint8_t *pOut = static_cast<uint8_t *>(pBuf);
    const int64_t llPos = llStart + nDone;
    const int64_t llEnd = std::min<int64_t>(llStart + nLen, m_llSize);
    if (llPos < llEnd) {
        const int64_t llRescued = RescueRange(pOut + nDone, llPos, llEnd);
        if (m_bStopped)
            m_bError = true; // the read comes back short, as failed
        else
            nDone += uint32_t(llRescued);
    }
    m_pInner->Seek(llStart + nDone, 0);
    return nDone;
}

} // namespace pellicor
