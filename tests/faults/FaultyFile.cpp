// SPDX-License-Identifier: Zlib
#include "FaultyFile.h"

#include <chrono>
#include <new>
#include <thread>

#include "file/RescueFile.h"

namespace pellicor {
namespace test {

// The real stream is closed in either case. bFailClose only replaces the result with -1, and only
// if a stream was open on entry; otherwise the base result passes through.
int FaultyFile::Close()
{
    const bool bWasOpen = m_fp != nullptr;
    int nResult = FileEx::Close();
    return bWasOpen && m_plan.bFailClose ? -1 : nResult;
}

// Each overlapping range shrinks nAllowed, and later ranges are tested against the shrunken
// length, so vBadReads need not be sorted. For 100 bytes at 1000, a range from 1040 cuts to 40,
// one from 1020 then cuts to 20, and one from 1060 is skipped.
uint32_t FaultyFile::AllowedBytes(int64_t llPos, uint32_t nLen)
{
    uint32_t nAllowed = nLen;
    for (const FaultPlan::Range &r : m_plan.vBadReads) {
        if (r.llEnd <= llPos || r.llBegin >= llPos + int64_t(nAllowed))
            continue;
        const int64_t llGood = r.llBegin > llPos ? r.llBegin - llPos : 0;
        nAllowed = uint32_t(llGood);
        m_bError = true;
    }
    return nAllowed;
}

uint32_t FaultyFile::Read(void *pBuf, uint32_t nLen)
{
    m_bError = false;
    if (m_plan.nReadDelayUs > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(m_plan.nReadDelayUs));
    // Taken before the base read moves the position. Without a known position the bad ranges
    // cannot be placed, so the read goes through whole.
    const int64_t llPos = Tell();
    if (llPos < 0)
        return FileEx::Read(pBuf, nLen);
    const uint32_t nAllowed = AllowedBytes(llPos, nLen);
    uint32_t nGot = nAllowed ? FileEx::Read(pBuf, nAllowed) : 0;
    // Nothing past the end of the file is bad: a read that stops at the end
    // before it reaches the bad range is a plain end of file.
    if (m_bError && nGot < nAllowed)
        m_bError = false;
    return nGot;
}

uint32_t FaultyFile::ReadAt(void *pBuf, uint32_t nLen, int64_t llOffset)
{
    m_bError = false;
    if (m_plan.pllReadAts)
        m_plan.pllReadAts->fetch_add(1);
    if (m_plan.nReadAtDelayUs > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(m_plan.nReadAtDelayUs));
    const uint32_t nAllowed = AllowedBytes(llOffset, nLen);
    uint32_t nGot = nAllowed ? FileEx::ReadAt(pBuf, nAllowed, llOffset) : 0;
    if (m_bError && nGot < nAllowed)
        m_bError = false;
    return nGot;
}

uint32_t FaultyFile::Write(const void *pBuf, uint32_t nLen)
{
    uint32_t nAllowed = nLen;
    if (m_plan.llWriteLimit >= 0) {
        const int64_t llLeft = m_plan.llWriteLimit - m_llWritten;
        if (llLeft < int64_t(nLen))
            nAllowed = llLeft > 0 ? uint32_t(llLeft) : 0;
    }
    uint32_t nDone = nAllowed ? FileEx::Write(pBuf, nAllowed) : 0;
    // Counts what the base took, not what was asked. With a limit of 5000 and 4096 written, a
    // write of 2048 hands on 904 bytes, and once those are taken the next write gets 0.
    m_llWritten += nDone;
    return nDone;
}

int FaultyFile::HasError()
{
    return m_bError || FileEx::HasError() ? 1 : 0;
}

FaultyRepair::FaultyRepair(const WChar *pszSrcPath, const WChar *pszDstPath)
    : CVOBFileRepair(pszSrcPath, pszDstPath), m_bRescueMode(false), m_nTargetsMade(0)
{
}

// Ends the run here, while the object is still whole: the worker calls
// NewFile, which reads this class's plans.
FaultyRepair::~FaultyRepair()
{
    Stop();
}

void FaultyRepair::SetRescueMode(bool bRescue)
{
    m_bRescueMode = bRescue;
}

FileEx *FaultyRepair::NewFile(bool bSource)
{
    // Counted before the allocation, so a request that ends in null counts too.
    if (!bSource)
        m_nTargetsMade.fetch_add(1);
    FileEx *pFile = new (std::nothrow) FaultyFile(bSource ? m_srcPlan : m_dstPlan);
    if (!pFile || !bSource || !m_bRescueMode)
        return pFile;
    FileEx *pRescue = new (std::nothrow) RescueFile(pFile);
    // No wrapper exists to hold the inner file, so it is freed here and the caller gets null.
    if (!pRescue)
        delete pFile;
    return pRescue;
}

} // namespace test
} // namespace pellicor
