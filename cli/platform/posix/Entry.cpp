// SPDX-License-Identifier: Zlib
// The arguments are bytes; the command takes them for UTF-8 and tells the
// names that are not.
#include "platform/Entry.h"

int main(int argc, char **argv)
{
    return pellicor::cli::RunPellicor(argc, argv);
}
