// SPDX-License-Identifier: Zlib
#include "JoinedSource.h"

#include "ErrorText.h"
#include "PiecewiseRead.h"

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
    // Opening again starts afresh. The leading 0 makes files of 100 and 50 bytes give the starts
    // 0, 100, 150.
    Close();
    m_vStarts.push_back(0);
    for (const std::string &strPath : m_vPaths) {
        std::unique_ptr<ReadOnlyFile> pFile(new ReadOnlyFile);
        if (const int nErr = pFile->Open(strPath)) {
            strError = "cannot open " + strPath + " for reading: " + ErrorText(nErr);
            // Drops the files already opened, so a failed Open leaves Size() at 0.
            Close();
            return false;
        }
        // Anything but a regular file counts as size -1, so one test refuses it along with a
        // negative size.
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
    // The table holds a bare pointer to this object, which must stay in place while the table is
    // used.
    ops.pContext = this;
    ops.pfnReadAt = &JoinedSource::ReadAt;
    ops.pfnSize = &JoinedSource::MeasureSize;
    return ops;
}

uint32_t JoinedSource::ReadAt(void *pThis, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError)
{
    const JoinedSource *p = static_cast<JoinedSource *>(pThis);
    return ReadPiecewise(p->m_vStarts, pBuf, nLen, llOffset, pnError,
                         [p](size_t i, unsigned char *pOut, uint32_t nWant, int64_t llIn, int *pnErr) {
                             // llIn counts from the start of file i: with those starts, stream
                             // offset 120 is byte 20 of the second file.
                             return p->m_vFiles[i]->ReadAt(pOut, nWant, llIn, pnErr);
                         });
}

int64_t JoinedSource::MeasureSize(void *pThis)
{
    return static_cast<JoinedSource *>(pThis)->Size();
}

} // namespace disc
} // namespace pellicor
