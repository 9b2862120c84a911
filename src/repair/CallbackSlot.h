/* SPDX-License-Identifier: Zlib */
// A function and its context, replaced by a host at any time and read by
// the worker at every use, always as a pair from one store: the host's
// callback with its user value.
#ifndef PELLICOR_REPAIR_CALLBACKSLOT_H
#define PELLICOR_REPAIR_CALLBACKSLOT_H

#include <atomic>
#include <cstdint>

#include "pellicor.h"

namespace pellicor {

// A sequence lock: writers make the count odd while they store, readers
// retry until they saw an even count that did not change. Neither side
// blocks on the job lock, and the reader costs two loads more per event.
template <typename Fn> class FunctionSlot {
public:
    FunctionSlot() : m_nSeq(0), m_pfnCallback(nullptr), m_pUserData(nullptr) {}

    // The user value is stored first, then the callback, as hosts expect.
    // Release stores keep the odd count before the data and the data before
    // the even count.
    void Store(Fn pfnCallback, void *pUserData)
    {
        uint32_t nSeq = m_nSeq.load(std::memory_order_relaxed);
        for (;;) {
            if ((nSeq & 1) == 0 &&
                m_nSeq.compare_exchange_weak(nSeq, nSeq + 1, std::memory_order_acquire, std::memory_order_relaxed))
                break;
            nSeq = m_nSeq.load(std::memory_order_relaxed);
        }
        m_pUserData.store(pUserData, std::memory_order_release);
        m_pfnCallback.store(pfnCallback, std::memory_order_release);
        m_nSeq.store(nSeq + 2, std::memory_order_release);
    }

    // Acquire loads keep the second look at the count after the data.
    Fn Load(void **ppUserData) const
    {
        for (;;) {
            uint32_t nBefore = m_nSeq.load(std::memory_order_acquire);
            if (nBefore & 1)
                continue;
            Fn pfn = m_pfnCallback.load(std::memory_order_acquire);
            void *pUser = m_pUserData.load(std::memory_order_acquire);
            if (m_nSeq.load(std::memory_order_relaxed) == nBefore) {
                *ppUserData = pUser;
                return pfn;
            }
        }
    }

private:
    std::atomic<uint32_t> m_nSeq;
    std::atomic<Fn> m_pfnCallback;
    std::atomic<void *> m_pUserData;
};

typedef FunctionSlot<RepairCallback> CallbackSlot;

} // namespace pellicor

#endif
