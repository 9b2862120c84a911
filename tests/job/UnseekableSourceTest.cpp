// SPDX-License-Identifier: Zlib
// A source that can be read only once (a pipe): every refill reads bytes
// again, so the run must end with a read error rather than copy it short.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <thread>

#include "JobRun.h"
#include "PellicorExt.h"
#include "SourceBytes.h"

using namespace pellicor::test;

TEST(UnseekableSource, EndsWithAReadErrorNotAShortTarget)
{
    TempDir dir;
    const fs::path fifo = dir / "pipe.vob";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The job closes the pipe early; the writer must see EPIPE, not die.
    std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&fifo] {
        const Bytes bytes = CleanStream(300);
        if (std::FILE *fp = std::fopen(fifo.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), fp);
            std::fclose(fp);
        }
    });

    const PathString src = ToLibraryPath(fifo), dst = ToLibraryPath(dir / "out.vob");
    PELLICOR_HANDLE h = Pellicor_Init(src.c_str(), dst.c_str());
    const PellicorExtSettings settings = QuietSettings();
    PellicorExt_Configure(h, &settings);
    EXPECT_EQ(CodeName(RunToEnd(h)), CodeName(REPAIR_E_READ_SOURCE));
    EXPECT_EQ(PellicorExt_GetLastError(h).nStage, PELLICOR_EXT_STAGE_READ_SOURCE);
    EXPECT_EQ(PellicorExt_GetLastError(h).nError, ESPIPE);
    Pellicor_Uninit(h);
    writer.join();
    EXPECT_FALSE(Exists(dir / "out.vob"));
}
