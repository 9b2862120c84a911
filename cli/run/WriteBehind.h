/* SPDX-License-Identifier: Zlib */
// A target file's writes made on a thread of their own, behind the engine:
// while the file system takes one block, the engine reads and checks the
// packs of the next. A clean title then takes as long as the slower of the
// two, not their sum. The bytes and their order are the engine's; only
// the moment they reach the file changes, so a write that fails is told
// by a later Write, or by Drain.
#ifndef PELLICOR_CLI_WRITEBEHIND_H
#define PELLICOR_CLI_WRITEBEHIND_H

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/OutputFile.h"

namespace pellicor {
namespace cli {

class WriteBehind {
public:
    explicit WriteBehind(OutputFile &file) : m_file(file) {}
    // Drains: every byte taken is written, or has failed, before it returns.
    ~WriteBehind() { Drain(); }
    WriteBehind(const WriteBehind &) = delete;
    WriteBehind &operator=(const WriteBehind &) = delete;

    // Takes nLen bytes to be written after those taken before: nLen, or 0
    // with the error number in *pnError once a write has failed. Where no
    // thread can be had, or another target writes behind, writes them
    // itself.
    uint32_t Write(const void *pBuf, uint32_t nLen, int *pnError) noexcept;
    // Waits until every byte taken is in the file, and ends the thread: 0,
    // or the error number of the first write that failed (once; the next
    // run over the file starts clean).
    int Drain() noexcept;

private:
    // The thread's loop: full blocks out, in order, until told to stop.
    void Run();
    // Hands the full block to the thread and takes a free one, waiting
    // for the thread to free one when all are in use.
    void HandOver(std::unique_lock<std::mutex> &lock);
    bool Start();
    // Takes the process's one write-behind, if no other target holds it.
    bool Claim();
    void Release();

    struct Block {
        std::unique_ptr<uint8_t[]> pData;
        uint32_t nLen = 0;
    };

    OutputFile &m_file;
    std::mutex m_mutex;
    std::condition_variable m_wake; // the thread: a block to write, or stop
    std::condition_variable m_done; // the engine: a block free, or all written
    std::deque<Block> m_full;       // written in this order
    std::deque<Block> m_free;
    Block m_filling;
    int m_nBlocks = 0;
    int m_nError = 0;
    bool m_bStop = false;
    bool m_bNoThread = false;
    bool m_bClaimed = false; // this target holds the process's write-behind
    std::thread m_thread;
};

} // namespace cli
} // namespace pellicor

#endif
