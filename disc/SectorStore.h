/* SPDX-License-Identifier: Zlib */
// 2048-byte sectors read and written in place, by number: all the
// navigation pass asks of the stream it mends, whatever holds it.
#ifndef PELLICOR_DISC_SECTORSTORE_H
#define PELLICOR_DISC_SECTORSTORE_H

#include <cstdint>

namespace pellicor {
namespace disc {

class SectorStore {
public:
    virtual ~SectorStore() {}
    // How many whole sectors the stream holds.
    virtual int64_t Sectors() const = 0;
    // Each moves exactly 2048 bytes; false when the sector is past the end
    // or the bytes could not be moved.
    virtual bool Read(int64_t llSector, uint8_t *pSector) = 0;
    virtual bool Write(int64_t llSector, const uint8_t *pSector) = 0;
};

} // namespace disc
} // namespace pellicor

#endif
