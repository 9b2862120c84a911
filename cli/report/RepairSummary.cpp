// SPDX-License-Identifier: Zlib
#include "RepairSummary.h"

#include <cstdio>

#include "Damage.h"
#include "PathText.h"
#include "SalvageReport.h"

namespace pellicor {
namespace cli {

static void PrintUnreadable(const std::vector<DamageStretch> &v)
{
    if (v.empty()) {
        std::printf("  unreadable sectors:     none\n");
        return;
    }
    int64_t llCount = 0;
    // Lengths are held in bytes and told in sectors of 2048, so a stretch of 6144 bytes adds 3.
    for (const DamageStretch &u : v)
        llCount += u.llLength / 2048;
    std::printf("  unreadable sectors:     %lld, read as zeros:", static_cast<long long>(llCount));
    // Each entry brings its own leading space, and a comma from the second on: " 2 at 4096, 1 at
    // 10240".
    for (size_t i = 0; i < v.size(); ++i)
        std::printf("%s %lld at %lld", i ? "," : "", static_cast<long long>(v[i].llLength / 2048),
                    static_cast<long long>(v[i].llOffset));
    std::printf("\n");
}

static double MissingLost(const FileReport &r)
{
    double d = 0;
    // Only the missing stretches are summed here; r.dLost, the report's own figure, is not used,
    // so the line for missing bytes tells their share alone.
    for (const DamageStretch &s : r.vMissing)
        d += s.dLost;
    return d;
}

void PrintRepairSummary(const FileReport &r, bool bRescue, bool bSalvage)
{
    // The three kinds are totalled apart because the line below gives both their sum and each
    // part. Unread bytes are a fourth kind, left out of that sum and told on a line of their own
    // further down.
    const long long llLead = TotalLength(r.vStretches, DAMAGE_BEFORE_FIRST_CELL);
    const long long llBetween = TotalLength(r.vStretches, DAMAGE_BETWEEN_PACKS);
    const long long llTail = TotalLength(r.vStretches, DAMAGE_TAIL);
    std::printf("%s -> %s: repaired in %.3f s\n", Printable(r.strFile).c_str(), Printable(r.result.strTarget).c_str(),
                r.result.dSeconds);
    std::printf("  packs written:          %lld (%lld bytes)\n", static_cast<long long>(r.llPacksKept),
                static_cast<long long>(r.llPacksKept * 2048));
    std::printf("  passed over as damage:  %lld bytes (%lld before the first cell, %lld between packs, %lld at the "
                "end)\n",
                llLead + llBetween + llTail, llLead, llBetween, llTail);
    // A file that grew past what its IFO gives: a player never reads there.
    if (const int64_t llPast = BytesPastLayout(r))
        std::printf("  past the IFO's end:     %lld bytes of those, after the %lld sectors it gives the set\n",
                    static_cast<long long>(llPast), static_cast<long long>(r.layout.llSectors));
    // Places are counted by entry, not by length: a stretch whose length is not known still counts
    // as one place and adds its lost time.
    if (!r.vMissing.empty())
        std::printf("  missing from the source: %lld bytes in %zu place%s, lost about %.1f s\n",
                    static_cast<long long>(TotalLength(r.vMissing, DAMAGE_MISSING)), r.vMissing.size(),
                    r.vMissing.size() == 1 ? "" : "s", MissingLost(r));
    // Unlike the damage line, which is printed even when all its figures are zero, this one
    // appears only when something was left unread.
    const long long llUnread = TotalLength(r.vStretches, DAMAGE_UNREAD);
    if (llUnread > 0)
        std::printf("  never read:             %lld bytes, passed over as well\n", llUnread);
    // A layout with a sector count above zero means the disc's arrangement was kept. This one flag
    // decides both how the discontinuities are worded and whether the padding and the packs left
    // out are told, so the two lines cannot contradict each other.
    const bool bLayoutKept = r.layout.llSectors > 0;
    if (r.llDiscontinuities == 0)
        std::printf("  clock discontinuities:  none\n");
    else
        std::printf("  clock discontinuities:  %lld, %s\n", static_cast<long long>(r.llDiscontinuities),
                    bLayoutKept ? "kept as the disc has them" : "re-stamped");
    if (bLayoutKept)
        std::printf("  sectors in place:       %lld, %lld of them padding for what was lost, %lld packs left out\n",
                    static_cast<long long>(r.layout.llSectors), static_cast<long long>(r.layout.llPaddingPacks),
                    static_cast<long long>(r.layout.llPacksDropped));
    if (bSalvage)
        PrintSalvageSummary(r);
    // The list is printed for a rescue even when it is empty, since PrintUnreadable then says
    // "none".
    if (bRescue)
        PrintUnreadable(r.vUnreadable);
}

} // namespace cli
} // namespace pellicor
