// SPDX-License-Identifier: Zlib
// The benchmarks' own repair driver, for machines where the pellicor
// command is not built. It takes the command's repair syntax:
//   pellicor_bench_repair repair [--quiet] [--force] [--keep-layout] SRC DST
//   pellicor_bench_repair repair [--quiet] [--force] [--keep-layout] -o OUTDIR [-j N] FILE...
// Diagnostic lines are hidden with --quiet; --keep-layout keeps every
// sector in its place (bKeepLayout), to time that copy against the plain
// one through the same driver. Paths are taken as ASCII. Exit
// status 0 when every job ended with REPAIR_OK, 1 otherwise, 2 on misuse.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "PellicorExt.h"
#include "pellicor.h"

namespace {

struct Task {
    Task(const std::string &s, const std::string &d) : src(s), dst(d) {}
    std::string src;
    std::string dst;
    std::u16string src16;
    std::u16string dst16;
    PELLICOR_HANDLE hJob = nullptr;
    int32_t nResult = REPAIR_OK;
};

std::u16string Widen(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

bool Exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string BaseName(const std::string &path)
{
    size_t n = path.find_last_of('/');
    return n == std::string::npos ? path : path.substr(n + 1);
}

int Usage()
{
    std::fprintf(stderr, "usage: pellicor_bench_repair repair [--quiet] [--force] [--keep-layout] SRC DST\n"
                         "       pellicor_bench_repair repair [--quiet] [--force] [--keep-layout] -o OUTDIR [-j N] "
                         "FILE...\n");
    return 2;
}

bool StartTask(Task *pTask, bool bQuiet, bool bKeepLayout)
{
    pTask->src16 = Widen(pTask->src);
    pTask->dst16 = Widen(pTask->dst);
    pTask->hJob = Pellicor_Init(pTask->src16.c_str(), pTask->dst16.c_str());
    if (!pTask->hJob)
        return false;
    PellicorExtSettings settings;
    PellicorExt_DefaultSettings(&settings);
    if (bQuiet)
        settings.pfnDiagnostic = nullptr;
    settings.bKeepLayout = bKeepLayout ? 1 : 0;
    PellicorExt_Configure(pTask->hJob, &settings);
    StartRepair(pTask->hJob);
    return true;
}

bool IsDone(const Task &task)
{
    return PellicorExt_HasRunEnded(task.hJob) != 0;
}

void FinishTask(Task *pTask)
{
    pTask->nResult = GetRetCode(pTask->hJob);
    Pellicor_Uninit(pTask->hJob);
    pTask->hJob = nullptr;
    if (pTask->nResult != REPAIR_OK)
        std::fprintf(stderr, "%s: %s\n", pTask->src.c_str(), PellicorRetCodeName(pTask->nResult));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || std::strcmp(argv[1], "repair") != 0)
        return Usage();
    bool bQuiet = false, bForce = false, bKeepLayout = false;
    std::string outDir;
    int nJobs = 1;
    std::vector<std::string> args;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--quiet"))
            bQuiet = true;
        else if (!std::strcmp(argv[i], "--force"))
            bForce = true;
        else if (!std::strcmp(argv[i], "--keep-layout"))
            bKeepLayout = true;
        else if (!std::strcmp(argv[i], "-o") && i + 1 < argc)
            outDir = argv[++i];
        else if (!std::strcmp(argv[i], "-j") && i + 1 < argc)
            nJobs = std::atoi(argv[++i]);
        else
            args.push_back(argv[i]);
    }
    if (nJobs < 1)
        return Usage();

    std::vector<Task> tasks;
    if (outDir.empty()) {
        if (args.size() != 2)
            return Usage();
        tasks.emplace_back(args[0], args[1]);
    } else {
        if (args.empty())
            return Usage();
        for (const std::string &src : args)
            tasks.emplace_back(src, outDir + "/" + BaseName(src));
    }
    for (const Task &task : tasks) {
        if (!bForce && Exists(task.dst)) {
            std::fprintf(stderr, "%s exists (--force overwrites it)\n", task.dst.c_str());
            return 1;
        }
    }

    // At most nJobs jobs at once, each on its own worker thread; this
    // thread only starts them and waits for their ends.
    size_t nNext = 0, nDone = 0;
    std::vector<Task *> running;
    bool bOk = true;
    while (nDone < tasks.size()) {
        while (running.size() < size_t(nJobs) && nNext < tasks.size()) {
            Task *pTask = &tasks[nNext++];
            if (StartTask(pTask, bQuiet, bKeepLayout)) {
                running.push_back(pTask);
            } else {
                std::fprintf(stderr, "%s: out of memory\n", pTask->src.c_str());
                bOk = false;
                ++nDone;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        for (size_t i = 0; i < running.size();) {
            if (IsDone(*running[i])) {
                FinishTask(running[i]);
                bOk = bOk && running[i]->nResult == REPAIR_OK;
                running.erase(running.begin() + long(i));
                ++nDone;
            } else {
                ++i;
            }
        }
    }
    return bOk ? 0 : 1;
}
