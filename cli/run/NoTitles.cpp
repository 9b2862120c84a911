// SPDX-License-Identifier: Zlib
// Where the disc component is not built: --titles says so.
#include <cstdio>

#include "ExitStatus.h"
#include "TitlesPlan.h"

namespace pellicor {
namespace cli {

int TitlesPlan::AddTitles(const std::string &, const std::string &, const Options &,
                          std::vector<std::unique_ptr<BatchItem>> &)
{
    std::fprintf(stderr, "pellicor: --titles reads a DVD-Video disc, which is not supported on this system yet\n");
    return EXIT_SOURCE;
}

int TitlesPlan::Finish(int nStatus, const std::string &) const
{
    return nStatus;
}

} // namespace cli
} // namespace pellicor
