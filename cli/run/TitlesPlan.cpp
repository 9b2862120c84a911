// SPDX-License-Identifier: Zlib
#include "TitlesPlan.h"

#include <algorithm>
#include <cstdio>

#include "CellRangeSource.h"
#include "Disc.h"
#include "ExitStatus.h"
#include "PathText.h"
#include "RescueMap.h"
#include "TitleCells.h"
#include "TitlePlan.h"
#include "WholeFile.h"
#include "platform/ErrorText.h"
#include "platform/FileSystem.h"

namespace pellicor {
namespace cli {

// Makes one batch item per title, each reading only its title's cells, wherever they lie, as one
// stream. AddTitles turns the cells into byte spans and keeps, for each item, a Chapters entry
// with the spans' places on the medium. UseMediumMap uses those before the batch to bring a map of
// the medium into title offsets; Finish uses them afterwards to turn the results back for the
// mapfile, and writes the chapter files. The entries point at the caller's items, and the items at
// streams and maps owned here, so both must live until Finish is done.
static const int64_t kSector = 2048;

static int Tell(int nStatus, const std::string &strMessage)
{
    std::fprintf(stderr, "pellicor: %s\n", strMessage.c_str());
    return nStatus;
}

static std::string TitleStem(const std::string &strTargetDir, int nTitle)
{
    char sz[16];
    // Two digits are the least, not the most: title 3 gives title-03 and title 100 gives
    // title-100.
    std::snprintf(sz, sizeof sz, "title-%02d", nTitle);
    return strTargetDir + "/" + sz;
}

std::string ChaptersText(const std::vector<int64_t> &vTicks)
{
    std::string s = ";FFMETADATA1\n";
    // Each chapter runs from one tick to the next, so n + 1 ticks make n chapters: 0, 900000 and
    // 2700000 give one of 10 seconds and one of 20. Comparing i + 1 keeps an empty list from
    // wrapping below zero; it yields the header alone.
    for (size_t i = 0; i + 1 < vTicks.size(); ++i)
        s += "\n[CHAPTER]\nTIMEBASE=1/90000\nSTART=" + std::to_string(vTicks[i]) +
             "\nEND=" + std::to_string(vTicks[i + 1]) + "\ntitle=Chapter " + std::to_string(i + 1) + "\n";
    return s;
}

// The item of one title: its cells as spans of the set's stream, and the
// places the reports name.
static std::unique_ptr<BatchItem> TitleItem(const disc::TitleCells &title, const std::string &strLabel,
                                            std::vector<disc::ByteSpan> &vSpans)
{
    std::unique_ptr<BatchItem> pItem(new BatchItem);
    pItem->strSource = strLabel;
    // The title keeps the clock its first cell has on the disc.
    pItem->bKeepClock = true;
    // Its cells lie apart on the medium: UseMediumMap gives it a map of its
    // own, in its own offsets.
    pItem->llMapBase = 0;
    int64_t llSector = 0;
    for (const disc::TitleCell &c : title.vCells) {
        // The last sector is inclusive. Cells at sectors 100 to 149 and 300 to 309 give spans of
        // 102,400 bytes at 204,800 and 20,480 bytes at 614,400, while their places in the title
        // are sectors 0 to 49 and 50 to 59.
        const int64_t llCount = c.llLastSector - c.llFirstSector + 1;
        vSpans.push_back(disc::ByteSpan{c.llFirstSector * kSector, llCount * kSector});
        pItem->vCells.push_back(
            disc::CellPlace{llSector, llSector + llCount - 1, title.nTitle, c.nChapter, c.nCell, c.llTicks});
        llSector += llCount;
    }
    return pItem;
}

int TitlesPlan::AddTitles(const std::string &strSource, const std::string &strTargetDir, const Options &options,
                          std::vector<std::unique_ptr<BatchItem>> &vItems)
{
    disc::Disc disc;
    if (const int nStatus = TitlePlan::OpenDisc(disc, strSource))
        return nStatus;
    if (const int nStatus = TitlePlan::PrepareTargetDir(strTargetDir, disc.Root()))
        return nStatus;
    FileIdentity idSource = {};
    PathInfo infoSource;
    if (disc.Kind() != disc::DISC_FOLDER && Examine(strSource, infoSource) == 0)
        idSource = infoSource.id;

    const int nAngle = options.nAngle > 0 ? options.nAngle : 1;
    bool bAnyKnown = false;
    for (const disc::StreamInfo &info : disc.Streams()) {
        if (info.bMenu)
            continue;
        const std::string strSet = Printable(strSource) + ":" + info.strName;
        std::vector<disc::TitleCells> vTitles;
        // A set whose titles cannot be told is passed over with a warning; the call fails for this
        // reason only when it is so for all sets.
        if (!disc::ReadTitleCells(disc.Path(), info.nTitleSet, nAngle, vTitles)) {
            Tell(EXIT_OK, strSet + ": its titles are not known: " + info.strName +
                              "_0.IFO and its backup (BUP) cannot be read; pellicor repair DISC DIR repairs the "
                              "title set whole without them");
            continue;
        }
        bAnyKnown = true;
        // The IFO counts sectors from the first part on, across every part.
        if (!info.MissingParts().empty()) {
            Tell(EXIT_OK, strSet + ": a part is missing, so its titles' cells cannot be found; pellicor repair "
                                   "DISC DIR repairs what is there");
            continue;
        }
        for (const disc::TitleCells &title : vTitles) {
            if (options.nTitle > 0 && title.nTitle != options.nTitle)
                continue;
            // The angle asked for is compared, not nAngle, so nothing is told when none was given.
            if (options.nAngle > title.nAngles)
                Tell(EXIT_OK, strSet + ": title " + std::to_string(title.nTitle) + " has " +
                                  std::to_string(title.nAngles) + (title.nAngles == 1 ? " angle" : " angles") +
                                  "; its first is read");
            std::vector<disc::ByteSpan> vSpans;
            std::unique_ptr<BatchItem> pItem =
                TitleItem(title, Printable(strSource) + ":title " + std::to_string(title.nTitle), vSpans);
            int64_t llSize = 0;
            for (const disc::ByteSpan &span : vSpans)
                llSize += span.llLength;
            // A folder's files each have a map of their own, as for the
            // whole-set repair.
            if (info.ImageOffset() < 0)
                pItem->llMapBase = -1;
            // Each title has a source of its own over the set's stream, so titles that use the
            // same cells do not share a reading position.
            m_vStreams.emplace_back(new disc::CellRangeSource(disc.NewSource(info), vSpans));
            pItem->source.Adopt(m_vStreams.back().get(), idSource, llSize);
            const std::string strStem = TitleStem(strTargetDir, title.nTitle);
            pItem->strTarget = strStem + ".vob";
            // The item's address is taken before vItems receives it. The move passes on ownership
            // and leaves the item where it is, so the entry stays good for as long as the caller
            // keeps the item.
            Chapters chapters{pItem.get(), strStem + ".chapters.txt", title.vChapterTicks, vSpans};
            // The title's length closes the last chapter, which ChaptersText would otherwise leave
            // out.
            chapters.vTicks.push_back(title.llTicks);
            // The spans count from the start of the set's stream; adding where that stream begins
            // in the image makes them places on the medium. For a folder the offset is negative
            // and 0 is added instead.
            for (disc::ByteSpan &span : chapters.vMedium)
                span.llOffset += std::max<int64_t>(info.ImageOffset(), 0);
            m_vChapters.push_back(chapters);
            vItems.push_back(std::move(pItem));
        }
    }
    if (!bAnyKnown)
        return Tell(EXIT_NOT_DISC, Printable(strSource) + ": no title set's IFO can be read, so its titles are not "
                                                          "known; pellicor repair DISC DIR repairs its title sets "
                                                          "whole");
    // The whole list is tested, not just what this call added, so vItems has to come in empty for
    // this refusal to work.
    if (vItems.empty())
        return Tell(EXIT_USAGE, options.nTitle > 0
                                    ? Printable(strSource) + " has no title " + std::to_string(options.nTitle) +
                                          " (pellicor list tells its titles)"
                                    : Printable(strSource) + ": none of its titles can be read");
    return EXIT_OK;
}

void TitlesPlan::UseMediumMap(const mapfile::RescueMap &map)
{
    for (const Chapters &c : m_vChapters) {
        // The medium's unread bytes (and all past the map's end) that lie
        // in the title's cells, in the title's offsets.
        std::vector<mapfile::ByteRange> vBad;
        // Ranges that touch are joined. This matters where one cell ends and the next begins,
        // since two places far apart on the medium can be neighbours in the title.
        const auto add = [&vBad](int64_t llFrom, int64_t llTo) {
            if (!vBad.empty() && vBad.back().llEnd == llFrom)
                vBad.back().llEnd = llTo;
            else
                vBad.push_back(mapfile::ByteRange{llFrom, llTo});
        };
        int64_t llTitle = 0;
        for (const disc::ByteSpan &span : c.vMedium) {
            const int64_t llEnd = span.llOffset + span.llLength;
            // Each unread range is cut to the cell and then shifted. With cells at 204,800
            // (102,400 bytes) and 614,400 (20,480 bytes), an unread range from 300,000 to 620,000
            // gives 95,200 to 102,400 and 102,400 to 108,000, which add joins into one.
            for (const mapfile::ByteRange &r : map.Unread()) {
                const int64_t llFrom = std::max(r.llBegin, span.llOffset), llTo = std::min(r.llEnd, llEnd);
                if (llFrom < llTo)
                    add(llTitle + llFrom - span.llOffset, llTitle + llTo - span.llOffset);
            }
            // If the map ends before or inside the cell, the rest of the cell counts as unread.
            const int64_t llPast = std::max(map.Extent(), span.llOffset);
            if (llPast < llEnd)
                add(llTitle + llPast - span.llOffset, llTitle + span.llLength);
            llTitle += span.llLength;
        }
        std::unique_ptr<mapfile::RescueMap> pMap(new mapfile::RescueMap);
        std::string strError;
        if (!pMap->Parse(mapfile::RescueMap::Format(llTitle, vBad, std::string()), strError))
            continue;
        // The base is 0 because this map already counts in title offsets. The source gets the bare
        // address, so the map is kept in m_vMaps.
        c.pItem->source.UseMap(pMap.get(), 0);
        m_vMaps.push_back(std::move(pMap));
    }
}

int TitlesPlan::WriteMediumMap(const Chapters &c, const std::string &strCommandLine) const
{
    // What was not read, piece by piece where it crosses from one cell to
    // the next; everything of the medium outside the title's cells was not
    // tried.
    std::vector<mapfile::Area> v;
    int64_t llTitle = 0, llEnd = 0;
    std::vector<std::pair<int64_t, int64_t>> vCells;
    for (const disc::ByteSpan &span : c.vMedium) {
        for (const PellicorExtRescueArea &a : c.pItem->result.vRescueAreas) {
            // The way back from UseMediumMap: an area is cut where it crosses a cell's end, and
            // each piece is moved by the distance between the cell's place in the title and its
            // place on the medium.
            const int64_t llFrom = std::max(a.llOffset, llTitle);
            const int64_t llTo = std::min(a.llOffset + a.llLength, llTitle + span.llLength);
            if (llFrom < llTo)
                v.push_back(mapfile::Area{span.llOffset + llFrom - llTitle, llTo - llFrom, char(a.nStatus)});
        }
        vCells.push_back(std::make_pair(span.llOffset, span.llOffset + span.llLength));
        llTitle += span.llLength;
        llEnd = std::max(llEnd, span.llOffset + span.llLength);
    }
    // A title can play its cells in another order than they lie on the medium, and the gaps
    // between them can only be found in the latter.
    std::sort(vCells.begin(), vCells.end());
    int64_t llAt = 0;
    for (const auto &cell : vCells) {
        if (cell.first > llAt)
            v.push_back(mapfile::Area{llAt, cell.first - llAt, '?'});
        // Taking the higher end keeps a cell that overlaps or repeats an earlier one from moving
        // llAt back, which would mark bytes of a cell as not tried.
        llAt = std::max(llAt, cell.second);
    }
    // The gaps were added after all the read areas, so the list is put in medium order before it
    // is written.
    std::sort(v.begin(), v.end(), [](const mapfile::Area &a, const mapfile::Area &b) { return a.llPos < b.llPos; });
    if (const int nErr = ReplaceWholeFile(c.pItem->strMapfileOut, mapfile::RescueMap::Format(llEnd, v, strCommandLine)))
        return Tell(EXIT_WRITE,
                    "cannot write the mapfile " + Printable(c.pItem->strMapfileOut) + ": " + ErrorText(nErr));
    return EXIT_OK;
}

int TitlesPlan::Finish(int nStatus, const std::string &strCommandLine) const
{
    int nResult = nStatus;
    for (const Chapters &c : m_vChapters) {
        if (!c.pItem->bEngineRan)
            continue;
        // The mapfile is written for a title that failed as well, since that is when a later run
        // needs it. The first failure decides the status, and the remaining titles are still dealt
        // with.
        if (!c.pItem->strMapfileOut.empty())
            if (const int nMapStatus = WriteMediumMap(c, strCommandLine))
                nResult = nResult == EXIT_OK ? nMapStatus : nResult;
        // Chapters are written only beside a title that succeeded.
        if (c.pItem->nStatus != EXIT_OK)
            continue;
        if (const int nErr = ReplaceWholeFile(c.strPath, ChaptersText(c.vTicks))) {
            Tell(EXIT_WRITE, "cannot write " + Printable(c.strPath) + ": " + ErrorText(nErr));
            if (nResult == EXIT_OK)
                nResult = EXIT_WRITE;
        }
    }
    return nResult;
}

} // namespace cli
} // namespace pellicor
