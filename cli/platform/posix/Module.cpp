// SPDX-License-Identifier: Zlib
#include "platform/Module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace pellicor {
namespace cli {

// The folder of the running executable, with its final slash; empty when
// the system does not tell.
static std::string ExecutableFolder()
{
    char sz[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", sz, sizeof sz);
    if (n <= 0 || size_t(n) >= sizeof sz)
        return std::string();
    std::string strPath(sz, size_t(n));
    return strPath.substr(0, strPath.rfind('/') + 1);
}

void *FindModuleSymbol(const char *pszName, const char *pszSymbol, std::string &strWhy)
{
    const std::string strFolder = ExecutableFolder();
    if (strFolder.empty()) {
        strWhy = "the command cannot tell where it was started from";
        return nullptr;
    }
    // Only these two paths, never the loader's search path: a module of the
    // same name elsewhere is not ours.
    const std::string vPaths[] = {strFolder + pszName, strFolder + PELLICOR_MODULE_DIR "/" + pszName};
    strWhy = std::string(pszName) + " is neither in " + strFolder + " nor in " + strFolder + PELLICOR_MODULE_DIR;
    for (const std::string &strPath : vPaths) {
        if (access(strPath.c_str(), F_OK) != 0)
            continue;
        void *pModule = dlopen(strPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!pModule) {
            strWhy = dlerror();
            return nullptr;
        }
        if (void *pSymbol = dlsym(pModule, pszSymbol))
            return pSymbol;
        strWhy = strPath + " lacks " + pszSymbol;
        dlclose(pModule);
        return nullptr;
    }
    return nullptr;
}

} // namespace cli
} // namespace pellicor
