/* SPDX-License-Identifier: Zlib */
// Sector stores over a VOB stream: a folder's part files joined, read and
// written in place (the navigation pass over a repaired title set), or any
// source the command reads from, read only (the navigation check over a
// folder, an image or a drive).
#ifndef PELLICOR_DISC_VOBSECTORS_H
#define PELLICOR_DISC_VOBSECTORS_H

#include <memory>
#include <string>
#include <vector>

#include "PellicorExt.h"
#include "SectorStore.h"
#include "platform/FileWrites.h"

namespace pellicor {
namespace disc {

class PartFileSectors : public SectorStore {
public:
    ~PartFileSectors() override;
    // Opens the parts in order, for writing too with bWrite. False with
    // strError naming the part that failed and why; a part whose size is
    // not whole sectors counts only its whole ones.
    bool Open(const std::vector<std::string> &vPaths, bool bWrite, std::string &strError);
    void Close();

    int64_t Sectors() const override { return m_llSectors; }
    bool Read(int64_t llSector, uint8_t *pSector) override;
    bool Write(int64_t llSector, const uint8_t *pSector) override;

private:
    struct PartFile {
        std::unique_ptr<RewritableFile> pFile;
        int64_t llFirst; // its first sector in the stream
        int64_t llCount;
    };
    const PartFile *Find(int64_t llSector) const;
    std::vector<PartFile> m_vParts;
    int64_t m_llSectors = 0;
};

// Reads through a source's operations; writes nothing.
class SourceSectors : public SectorStore {
public:
    explicit SourceSectors(const PellicorExtSource &ops);
    int64_t Sectors() const override { return m_llSectors; }
    bool Read(int64_t llSector, uint8_t *pSector) override;
    bool Write(int64_t, const uint8_t *) override { return false; }

private:
    PellicorExtSource m_ops;
    int64_t m_llSectors;
};

} // namespace disc
} // namespace pellicor

#endif
