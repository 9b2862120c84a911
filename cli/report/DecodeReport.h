/* SPDX-License-Identifier: Zlib */
// What the decode check found, as the text report, the JSON record and the
// damage map page tell it: the totals ("decoding: 1,327 of 2,250 pictures
// damaged, 54 s of 1:30") and each stretch of pictures or audio frames
// that fail to decode or come out concealed, with its playback times.
#ifndef PELLICOR_CLI_REPORT_DECODEREPORT_H
#define PELLICOR_CLI_REPORT_DECODEREPORT_H

#include <string>
#include <vector>

#include "DamageMap.h"
#include "run/DecodeRun.h"

namespace pellicor {
namespace cli {

// The lines of the text report, each indented and ending in a newline;
// pszOf names the stream checked ("" for the only one, "the repaired
// file").
std::string DecodeText(const DecodeFindings &f, const char *pszOf);
// "decoding: 1,327 of 2,250 pictures damaged, 54 s of 1:30"
std::string DecodeTotals(const decode::DecodeResult &r);
// "pictures damaged: 0:00:04.20–0:00:09.80, 137 pictures"
std::string DecodeStretchText(const decode::DecodedStretch &s);

// The file's JSON record with the check's members added before its end:
// "decode" for the file read, "decode_result" for what a repair wrote.
std::string WithDecodeJson(const std::string &strRecord, const DecodeFindings &source, const DecodeFindings &target);

// The track's decode marks and totals on the page.
void AddDecodeMarks(const DecodeFindings &f, const char *pszOf, MapTrack &track);

} // namespace cli
} // namespace pellicor

#endif
