/* SPDX-License-Identifier: Zlib */
// Records the callback events of a job in the order they came, with which
// of the test's callbacks received each.
#ifndef PELLICOR_TESTS_JOB_EVENTLOG_H
#define PELLICOR_TESTS_JOB_EVENTLOG_H

#include <cstdint>
#include <mutex>
#include <vector>

#include "pellicor.h"

namespace pellicor {
namespace test {

struct LoggedEvent {
    int nCallback; // which LogAs<N> received it
    uint32_t nEvent;
    int64_t llValue;
    uint32_t nReserved;
    void *pUserData;
};

class EventLog {
public:
    void Add(const LoggedEvent &event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vEvents.push_back(event);
    }
    std::vector<LoggedEvent> Events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vEvents;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<LoggedEvent> m_vEvents;
};

// Callback number N: its user value must point to an EventLog.
template <int N> int32_t PELLICOR_CALL LogAs(uint32_t nEvent, int64_t llValue, uint32_t nReserved, void *pUserData)
{
    static_cast<EventLog *>(pUserData)->Add(LoggedEvent{N, nEvent, llValue, nReserved, pUserData});
    return 0;
}

// The values of the progress events, in order.
inline std::vector<int64_t> ProgressValues(const std::vector<LoggedEvent> &events)
{
    std::vector<int64_t> values;
    for (const LoggedEvent &e : events)
        if (e.nEvent == REPAIR_EVENT_PROGRESS)
            values.push_back(e.llValue);
    return values;
}

} // namespace test
} // namespace pellicor

#endif
