/* SPDX-License-Identifier: Zlib */
// The exit statuses of the pellicor command, one per kind of failure, so
// that scripts can tell what went wrong without reading the message. The
// table below is the one list: the help texts print it and the error paths
// return its values.
#ifndef PELLICOR_CLI_EXITSTATUS_H
#define PELLICOR_CLI_EXITSTATUS_H

#include <cstddef>
#include <string>

namespace pellicor {
namespace cli {

enum ExitStatus {
    EXIT_OK = 0,
    EXIT_USAGE = 1,
    EXIT_SOURCE = 2,
    EXIT_NO_CELL = 3,
    EXIT_TARGET = 4,
    EXIT_WRITE = 5,
    EXIT_READ = 6,
    EXIT_ENGINE = 7,
    EXIT_STDOUT = 8,
    EXIT_NOT_DISC = 9,
    EXIT_INCOMPLETE = 10,
    EXIT_ENCRYPTED = 11,
    EXIT_NO_NAVIGATION = 12,
    EXIT_SIGHUP = 129,
    EXIT_SIGINT = 130,
    EXIT_SIGTERM = 143,
};

struct ExitStatusEntry {
    ExitStatus eStatus;
    const char *pszMeaning;
};

// Every status the command can end with, in increasing order.
extern const ExitStatusEntry kExitStatuses[];
extern const size_t kExitStatusCount;

// The "Exit status:" section of the help texts.
std::string ExitStatusTable();

} // namespace cli
} // namespace pellicor

#endif
