// SPDX-License-Identifier: Zlib
#include "SalvageReport.h"

#include <cstdio>

#include "Json.h"

namespace pellicor {
namespace cli {

// A kind's offsets listed in the summary before the rest are only counted.
static const size_t kOffsetsShown = 8;

// One salvage kind with its wordings. pszLabel serves twice: SalvageJson derives the key of the
// kind's count from it, so rewording a summary line also renames a JSON key.
struct KindText {
    int32_t nKind;
    const char *pszName;   // JSON
    const char *pszAction; // one, in the scan report
    const char *pszLabel;  // all, in the summary
};

// The row order is the order of the summary's lines and of the JSON counts. Lookups go by nKind,
// so they do not depend on it.
static const KindText kKinds[] = {
    {PELLICOR_EXT_SALVAGE_REBUILT, "rebuilt", "pack rebuilt", "packs rebuilt"},
    {PELLICOR_EXT_SALVAGE_SHORTENED, "shortened", "pack shortened to its whole packets", "packs shortened"},
    {PELLICOR_EXT_SALVAGE_PADDED, "padded", "whole packets of a torn pack kept, padded", "packs padded"},
    {PELLICOR_EXT_SALVAGE_RUN_REMOVED, "run-removed", "inserted bytes removed", "inserted runs removed"},
    {PELLICOR_EXT_SALVAGE_SCR_CORRECTED, "scr-corrected", "SCR corrected", "SCRs corrected"},
    {PELLICOR_EXT_SALVAGE_RATE_RESTORED, "rate-restored", "mux rate restored", "mux rates restored"},
    {PELLICOR_EXT_SALVAGE_STAMP_DROPPED, "stamp-dropped", "time stamp dropped", "time stamps dropped"},
    {PELLICOR_EXT_SALVAGE_JOIN_ALIGNED, "join-aligned", "join aligned by time stamps", "joins aligned"},
    {PELLICOR_EXT_SALVAGE_FRAME_FITTED, "frame-fitted", "audio frame torn by a gap fitted to the next",
     "audio frames fitted"},
};
// Compares the number of rows alone: a new kind stops the build until it has a row, but that no
// kind appears twice is for the table to keep.
static_assert(sizeof kKinds / sizeof kKinds[0] == PELLICOR_EXT_SALVAGE_KINDS - 1, "a row for every salvage kind");

// Returns nullptr for a kind without a row; both callers then fall back to a fixed "unknown" text,
// so their results can always be printed.
static const KindText *Find(int32_t nKind)
{
    for (const KindText &k : kKinds)
        if (k.nKind == nKind)
            return &k;
    return nullptr;
}

const char *SalvageKindName(int32_t nKind)
{
    const KindText *p = Find(nKind);
    return p ? p->pszName : "unknown";
}

const char *SalvageActionText(int32_t nKind)
{
    const KindText *p = Find(nKind);
    return p ? p->pszAction : "unknown salvage";
}

void PrintSalvageSummary(const FileReport &r)
{
    int64_t llActions = 0;
    for (const KindText &k : kKinds)
        llActions += r.salvage.allCounts[k.nKind];
    if (llActions == 0) {
        std::printf("  salvage:                nothing to salvage\n");
        return;
    }
    std::printf("  salvage:                %lld action%s, %lld bytes of padding\n", static_cast<long long>(llActions),
                llActions == 1 ? "" : "s", static_cast<long long>(r.salvage.llPaddingBytes));
    for (const KindText &k : kKinds) {
        // The count comes from the totals, the offsets below from the list of actions, so the
        // number stays complete when the offsets are cut short.
        const int64_t llCount = r.salvage.allCounts[k.nKind];
        if (llCount == 0)
            continue;
        std::string strLine = "    " + std::string(k.pszLabel) + ":";
        // Pads the label so that the counts line up. The longest, "inserted runs removed", takes 4
        // + 21 + 1 = 26 of the 28 columns; a label over 23 characters would be cut.
        strLine.resize(28, ' ');
        strLine += std::to_string(static_cast<long long>(llCount)) + ", at";
        size_t nShown = 0;
        for (const ReportSalvage &s : r.vSalvage) {
            if (s.nKind != k.nKind)
                continue;
            // The first eight matches see 0 to 7 and are listed; a ninth sees 8, adds the dots and
            // ends the search. Exactly eight offsets get no dots.
            if (nShown++ == kOffsetsShown) {
                strLine += " ...";
                break;
            }
            strLine += " " + std::to_string(static_cast<long long>(s.llOffset));
        }
        std::printf("%s\n", strLine.c_str());
    }
}

std::string SalvageJson(const FileReport &r)
{
    std::string s = "{";
    for (const KindText &k : kKinds) {
        std::string strKey = k.pszLabel;
        // "SCRs corrected" becomes the key "scrs_corrected".
        for (char &c : strKey)
            c = c == ' ' ? '_' : char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        s += JsonString(strKey) + ": " + JsonNumber(r.salvage.allCounts[k.nKind]) + ", ";
    }
    // Each count above left a trailing comma, so this member must follow them.
    s += "\"padding_bytes\": " + JsonNumber(r.salvage.llPaddingBytes) + ",\n       \"actions\": [";
    // Every action is listed here, without the summary's limit of eight.
    for (size_t i = 0; i < r.vSalvage.size(); ++i)
        s += std::string(i ? ", " : "") + "{\"offset\": " + JsonNumber(r.vSalvage[i].llOffset) + ", \"kind\": \"" +
             SalvageKindName(r.vSalvage[i].nKind) + "\", \"time_seconds\": " + JsonSeconds(r.vSalvage[i].dTime) + "}";
    return s + "]}";
}

} // namespace cli
} // namespace pellicor
