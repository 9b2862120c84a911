// SPDX-License-Identifier: Zlib
// wmain takes the arguments as the system holds them, in UTF-16 (linked
// with -municode); the command gets them in UTF-8, the form every shared
// part of it works in.
#include "platform/Entry.h"

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>
#include <windows.h>

#include "IsolatedChild.h"
#include "Wide.h"

static UINT g_nCodePageBefore = 0;

// The console outlives the command: it gets its code page back.
static void RestoreCodePage()
{
    SetConsoleOutputCP(g_nCodePageBefore);
}

int wmain(int argc, wchar_t **argv)
{
    // A child the disc component started to read a disc in isolation: it
    // takes its work from its standard input, and is no command line.
    if (argc == 2 && std::wcscmp(argv[1], pellicor::disc::ISOLATED_CHILD_ARGUMENT) == 0)
        return pellicor::disc::ServeIsolatedJob();
    // The command writes UTF-8; a console shows it so. Files and pipes get
    // the bytes as they are.
    g_nCodePageBefore = GetConsoleOutputCP();
    if (g_nCodePageBefore != 0 && g_nCodePageBefore != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        std::atexit(RestoreCodePage);

    std::vector<std::string> vArgs;
    for (int i = 0; i < argc; ++i)
        vArgs.push_back(pellicor::cli::Utf8FromWide(argv[i], std::wcslen(argv[i])));
    std::vector<char *> vArgv;
    for (std::string &strArg : vArgs)
        vArgv.push_back(&strArg[0]);
    vArgv.push_back(nullptr);
    return pellicor::cli::RunPellicor(argc, vArgv.data());
}
