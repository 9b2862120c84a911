// SPDX-License-Identifier: Zlib
#include "PartsTarget.h"

#include <cerrno>
#include <cstdint>

#include "ExitStatus.h"
#include "PathText.h"

namespace pellicor {
namespace cli {

// Writes one stream as a row of files, STEM_1.VOB, STEM_2.VOB and so on, each a TargetFile, cut at
// one limit or at a list of sizes. Create looks at the names and makes the first part; the engine
// then calls OpenParts, WriteParts and CloseParts through Ops, and WriteParts moves to a new part
// when the current one is full. m_current holds the callbacks of the last part, the one being
// written. Commit and Discard go over every part made so far.
PartsTarget::PartsTarget(const std::string &strStem, int64_t llLimit, int64_t llExpected, bool bForce)
    : TargetFile(strStem + "_1.VOB", bForce), m_strStem(strStem), m_llLimit(llLimit), m_llExpected(llExpected),
      m_bForcePart(bForce), m_idSource(), m_current()
{
}

// vSizes needs at least one entry: an empty list would select the single limit, which is 0 here
// and which Create divides by.
PartsTarget::PartsTarget(const std::string &strStem, const std::vector<int64_t> &vSizes, bool bForce)
    : TargetFile(strStem + "_1.VOB", bForce), m_strStem(strStem), m_llLimit(0), m_llExpected(0), m_vSizes(vSizes),
      m_bForcePart(bForce), m_idSource(), m_current()
{
}

// nPart counts from 0, while PartPath counts from 1. Sizes of 100, 200 and 300 limit the first two
// parts to 100 and 200; the last has no limit, so a stream longer than planned ends up there.
int64_t PartsTarget::LimitOf(size_t nPart) const
{
    if (m_vSizes.empty())
        return m_llLimit;
    return nPart + 1 < m_vSizes.size() ? m_vSizes[nPart] : INT64_MAX;
}

PartsTarget::~PartsTarget()
{
    Discard();
}

std::string PartsTarget::PartPath(size_t nPart) const
{
    return m_strStem + "_" + std::to_string(nPart) + ".VOB";
}

int PartsTarget::Create(const FileIdentity &idSource, const std::string &strSourceName, std::string &strMessage)
{
    m_idSource = idSource;
    m_strSourceName = strSourceName;
    // Every name the parts may take is looked at now, so that a run is not
    // refused half-way; the first part's folder is made as any target's.
    const int64_t llParts = m_vSizes.empty() ? m_llExpected / m_llLimit + 1 : int64_t(m_vSizes.size());
    // An expected 2500 bytes with a limit of 1000 make three parts, so names 2 and 3 are looked
    // at. Name 1 is left to that part's own Create below.
    for (int64_t n = 2; n <= llParts; ++n) {
        const std::string strPart = PartPath(size_t(n));
        PathInfo info;
        if (Examine(strPart, info) == 0 && !m_bForcePart) {
            strMessage = Printable(strPart) + " exists; use --force to overwrite it";
            return EXIT_TARGET;
        }
    }
    m_vParts.clear();
    m_vParts.emplace_back(new TargetFile(PartPath(1), m_bForcePart));
    return m_vParts.back()->Create(idSource, strSourceName, strMessage);
}

PellicorExtTarget PartsTarget::Ops()
{
    PellicorExtTarget ops = {};
    ops.pContext = this;
    ops.pfnOpen = &PartsTarget::OpenParts;
    ops.pfnWrite = &PartsTarget::WriteParts;
    ops.pfnClose = &PartsTarget::CloseParts;
    return ops;
}

int PartsTarget::OpenParts(void *pThis)
{
    PartsTarget *p = static_cast<PartsTarget *>(pThis);
    // Without a Create before it there is no part to open.
    if (p->m_vParts.empty())
        return EINVAL;
    p->ExpectLastPart();
    p->m_current = p->m_vParts.back()->Ops();
    p->m_llInPart = 0;
    return p->m_current.pfnOpen(p->m_current.pContext);
}

// With 2500 bytes expected and a limit of 1000, the first part is told 1000 and the third 500.
// Once the stream has outgrown its expected size, a new part is told 0.
void PartsTarget::ExpectLastPart()
{
    // Every part before the last was filled to its limit.
    int64_t llLeft = ExpectedSize();
    for (size_t n = 0; n + 1 < m_vParts.size(); ++n)
        llLeft -= LimitOf(n);
    const int64_t llLimit = LimitOf(m_vParts.size() - 1);
    m_vParts.back()->SetExpectedSize(llLeft <= 0 ? 0 : llLeft < llLimit ? llLeft : llLimit);
}

int PartsTarget::BeginPart()
{
    // The full part is closed before the next is made, and an error in closing it stops the write.
    const int nClosed = m_current.pfnClose(m_current.pContext);
    if (nClosed != 0)
        return nClosed;
    std::string strMessage;
    m_vParts.emplace_back(new TargetFile(PartPath(m_vParts.size() + 1), m_bForcePart));
    // The engine's callback takes an error number and no text, so any refusal here goes back as
    // EEXIST.
    if (m_vParts.back()->Create(m_idSource, m_strSourceName, strMessage) != EXIT_OK)
        return EEXIST;
    ExpectLastPart();
    m_current = m_vParts.back()->Ops();
    m_llInPart = 0;
    return m_current.pfnOpen(m_current.pContext);
}

uint32_t PartsTarget::WriteParts(void *pThis, const void *pBuf, uint32_t nLen, int *pnError)
{
    PartsTarget *p = static_cast<PartsTarget *>(pThis);
    const char *pIn = static_cast<const char *>(pBuf);
    uint32_t nDone = 0;
    *pnError = 0;
    while (nDone < nLen) {
        const int64_t llLimit = p->LimitOf(p->m_vParts.size() - 1);
        // A new part begins only when bytes are waiting for it, so a stream that ends right at a
        // limit leaves no empty file. With 900 of 1000 bytes filled and 250 coming in, 100 go here
        // and 150 into the next part.
        if (p->m_llInPart == llLimit) {
            *pnError = p->BeginPart();
            if (*pnError)
                break;
            continue;
        }
        const int64_t llRoom = llLimit - p->m_llInPart;
        // The smaller value is picked in 64 bits, as the room left can exceed 32 bits; the result
        // never exceeds nLen and fits the cast.
        const uint32_t nWant = uint32_t(llRoom < int64_t(nLen - nDone) ? llRoom : int64_t(nLen - nDone));
        const uint32_t n = p->m_current.pfnWrite(p->m_current.pContext, pIn + nDone, nWant, pnError);
        nDone += n;
        p->m_llInPart += n;
        // A short write ends the loop with the error the part has set, and the count returned
        // includes the bytes it did take.
        if (n != nWant)
            break;
    }
    return nDone;
}

int PartsTarget::CloseParts(void *pThis)
{
    PartsTarget *p = static_cast<PartsTarget *>(pThis);
    // m_current starts out zeroed, so closing before anything was opened succeeds.
    return p->m_current.pfnClose ? p->m_current.pfnClose(p->m_current.pContext) : 0;
}

// Parts are committed in order, and the first failure returns at once: the parts before it are
// already committed, and *pllSize is left unset.
int PartsTarget::Commit(bool bWholePacks, std::string &strMessage, long long *pllSize)
{
    long long llTotal = 0;
    for (auto &pPart : m_vParts) {
        long long llSize = 0;
        const int nStatus = pPart->Commit(bWholePacks, strMessage, &llSize);
        if (nStatus != EXIT_OK)
            return nStatus;
        llTotal += llSize;
    }
    if (pllSize)
        *pllSize = llTotal;
    return EXIT_OK;
}

void PartsTarget::Discard()
{
    for (auto &pPart : m_vParts)
        pPart->Discard();
}

} // namespace cli
} // namespace pellicor
