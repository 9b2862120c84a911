/* SPDX-License-Identifier: Zlib */
// The whole-title side of repair and scan: a DVD-Video folder, image or
// drive given as the source is read title set by title set, each title
// set's parts as one stream, and files given with --join are read as one
// stream. The plan makes one batch item per stream, holds the sources the
// items read, and tells what a disc lacks before the run starts.
#ifndef PELLICOR_CLI_TITLEPLAN_H
#define PELLICOR_CLI_TITLEPLAN_H

#include <memory>
#include <string>
#include <vector>

#include "Batch.h"
#include "Stream.h"
#include "commands/Options.h"

namespace pellicor {
namespace cli {

class TitlePlan {
public:
    // True when strPath is a folder that holds VOB files (in VIDEO_TS or
    // itself), or a file or drive whose content is a disc image: what the
    // whole-title side takes.
    static bool IsDiscSource(const std::string &strPath);

    // One item per stream of the disc (title sets; with --menus the menus
    // too); strTargetDir empty: a scan. Prints what is wrong and returns
    // its status, or EXIT_OK.
    int AddDisc(const std::string &strSource, const std::string &strTargetDir, const Options &options,
                std::vector<std::unique_ptr<BatchItem>> &vItems);
    // One item reading vParts, in order, as one stream into strTarget.
    int AddJoin(const std::vector<std::string> &vParts, const std::string &strTarget, const Options &options,
                std::vector<std::unique_ptr<BatchItem>> &vItems);

    // The command's status once the batch has run: a run over a title set
    // that lacks a part ends EXIT_INCOMPLETE unless --allow-gaps.
    int Finish(int nStatus, bool bAllowGaps) const;

    // Makes strTargetDir when it does not exist, and refuses one that is no
    // folder or lies inside strRoot, the disc read: EXIT_OK or the status told.
    static int PrepareTargetDir(const std::string &strTargetDir, const std::string &strRoot);

private:
    std::vector<std::unique_ptr<disc::Stream>> m_vStreams;
    bool m_bIncomplete = false;
};

} // namespace cli
} // namespace pellicor

#endif
