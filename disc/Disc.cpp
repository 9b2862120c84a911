// SPDX-License-Identifier: Zlib
#include "Disc.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dvdread/dvd_udf.h>
#include <map>

#include "DiscTitleSource.h"
#include "DvdReader.h"
#include "ErrorText.h"
#include "Isolated.h"
#include "JoinedSource.h"
#include "platform/PathKind.h"
#include "platform/ReadOnlyFile.h"

namespace pellicor {
namespace disc {

static const int64_t kBlock = 2048;
// Volume descriptors start at sector 16 of both file systems; a DVD's
// recognition sequence (BEA01, NSR02/NSR03, TEA01) follows the ISO 9660
// descriptors within a few sectors.
static const int kFirstDescriptor = 16;
static const int kDescriptorsLooked = 16;
static const uint32_t kMaxFolderSize = 1 << 20;

static std::string Upper(std::string s)
{
    for (char &c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

static size_t LastSeparator(const std::string &s)
{
    return s.find_last_of(PATH_SEPARATORS);
}

static std::string WithoutTrailingSeparators(std::string s)
{
    while (s.size() > 1 && LastSeparator(s) == s.size() - 1)
        s.pop_back();
    return s;
}

static std::string BaseName(const std::string &strPath)
{
    const std::string s = WithoutTrailingSeparators(strPath);
    const size_t n = LastSeparator(s);
    return n == std::string::npos ? s : s.substr(n + 1);
}

static std::string Parent(const std::string &strPath)
{
    const std::string s = WithoutTrailingSeparators(strPath);
    const size_t n = LastSeparator(s);
    if (n == std::string::npos)
        return ".";
    // The root keeps its separator: "/", and "C:\" on Windows.
    const bool bRoot = n == 0 || (n == 2 && s[1] == ':');
    return s.substr(0, bRoot ? n + 1 : n);
}

// Which stream a VOB's name belongs to: title set 0 to 99 and part 0 to 9
// (0: the menu), or false for other names.
static bool ParseVobName(const std::string &strUpper, int &nTitleSet, int &nPart)
{
    if (strUpper == "VIDEO_TS.VOB") {
        nTitleSet = 0;
        nPart = 0;
        return true;
    }
    if (strUpper.size() != 12 || strUpper.compare(0, 4, "VTS_") != 0 || strUpper[6] != '_' ||
        strUpper.compare(8, 4, ".VOB") != 0)
        return false;
    if (!std::isdigit(static_cast<unsigned char>(strUpper[4])) ||
        !std::isdigit(static_cast<unsigned char>(strUpper[5])) ||
        !std::isdigit(static_cast<unsigned char>(strUpper[7])))
        return false;
    nTitleSet = (strUpper[4] - '0') * 10 + (strUpper[5] - '0');
    nPart = strUpper[7] - '0';
    return nTitleSet >= 1;
}

static std::string StreamName(int nTitleSet, bool bMenu)
{
    if (nTitleSet == 0)
        return "VIDEO_TS";
    char sz[16];
    std::snprintf(sz, sizeof sz, bMenu ? "VTS_%02d_0" : "VTS_%02d", nTitleSet);
    return sz;
}

static std::string PartName(int nTitleSet, int nPart)
{
    if (nTitleSet == 0)
        return "VIDEO_TS.VOB";
    char sz[16];
    std::snprintf(sz, sizeof sz, "VTS_%02d_%d.VOB", nTitleSet, nPart);
    return sz;
}

std::vector<std::string> StreamInfo::MissingParts() const
{
    std::vector<std::string> v;
    size_t nLast = vParts.size();
    while (nLast > 0 && !vParts[nLast - 1].bPresent)
        --nLast;
    for (size_t i = 0; i < nLast; ++i)
        if (!vParts[i].bPresent)
            v.push_back(vParts[i].strName);
    return v;
}

int64_t StreamInfo::ReadableSize() const
{
    int64_t ll = 0;
    for (const Part &part : vParts) {
        if (!part.bPresent) {
            if (bFolderFiles)
                continue;
            break;
        }
        ll += part.llSize - part.llMissingBytes;
        if (part.llMissingBytes > 0)
            break;
    }
    return ll;
}

bool StreamInfo::IsTruncated() const
{
    for (const Part &part : vParts)
        if (part.llMissingBytes > 0)
            return true;
    return false;
}

const char *Disc::KindName() const
{
    return m_eKind == DISC_FOLDER ? "DVD-Video folder" : m_eKind == DISC_IMAGE ? "DVD-Video image" : "DVD drive";
}

// 1 when the file holds ISO 9660 or UDF volume descriptors, else 0.
static int HoldsVolumeDescriptors(const ReadOnlyFile &file)
{
    unsigned char ab[kBlock];
    for (int i = 0; i < kDescriptorsLooked; ++i) {
        int nError = 0;
        const uint32_t n = file.ReadAt(ab, sizeof ab, int64_t(kFirstDescriptor + i) * kBlock, &nError);
        if (n < 8)
            break;
        // A descriptor: one type byte, then its standard's identifier.
        const char *psz = reinterpret_cast<const char *>(ab + 1);
        if (std::memcmp(psz, "CD001", 5) == 0 || std::memcmp(psz, "BEA01", 5) == 0 ||
            std::memcmp(psz, "NSR02", 5) == 0 || std::memcmp(psz, "NSR03", 5) == 0)
            return 1;
    }
    return 0;
}

// LooksLikeImage, with the error number of a file that cannot be opened.
static int LooksLikeImage(const std::string &strPath, int &nError)
{
    ReadOnlyFile file;
    nError = file.Open(strPath);
    if (nError != 0)
        return -1;
    const PathKind eKind = file.Kind();
    return eKind == PATH_FILE || eKind == PATH_DEVICE ? HoldsVolumeDescriptors(file) : 0;
}

int Disc::LooksLikeImage(const std::string &strPath)
{
    int nError = 0;
    return disc::LooksLikeImage(strPath, nError);
}

int Disc::IsFolder(const std::string &strPath)
{
    PathKind eKind = PATH_OTHER;
    return KindOfPath(strPath, eKind) == 0 && eKind == PATH_FOLDER ? 1 : 0;
}

OpenFailure Disc::Open(const std::string &strPath, std::string &strError)
{
    m_strPath = strPath;
    m_vStreams.clear();
    PathKind eKind = PATH_OTHER;
    if (const int nErr = KindOfPath(strPath, eKind)) {
        strError = "cannot open " + strPath + ": " + ErrorText(nErr);
        return OPEN_CANNOT_READ;
    }
    if (eKind == PATH_FOLDER) {
        m_eKind = DISC_FOLDER;
        std::string strVideoTs;
        if (Upper(BaseName(strPath)) == "VIDEO_TS") {
            strVideoTs = strPath;
            m_strRoot = Parent(strPath);
        } else {
            m_strRoot = strPath;
            // A copy may have lost the case of the name (FAT, a careless
            // tool): the first spelling that matches is taken.
            std::vector<std::string> vNames;
            if (NamesInFolder(strPath, vNames) == 0) {
                for (const std::string &strName : vNames) {
                    if (Upper(strName) == "VIDEO_TS" && IsFolder(JoinPath(strPath, strName))) {
                        strVideoTs = JoinPath(strPath, strName);
                        break;
                    }
                }
            }
            // A folder of VOB files without the VIDEO_TS level is taken as
            // it is.
            if (strVideoTs.empty())
                strVideoTs = strPath;
        }
        if (!ListFolder(strVideoTs, strError))
            return OPEN_CANNOT_READ;
        if (m_vStreams.empty()) {
            strError = strPath + " is not a DVD-Video folder: " +
                       (strVideoTs == strPath ? std::string("it holds no VIDEO_TS folder and no VOB files")
                                              : "its " + BaseName(strVideoTs) + " folder holds no VOB files") +
                       " (VIDEO_TS.VOB, VTS_nn_n.VOB)";
            return OPEN_NOT_A_DISC;
        }
        return OPEN_OK;
    }
    if (eKind != PATH_FILE && eKind != PATH_DEVICE) {
        strError = strPath + " is neither a folder, a disc image nor a drive";
        return OPEN_NOT_A_DISC;
    }
    int nErr = 0;
    const int nImage = disc::LooksLikeImage(strPath, nErr);
    if (nImage < 0) {
        strError = "cannot open " + strPath + " for reading: " + ErrorText(nErr);
        return OPEN_CANNOT_READ;
    }
    m_eKind = eKind == PATH_DEVICE ? DISC_DEVICE : DISC_IMAGE;
    m_strRoot = strPath;
    if (nImage == 0) {
        strError = strPath + " is not a DVD image: it holds no ISO 9660 or UDF file system";
        return OPEN_NOT_A_DISC;
    }
    if (!ListImage(strError))
        return OPEN_NOT_A_DISC;
    return OPEN_OK;
}

// Adds the part to its stream, making the stream when it is the first.
static void AddPart(std::map<int, StreamInfo> &mStreams, int nTitleSet, int nPart, const Part &part)
{
    const bool bMenu = nPart == 0;
    // Title sets sort by number, each menu right after its titles.
    const int nKey = nTitleSet * 2 + (bMenu && nTitleSet ? 1 : 0);
    StreamInfo &info = mStreams[nKey];
    info.nTitleSet = nTitleSet;
    info.bMenu = bMenu;
    info.strName = StreamName(nTitleSet, bMenu);
    const size_t nIndex = bMenu ? 0 : size_t(nPart - 1);
    if (info.vParts.size() <= nIndex) {
        for (size_t i = info.vParts.size(); i <= nIndex; ++i) {
            Part missing;
            missing.strName = PartName(nTitleSet, bMenu ? 0 : int(i + 1));
            info.vParts.push_back(missing);
        }
    }
    info.vParts[nIndex] = part;
}

static std::vector<StreamInfo> InOrder(std::map<int, StreamInfo> &mStreams, bool bFolderFiles)
{
    std::vector<StreamInfo> v;
    for (auto &entry : mStreams) {
        entry.second.bFolderFiles = bFolderFiles;
        v.push_back(entry.second);
    }
    return v;
}

bool Disc::ListFolder(const std::string &strVideoTs, std::string &strError)
{
    std::vector<std::string> vNames;
    if (const int nErr = NamesInFolder(strVideoTs, vNames)) {
        strError = "cannot read the folder " + strVideoTs + ": " + ErrorText(nErr);
        return false;
    }
    std::map<int, StreamInfo> mStreams;
    for (const std::string &strName : vNames) {
        int nTitleSet = 0, nPart = 0;
        if (!ParseVobName(Upper(strName), nTitleSet, nPart))
            continue;
        Part part;
        part.strName = strName;
        part.strPath = JoinPath(strVideoTs, strName);
        PathKind eKind = PATH_OTHER;
        if (KindOfPath(part.strPath, eKind, &part.llSize) != 0 || eKind != PATH_FILE)
            continue;
        part.bPresent = true;
        AddPart(mStreams, nTitleSet, nPart, part);
    }
    m_vStreams = InOrder(mStreams, true);
    return true;
}

namespace {

// One VOB file the image's file system names, as the lookup child found it;
// a record with nTitleSet -1 ends the list and carries the outcome.
struct FoundFile {
    int32_t nTitleSet;
    int32_t nPart;
    uint32_t nSector;
    uint32_t nSize;
};

enum ProbeOutcome { PROBE_LISTED = 0, PROBE_NO_READER = 1, PROBE_NO_FOLDER = 2, PROBE_CRASHED = 3 };

// The lookups themselves, in the child: every record written to nFd.
bool ListInChild(const std::string &strPath, int, int nFd)
{
    auto put = [nFd](const FoundFile &f) { return WriteAll(nFd, &f, sizeof f); };
    DvdReaderPtr pDvd = OpenDvdReader(strPath);
    if (!pDvd) {
        return put(FoundFile{-1, PROBE_NO_READER, 0, 0});
    }
    // Every lookup walks the file system afresh, and a damaged one can take
    // long to fail: the folder is looked for once before its ten hundred
    // possible names are. A DVD's VIDEO_TS lists at most a few hundred files.
    uint32_t nFolderSize = 0;
    if (UDFFindFile(pDvd.get(), "/VIDEO_TS", &nFolderSize) == 0 || nFolderSize > kMaxFolderSize) {
        return put(FoundFile{-1, PROBE_NO_FOLDER, 0, 0});
    }
    for (int nTitleSet = 0; nTitleSet <= 99; ++nTitleSet) {
        for (int nPart = 0; nPart <= (nTitleSet ? 9 : 0); ++nPart) {
            uint32_t nSize = 0;
            const std::string strFile = "/VIDEO_TS/" + PartName(nTitleSet, nPart);
            const uint32_t nSector = UDFFindFile(pDvd.get(), strFile.c_str(), &nSize);
            if (nSector != 0 && !put(FoundFile{nTitleSet, nPart, nSector, nSize}))
                return false;
        }
    }
    return put(FoundFile{-1, PROBE_LISTED, 0, 0});
}

const IsolatedJob kListJob("list-image", &ListInChild);

// The lookups run in a child process first (Isolated.h); this process
// later repeats only lookups the child survived.
ProbeOutcome ListSafely(const std::string &strPath, std::vector<FoundFile> &vFound)
{
    std::string strOut;
    if (!RunIsolated(kListJob, strPath, 0, strOut))
        return PROBE_CRASHED;
    for (size_t i = 0; i + sizeof(FoundFile) <= strOut.size(); i += sizeof(FoundFile)) {
        FoundFile f;
        std::memcpy(&f, strOut.data() + i, sizeof f);
        if (f.nTitleSet < 0)
            return ProbeOutcome(f.nPart);
        vFound.push_back(f);
    }
    return PROBE_CRASHED; // the list never ended
}

} // namespace

bool Disc::ListImage(std::string &strError)
{
    int64_t llImageSize = -1;
    ReadOnlyFile file;
    if (file.Open(m_strPath) == 0)
        llImageSize = file.Size();
    file.Close();
    std::vector<FoundFile> vFound;
    switch (ListSafely(m_strPath, vFound)) {
    case PROBE_LISTED: break;
    case PROBE_NO_READER:
        strError = m_strPath + " is not a DVD image: the disc library cannot read its file system";
        return false;
    case PROBE_NO_FOLDER:
        strError = m_strPath + " is not a DVD-Video image: its file system has no VIDEO_TS folder (the image may be "
                               "cut short, or hold another kind of disc)";
        return false;
    default:
        strError = m_strPath + " is not a DVD image that can be read: its file system is damaged beyond what the "
                               "disc library can read";
        return false;
    }
    std::map<int, StreamInfo> mStreams;
    for (const FoundFile &f : vFound) {
        Part part;
        part.strName = PartName(f.nTitleSet, f.nPart);
        part.llSize = int64_t(f.nSize);
        part.bPresent = true;
        // Only whole blocks can be read: a block the image's end cuts is
        // lost with what follows it.
        const int64_t llStart = int64_t(f.nSector) * kBlock;
        part.llImageOffset = llStart;
        const int64_t llHeld =
            llImageSize < 0 ? part.llSize : std::max<int64_t>(0, (llImageSize - llStart) / kBlock * kBlock);
        if (llHeld < part.llSize)
            part.llMissingBytes = part.llSize - llHeld;
        AddPart(mStreams, f.nTitleSet, f.nPart, part);
    }
    m_vStreams = InOrder(mStreams, false);
    if (m_vStreams.empty()) {
        strError = m_strPath + " is not a DVD-Video image: its VIDEO_TS folder holds no VOB files";
        return false;
    }
    return true;
}

std::unique_ptr<Stream> Disc::NewSource(const StreamInfo &info) const
{
    if (info.bFolderFiles) {
        std::vector<std::string> vPaths;
        for (const Part &part : info.vParts)
            if (part.bPresent)
                vPaths.push_back(part.strPath);
        return std::unique_ptr<Stream>(new JoinedSource(vPaths));
    }
    return std::unique_ptr<Stream>(
        new DiscTitleSource(m_strPath, info.nTitleSet, info.bMenu, info.ReadableSize(), info.strName));
}

} // namespace disc
} // namespace pellicor
