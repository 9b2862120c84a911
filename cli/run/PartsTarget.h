/* SPDX-License-Identifier: Zlib */
// The target of a title set repaired into parts: DIR/VTS_nn_1.VOB,
// VTS_nn_2.VOB, ..., each at most a limit of whole packs (1 GiB, what a DVD's
// file system holds in one file), or each as long as the disc's own part
// was, so that a disc written from them has its files where its IFOs say.
// Each part is a TargetFile of its own,
// begun when the one before is full; all take their names only when the
// repair succeeds, and all go when it fails.
#ifndef PELLICOR_CLI_PARTSTARGET_H
#define PELLICOR_CLI_PARTSTARGET_H

#include <memory>
#include <vector>

#include "TargetFile.h"

namespace pellicor {
namespace cli {

// The largest part a title set's VOB file may be.
const int64_t MAX_PART_SIZE = int64_t(1) << 30;

class PartsTarget : public TargetFile {
public:
    // strStem: DIR/VTS_nn; llLimit: a multiple of 2048; llExpected: the
    // source's size, which bounds the number of parts.
    PartsTarget(const std::string &strStem, int64_t llLimit, int64_t llExpected, bool bForce);
    // Parts of the sizes vSizes (none empty, each a multiple of 2048), in
    // order; the last takes whatever comes after the ones before.
    PartsTarget(const std::string &strStem, const std::vector<int64_t> &vSizes, bool bForce);
    ~PartsTarget() override;

    // DIR/VTS_nn_N.VOB
    std::string PartPath(size_t nPart) const;

    int Create(const FileIdentity &idSource, const std::string &strSourceName, std::string &strMessage) override;
    PellicorExtTarget Ops() override;
    int Commit(bool bWholePacks, std::string &strMessage, long long *pllSize = nullptr) override;
    void Discard() override;

private:
    static int OpenParts(void *pThis);
    static uint32_t WriteParts(void *pThis, const void *pBuf, uint32_t nLen, int *pnError);
    static int CloseParts(void *pThis);
    // Makes and opens the next part; 0 or an error number.
    int BeginPart();
    // The most part nPart (from 0) may hold.
    int64_t LimitOf(size_t nPart) const;
    // The last part made is given its share of the expected bytes.
    void ExpectLastPart();

    std::string m_strStem;
    int64_t m_llLimit;
    int64_t m_llExpected;
    std::vector<int64_t> m_vSizes; // empty: every part up to m_llLimit
    bool m_bForcePart;
    FileIdentity m_idSource;
    std::string m_strSourceName;
    std::vector<std::unique_ptr<TargetFile>> m_vParts;
    PellicorExtTarget m_current; // the part being written
    int64_t m_llInPart = 0;
};

} // namespace cli
} // namespace pellicor

#endif
