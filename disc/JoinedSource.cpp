// SPDX-License-Identifier: Zlib
#include "JoinedSource.h"

#include "ErrorText.h"

#include <algorithm>

namespace pellicor {
namespace disc {

JoinedSource::~JoinedSource()
{
    Close();
}

void JoinedSource::Close()
{
    m_vFiles.clear();
    m_vStarts.clear();
}

bool JoinedSource::Open(std::string &strError)
{
    Close();
    m_vStarts.push_back(0);
    for (const std::string &strPath : m_vPaths) {
        std::unique_ptr<ReadOnlyFile> pFile(new ReadOnlyFile);
        if (const int nErr = pFile->Open(strPath)) {
            strError = "cannot open " + strPath + " for reading: " + ErrorText(nErr);
            Close();
            return false;
        }
        const int64_t llSize = pFile->Kind() == PATH_FILE ? pFile->Size() : -1;
        if (llSize < 0) {
            strError = "cannot join " + strPath + ": it is not a regular file";
            Close();
            return false;
        }
        m_vFiles.push_back(std::move(pFile));
        m_vStarts.push_back(m_vStarts.back() + llSize);
    }
    return true;
}

PellicorExtSource JoinedSource::Ops()
{
    PellicorExtSource ops = {};
    ops.pContext = this;
    ops.pfnReadAt = &JoinedSource::ReadAt;
    ops.pfnSize = &JoinedSource::MeasureSize;
    return ops;
}

uint32_t JoinedSource::ReadAt(void *pThis, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError)
{
    const JoinedSource *p = static_cast<JoinedSource *>(pThis);
    const std::vector<int64_t> &vStarts = p->m_vStarts;
    char *pOut = static_cast<char *>(pBuf);
    uint32_t nDone = 0;
    *pnError = 0;
    if (vStarts.size() < 2 || llOffset < 0)
        return 0;
    // The last file that begins at or before the offset; empty files are
    // passed by as the read moves on.
    size_t i = size_t(std::upper_bound(vStarts.begin(), vStarts.end(), llOffset) - vStarts.begin());
    i = i == 0 ? 0 : i - 1;
    while (nDone < nLen && i + 1 < vStarts.size()) {
        const int64_t llPos = llOffset + nDone;
        if (llPos >= vStarts[i + 1]) {
            ++i;
            continue;
        }
        const uint32_t nWant = uint32_t(std::min<int64_t>(vStarts[i + 1] - llPos, nLen - nDone));
        const uint32_t n = p->m_vFiles[i]->ReadAt(pOut + nDone, nWant, llPos - vStarts[i], pnError);
        nDone += n;
        // A failed read ends here; so does a file that shrank under the
        // run: what follows would no longer sit where it was measured.
        if (n < nWant)
            break;
    }
    return nDone;
}

int64_t JoinedSource::MeasureSize(void *pThis)
{
    return static_cast<JoinedSource *>(pThis)->Size();
}

} // namespace disc
} // namespace pellicor
