/* SPDX-License-Identifier: Zlib */
// Runs what the disc library does with untrusted bytes in a child process:
// its parsing of a damaged file system or IFO can read past its buffers and
// die (the image fuzzer finds such images in seconds), and the command must
// not. An image that kills the child is one this command cannot read.
//
// The work is a named job of a path and a number, so that a child that
// shares nothing with its parent can be told what to do: on POSIX the child
// is a fork, on Windows the program itself started again (IsolatedChild.h).
#ifndef PELLICOR_DISC_ISOLATED_H
#define PELLICOR_DISC_ISOLATED_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pellicor {
namespace disc {

// A job for a child: writes its answer to nFd (with WriteAll) and returns
// true when it is all there.
typedef bool (*IsolatedWork)(const std::string &strPath, int nArg, int nFd);

// One job, defined once at namespace scope beside the code that runs it;
// the name finds it again in a child started afresh.
class IsolatedJob {
public:
    IsolatedJob(const char *pszName, IsolatedWork pfnWork);
    // The job of that name, or NULL.
    static const IsolatedJob *Find(const std::string &strName);

    const char *const m_pszName;
    const IsolatedWork m_pfnWork;

private:
    const IsolatedJob *m_pNext;
};

// Runs the job on strPath and nArg in a child and returns true with what it
// wrote in strOut; false when the child could not be made, died, did not
// end normally or the job returned false.
bool RunIsolated(const IsolatedJob &job, const std::string &strPath, int nArg, std::string &strOut);

// RunIsolated for a job that answers numbers: they come back in vOut.
// False, with vOut empty, when RunIsolated is.
bool RunIsolatedNumbers(const IsolatedJob &job, const std::string &strPath, int nArg, std::vector<int64_t> &vOut);

// Writes the nLen bytes at p to nFd: false when it could not.
bool WriteAll(int nFd, const void *p, size_t nLen);

} // namespace disc
} // namespace pellicor

#endif
