/* SPDX-License-Identifier: Zlib */
// The process's environment, as the OS holds it: on Windows the process's
// own block (what SetEnvironmentVariable changed before the library was
// loaded), not the C run-time's copy made when it started.
#ifndef PELLICOR_PLATFORM_ENVIRONMENT_H
#define PELLICOR_PLATFORM_ENVIRONMENT_H

namespace pellicor {
namespace platform {

// True when the variable pszName is set to exactly pszValue (ASCII, case
// as given). Never allocates; a value longer than 63 bytes never matches.
bool EnvironmentIs(const char *pszName, const char *pszValue);

} // namespace platform
} // namespace pellicor

#endif
