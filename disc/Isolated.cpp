// SPDX-License-Identifier: Zlib
#include "Isolated.h"

#include <cstring>

namespace pellicor {
namespace disc {

// Constant-initialised, so that jobs defined in any file find it ready.
static const IsolatedJob *g_pFirstJob = nullptr;

IsolatedJob::IsolatedJob(const char *pszName, IsolatedWork pfnWork)
    : m_pszName(pszName), m_pfnWork(pfnWork), m_pNext(g_pFirstJob)
{
    // Pushes onto the front, so of two jobs with one name Find returns the one constructed last.
    // Nothing unlinks a job, so it must live as long as Find may run.
    g_pFirstJob = this;
}

const IsolatedJob *IsolatedJob::Find(const std::string &strName)
{
    for (const IsolatedJob *p = g_pFirstJob; p; p = p->m_pNext)
        if (strName == p->m_pszName)
            return p;
    return nullptr;
}

bool RunIsolatedNumbers(const IsolatedJob &job, const std::string &strPath, int nArg, std::vector<int64_t> &vOut)
{
    vOut.clear();
    std::string strOut;
    // Twenty bytes would be two and a half numbers, so the whole answer is refused.
    if (!RunIsolated(job, strPath, nArg, strOut) || strOut.size() % sizeof(int64_t) != 0)
        return false;
    vOut.resize(strOut.size() / sizeof(int64_t));
    // An empty answer still succeeds, with no numbers.
    if (!strOut.empty())
        std::memcpy(vOut.data(), strOut.data(), strOut.size());
    return true;
}

} // namespace disc
} // namespace pellicor
