#include "SourceFile.h"

#include <cerrno>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include "ExitStatus.h"
#include "PathText.h"

namespace pellicor {
namespace cli {

CSourceFile::~CSourceFile()
{
    Close();
}

void CSourceFile::Close()
{
    if (m_nFd >= 0)
        close(m_nFd);
    m_nFd = -1;
}

static bool LooksLikeImageMember(const std::string &strPath)
{
    const std::string strBase = BaseName(strPath);
    const size_t nDot = strBase.rfind('.');
    return nDot != std::string::npos && strncasecmp(strBase.c_str() + nDot, ".iso:", 5) == 0;
}

int CSourceFile::Open(const std::string &strPath, std::string &strMessage)
{
    const std::string strName = Printable(strPath);
    if (!IsValidUtf8(strPath)) {
        strMessage = strName + ": the file name is not valid UTF-8, and the repair engine takes only names it can "
                               "convert to UTF-16; rename the file";
        return EXIT_SOURCE;
    }
    m_nFd = open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_nFd < 0) {
        const int nErr = errno;
        strMessage = "cannot open " + strName + " for reading: " + ErrnoText(nErr);
        return EXIT_SOURCE;
    }
    if (fstat(m_nFd, &m_st) != 0) {
        const int nErr = errno;
        strMessage = "cannot examine " + strName + ": " + ErrnoText(nErr);
        return EXIT_SOURCE;
    }
    if (S_ISDIR(m_st.st_mode)) {
        strMessage = "cannot repair " + strName + ": it is a directory; give the VOB files inside it";
        return EXIT_SOURCE;
    }
    m_strEnginePath = LooksLikeImageMember(strPath) ? "/proc/self/fd/" + std::to_string(m_nFd) : strPath;
    return EXIT_OK;
}

} // namespace cli
} // namespace pellicor
