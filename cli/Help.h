// The help texts of the command and its subcommands.
#ifndef PELLICOR_CLI_HELP_H
#define PELLICOR_CLI_HELP_H

namespace pellicor {
namespace cli {

extern const char *const kMainHelp;
extern const char *const kRepairHelp;
extern const char *const kScanHelp;

} // namespace cli
} // namespace pellicor

#endif
