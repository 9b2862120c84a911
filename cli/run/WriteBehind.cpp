// SPDX-License-Identifier: Zlib
#include "WriteBehind.h"

#include <atomic>
#include <cstring>

namespace pellicor {
namespace cli {

// Four blocks of 256 KiB: a megabyte in all beside the engine's window.
// Blocks of 128 KiB to 1 MiB, three to eight of them, measured the same
// within the noise; with a single block each side waits on the other.
static const uint32_t kBlockSize = 256 * 1024;
static const int kMaxBlocks = 4;

// One target at a time writes behind. Several repairs side by side already
// overlap one's reading with another's writing, and measured no faster
// with a thread and a megabyte each, which five targets at once take past
// the command's memory bound.
static std::atomic<bool> g_bBehindInUse(false);

bool WriteBehind::Claim()
{
    bool bFree = false;
    m_bClaimed = g_bBehindInUse.compare_exchange_strong(bFree, true);
    return m_bClaimed;
}

void WriteBehind::Release()
{
    if (m_bClaimed) {
        m_bClaimed = false;
        g_bBehindInUse.store(false);
    }
}

bool WriteBehind::Start()
{
    try {
        m_thread = std::thread(&WriteBehind::Run, this);
        return true;
    } catch (...) {
        m_bNoThread = true;
        return false;
    }
}

void WriteBehind::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStop || !m_full.empty(); });
        if (m_full.empty())
            return;
        Block block = std::move(m_full.front());
        m_full.pop_front();
        const bool bWrite = m_nError == 0;
        lock.unlock();
        int nError = 0;
        if (bWrite)
            m_file.Write(block.pData.get(), block.nLen, &nError);
        lock.lock();
        if (nError != 0 && m_nError == 0)
            m_nError = nError;
        block.nLen = 0;
        m_free.push_back(std::move(block));
        m_done.notify_all();
    }
}

void WriteBehind::HandOver(std::unique_lock<std::mutex> &lock)
{
    m_full.push_back(std::move(m_filling));
    m_filling = Block();
    m_wake.notify_one();
    if (m_free.empty() && m_nBlocks < kMaxBlocks) {
        lock.unlock();
        Block block;
        block.pData.reset(new (std::nothrow) uint8_t[kBlockSize]);
        lock.lock();
        if (block.pData) {
            ++m_nBlocks;
            m_free.push_back(std::move(block));
        }
    }
    m_done.wait(lock, [this] { return !m_free.empty(); });
    m_filling = std::move(m_free.front());
    m_free.pop_front();
}

uint32_t WriteBehind::Write(const void *pBuf, uint32_t nLen, int *pnError) noexcept
{
    *pnError = 0;
    if (m_bNoThread)
        return m_file.Write(pBuf, nLen, pnError);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_filling.pData) {
        // The first write, or the first after a drain: one block and the
        // thread, or the plain write where either cannot be had, or
        // another target writes behind.
        lock.unlock();
        if (!Claim()) {
            m_bNoThread = true;
            return m_file.Write(pBuf, nLen, pnError);
        }
        m_filling.pData.reset(new (std::nothrow) uint8_t[kBlockSize]);
        if (!m_filling.pData || (!m_thread.joinable() && !Start())) {
            Release();
            m_bNoThread = true;
            m_filling = Block();
            return m_file.Write(pBuf, nLen, pnError);
        }
        lock.lock();
        ++m_nBlocks;
    }
    const uint8_t *p = static_cast<const uint8_t *>(pBuf);
    uint32_t nTaken = 0;
    while (nTaken < nLen) {
        if (m_nError != 0) {
            *pnError = m_nError;
            return 0;
        }
        uint32_t n = kBlockSize - m_filling.nLen;
        if (n > nLen - nTaken)
            n = nLen - nTaken;
        // The copy is made outside the lock: the block is the engine's own
        // until handed over.
        lock.unlock();
        std::memcpy(m_filling.pData.get() + m_filling.nLen, p + nTaken, n);
        lock.lock();
        m_filling.nLen += n;
        nTaken += n;
        if (m_filling.nLen == kBlockSize)
            HandOver(lock);
    }
    return nLen;
}

int WriteBehind::Drain() noexcept
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_filling.nLen > 0) {
        m_full.push_back(std::move(m_filling));
        m_filling = Block();
        m_wake.notify_one();
    }
    m_bStop = true;
    m_wake.notify_one();
    lock.unlock();
    if (m_thread.joinable())
        m_thread.join();
    lock.lock();
    m_bStop = false;
    m_full.clear();
    m_free.clear();
    m_filling = Block();
    m_nBlocks = 0;
    const int nError = m_nError;
    m_nError = 0;
    m_bNoThread = false;
    Release();
    return nError;
}

} // namespace cli
} // namespace pellicor
