// Extensions for our own tools, which link the static core: not part of the
// exported interface, whose eight functions stay as they are.
#ifndef PELLICOR_API_PELLICOREXT_H
#define PELLICOR_API_PELLICOREXT_H

#include <cstdio>
#include <vector>

#include "../repair/VOBFileRepair.h"
#include "pellicor.h"

namespace pellicor {

inline CVOBFileRepair *JobOf(PELLICOR_HANDLE hJob)
{
    return reinterpret_cast<CVOBFileRepair *>(hJob);
}

// Where the job's diagnostic lines go (stdout by default); NULL hides them.
inline void PellicorExt_SetDiagnostics(PELLICOR_HANDLE hJob, std::FILE *fp)
{
    JobOf(hJob)->SetDiagnosticStream(fp);
}
// Rescue reading of the source: unreadable sectors read as zeros.
inline void PellicorExt_SetRescue(PELLICOR_HANDLE hJob, bool bRescue)
{
    JobOf(hJob)->SetRescue(bRescue);
}
// A dry run opens no target and writes nothing; with an observer it tells
// what a repair would meet.
inline void PellicorExt_SetDryRun(PELLICOR_HANDLE hJob, bool bDryRun)
{
    JobOf(hJob)->SetDryRun(bDryRun);
}
inline void PellicorExt_SetObserver(PELLICOR_HANDLE hJob, RepairObserver *pObserver)
{
    JobOf(hJob)->SetObserver(pObserver);
}
inline RepairStats PellicorExt_GetStats(PELLICOR_HANDLE hJob)
{
    return JobOf(hJob)->GetStats();
}
// The unreadable sectors of the last run; only once it has ended.
inline const std::vector<SectorRange> &PellicorExt_GetUnreadable(PELLICOR_HANDLE hJob)
{
    return JobOf(hJob)->GetUnreadable();
}
inline int64_t PellicorExt_GetFirstCellPos(PELLICOR_HANDLE hJob)
{
    return JobOf(hJob)->GetFirstCellPos();
}
inline int64_t PellicorExt_GetSourceSize(PELLICOR_HANDLE hJob)
{
    return JobOf(hJob)->GetSourceSize();
}

} // namespace pellicor

#endif
