/* SPDX-License-Identifier: Zlib */
// A GNU ddrescue mapfile: which areas of an image (or of a disc read by
// our own rescue) were read, and which never were. Read from the text
// ddrescue writes, and written in the same form, so that ddrescue can go
// on with exactly the areas left.
#ifndef PELLICOR_MAPFILE_RESCUEMAP_H
#define PELLICOR_MAPFILE_RESCUEMAP_H

#include <cstdint>
#include <string>
#include <vector>

namespace pellicor {
namespace mapfile {

// One line of the map: llSize bytes at llPos, in the state cStatus:
// '?' non-tried, '*' non-trimmed, '/' non-scraped, '-' bad sector,
// '+' finished (read).
struct Area {
    int64_t llPos;
    int64_t llSize;
    char cStatus;
};

// Bytes [llBegin, llEnd).
struct ByteRange {
    int64_t llBegin;
    int64_t llEnd;
};

class RescueMap {
public:
    // Reads the text of a mapfile. False when it is malformed, with
    // strError naming the line and what is wrong with it; the map is then
    // empty.
    bool Parse(const std::string &strText, std::string &strError);

    const std::vector<Area> &Areas() const { return m_vAreas; }
    // Where the map's last area ends: how much of the image it speaks of.
    int64_t Extent() const { return m_vAreas.empty() ? 0 : m_vAreas.back().llPos + m_vAreas.back().llSize; }
    // Every byte below Extent() that no finished area covers, merged and in
    // order: what was never read, gaps between areas included.
    const std::vector<ByteRange> &Unread() const { return m_vUnread; }
    // True when any of the llLength bytes at llPos was never read, or lies
    // past the map's extent. Logarithmic in the number of unread areas.
    bool TouchesUnread(int64_t llPos, int64_t llLength) const;

    // The text of a mapfile of llSize bytes of which vBad (in order, not
    // overlapping) could not be read: '-' areas for them, '+' for the rest,
    // with ddrescue's comment and status lines. strCommandLine goes into the
    // comment that names what wrote the map.
    static std::string Format(int64_t llSize, const std::vector<ByteRange> &vBad, const std::string &strCommandLine);
    // The same with each area not read in its own status (in order, not
    // overlapping): what ddrescue is to try again, and how.
    static std::string Format(int64_t llSize, const std::vector<Area> &vNotRead, const std::string &strCommandLine);

private:
    std::vector<Area> m_vAreas;
    std::vector<ByteRange> m_vUnread;
};

} // namespace mapfile
} // namespace pellicor

#endif
