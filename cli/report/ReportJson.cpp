// SPDX-License-Identifier: Zlib
#include "ReportJson.h"

#include <cstdio>

#include "Damage.h"
#include "ExitStatus.h"
#include "Json.h"
#include "PathText.h"
#include "SalvageReport.h"

namespace pellicor {
namespace cli {

// The version of the document: one more for each addition.
static const int kSchema = 4;

// A fragment of members with its own leading comma, to be appended inside an object that already
// has a member. Title numbers start at 1; with zero or less the three members are left out
// altogether, not written as null.
static std::string Place(const TitlePlace &place)
{
    if (place.nTitle <= 0)
        return std::string();
    return ", \"title\": " + std::to_string(place.nTitle) + ", \"chapter\": " + std::to_string(place.nChapter) +
           ", \"cell\": " + std::to_string(place.nCell);
}

// Shared by stretches, jumps and missing parts so that their time members are named and ordered
// alike. It also starts with a comma and leaves the closing brace to the caller.
static std::string Times(double dTime, double dLost, const TitlePlace &place)
{
    return ", \"time_seconds\": " + JsonSeconds(dTime) + ", \"lost_seconds\": " + JsonSeconds(dLost) + Place(place);
}

// Only a title set that lacks something has the list.
static std::string MissingJson(const std::vector<DamageStretch> &vMissing)
{
    if (vMissing.empty())
        return std::string();
    std::string s = ",\n     \"missing\": [";
    for (size_t i = 0; i < vMissing.size(); ++i) {
        const DamageStretch &m = vMissing[i];
        // A length of zero stands for one that is not known and is written as null, so that a
        // reader does not take it for an empty stretch.
        s += std::string(i ? ", " : "") + "{\"offset\": " + JsonNumber(m.llOffset) +
             ", \"length\": " + (m.llLength > 0 ? JsonNumber(m.llLength) : std::string("null")) +
             Times(m.dTime, m.dLost, m.place) + "}";
    }
    return s + "]";
}

// A disc's findings, only where there are any: a record without them is
// as it always was.
static std::string NavigationJson(const FileReport &r)
{
    if (r.vNavigation.empty())
        return std::string();
    const std::string strNull = "null";
    std::string s = ",\n     \"navigation\": [";
    for (size_t i = 0; i < r.vNavigation.size(); ++i) {
        const NavigationFinding &f = r.vNavigation[i].finding;
        // The kind goes between the quotes as it is, so it must hold nothing that JSON needs
        // escaped; the file name and text go through JsonString. A negative sector or title time
        // becomes null. The byte offset is given only for a finding in the stream: sector 100
        // gives 204800.
        s += std::string(i ? ", " : "") + "{\"kind\": \"" + f.pszKind + "\", \"file\": " + JsonString(f.strFile) +
             ", \"sector\": " + (f.llSector >= 0 ? JsonNumber(f.llSector) : strNull) +
             ", \"offset\": " + (f.bInStream ? JsonNumber(f.llSector * 2048) : strNull) +
             ", \"title_seconds\": " + (f.dTitleSeconds >= 0 ? JsonSeconds(f.dTitleSeconds) : strNull) +
             Place(f.place) + ", \"text\": " + JsonString(f.strText) + "}";
    }
    return s + "]";
}

// Builds one object without a trailing comma or newline, which PrintJsonDocument adds. Members are
// appended in a fixed order, and each later piece carries the comma that parts it from the one
// before.
std::string FileReportJson(const FileReport &r, bool bSalvage)
{
    const std::string strNull = "null";
    std::string s = "    {\"file\": " + JsonString(Printable(r.strFile, true));
    s += ", \"status\": " + std::to_string(r.nStatus);
    // The error is null exactly when the status is EXIT_OK.
    s += ", \"error\": " + (r.nStatus == EXIT_OK ? strNull : JsonString(r.strError));
    // The keys from here to "places" are always present. Size, packs and dropped bytes need only
    // that the engine ran; the first cell, the times and the places need a good cell to have been
    // found, and are null without one.
    s += ",\n     \"size\": " + (r.bEngineRan ? JsonNumber(r.llSize) : strNull);
    s += ", \"first_cell\": " + (r.bFound ? JsonNumber(r.llFirstCell) : strNull);
    s += ", \"packs_kept\": " + (r.bEngineRan ? JsonNumber(r.llPacksKept) : strNull);
    s += ", \"bytes_dropped\": " + (r.bEngineRan ? JsonNumber(r.llBytesDropped) : strNull);
    s += ",\n     \"duration_seconds\": " + (r.bFound ? JsonSeconds(r.dDuration) : strNull);
    s += ", \"lost_seconds\": " + (r.bFound ? JsonSeconds(r.dLost) : strNull);
    s += ", \"places\": " + (r.bFound ? std::to_string(r.nPlaces) : strNull);

    // The lists of damage, discontinuities and unreadable sectors are written even when empty, as
    // [], unlike the optional pieces after them.
    s += ",\n     \"damage\": [";
    for (size_t i = 0; i < r.vStretches.size(); ++i) {
        const DamageStretch &d = r.vStretches[i];
        s += std::string(i ? ", " : "") + "{\"offset\": " + JsonNumber(d.llOffset) +
             ", \"length\": " + JsonNumber(d.llLength) + ", \"where\": \"" + WhereName(d.eKind) + "\"" +
             Times(d.dTime, d.dLost, d.place) + "}";
    }
    s += "],\n     \"discontinuities\": [";
    for (size_t i = 0; i < r.vJumps.size(); ++i) {
        const ReportJump &j = r.vJumps[i];
        s += std::string(i ? ", " : "") + "{\"offset\": " + JsonNumber(j.llOffset) +
             ", \"prev_scr\": " + JsonNumber(j.llPrevScr) + ", \"scr\": " + JsonNumber(j.llScr) +
             Times(j.dTime, j.dLost, j.place) + "}";
    }
    s += "],\n     \"unreadable\": [";
    for (size_t i = 0; i < r.vUnreadable.size(); ++i) {
        const DamageStretch &u = r.vUnreadable[i];
        // Told in sectors, not bytes: a length of 6144 becomes 3.
        s += std::string(i ? ", " : "") + "{\"offset\": " + JsonNumber(u.llOffset) +
             ", \"sectors\": " + JsonNumber(u.llLength / 2048) + Times(u.dTime, u.dLost, u.place) + "}";
    }
    // The bracket closes the unreadable list before the optional members. MissingJson and
    // NavigationJson return an empty string when they have nothing, which leaves no stray comma
    // behind.
    s += "]" + MissingJson(r.vMissing);
    s += NavigationJson(r);
    if (r.layout.llSectors > 0)
        s += ",\n     \"layout\": {\"sectors\": " + JsonNumber(r.layout.llSectors) +
             ", \"padding_packs\": " + JsonNumber(r.layout.llPaddingPacks) +
             ", \"packs_left_out\": " + JsonNumber(r.layout.llPacksDropped) +
             ", \"bytes_past_ifo_end\": " + JsonNumber(BytesPastLayout(r)) + "}";
    if (bSalvage)
        s += ",\n     \"salvage\": " + SalvageJson(r);
    // Here a negative count of packs written means that none is known and gives null, while 0
    // stays a number. The status repeats the record's own.
    if (r.bHasResult)
        s += ",\n     \"result\": {\"target\": " + JsonString(Printable(r.result.strTarget, true)) +
             ", \"packs_written\": " + (r.result.llPacksWritten >= 0 ? JsonNumber(r.result.llPacksWritten) : strNull) +
             ", \"status\": " + std::to_string(r.nStatus) + "}";
    return s + "}";
}

void PrintJsonDocument(const std::vector<std::string> &vRecords, const std::string &strDisc)
{
    // SCR values count ticks of the 90 kHz system clock; times are seconds.
    std::printf("{\"schema\": %d, \"time_base\": \"1/90000\", \"files\": [\n", kSchema);
    // JSON allows no comma after the last element, so the last record gets only a newline; without
    // records the list is simply empty.
    for (size_t i = 0; i < vRecords.size(); ++i)
        std::printf("%s%s\n", vRecords[i].c_str(), i + 1 < vRecords.size() ? "," : "");
    // The disc's text is inserted unescaped and must already be a complete JSON value. Both
    // branches close the list and the document.
    if (strDisc.empty())
        std::printf("]}\n");
    else
        std::printf("],\n \"disc\": %s}\n", strDisc.c_str());
}

} // namespace cli
} // namespace pellicor
