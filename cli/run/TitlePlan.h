/* SPDX-License-Identifier: Zlib */
// The whole-title side of repair and scan: a DVD-Video folder, image or
// drive given as the source is read title set by title set, each title
// set's parts as one stream, and files given with --join are read as one
// stream. The plan makes one batch item per stream, holds the sources the
// items read, and tells what a disc lacks before the run starts.
#ifndef PELLICOR_CLI_TITLEPLAN_H
#define PELLICOR_CLI_TITLEPLAN_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Batch.h"
#include "Disc.h"
#include "IfoPair.h"
#include "Stream.h"
#include "VobExtents.h"
#include "commands/Options.h"
#include "report/DiscReport.h"

namespace pellicor {
namespace cli {

class TitlePlan {
public:
    // True when strPath is a folder that holds VOB files (in VIDEO_TS or
    // itself), or a file or drive whose content is a disc image: what the
    // whole-title side takes.
    static bool IsDiscSource(const std::string &strPath);

    // One item per stream of the disc (title sets; with --menus the menus
    // too); strTargetDir empty: a scan. With --dvd every stream, its layout
    // kept, into strTargetDir/VIDEO_TS, its titles in parts of the disc's
    // own sizes; refused, with nothing written, when a title set's IFO and
    // BUP are both lost. Prints what is wrong and returns its status, or
    // EXIT_OK.
    int AddDisc(const std::string &strSource, const std::string &strTargetDir, const Options &options,
                std::vector<std::unique_ptr<BatchItem>> &vItems);
    // One item reading vParts, in order, as one stream into strTarget.
    int AddJoin(const std::vector<std::string> &vParts, const std::string &strTarget, const Options &options,
                std::vector<std::unique_ptr<BatchItem>> &vItems);

    // The command's status once the batch has run: a run over a title set
    // that lacks a part ends EXIT_INCOMPLETE unless --allow-gaps.
    int Finish(int nStatus, bool bAllowGaps) const;

    // --dvd, once the streams are written: the IFO and BUP pairs beside
    // them and the navigation pass over them, what it did told on stdout
    // unless bQuiet. The status: nStatus, or why they could not be written.
    int WriteNavigation(int nStatus, bool bQuiet);
    // What WriteNavigation did, once it has succeeded; else nullptr.
    const DiscOutcome *WrittenDisc() const { return m_bDiscWritten ? &m_disc : nullptr; }

    // Makes strTargetDir when it does not exist, and refuses one that is no
    // folder or lies inside strRoot, the disc read: EXIT_OK or the status told.
    static int PrepareTargetDir(const std::string &strTargetDir, const std::string &strRoot);
    // Opens strSource as a disc: EXIT_OK, or why not told with its status.
    static int OpenDisc(disc::Disc &disc, const std::string &strSource);

private:
    // --dvd: every title set's pair kept, its VOB lengths read from it;
    // EXIT_OK, or the refusal told.
    int ChoosePairs(const disc::Disc &disc, const std::string &strSource);
    // --dvd: the sectors the stream had on the disc, and the sizes of its
    // parts (titles only).
    int64_t DiscSectors(const disc::StreamInfo &info, std::vector<int64_t> &vPartSizes) const;

    std::vector<std::unique_ptr<disc::Stream>> m_vStreams;
    bool m_bIncomplete = false;
    // --dvd: the disc and where its VIDEO_TS is written, the IFO pairs
    // chosen, and the VOB lengths each title set's kept IFO gives (by
    // title set, 0 the disc's).
    std::string m_strDvdSource;
    std::string m_strVideoTs;
    std::vector<disc::IfoChoice> m_vPairs;
    std::map<int, disc::VobExtents> m_mExtents;
    DiscOutcome m_disc;
    bool m_bDiscWritten = false;
};

} // namespace cli
} // namespace pellicor

#endif
