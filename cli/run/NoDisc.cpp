// SPDX-License-Identifier: Zlib
// Where the disc component is not built (Windows, for now): no source is a
// disc, and what would need one says so.
#include <cstdio>

#include "DiscSources.h"
#include "ExitStatus.h"
#include "NavigationCheck.h"
#include "TitlePlan.h"
#include "commands/Commands.h"

namespace pellicor {
namespace cli {

// Gives the disc functions bodies that need no disc component, so that their callers stay the
// same: what would open a disc passes on this message and returns EXIT_SOURCE, while the steps
// that follow a run hand back the status they were given.
static const char kNotHere[] = "disc images, folders, drives and --join are not supported on this system yet";

int OpenAdoptedStream(disc::Stream *, int64_t *, std::string &strMessage)
{
    strMessage = kNotHere;
    return EXIT_SOURCE;
}

// OpenAdoptedStream refuses every stream, so a caller that heeds its status never reads through
// what is returned here.
PellicorExtSource AdoptedStreamOps(disc::Stream *)
{
    return PellicorExtSource();
}

void CloseAdoptedStream(disc::Stream *) {}

bool TitlePlan::IsDiscSource(const std::string &)
{
    return false;
}

int TitlePlan::AddDisc(const std::string &, const std::string &, const Options &,
                       std::vector<std::unique_ptr<BatchItem>> &)
{
    std::fprintf(stderr, "pellicor: %s\n", kNotHere);
    return EXIT_SOURCE;
}

int TitlePlan::AddJoin(const std::vector<std::string> &, const std::string &, const Options &,
                       std::vector<std::unique_ptr<BatchItem>> &)
{
    std::fprintf(stderr, "pellicor: %s\n", kNotHere);
    return EXIT_SOURCE;
}

// The status passes through unchanged, so a failure earlier in the run still reaches the exit
// status.
int TitlePlan::Finish(int nStatus, bool) const
{
    return nStatus;
}

int TitlePlan::WriteNavigation(int nStatus, bool)
{
    return nStatus;
}

// Adds no findings and reports success, so a scan's status does not suffer from it.
int CheckDiscNavigation(const std::string &, bool, std::vector<std::unique_ptr<BatchItem>> &, size_t)
{
    return EXIT_OK;
}

int RunListCommand(int, char **)
{
    std::fprintf(stderr, "pellicor list: %s\n", kNotHere);
    return EXIT_SOURCE;
}

} // namespace cli
} // namespace pellicor
