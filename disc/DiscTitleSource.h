/* SPDX-License-Identifier: Zlib */
// One stream of a disc image or a drive read through the disc library: a
// title set's title VOBs as one run of 2048-byte blocks (DVD_READ_TITLE_VOBS),
// or a menu's VOB. Reads at any offset and of any length are mapped onto
// whole blocks; each source has a reader of its own, so that title sets can
// be repaired side by side.
#ifndef PELLICOR_DISC_DISCTITLESOURCE_H
#define PELLICOR_DISC_DISCTITLESOURCE_H

#include <vector>

#include "DvdReader.h"
#include "Stream.h"

namespace pellicor {
namespace disc {

class DiscTitleSource : public Stream {
public:
    // llReadable: the bytes the disc's file system shows for the stream and
    // the image holds; the source ends there.
    DiscTitleSource(const std::string &strPath, int nTitleSet, bool bMenu, int64_t llReadable,
                    const std::string &strName)
        : m_strPath(strPath), m_nTitleSet(nTitleSet), m_bMenu(bMenu), m_llReadable(llReadable), m_strName(strName)
    {
    }
    ~DiscTitleSource() override;

    bool Open(std::string &strError) override;
    PellicorExtSource Ops() override;
    int64_t Size() const override { return m_llSize; }
    void Close() override;

private:
    static uint32_t ReadAt(void *pThis, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError);
    static int64_t MeasureSize(void *pThis);
    // Reads whole blocks; false when the library reads fewer.
    bool ReadBlocks(int64_t llBlock, size_t nCount, unsigned char *p);

    std::string m_strPath;
    int m_nTitleSet;
    bool m_bMenu;
    int64_t m_llReadable;
    std::string m_strName;
    DvdReaderPtr m_pDvd;
    dvd_file_t *m_pFile = nullptr;
    int64_t m_llSize = 0;
    std::vector<unsigned char> m_vBlock; // a block read for its part
};

} // namespace disc
} // namespace pellicor

#endif
