/* SPDX-License-Identifier: Zlib */
// Parts of the command that are loaded only when a run needs them.
#ifndef PELLICOR_CLI_PLATFORM_MODULE_H
#define PELLICOR_CLI_PLATFORM_MODULE_H

#include <string>

namespace pellicor {
namespace cli {

// The address of pszSymbol in the module pszName, loaded on the first call
// and kept loaded: looked for beside the command's own executable (a build
// tree), then in the folder the command's modules are installed in.
// Nullptr with strWhy set when neither holds it.
void *FindModuleSymbol(const char *pszName, const char *pszSymbol, std::string &strWhy);

} // namespace cli
} // namespace pellicor

#endif
