/* SPDX-License-Identifier: Zlib */
// ddrescue mapfiles on the command line: --mapfile, the map of the medium a
// source was read from, whose unread areas are never trusted; and the map
// of what a --rescue read, written for ddrescue to go on from (--mapfile-out,
// or beside each target).
#ifndef PELLICOR_CLI_MAPFILEOPTIONS_H
#define PELLICOR_CLI_MAPFILEOPTIONS_H

#include <memory>
#include <string>
#include <vector>

#include "Batch.h"
#include "RescueMap.h"
#include "commands/Options.h"

namespace pellicor {
namespace cli {

// Reads options.strMapfile into map and hands it to every item's source,
// each at its place in the medium. A map that cannot be read or is
// malformed, or items that no one map can speak of (a folder's files,
// files joined, several files), are told on stderr: EXIT_USAGE.
int UseMapfile(const Options &options, mapfile::RescueMap &map, std::vector<std::unique_ptr<BatchItem>> &vItems);

// With --rescue: where each item's map goes. --mapfile-out names it for
// one item; otherwise a repair writes TARGET.map beside each target and a
// scan writes none. An existing file is replaced only with --force.
int PlanMapfileOut(const Options &options, bool bRepair, std::vector<std::unique_ptr<BatchItem>> &vItems);

// Once the item's run has ended: what its map shows as never read, into
// its result, and a note when the map does not reach the source's end.
void ApplyMapfile(BatchItem &item);

// Writes the map of what the item's rescue read, in the offsets of the
// medium (the image or drive for a title set). EXIT_OK, or EXIT_WRITE with
// strMessage set.
int WriteRescueMap(const BatchItem &item, const std::string &strCommandLine, std::string &strMessage);

// Both of the above, as repair and scan use them: EXIT_OK or the status
// told.
int PrepareMapfiles(const Options &options, bool bRepair, mapfile::RescueMap &map,
                    std::vector<std::unique_ptr<BatchItem>> &vItems);

// The command line as one line, for the map's comment.
std::string CommandLineText(int argc, char **argv);

} // namespace cli
} // namespace pellicor

#endif
