/* SPDX-License-Identifier: Zlib */
// repair --titles: a disc's titles, each read as its cells in play order
// and repaired as one stream into DIR/title-NN.vob, with its chapters
// beside it as an ffmetadata file (title-NN.chapters.txt) that ffmpeg and
// the tools built on it take as they are. The IFO tells the cells and the
// chapters: a title set whose IFO and backup cannot be read is told, and
// the whole-set repair named in its stead.
#ifndef PELLICOR_CLI_TITLESPLAN_H
#define PELLICOR_CLI_TITLESPLAN_H

#include <memory>
#include <string>
#include <vector>

#include "Batch.h"
#include "CellRangeSource.h"
#include "RescueMap.h"
#include "Stream.h"
#include "commands/Options.h"

namespace pellicor {
namespace cli {

class TitlesPlan {
public:
    // One item per title (--title: the one), into strTargetDir: EXIT_OK, or
    // the status told.
    int AddTitles(const std::string &strSource, const std::string &strTargetDir, const Options &options,
                  std::vector<std::unique_ptr<BatchItem>> &vItems);
    // Once the batch has run: the chapters file of each title repaired,
    // and with --rescue each title's mapfile put in the offsets of the
    // medium (an image's or drive's; a folder's title set stream), where
    // its cells lie apart. Returns nStatus, or EXIT_WRITE told when a file
    // cannot be written.
    int Finish(int nStatus, const std::string &strCommandLine) const;
    // --mapfile on an image or a drive: each title reads the map of the
    // medium through a map of its own, in the title's offsets.
    void UseMediumMap(const mapfile::RescueMap &map);

private:
    struct Chapters {
        BatchItem *pItem;
        std::string strPath;
        std::vector<int64_t> vTicks; // each chapter's start; the title's end last
        // The title's cells in the medium, in play order.
        std::vector<disc::ByteSpan> vMedium;
    };
    int WriteMediumMap(const Chapters &c, const std::string &strCommandLine) const;

    std::vector<std::unique_ptr<disc::Stream>> m_vStreams;
    std::vector<Chapters> m_vChapters;
    std::vector<std::unique_ptr<mapfile::RescueMap>> m_vMaps;
};

// The ffmetadata text of chapters beginning at vTicks (90 kHz, from the
// title's start), the title ending at the last entry.
std::string ChaptersText(const std::vector<int64_t> &vTicks);

} // namespace cli
} // namespace pellicor

#endif
