// SPDX-License-Identifier: Zlib
#include "MapfileOptions.h"

#include <algorithm>
#include <cstdio>

#include "ExitStatus.h"
#include "PathText.h"
#include "WholeFile.h"
#include "platform/ErrorText.h"
#include "platform/FileSystem.h"

namespace pellicor {
namespace cli {

// Settles the mapfile options before a run and carries maps in and out around each item.
// PrepareMapfiles goes first: UseMapfile parses the given map and gives every source the address
// of that one object, then PlanMapfileOut fixes each item's output path. Once an item's result is
// there, ApplyMapfile and WriteRescueMap read it, shifting between offsets of the stream and of
// the medium by the item's base. Refusals before the run pass through Tell, which hands its status
// back so that a caller can print and return in one statement.
static int Tell(int nStatus, const std::string &strMessage)
{
    std::fprintf(stderr, "pellicor: %s\n", strMessage.c_str());
    return nStatus;
}

// The options and items are checked before the file is read, and no source is given the map until
// it has parsed, so a refusal leaves every item as it was.
int UseMapfile(const Options &options, mapfile::RescueMap &map, std::vector<std::unique_ptr<BatchItem>> &vItems)
{
    const std::string strName = Printable(options.strMapfile);
    if (options.bJoin)
        return Tell(EXIT_USAGE, "--mapfile is the map of one file, image or drive; files joined have one each");
    // A disc's title sets all lie on the one image the map speaks of; any
    // other source must be the only one.
    const bool bOneMedium = std::all_of(vItems.begin(), vItems.end(), [](const std::unique_ptr<BatchItem> &p) {
        return p->source.IsAdopted() && p->llMapBase >= 0;
    });
    if (vItems.size() > 1 && !bOneMedium)
        return Tell(EXIT_USAGE, "--mapfile is the map of one file, image or drive: give one SRC with it");
    // A single item skips the test above and may still have a negative base, which means it has no
    // known place in the medium. UseMap needs that place.
    for (const auto &p : vItems)
        if (p->llMapBase < 0)
            return Tell(EXIT_USAGE, "--mapfile is the map of one file, image or drive; the files of a folder have "
                                    "one each: give one of them, or the image, as SRC");
    std::string strText, strError;
    if (const int nError = ReadWholeFile(options.strMapfile, strText))
        return Tell(EXIT_USAGE, "mapfile " + strName + ": cannot read it: " + ErrorText(nError));
    if (!map.Parse(strText, strError))
        return Tell(EXIT_USAGE, "mapfile " + strName + ": " + strError);
    for (auto &p : vItems)
        p->source.UseMap(&map, p->llMapBase);
    return EXIT_OK;
}

int PlanMapfileOut(const Options &options, bool bRepair, std::vector<std::unique_ptr<BatchItem>> &vItems)
{
    if (!options.bRescue) {
        if (!options.strMapfileOut.empty())
            return Tell(EXIT_USAGE, "--mapfile-out writes the map of what --rescue read: give --rescue with it");
        // One retry and no time limit count as not given, so they pass without --rescue.
        if (options.nRetries != 1 || options.dTimeLimit > 0)
            return Tell(EXIT_USAGE, "--retries and --time-limit bound what --rescue does: give --rescue with them");
        return EXIT_OK;
    }
    if (!options.strMapfileOut.empty() && vItems.size() != 1)
        return Tell(EXIT_USAGE, "--mapfile-out names the map of one source; with several, each map is written "
                                "beside its target (TARGET.map)");
    // The first rule that fits names the map: --mapfile-out, then the item's own stem, then the
    // repair's target. An item that fits none keeps its path as it is and gets no check of an
    // existing file.
    for (auto &p : vItems) {
        if (!options.strMapfileOut.empty()) {
            p->strMapfileOut = options.strMapfileOut;
        } else if (!p->strMapStem.empty()) {
            p->strMapfileOut = p->strMapStem + ".map";
        } else if (bRepair) {
            // Parts of a title set share one map, named after the title set.
            std::string strStem = p->strTarget;
            // For the target out/VTS_01_*.VOB the ending is cut and .VOB put back, which gives
            // out/VTS_01.VOB.map. A target that is nothing but the ending stays whole.
            const std::string strParts = "_*.VOB";
            if (strStem.size() > strParts.size() &&
                strStem.compare(strStem.size() - strParts.size(), strParts.size(), strParts) == 0)
                strStem = strStem.substr(0, strStem.size() - strParts.size()) + ".VOB";
            p->strMapfileOut = strStem + ".map";
        }
        PathInfo info;
        if (!p->strMapfileOut.empty() && !options.bForce && Examine(p->strMapfileOut, info) == 0)
            return Tell(EXIT_TARGET, "refusing to replace the mapfile " + Printable(p->strMapfileOut) +
                                         ": it exists (a map of ddrescue's, maybe); --force replaces it, "
                                         "--mapfile-out FILE names another");
    }
    return EXIT_OK;
}

void ApplyMapfile(BatchItem &item)
{
    const mapfile::RescueMap *pMap = item.source.Map();
    const int64_t llSize = item.result.llSize;
    if (!pMap || llSize <= 0)
        return;
    // A range ends before llEnd, so 2048 to 6144 becomes a stretch of 4096 bytes at 2048.
    for (const mapfile::ByteRange &r : item.source.MapUnread(llSize))
        item.result.vNeverRead.push_back(DamageStretch{r.llBegin, r.llEnd - r.llBegin, DAMAGE_UNREAD});
    const int64_t llBase = item.source.MapBase();
    if (pMap->Extent() < llBase + llSize) {
        // With base 1000, size 500 and a map reaching 1200, 300 bytes lie past it. If the map ends
        // at 800, before the source begins, the max keeps the count at the source's own 500.
        const int64_t llPast = llBase + llSize - std::max(pMap->Extent(), llBase);
        item.strNote = Printable(item.strSource) + ": the mapfile speaks of the first " +
                       std::to_string(pMap->Extent()) + " bytes only, and " + std::to_string(llPast) +
                       " bytes of the source lie past them: they count as never read";
    }
}

int WriteRescueMap(const BatchItem &item, const std::string &strCommandLine, std::string &strMessage)
{
    // A negative base, no known place, is written as if the source were the medium itself.
    const int64_t llBase = std::max<int64_t>(item.llMapBase, 0);
    std::vector<mapfile::Area> v;
    // Of an image or a drive only the title set's own blocks were read.
    if (llBase > 0)
        v.push_back(mapfile::Area{0, llBase, '?'});
    // Rescue areas count from the start of the stream: with base 1000, an area at 200 is written
    // at 1200.
    for (const PellicorExtRescueArea &a : item.result.vRescueAreas)
        v.push_back(mapfile::Area{llBase + a.llOffset, a.llLength, char(a.nStatus)});
    const int64_t llEnd = llBase + item.result.llSize;
    const std::string strText = mapfile::RescueMap::Format(llEnd, v, strCommandLine);
    const int nErr = ReplaceWholeFile(item.strMapfileOut, strText);
    if (nErr == 0)
        return EXIT_OK;
    strMessage = "cannot write the mapfile " + Printable(item.strMapfileOut) + ": " + ErrorText(nErr);
    return EXIT_WRITE;
}

// The input map is dealt with first, and a refusal there returns before any output path is
// planned.
int PrepareMapfiles(const Options &options, bool bRepair, mapfile::RescueMap &map,
                    std::vector<std::unique_ptr<BatchItem>> &vItems)
{
    if (!options.strMapfile.empty())
        if (const int nStatus = UseMapfile(options, map, vItems))
            return nStatus;
    return PlanMapfileOut(options, bRepair, vItems);
}

// The program's name is put in here and the loop starts at 0, so argv must begin with the first
// argument after that name.
std::string CommandLineText(int argc, char **argv)
{
    std::string s = "pellicor";
    for (int i = 0; i < argc; ++i) {
        std::string strArg = Printable(argv[i]);
        // An argument with a blank is quoted so that its bounds show, and an empty one appears as
        // ''.
        const bool bQuote = strArg.empty() || strArg.find_first_of(" \t'\"") != std::string::npos;
        s += " " + (bQuote ? "'" + strArg + "'" : strArg);
    }
    return s;
}

} // namespace cli
} // namespace pellicor
