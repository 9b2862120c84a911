// The exit status of the pellicor command, one per kind of failure, so that
// scripts can tell what went wrong without reading the message:
//
//     0   success (scan: the file was scanned, whatever damage it holds)
//     1   usage: unknown option, wrong number of arguments, bad value
//     2   the source cannot be opened or named (missing, no permission, a
//         directory, a name that is not valid UTF-8)
//     3   the source holds no good cell: no two consecutive well-formed
//         2048-byte packs anywhere
//     4   the target cannot be used: it exists (without --force), it is the
//         source itself, its folder cannot take a new file, or it cannot be
//         moved into place
//     5   writing the target failed (disk full, file too large, I/O error)
//     6   reading the source failed (a damaged medium; try --rescue)
//     7   the repair engine could not run (out of memory, no worker thread)
//   129   the terminal hung up (SIGHUP)
//   130   interrupted by SIGINT (Ctrl-C)
//   143   terminated by SIGTERM
//
// A batch exits with the status of the first file, in command-line order,
// that failed; an interruption overrides every other status.
#ifndef PELLICOR_CLI_EXITSTATUS_H
#define PELLICOR_CLI_EXITSTATUS_H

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
    EXIT_SIGHUP = 129,
    EXIT_SIGINT = 130,
    EXIT_SIGTERM = 143,
};

} // namespace cli
} // namespace pellicor

#endif
