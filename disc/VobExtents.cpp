// SPDX-License-Identifier: Zlib
#include "VobExtents.h"

namespace pellicor {
namespace disc {

// Where both kinds of file keep the sectors (counted from the IFO's first,
// big-endian): the last of the whole set (BUP included), the last of the
// IFO, where the menu VOB begins and, in a title set's, where its titles
// begin.
static const size_t kLastSector = 0x0C;
static const size_t kLastIfoSector = 0x1C;
static const size_t kMenuStart = 0xC0;
static const size_t kTitlesStart = 0xC4;

static int64_t ReadSector(const std::string &s, size_t at)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s.data()) + at;
    return int64_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
}

bool ReadVobExtents(const std::string &strIfo, int nTitleSet, VobExtents &extents)
{
    extents = VobExtents();
    if (strIfo.size() < kTitlesStart + 4 ||
        strIfo.compare(0, 12, nTitleSet == 0 ? "DVDVIDEO-VMG" : "DVDVIDEO-VTS") != 0)
        return false;
    const int64_t llEnd = ReadSector(strIfo, kLastSector) + 1;
    const int64_t llIfo = ReadSector(strIfo, kLastIfoSector) + 1;
    const int64_t llMenu = ReadSector(strIfo, kMenuStart);
    // The BUP is the IFO's copy: as long.
    const int64_t llVobsEnd = llEnd - llIfo;
    if (nTitleSet == 0) {
        if (llMenu == 0)
            return llVobsEnd >= llIfo;
        if (llMenu < llIfo || llMenu > llVobsEnd)
            return false;
        extents.llMenuSectors = llVobsEnd - llMenu;
        return true;
    }
    const int64_t llTitles = ReadSector(strIfo, kTitlesStart);
    if (llTitles < llIfo || llTitles > llVobsEnd || (llMenu != 0 && (llMenu < llIfo || llMenu > llTitles)))
        return false;
    extents.llMenuSectors = llMenu == 0 ? 0 : llTitles - llMenu;
    extents.llTitleSectors = llVobsEnd - llTitles;
    return true;
}

} // namespace disc
} // namespace pellicor
