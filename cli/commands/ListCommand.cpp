// SPDX-License-Identifier: Zlib
// pellicor list: the streams of a DVD-Video folder, image or drive, their
// parts and sizes, and where the IFO can be read, the titles, chapters and
// playing times of each title set.
#include <cstdio>
#include <utility>

#include "CommandRun.h"
#include "Commands.h"
#include "Disc.h"
#include "ExitStatus.h"
#include "Options.h"
#include "PathText.h"
#include "TitleCells.h"
#include "TitleInfo.h"

namespace pellicor {
namespace cli {

// The disc's longest title, as its set and its number in the set: the film
// of most discs. {0, 0} when no IFO tells.
static std::pair<int, size_t> MainTitle(const disc::Disc &disc)
{
    std::pair<int, size_t> main(0, 0);
    int64_t llLongest = 0;
    for (const disc::StreamInfo &info : disc.Streams()) {
        std::vector<disc::TitleCells> vTitles;
        if (info.bMenu || !disc::ReadTitleCells(disc.Path(), info.nTitleSet, 1, vTitles))
            continue;
        for (size_t i = 0; i < vTitles.size(); ++i)
            if (vTitles[i].llTicks > llLongest) {
                llLongest = vTitles[i].llTicks;
                main = std::make_pair(info.nTitleSet, i + 1);
            }
    }
    return main;
}

static void PrintStream(const disc::Disc &disc, const disc::StreamInfo &info, std::pair<int, size_t> main)
{
    int nPresent = 0;
    int64_t llBytes = 0;
    for (const disc::Part &part : info.vParts) {
        nPresent += part.bPresent ? 1 : 0;
        llBytes += part.bPresent ? part.llSize : 0;
    }
    const char *pszWhat = info.nTitleSet == 0 ? " (the disc's menu)" : info.bMenu ? " (the title set's menu)" : "";
    std::printf("  %s%s: %d part%s, %lld bytes\n", info.strName.c_str(), pszWhat, nPresent, nPresent == 1 ? "" : "s",
                static_cast<long long>(llBytes));
    for (const disc::Part &part : info.vParts) {
        if (!part.bPresent)
            std::printf("    %-14s missing\n", part.strName.c_str());
        else if (part.llMissingBytes > 0)
            std::printf("    %-14s %lld bytes, of which the image holds %lld\n", Printable(part.strName).c_str(),
                        static_cast<long long>(part.llSize), static_cast<long long>(part.llSize - part.llMissingBytes));
        else
            std::printf("    %-14s %lld bytes\n", Printable(part.strName).c_str(), static_cast<long long>(part.llSize));
    }
    if (info.bMenu)
        return;
    std::vector<disc::TitleInfo> vTitles;
    if (!disc::ReadTitleInfo(disc.Path(), info.nTitleSet, vTitles)) {
        std::printf("    titles: not known (%s_0.IFO and its backup cannot be read)\n", info.strName.c_str());
        return;
    }
    // The disc's numbers, as a player and the scan's reports show them;
    // the title set's own where it differs.
    for (size_t i = 0; i < vTitles.size(); ++i) {
        const std::string strOwn = size_t(vTitles[i].nDiscTitle) == i + 1
                                       ? std::string()
                                       : " (" + info.strName + "'s title " + std::to_string(i + 1) + ")";
        std::printf("    title %d%s: %d chapter%s, %s%s\n", vTitles[i].nDiscTitle, strOwn.c_str(), vTitles[i].nChapters,
                    vTitles[i].nChapters == 1 ? "" : "s", disc::DurationText(vTitles[i].llMillis).c_str(),
                    main == std::make_pair(info.nTitleSet, i + 1) ? ", the main title" : "");
    }
}

// Everything after the options are read; a list runs no engine and has no
// progress to tell.
static int List(const Options &options, MachineProgress &, int, char **)
{
    if (options.vOperands.empty())
        return UsageError(COMMAND_LIST, "give the folder, image or drive to list");
    std::string strError;
    int nStatus = EXIT_OK;
    for (const std::string &strSource : options.vOperands) {
        disc::Disc disc;
        const disc::OpenFailure eFailure = disc.Open(strSource, strError);
        if (eFailure != disc::OPEN_OK) {
            std::fflush(stdout);
            std::fprintf(stderr, "pellicor: %s\n", Printable(strError).c_str());
            if (nStatus == EXIT_OK)
                nStatus = eFailure == disc::OPEN_CANNOT_READ ? EXIT_SOURCE : EXIT_NOT_DISC;
            continue;
        }
        std::printf("%s: %s\n", Printable(strSource).c_str(), disc.KindName());
        const std::pair<int, size_t> main = MainTitle(disc);
        for (const disc::StreamInfo &info : disc.Streams())
            PrintStream(disc, info, main);
    }
    return nStatus;
}

int RunListCommand(int argc, char **argv)
{
    return RunCommand(COMMAND_LIST, List, argc, argv);
}

} // namespace cli
} // namespace pellicor
