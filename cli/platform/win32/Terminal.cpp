// SPDX-License-Identifier: Zlib
#include "platform/Terminal.h"

#include <cstdlib>
#include <io.h>
#include <windows.h>

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace pellicor {
namespace cli {

static HANDLE g_hSwitched = INVALID_HANDLE_VALUE;
static DWORD g_nModeBefore = 0;

static HANDLE HandleOf(std::FILE *fp)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(fp)));
}

// The console outlives the command: it gets its mode back.
static void RestoreMode()
{
    SetConsoleMode(g_hSwitched, g_nModeBefore);
}

bool IsTerminal(std::FILE *fp)
{
    const HANDLE hOut = HandleOf(fp);
    DWORD nMode = 0;
    // A file, a pipe or the NUL device has no console mode.
    if (!GetConsoleMode(hOut, &nMode))
        return false;
    if (nMode & ENABLE_VIRTUAL_TERMINAL_PROCESSING)
        return true;
    if (!SetConsoleMode(hOut, nMode | ENABLE_VIRTUAL_TERMINAL_PROCESSING))
        return false;
    if (g_hSwitched == INVALID_HANDLE_VALUE) {
        g_hSwitched = hOut;
        g_nModeBefore = nMode;
        std::atexit(RestoreMode);
    }
    return true;
}

int TerminalColumns(std::FILE *fp)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(HandleOf(fp), &info))
        return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

} // namespace cli
} // namespace pellicor
