/* SPDX-License-Identifier: Zlib */
// What the command asks of the disc component to give back a disc that a
// player can navigate, and to tell where a player would stop on one:
//   - CopyIfoPairs: every information file (VIDEO_TS.IFO and each
//     VTS_nn_0.IFO) and its backup read, the sound copy kept and written as
//     both files of an output VIDEO_TS folder;
//   - MendNavigation: the navigation pass over every VOB stream of such a
//     folder, once its VOBs are written with every sector in its place;
//   - CheckNavigation: the same pass, reading only, over a disc as given
//     (folder, image or drive), and the pairs compared: what a player
//     would meet, in title, chapter and playback time.
// None of them knows how the VOBs were repaired. The disc library parses
// the IFOs in child processes (a damaged IFO can make it read out of
// bounds); nothing here throws.
#ifndef PELLICOR_DISC_DVDNAVIGATION_H
#define PELLICOR_DISC_DVDNAVIGATION_H

#include <cstdint>
#include <string>
#include <vector>

#include "IfoPair.h"
#include "NavPass.h"

namespace pellicor {
namespace disc {

// Writes strOutVideoTs/NAME.IFO and NAME.BUP, both the kept copy, for the
// disc's own pair and that of every title set strDisc lists (a folder, an
// image or a drive; the folder is made when missing). vOutcomes says what
// was found of each pair, the disc's own first. False with strError set to
// a sentence when a pair is lost (neither copy parses: the folder cannot
// be a disc that plays, and the command refuses) or a file cannot be
// written; the pairs before it are written.
bool CopyIfoPairs(const std::string &strDisc, const std::string &strOutVideoTs, std::vector<IfoPairOutcome> &vOutcomes,
                  std::string &strError);
// The two halves of it, for a tool that must know that no pair is lost
// before it writes anything: every pair read and judged (vChoices up to
// the lost one, which is last), then the kept copies written.
bool ChooseIfoPairs(const std::string &strDisc, std::vector<IfoChoice> &vChoices, std::string &strError);
bool WriteIfoPairs(const std::vector<IfoChoice> &vChoices, const std::string &strOutVideoTs, std::string &strError);

struct NavMendOutcome {
    std::string strStream; // VIDEO_TS (the disc's menu), VTS_01_0 (a menu), VTS_01 (titles)
    NavPassReport report;
};

// Runs the navigation pass, writing, over every VOB stream of the folder
// strVideoTs (as CopyIfoPairs left it, the VOBs beside the IFOs): each
// stream's layout comes from its IFO there. Streams whose IFO has no
// cells for them are left alone. False with strError set when a stream's
// files cannot be opened, read or written, or an IFO cannot be parsed.
bool MendNavigation(const std::string &strVideoTs, std::vector<NavMendOutcome> &vOutcomes, std::string &strError);

enum NavFindingKind {
    NAV_FINDING_CELL_WITHOUT_NAV, // a cell's first sector holds no NAV pack: a player stops there
    NAV_FINDING_CHAIN_BROKEN,     // a VOBU without NAV pack inside a cell, or a next_vobu pointing
                                  // elsewhere: the chain a player follows ends there
    NAV_FINDING_NAV_DAMAGED,      // a NAV pack whose other fields disagree with its place
    NAV_FINDING_IFO_DIFFERS,      // an IFO and its BUP are not the same bytes (one may be lost)
    NAV_FINDING_IFO_LOST,         // neither the IFO nor its BUP can be parsed
};

struct NavFinding {
    NavFindingKind eKind = NAV_FINDING_CELL_WITHOUT_NAV;
    std::string strFile; // the stream (VTS_01, VTS_01_0, VIDEO_TS) or the IFO (VTS_01_0.IFO)
    int nTitleSet = 0;
    bool bMenu = false;
    // Where a player meets it: the disc's title, its chapter and the cell
    // in the program chain; 0 when not known (menus, IFO findings).
    int nTitle = 0, nChapter = 0, nCell = 0;
    int64_t llSector = -1;     // in the stream; -1 for IFO findings
    int64_t llTitleTicks = -1; // 90 kHz from the title's start; -1 when not known
    uint32_t nFaults = 0;      // NavFault bits, for NAV findings
    IfoPairOutcome ifo;        // for IFO findings
};

// One line for the command to print, such as "a player stops here: title
// 1, chapter 4, 0:00:29.40 (VTS_01 sector 975: the cell starts with no NAV
// pack)".
std::string DescribeNavFinding(const NavFinding &finding);

// Checks strDisc (a folder, an image or a drive) as a player would meet
// it; vFindings in disc order: the disc's own pair, then each title set's
// pair, menu and titles. False with strError set when the disc cannot be
// opened or a stream cannot be read; the findings so far are kept.
bool CheckNavigation(const std::string &strDisc, std::vector<NavFinding> &vFindings, std::string &strError);

} // namespace disc
} // namespace pellicor

#endif
