// SPDX-License-Identifier: Zlib
#include "DvdReader.h"

#include "platform/PathKind.h"

namespace pellicor {
namespace disc {

static void DiscardLog(void *, dvd_logger_level_t, const char *, va_list) {}

DvdReaderPtr OpenDvdReader(const std::string &strPath)
{
    static const dvd_logger_cb kQuiet = {&DiscardLog};
    return DvdReaderPtr(DVDOpen2(nullptr, &kQuiet, DiscLibraryPath(strPath).c_str()));
}

} // namespace disc
} // namespace pellicor
