/* SPDX-License-Identifier: Zlib */
// The one place where the command's options become the engine's settings.
#ifndef PELLICOR_CLI_ENGINESETTINGS_H
#define PELLICOR_CLI_ENGINESETTINGS_H

#include "PellicorExt.h"
#include "commands/Options.h"

namespace pellicor {
namespace cli {

// What every run of the command is told, from its options: the engine's
// lines (to stdout with --verbose, else none), rescue reading and its
// bounds, salvage and the clock start. Each run adds what is its own: the
// source, the target (none: a dry run), the observer, its label and the
// clock of its title.
PellicorExtSettings EngineSettings(const Options &options);

} // namespace cli
} // namespace pellicor

#endif
