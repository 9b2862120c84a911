// SPDX-License-Identifier: Zlib
#include "DiscReport.h"

#include <cstdio>

#include "Json.h"
#include "PathText.h"

namespace pellicor {
namespace cli {

// Tells what was done to a disc in two forms from the same DiscOutcome: lines on standard output
// and one JSON object. Both go through the pairs first and then the streams, in the order the
// caller filled them. The text passes over pairs that were alike, while the JSON has an entry for
// each.
void PrintDiscOutcome(const DiscOutcome &disc)
{
    std::printf("%s: written to play as the disc\n", Printable(disc.strVideoTs).c_str());
    for (const DiscInfoPair &pair : disc.vPairs)
        if (!pair.bIdentical)
            std::printf("  %s and %s: both written from %s, the other was %s\n", pair.strIfo.c_str(),
                        pair.strBup.c_str(), (pair.bFromBackup ? pair.strBup : pair.strIfo).c_str(),
                        pair.bOtherDamaged ? "damaged" : "missing");
    for (const DiscNavStream &s : disc.vStreams) {
        // Without a pack mended or made the line says "all intact"; otherwise both counts are
        // given, as in "2 mended, 0 made".
        const std::string strPacks =
            s.llMended + s.llMade == 0 ? std::string("all intact")
                                       : std::to_string(s.llMended) + " mended, " + std::to_string(s.llMade) + " made";
        std::printf("  %s: %lld VOBUs, NAV packs %s\n", s.strStream.c_str(), static_cast<long long>(s.llVobus),
                    strPacks.c_str());
    }
}

std::string DiscOutcomeJson(const DiscOutcome &disc)
{
    std::string s = "{\"video_ts\": " + JsonString(Printable(disc.strVideoTs, true)) + ",\n  \"info_files\": [";
    for (size_t i = 0; i < disc.vPairs.size(); ++i) {
        const DiscInfoPair &p = disc.vPairs[i];
        // bIdentical is asked first, since the other two flags only matter for a pair that was not
        // alike; "other" below is null for a pair that was.
        const char *pszFrom = p.bIdentical ? "both" : p.bFromBackup ? "bup" : "ifo";
        s += std::string(i ? ", " : "") + "{\"ifo\": " + JsonString(p.strIfo) + ", \"written_from\": \"" + pszFrom +
             "\", \"other\": " +
             (p.bIdentical      ? std::string("null")
              : p.bOtherDamaged ? "\"damaged\""
                                : "\"missing\"") +
             "}";
    }
    s += "],\n  \"navigation_pass\": [";
    for (size_t i = 0; i < disc.vStreams.size(); ++i) {
        const DiscNavStream &n = disc.vStreams[i];
        s += std::string(i ? ", " : "") + "{\"stream\": " + JsonString(n.strStream) +
             ", \"vobus\": " + JsonNumber(n.llVobus) + ", \"nav_packs_mended\": " + JsonNumber(n.llMended) +
             ", \"nav_packs_made\": " + JsonNumber(n.llMade) + "}";
    }
    return s + "]}";
}

} // namespace cli
} // namespace pellicor
