/* SPDX-License-Identifier: Zlib */
// A file object that fails on purpose, and a repair job that runs on such
// objects: reads that fail over chosen byte ranges, a target that takes
// only so many bytes, a close that reports a lost write-out.
#ifndef PELLICOR_TESTS_FAULTS_FAULTYFILE_H
#define PELLICOR_TESTS_FAULTS_FAULTYFILE_H

#include <atomic>
#include <cstdint>
#include <vector>

#include "file/FileEx.h"
#include "repair/VOBFileRepair.h"

namespace pellicor {
namespace test {

// What one file object does wrong. Offsets are file offsets; a bad range
// fails every read that reaches into it, every time, as a bad sector does.
struct FaultPlan {
    struct Range {
        int64_t llBegin;
        int64_t llEnd; // one past the last bad byte
    };
    std::vector<Range> vBadReads;
    // Writes beyond this many bytes in all are refused; -1: no limit.
    int64_t llWriteLimit = -1;
    bool bFailClose = false;
    // Every read waits this long first, as slow media do.
    int nReadDelayUs = 0;
    // Every read below the stream's buffer (a rescue's retry of a sector)
    // waits this long, and is counted here when set.
    int nReadAtDelayUs = 0;
    std::atomic<int64_t> *pllReadAts = nullptr;
};

// Forwards to the real stream and applies the plan. A read that meets a bad
// range returns the bytes before it with HasError set, and leaves the
// position just past them, as a stream read over a failing sector does. A
// write past the limit hands only the bytes within the limit on.
class FaultyFile : public FileEx {
public:
    explicit FaultyFile(const FaultPlan &plan) : m_plan(plan), m_llWritten(0), m_bError(false) {}

    int Close() override;
    uint32_t Read(void *pBuf, uint32_t nLen) override;
    uint32_t ReadAt(void *pBuf, uint32_t nLen, int64_t llOffset) override;
    uint32_t Write(const void *pBuf, uint32_t nLen) override;
    int HasError() override;

private:
    // How many of nLen bytes at llPos lie before the first bad range; sets
    // m_bError when a bad range cuts the read.
    uint32_t AllowedBytes(int64_t llPos, uint32_t nLen);

    FaultPlan m_plan;
    int64_t m_llWritten;
    bool m_bError;
};

// A job whose runs use FaultyFile objects: the plans are set before StartRun
// and read on the worker. Rescue mode wraps the faulty source the way the
// job wraps a plain one.
class FaultyRepair : public CVOBFileRepair {
public:
    FaultyRepair(const WChar *pszSrcPath, const WChar *pszDstPath);
    ~FaultyRepair() override;

    void SetSourcePlan(const FaultPlan &plan) { m_srcPlan = plan; }
    void SetTargetPlan(const FaultPlan &plan) { m_dstPlan = plan; }
    void SetRescueMode(bool bRescue);
    // How many target file objects runs have asked for.
    int GetTargetObjectsMade() const { return m_nTargetsMade.load(); }

protected:
    FileEx *NewFile(bool bSource) override;

private:
    FaultPlan m_srcPlan;
    FaultPlan m_dstPlan;
    bool m_bRescueMode;
    std::atomic<int> m_nTargetsMade;
};

} // namespace test
} // namespace pellicor

#endif
