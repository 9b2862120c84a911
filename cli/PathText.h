/* SPDX-License-Identifier: Zlib */
// File names as the command receives them (bytes, meant as UTF-8) and as
// the repair engine takes them (UTF-16).
#ifndef PELLICOR_CLI_PATHTEXT_H
#define PELLICOR_CLI_PATHTEXT_H

#include <string>

#include "pellicor.h"

namespace pellicor {
namespace cli {

typedef std::basic_string<pellicor_char16> String16;

// The UTF-16 form of UTF-8 text, a surrogate encoded on its own (what a
// Windows name with an unpaired one becomes, Wide.h) back as that unit;
// the conversion stops at the first byte that is neither.
String16 Utf8ToUtf16(const std::string &strText);
// The name as it can be shown in a message: every byte that is not part of
// well-formed UTF-8, and every control character, as \xNN. With
// bKeepControls the control characters stay, for JSON, which escapes them
// itself (\u000a).
std::string Printable(const std::string &strText, bool bKeepControls = false);
// strDir/strName with one slash between them, however many strDir ends in.
std::string JoinPath(const std::string &strDir, const std::string &strName);
// The last component of a path ("a/b.vob" gives "b.vob", "a/b/" gives "b").
std::string BaseName(const std::string &strPath);
// The folder that holds a path's last component; "." for a bare name ("C:."
// for one after a drive on Windows), so that DirName + "/" + a name always
// names a sibling.
std::string DirName(const std::string &strPath);
// The text starting in lower case, to sit inside a sentence; a word in
// capitals ("I/O error") keeps them.
std::string InSentence(std::string strText);

} // namespace cli
} // namespace pellicor

#endif
