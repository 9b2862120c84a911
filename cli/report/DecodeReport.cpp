// SPDX-License-Identifier: Zlib
#include "DecodeReport.h"

#include <cstdio>

#include "Json.h"
#include "Units.h"

namespace pellicor {
namespace cli {

// "1,327": counts of pictures read as people write them.
static std::string Counted(int64_t llValue)
{
    std::string s = std::to_string(static_cast<long long>(llValue));
    // Goes from the right, so that an insertion does not shift the places still to come: "1234567"
    // gets commas at 4 and then 1. Three digits or fewer start at zero or below and get none.
    for (int i = int(s.size()) - 3; i > 0; i -= 3)
        s.insert(size_t(i), ",");
    return s;
}

// "0.4 s", "54 s", "1:30".
static std::string Seconds(double d)
{
    char sz[32];
    if (d >= 60)
        return FormatDuration(d);
    // One decimal only between zero and ten, where it tells something: 0.4 gives "0.4 s", 54 gives
    // "54 s", and zero is plain "0 s".
    std::snprintf(sz, sizeof sz, d < 10 && d > 0 ? "%.1f s" : "%.0f s", d);
    return sz;
}

std::string DecodeTotals(const decode::DecodeResult &r)
{
    std::string s = "decoding: " + Counted(r.llPicturesDamaged) + " of " + Counted(r.llPictures) +
                    " pictures damaged, " + Seconds(r.dDamagedSeconds) + " of " + FormatDuration(r.dDuration);
    // A stream without audio frames gets no audio part, rather than "0 of 0".
    if (r.llAudioFrames > 0)
        s += "; " + Counted(r.llAudioDamaged) + " of " + Counted(r.llAudioFrames) + " audio frames";
    return s;
}

// The escaped bytes are the en dash in UTF-8, written out so that the result does not depend on
// the compiler's character set.
std::string DecodeStretchText(const decode::DecodedStretch &s)
{
    const char *pszWhat = s.bAudio ? "audio frame" : "picture";
    return std::string(s.bAudio ? "audio damaged: " : "pictures damaged: ") + FormatPlayTime(s.dStart) +
           "\xE2\x80\x93" + FormatPlayTime(s.dEnd) + ", " + Counted(s.llCount) + " " + pszWhat +
           (s.llCount == 1 ? "" : "s");
}

// Three outcomes: nothing if the check did not run, one line with the reason if it failed, else
// the totals and a line per stretch.
std::string DecodeText(const DecodeFindings &f, const char *pszOf)
{
    if (!f.bRan)
        return std::string();
    // pszOf is read at once, so it must not be null; an empty string means no name is added.
    const std::string strOf = *pszOf ? std::string(" (") + pszOf + ")" : std::string();
    if (!f.strError.empty())
        return "  decoding" + strOf + ": not done: " + f.strError + "\n";
    std::string s = "  " + DecodeTotals(f.result) + strOf + "\n";
    for (const decode::DecodedStretch &d : f.result.vStretches)
        s += "  " + DecodeStretchText(d) + "\n";
    return s;
}

// Asked only for a check that ran. One that failed gives an object with "error" alone, so a reader
// must look for that before the counts.
static std::string FindingsJson(const DecodeFindings &f)
{
    if (!f.strError.empty())
        return "{\"error\": " + JsonString(f.strError) + "}";
    const decode::DecodeResult &r = f.result;
    std::string s = "{\"pictures\": " + JsonNumber(r.llPictures) +
                    ", \"pictures_damaged\": " + JsonNumber(r.llPicturesDamaged) +
                    ", \"audio_frames\": " + JsonNumber(r.llAudioFrames) +
                    ", \"audio_frames_damaged\": " + JsonNumber(r.llAudioDamaged) +
                    ", \"duration_seconds\": " + JsonSeconds(r.dDuration) +
                    ", \"damaged_seconds\": " + JsonSeconds(r.dDamagedSeconds) + ", \"stretches\": [";
    for (size_t i = 0; i < r.vStretches.size(); ++i) {
        const decode::DecodedStretch &d = r.vStretches[i];
        // An offset below zero means it is not known and is written as null, so that it cannot be
        // taken for a position.
        s += std::string(i ? ", " : "") + "{\"kind\": \"" + (d.bAudio ? "audio" : "pictures") +
             "\", \"start_seconds\": " + JsonSeconds(d.dStart) + ", \"end_seconds\": " + JsonSeconds(d.dEnd) +
             ", \"count\": " + JsonNumber(d.llCount) +
             ", \"offset\": " + (d.llOffset >= 0 ? JsonNumber(d.llOffset) : std::string("null")) + "}";
    }
    return s + "]}";
}

std::string WithDecodeJson(const std::string &strRecord, const DecodeFindings &source, const DecodeFindings &target)
{
    // The last brace must be the one that closes the record. The new members go in just before it,
    // each led by a comma, so the record must already hold a member.
    const size_t nEnd = strRecord.rfind('}');
    if (nEnd == std::string::npos || (!source.bRan && !target.bRan))
        return strRecord;
    std::string s;
    if (source.bRan)
        s += ",\n     \"decode\": " + FindingsJson(source);
    if (target.bRan)
        s += ",\n     \"decode_result\": " + FindingsJson(target);
    return strRecord.substr(0, nEnd) + s + strRecord.substr(nEnd);
}

// A failed check leaves only a summary line; one that succeeded adds its totals.
void AddDecodeMarks(const DecodeFindings &f, const char *pszOf, MapTrack &track)
{
    if (!f.bRan)
        return;
    const std::string strOf = *pszOf ? std::string(" (") + pszOf + ")" : std::string();
    if (!f.strError.empty()) {
        track.vSummary.push_back("decoding" + strOf + ": not done: " + f.strError);
        return;
    }
    track.vSummary.push_back(DecodeTotals(f.result) + strOf);
    // Only the file read is marked on its bar: the repaired file's times
    // are its own.
    if (*pszOf)
        return;
    // Added in the order of the result, which has to be by time, as MapTrack asks of vDecoded.
    for (const decode::DecodedStretch &d : f.result.vStretches)
        track.vDecoded.push_back(MapDecoded{d.dStart, d.dEnd, d.llOffset, DecodeStretchText(d)});
}

} // namespace cli
} // namespace pellicor
