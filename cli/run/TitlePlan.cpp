// SPDX-License-Identifier: Zlib
#include "TitlePlan.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "CellMap.h"
#include "DvdNavigation.h"
#include "ExitStatus.h"
#include "JoinedSource.h"
#include "PartsTarget.h"
#include "PathText.h"
#include "TitleInfo.h"
#include "commands/Commands.h"
#include "platform/ErrorText.h"
#include "platform/FileSystem.h"
#include "platform/PathSyntax.h"

namespace pellicor {
namespace cli {

// Turns a disc, or a list of files to join, into batch items, and refuses what cannot be done
// before the batch starts. AddDisc opens the disc, settles the target folder and gives each stream
// it takes a source, its missing stretches and a target; with --dvd, ChoosePairs runs first, since
// DiscSectors needs the VOB lengths it leaves in m_mExtents. The items are handed bare pointers to
// sources owned by m_vStreams, so the plan must outlive the batch. Afterwards WriteNavigation puts
// the IFO and BUP files beside the streams, and Finish adjusts the status when AddDisc found
// something lacking.
static const int64_t kMaxParts = 9;
static const int64_t kSector = 2048;

// Hands nStatus back so that a caller can print and return in one statement; where only a warning
// is meant, as for the lines AddDisc collects in vTold, the returned value is dropped.
static int Tell(int nStatus, const std::string &strMessage)
{
    std::fprintf(stderr, "pellicor: %s\n", strMessage.c_str());
    return nStatus;
}

// True when strPath is strFolder or lies inside it; both resolved.
static bool IsWithin(const std::string &strPath, const std::string &strFolder)
{
    if (strPath.compare(0, strFolder.size(), strFolder) != 0)
        return false;
    // A common prefix is not enough: /a/bc starts with /a/b, but the character after the prefix is
    // c, so it does not lie inside. A folder that itself ends in a separator, such as the root,
    // has none after it to look for, hence the last test. An empty strFolder would match any path
    // that starts with a separator, so the caller checks for that first.
    return strPath.size() == strFolder.size() || IsPathSeparator(strPath[strFolder.size()]) ||
           (!strFolder.empty() && IsPathSeparator(strFolder.back()));
}

static std::string NameList(const std::vector<std::string> &v)
{
    // An empty list gives an empty string, which is why AddDisc puts the word nothing in its
    // place.
    std::string s;
    for (size_t i = 0; i < v.size(); ++i)
        s += (i ? ", " : "") + v[i];
    return s;
}

bool TitlePlan::IsDiscSource(const std::string &strPath)
{
    // A folder without VOB files stays what it always was to repair and
    // scan: a directory given where a file belongs.
    if (disc::Disc::IsFolder(strPath) == 1) {
        // Opening the folder is the test itself: the disc and the error text are dropped, and
        // OpenDisc opens the source again if the command goes on with it.
        disc::Disc disc;
        std::string strError;
        return disc.Open(strPath, strError) == disc::OPEN_OK;
    }
    // Only 1 counts as yes, here and for the folder above; with any other answer the path is
    // treated as an ordinary file.
    return disc::Disc::LooksLikeImage(strPath) == 1;
}

int TitlePlan::PrepareTargetDir(const std::string &strTargetDir, const std::string &strRoot)
{
    const std::string strName = Printable(strTargetDir);
    PathInfo info;
    // A path that cannot be examined is taken as not there yet; if MakeFolder then fails, its
    // error is the one told.
    if (Examine(strTargetDir, info) != 0) {
        if (const int nErr = MakeFolder(strTargetDir))
            return Tell(EXIT_TARGET, "cannot make the folder " + strName + ": " + ErrorText(nErr));
    } else if (!info.bFolder) {
        return Tell(EXIT_TARGET, "cannot write into " + strName +
                                     ": it is not a folder; a disc's title sets are repaired into a folder");
    }
    // The source is only read: nothing is written inside the folder the
    // disc is read from.
    const std::string strTarget = ResolvedPath(strTargetDir);
    // Both paths are resolved before IsWithin compares them character by character, since one
    // folder can be spelt in several ways. By now the target exists, whether it was found or just
    // made.
    const std::string strSource = ResolvedPath(strRoot);
    if (!strSource.empty() && !strTarget.empty() && IsWithin(strTarget, strSource))
        return Tell(EXIT_TARGET, "refusing to write into " + strName + ": it lies inside the source " +
                                     Printable(strRoot) + ", which is only read; choose a folder outside it");
    return EXIT_OK;
}

// What a title set lacks, where in its stream that would lie: each run of
// missing parts between those read, and on an image what lies past the
// parts read (past a gap, or past the image's end). The IFO's cells end
// where the title set's last sector is: the bytes lacking from one place
// are what they span beyond the parts there; from several, not known.
static std::vector<DamageStretch> MissingStretches(const disc::StreamInfo &info,
                                                   const std::vector<disc::CellPlace> &vCells)
{
    int64_t llWhole = 0; // the title set's bytes, as its IFO tells; 0: not known
    // Sectors count from 0 and the last one is inclusive, hence the + 1: a last cell that ends at
    // sector 999 makes 1000 sectors, 2,048,000 bytes. The highest end is taken, so the order of
    // the cells does not matter.
    for (const disc::CellPlace &c : vCells)
        llWhole = std::max(llWhole, (c.llLastSector + 1) * 2048);
    int64_t llListed = 0; // what the file system shows of it
    // This is the size as listed, which on an image cut short is more than what can be read of the
    // part.
    for (const disc::Part &part : info.vParts)
        llListed += part.bPresent ? part.llSize : 0;
    std::vector<DamageStretch> v;
    const int64_t llRead = info.ReadableSize();
    int64_t llPos = 0;
    bool bGap = false;
    // A folder's present parts are laid end to end, and llPos is the offset in that joined stream.
    // A run of absent parts becomes one stretch of length 0 where the next present part starts:
    // with parts 1 and 4 there and 2 and 3 absent, a single stretch lies at the size of part 1.
    for (const disc::Part &part : info.vParts) {
        if (!info.bFolderFiles)
            break;
        if (!part.bPresent) {
            bGap = true;
            continue;
        }
        if (bGap)
            v.push_back(DamageStretch{llPos, 0, DAMAGE_MISSING});
        bGap = false;
        llPos += part.llSize;
    }
    // An image gives at most one stretch, at the end of what can be read. With 3000 sectors listed
    // and 2000 readable its length is 1000 sectors, 2,048,000 bytes; if all that is listed can be
    // read and a part is absent, it starts out as 0.
    if (!info.bFolderFiles && (llRead < llListed || !info.MissingParts().empty()))
        v.push_back(DamageStretch{llRead, std::max<int64_t>(0, llListed - llRead), DAMAGE_MISSING});
    for (DamageStretch &s : v) {
        s.pszNote = info.bFolderFiles || info.MissingParts().size() ? "a part of the title set is missing"
                                                                    : "past the end of the image, which is cut short";
        // A single gap can be sized by subtraction: 5000 sectors by the IFO and 3500 read leave
        // 1500 for it. The same difference could not be shared out among several gaps, so those
        // keep length 0.
        if (v.size() == 1 && llWhole > llRead)
            s.llLength = llWhole - llRead;
        // Placed by the IFO when only what the file system shows lies
        // before it.
        if (&s == &v.front()) {
            const disc::CellPlace *pCell = disc::FindCell(vCells, s.llOffset);
            if (pCell)
                s.place = TitlePlace{pCell->nTitle, pCell->nChapter, pCell->nCell};
        }
    }
    return v;
}

// A title set has at most nine parts: a size that would need more is
// refused before anything is written, with the smallest that does not.
static int CheckPartCount(const std::string &strName, int64_t llSize, int64_t llLimit)
{
    // Rounded up, so that a last part which is only partly filled still counts.
    const int64_t llParts = (llSize + llLimit - 1) / llLimit;
    if (llParts <= kMaxParts)
        return EXIT_OK;
    // A ninth of the size, rounded up, then raised to whole sectors. For 20,480 bytes at a limit
    // of 2048 ten parts would be needed; a ninth is 2276, which becomes 4096, and five parts of
    // that suffice.
    const int64_t llSmallest = ((llSize + kMaxParts - 1) / kMaxParts + 2047) / 2048 * 2048;
    return UsageError(COMMAND_REPAIR, strName + " would need " + std::to_string(llParts) + " parts of " +
                                          std::to_string(llLimit) + " bytes, and a title set has at most " +
                                          std::to_string(kMaxParts) +
                                          "; give --part-size=" + std::to_string(llSmallest) + " or more");
}

int TitlePlan::OpenDisc(disc::Disc &disc, const std::string &strSource)
{
    std::string strError;
    const disc::OpenFailure eFailure = disc.Open(strSource, strError);
    // The status tells a source that could not be read from one that failed to open as a disc for
    // another reason.
    if (eFailure != disc::OPEN_OK)
        return Tell(eFailure == disc::OPEN_CANNOT_READ ? EXIT_SOURCE : EXIT_NOT_DISC, Printable(strError));
    return EXIT_OK;
}

int TitlePlan::AddDisc(const std::string &strSource, const std::string &strTargetDir, const Options &options,
                       std::vector<std::unique_ptr<BatchItem>> &vItems)
{
    disc::Disc disc;
    if (const int nStatus = OpenDisc(disc, strSource))
        return nStatus;
    // An empty strTargetDir means a scan: no folder is checked or made, and no item gets a target.
    const bool bRepair = !strTargetDir.empty();
    const bool bDvd = bRepair && options.bDvd;
    // Refused before anything is written: no half-made folder is left.
    if (bDvd) {
        if (const int nStatus = ChoosePairs(disc, strSource))
            return nStatus;
    }
    if (bRepair) {
        const int nStatus = PrepareTargetDir(strTargetDir, disc.Root());
        if (nStatus != EXIT_OK)
            return nStatus;
    }
    std::string strOutDir = strTargetDir;
    if (bDvd) {
        // The outer folder was made or found just above, so VIDEO_TS has a parent to be made in.
        m_strVideoTs = strTargetDir + "/VIDEO_TS";
        if (const int nStatus = PrepareTargetDir(m_strVideoTs, disc.Root()))
            return nStatus;
        strOutDir = m_strVideoTs;
    }
    // A target must never be the image itself, whatever it is called.
    FileIdentity idSource = {};
    PathInfo infoSource;
    // For a folder the identity stays zero. There PrepareTargetDir does the guarding, by refusing
    // a target folder that lies inside the source.
    if (disc.Kind() != disc::DISC_FOLDER && Examine(strSource, infoSource) == 0)
        idSource = infoSource.id;

    bool bAny = false;
    for (const disc::StreamInfo &info : disc.Streams()) {
        // Menus are taken on request, but with --dvd regardless, since then every stream with
        // something to read goes into VIDEO_TS.
        if (info.bMenu && !options.bMenus && !bDvd)
            continue;
        const std::string strLabel = Printable(strSource) + ":" + info.strName;
        const std::vector<std::string> vMissing = info.MissingParts();
        std::vector<std::string> vTold;
        if (!vMissing.empty()) {
            std::vector<std::string> vRead;
            // A folder's files are read on past a gap and an image's are not, so for an image the
            // list of what is read ends at the first absent part.
            for (const disc::Part &part : info.vParts) {
                if (part.bPresent)
                    vRead.push_back(part.strName);
                else if (!info.bFolderFiles)
                    break;
            }
            vTold.push_back(
                strLabel + ": " + NameList(vMissing) + (vMissing.size() > 1 ? " are" : " is") + " missing; " +
                (bRepair ? "repairing " : "scanning ") + (vRead.empty() ? std::string("nothing") : NameList(vRead)) +
                (info.bFolderFiles ? " as one stream" : " (on an image the parts after a gap cannot be reached)"));
        }
        // A part wholly past the image's end has llMissingBytes equal to llSize: it is told as
        // holding 0 bytes, and the closing words are left out.
        if (info.IsTruncated())
            for (const disc::Part &part : info.vParts)
                if (part.llMissingBytes > 0)
                    vTold.push_back(strLabel + ": the image is cut short: it holds " +
                                    std::to_string(part.llSize - part.llMissingBytes) + " of the " +
                                    std::to_string(part.llSize) + " bytes of " + part.strName +
                                    (part.llMissingBytes < part.llSize ? ", and only what it holds is read" : ""));
        for (const std::string &strLine : vTold)
            Tell(EXIT_INCOMPLETE, strLine);
        // One lacking stream marks the whole plan, and the flag is never taken back; Finish reads
        // it once the batch has run.
        m_bIncomplete = m_bIncomplete || !vTold.empty();
        const int64_t llSize = info.ReadableSize();
        std::unique_ptr<BatchItem> pItem(new BatchItem);
        pItem->strSource = strLabel;
        std::vector<disc::CellPlace> vCells;
        // The cells are read even when parts are missing, because MissingStretches needs them to
        // tell the whole size and the place of a gap. If none are found the list stays empty,
        // which it takes as size not known.
        if (!info.bMenu)
            disc::ReadCellMap(disc.Path(), info.nTitleSet, vCells);
        pItem->vMissing = MissingStretches(info, vCells);
        // Both a missing part and a cut image may have been told for one stream; the item carries
        // only the last of these lines, and none with --allow-gaps.
        if (!vTold.empty() && !options.bAllowGaps)
            pItem->strIncomplete = vTold.back();
        // A title set with nothing left to read is reported all the same,
        // as wholly missing.
        if (llSize <= 0) {
            // A menu with nothing to read is dropped here and gets no item.
            if (!info.bMenu) {
                // No clock of it is read: the IFO alone tells its time.
                std::vector<disc::TitleInfo> vTitles;
                // The playing times of all the set's titles are added up in seconds on the first
                // stretch: titles of 90,000 and 30,000 milliseconds make 120.
                if (!pItem->vMissing.empty() && disc::ReadTitleInfo(disc.Path(), info.nTitleSet, vTitles))
                    for (const disc::TitleInfo &t : vTitles)
                        pItem->vMissing[0].dLost += double(t.llMillis) / 1000;
                pItem->bNothingToRead = true;
                vItems.push_back(std::move(pItem));
            }
            continue;
        }
        // The plan keeps the stream and the item gets its bare address. When the vector grows only
        // the owning pointers move, so addresses given to earlier items stay good.
        m_vStreams.push_back(disc.NewSource(info));
        pItem->bKeepClock = true;
        pItem->llMapBase = info.ImageOffset();
        pItem->source.Adopt(m_vStreams.back().get(), idSource, llSize);
        // The IFO counts sectors from the first part on: only a stream read
        // from there without a gap is placed by it.
        if (vMissing.empty())
            pItem->vCells = vCells;
        if (bDvd) {
            const std::string strStem = strOutDir + "/" + info.strName;
            std::vector<int64_t> vPartSizes;
            // The call also fills vPartSizes, so it has to come before the PartsTarget that is
            // built from those sizes.
            pItem->llLayoutSectors = DiscSectors(info, vPartSizes);
            // The maps of a rescue stay out of the disc's own folder.
            pItem->strMapStem = strTargetDir + "/" + info.strName + ".VOB";
            // A menu is written as one file, so it needs no PartsTarget and its part sizes go
            // unused.
            if (info.bMenu) {
                pItem->strTarget = strStem + ".VOB";
            } else {
                pItem->pTarget.reset(new PartsTarget(strStem, vPartSizes, options.bForce));
                pItem->strTarget = strStem + "_*.VOB";
            }
        } else if (bRepair) {
            const std::string strStem = strTargetDir + "/" + info.strName;
            if (options.bParts && !info.bMenu) {
                // Without a positive --part-size the limit is MAX_PART_SIZE. A refusal below
                // returns with the items of earlier streams already in vItems, so the list is only
                // to be run after EXIT_OK.
                const int64_t llLimit = options.llPartSize > 0 ? options.llPartSize : MAX_PART_SIZE;
                if (const int nStatus = CheckPartCount(info.strName, llSize, llLimit))
                    return nStatus;
                pItem->pTarget.reset(new PartsTarget(strStem, llLimit, llSize, options.bForce));
                pItem->strTarget = strStem + "_*.VOB";
            } else {
                pItem->strTarget = strStem + ".VOB";
            }
        }
        vItems.push_back(std::move(pItem));
        bAny = true;
    }
    // Items marked bNothingToRead do not set bAny: a disc of which no stream can be read ends here
    // even though such items were added.
    if (!bAny)
        return Tell(EXIT_NOT_DISC, Printable(strSource) + ": no VOB file of it can be read" +
                                       (options.bMenus ? "" : " (without --menus only title sets count)"));
    return EXIT_OK;
}

int TitlePlan::ChoosePairs(const disc::Disc &disc, const std::string &strSource)
{
    m_strDvdSource = disc.Path();
    // Menus are checked too, and the first stream that lacks a part ends the call before a pair is
    // chosen.
    for (const disc::StreamInfo &info : disc.Streams()) {
        // The parts after a gap would move from their sectors.
        const std::vector<std::string> vMissing = info.MissingParts();
        if (!vMissing.empty())
            return Tell(EXIT_INCOMPLETE, Printable(strSource) + ":" + info.strName + ": " + NameList(vMissing) +
                                             (vMissing.size() > 1 ? " are" : " is") +
                                             " missing, so no disc that plays can be written from it; "
                                             "'pellicor repair DISC DIR' repairs what is there");
    }
    std::string strError;
    if (!disc::ChooseIfoPairs(m_strDvdSource, m_vPairs, strError))
        return Tell(EXIT_NO_NAVIGATION, Printable(strError) +
                                            ", and a player cannot navigate the disc without one of them; "
                                            "'pellicor repair DISC DIR' repairs its streams");
    for (const disc::IfoChoice &choice : m_vPairs) {
        disc::VobExtents extents;
        // Lengths that cannot be read are no reason to refuse: the title set then has no entry in
        // m_mExtents, and DiscSectors goes by the sizes of the files.
        if (disc::ReadVobExtents(choice.strBytes, choice.outcome.nTitleSet, extents))
            m_mExtents[choice.outcome.nTitleSet] = extents;
    }
    return EXIT_OK;
}

int64_t TitlePlan::DiscSectors(const disc::StreamInfo &info, std::vector<int64_t> &vPartSizes) const
{
    int64_t llIfo = 0;
    const auto it = m_mExtents.find(info.nTitleSet);
    if (it != m_mExtents.end())
        llIfo = info.bMenu ? it->second.llMenuSectors : it->second.llTitleSectors;
    int64_t llFiles = 0;
    // Counts from 1, so that 0 can mean that every part is a whole number of sectors.
    size_t nCut = 0;
    for (const disc::Part &part : info.vParts) {
        if (!part.bPresent)
            break;
        // A part whose bytes lost or gained some off the sector grid is
        // the one that was cut or grew.
        if (part.llSize % kSector != 0 && nCut == 0)
            nCut = vPartSizes.size() + 1;
        vPartSizes.push_back(part.llSize);
        llFiles += part.llSize;
    }
    // The IFO tells what the disc's files held; the difference from what
    // they hold now goes to the part that changed, else to the last.
    if (llIfo > 0 && !vPartSizes.empty()) {
        // Say the IFO tells 1000 sectors, 2,048,000 bytes, and the parts hold 1,024,000 and
        // 1,000,000. The second is off the sector grid, so nCut is 2 and the missing 24,000 bytes
        // go to it, which makes it 1,024,000 again.
        int64_t &llChanged = vPartSizes[nCut > 0 ? nCut - 1 : vPartSizes.size() - 1];
        llChanged += llIfo * kSector - llFiles;
        // The difference can be negative and larger than the part itself; one sector is the least
        // a part is left with.
        if (llChanged < kSector)
            llChanged = kSector;
    }
    int64_t llSectors = 0;
    for (int64_t &llSize : vPartSizes) {
        // Rounds up to whole sectors: 1,000,000 bytes take 489 sectors, 1,001,472 bytes.
        llSize = (llSize + kSector - 1) / kSector * kSector;
        llSectors += llSize / kSector;
    }
    // The IFO's count goes before the sum, which can differ from it when a part was held at one
    // sector.
    return llIfo > 0 ? llIfo : llSectors;
}

int TitlePlan::WriteNavigation(int nStatus, bool bQuiet)
{
    // After a batch that did not fully succeed no IFO or BUP is written, and m_bDiscWritten stays
    // as it was.
    if (nStatus != EXIT_OK)
        return nStatus;
    std::string strError;
    // The pairs are written first, so that the navigation pass finds both them and the streams in
    // the folder.
    if (!disc::WriteIfoPairs(m_vPairs, m_strVideoTs, strError))
        return Tell(EXIT_WRITE, Printable(strError));
    std::vector<disc::NavMendOutcome> vMends;
    if (!disc::MendNavigation(m_strVideoTs, vMends, strError))
        return Tell(EXIT_WRITE, Printable(strError));
    // Starts from an empty outcome, since the loops below only append.
    m_disc = DiscOutcome();
    m_disc.strVideoTs = m_strVideoTs;
    for (const disc::IfoChoice &choice : m_vPairs) {
        const disc::IfoPairOutcome &pair = choice.outcome;
        DiscInfoPair p;
        p.strIfo = disc::InfoFileName(pair.nTitleSet, false);
        p.strBup = disc::InfoFileName(pair.nTitleSet, true);
        p.bIdentical = pair.bIdentical;
        p.bFromBackup = pair.bKeptBackup;
        // The flag is taken from the copy that was not kept: the IFO's when the backup was kept,
        // else the BUP's.
        p.bOtherDamaged = pair.bKeptBackup ? pair.bIfoRead : pair.bBupRead;
        m_disc.vPairs.push_back(p);
    }
    for (const disc::NavMendOutcome &mend : vMends) {
        DiscNavStream n;
        n.strStream = mend.strStream;
        n.llVobus = mend.report.llVobus;
        // The condition picks which counter goes up: a fix whose faults include NAV_FAULT_ABSENT
        // counts as made, any other as mended.
        for (const disc::NavFix &fix : mend.report.vFixes)
            ++((fix.nFaults & disc::NAV_FAULT_ABSENT) != 0 ? n.llMade : n.llMended);
        m_disc.vStreams.push_back(n);
    }
    // Set only after both writing steps have succeeded, as WrittenDisc hands out m_disc on the
    // strength of it.
    m_bDiscWritten = true;
    if (!bQuiet)
        PrintDiscOutcome(m_disc);
    return EXIT_OK;
}

int TitlePlan::AddJoin(const std::vector<std::string> &vParts, const std::string &strTarget, const Options &,
                       std::vector<std::unique_ptr<BatchItem>> &vItems)
{
    int64_t llSize = 0;
    PathInfo infoTarget;
    const bool bTargetExists = Examine(strTarget, infoTarget) == 0;
    FileIdentity idFirst = {};
    for (size_t i = 0; i < vParts.size(); ++i) {
        PathInfo info;
        if (const int nErr = Examine(vParts[i], info)) {
            return Tell(EXIT_SOURCE, "cannot open " + Printable(vParts[i]) + " for reading: " + ErrorText(nErr));
        }
        if (!info.bRegular)
            return Tell(EXIT_SOURCE, "cannot join " + Printable(vParts[i]) + ": it is not a regular file");
        // File identities are compared, not names, so a part spelt differently is still
        // recognised. Each part is checked, since writing over a later one would spoil the join
        // just as much.
        if (bTargetExists && info.id == infoTarget.id)
            return Tell(EXIT_TARGET, "refusing to write " + Printable(strTarget) + ": it is the source " +
                                         Printable(vParts[i]) + " itself; choose another target");
        // The item takes a single identity, and the first part's will do because this loop has
        // compared all of them with the target.
        if (i == 0)
            idFirst = info.id;
        llSize += info.llSize;
    }
    m_vStreams.emplace_back(new disc::JoinedSource(vParts));
    std::unique_ptr<BatchItem> pItem(new BatchItem);
    // Three parts read as the first name followed by + 2 more. The first name is used without a
    // test, so vParts must hold at least one.
    pItem->strSource = vParts.size() == 1 ? vParts[0] : vParts[0] + " + " + std::to_string(vParts.size() - 1) + " more";
    pItem->strTarget = strTarget;
    pItem->bKeepClock = true;
    pItem->source.Adopt(m_vStreams.back().get(), idFirst, llSize);
    vItems.push_back(std::move(pItem));
    return EXIT_OK;
}

int TitlePlan::Finish(int nStatus, bool bAllowGaps) const
{
    // Only a success or an EXIT_INCOMPLETE is looked at further; any other failure keeps its own
    // status, which says more than that a part was lacking.
    if ((nStatus != EXIT_OK && nStatus != EXIT_INCOMPLETE) || !m_bIncomplete || bAllowGaps)
        return nStatus;
    return Tell(EXIT_INCOMPLETE, "a title set is incomplete (told above); --allow-gaps takes what is there as a "
                                 "success");
}

} // namespace cli
} // namespace pellicor
