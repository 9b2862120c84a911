/* SPDX-License-Identifier: Zlib */
// A DVD-Video disc as the command sees it: a VIDEO_TS folder (or the folder
// that holds one), an image file recognised by its content, or a drive. It
// lists the disc's streams (the title VOBs of each title set, and the menu
// VOBs) with their parts as the file system names them, and makes a
// read-only source of each. A folder's parts are plain files, read through
// JoinedSource; an image's and a drive's are read through the disc library,
// which presents a title set's parts as one run of 2048-byte blocks. The
// IFOs play no part in finding the VOBs: a disc whose IFOs are destroyed
// still lists and repairs.
#ifndef PELLICOR_DISC_DISC_H
#define PELLICOR_DISC_DISC_H

#include <memory>
#include <string>
#include <vector>

#include "Stream.h"

namespace pellicor {
namespace disc {

enum DiscKind { DISC_FOLDER, DISC_IMAGE, DISC_DEVICE };

// Why a path is not a disc.
enum OpenFailure {
    OPEN_OK,
    OPEN_CANNOT_READ, // missing, no permission: strError has the OS's reason
    OPEN_NOT_A_DISC,  // readable, but holds no DVD-Video
};

struct Part {
    std::string strName; // VTS_01_2.VOB, as the disc spells it
    std::string strPath; // a folder's file; empty on an image or a drive
    int64_t llSize = 0;  // as the file system says
    bool bPresent = false;
    int64_t llMissingBytes = 0; // an image that ends inside this part: what lies past its end
    int64_t llImageOffset = -1; // where the file system puts it on an image or a drive; -1 in a folder
};

struct StreamInfo {
    int nTitleSet = 0;   // 1 to 99; 0 for the disc's own menu (VIDEO_TS.VOB)
    bool bMenu = false;  // VIDEO_TS.VOB or VTS_nn_0.VOB
    std::string strName; // VTS_01 (titles), VTS_01_0 (its menu), VIDEO_TS (the disc's menu)
    std::vector<Part> vParts;
    bool bFolderFiles = false; // the parts are a folder's files

    // Parts 1 to 9 that are missing between present ones, by name.
    std::vector<std::string> MissingParts() const;
    // What a repair reads: every present part of a folder; on an image or
    // a drive, the parts before the first gap (the disc library reads a
    // title set only as one run), cut at the image's end.
    int64_t ReadableSize() const;
    bool IsTruncated() const;
    // Where on the image or drive the stream's bytes begin: the disc
    // library reads a title set's parts as one run from its first part's
    // first block on. -1 for a folder's files.
    int64_t ImageOffset() const { return vParts.empty() ? -1 : vParts[0].llImageOffset; }
};

class Disc {
public:
    // Opens what strPath names. Returns OPEN_OK, or why not with strError
    // set to a sentence naming the path.
    OpenFailure Open(const std::string &strPath, std::string &strError);
    // 1 when strPath is a regular file or block device whose content is a
    // disc image (ISO 9660 or UDF volume descriptors), 0 when it is not,
    // -1 when it cannot be read.
    static int LooksLikeImage(const std::string &strPath);
    // 1 when strPath is a folder (holding VIDEO_TS, or named so), else 0.
    static int IsFolder(const std::string &strPath);

    DiscKind Kind() const { return m_eKind; }
    const char *KindName() const;
    // The folder that holds VIDEO_TS, or the image or drive.
    const std::string &Root() const { return m_strRoot; }
    const std::string &Path() const { return m_strPath; }
    // Title sets in order, each with its menu after it when it has one;
    // the disc's own menu first.
    const std::vector<StreamInfo> &Streams() const { return m_vStreams; }

    // A source over the stream's readable parts; opened by its Open.
    std::unique_ptr<Stream> NewSource(const StreamInfo &info) const;

private:
    bool ListFolder(const std::string &strVideoTs, std::string &strError);
    bool ListImage(std::string &strError);

    DiscKind m_eKind = DISC_FOLDER;
    std::string m_strPath;
    std::string m_strRoot;
    std::vector<StreamInfo> m_vStreams;
};

} // namespace disc
} // namespace pellicor

#endif
