// SPDX-License-Identifier: Zlib
#include "platform/Terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace pellicor {
namespace cli {

// Asks the system about the descriptor beneath a stdio stream; a width of 0 means it could not be
// told.
bool IsTerminal(std::FILE *fp)
{
    return isatty(fileno(fp));
}

int TerminalColumns(std::FILE *fp)
{
    struct winsize ws = {};
    return ioctl(fileno(fp), TIOCGWINSZ, &ws) == 0 ? int(ws.ws_col) : 0;
}

} // namespace cli
} // namespace pellicor
