// The source as the command checks it before the engine sees it: opened
// here first, so that a failure can be told with its reason, and held open
// for the run so that its identity cannot change under the check.
#ifndef PELLICOR_CLI_SOURCEFILE_H
#define PELLICOR_CLI_SOURCEFILE_H

#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace pellicor {
namespace cli {

class CSourceFile {
public:
    CSourceFile() : m_nFd(-1), m_st() {}
    ~CSourceFile();
    CSourceFile(const CSourceFile &) = delete;
    CSourceFile &operator=(const CSourceFile &) = delete;

    // Opens strPath for reading. On failure returns an exit status and sets
    // strMessage to a sentence naming the file and the reason.
    int Open(const std::string &strPath, std::string &strMessage);

    // The name the engine is given. The engine takes a name whose last
    // dot-suffix begins with ".iso:" for a member of a disc image and reads
    // nothing; such a file is handed over by its open descriptor instead.
    const std::string &EnginePath() const { return m_strEnginePath; }
    // Once the engine is done with the file: a long batch must not hold
    // a descriptor for every file it has seen.
    void Close();
    const struct stat &Stat() const { return m_st; }
    int64_t Size() const { return int64_t(m_st.st_size); }

private:
    int m_nFd;
    struct stat m_st;
    std::string m_strEnginePath;
};

} // namespace cli
} // namespace pellicor

#endif
