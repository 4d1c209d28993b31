/*
 * Keeps a list of live refusals and makes CheckStart throw when one of them is due for the thread
 * class being started. A refusal joins the list when constructed, counts down the starts it lets
 * pass, throws once and then stays listed without effect until destroyed.
 */
#include "ThreadStartRefusal.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

std::atomic<int> refusalCount{0};
std::mutex refusalsMutex;
std::vector<TThreadStartRefusal*> refusals;  // guarded by refusalsMutex

}  // namespace

TThreadStartRefusal::TThreadStartRefusal(const std::type_info& threadClass, int passing)
    : m_threadClass(threadClass), m_passing(passing)
{
    std::lock_guard lock(refusalsMutex);
    refusals.push_back(this);
    refusalCount.fetch_add(1, std::memory_order_release);
}

TThreadStartRefusal::~TThreadStartRefusal()
{
    std::lock_guard lock(refusalsMutex);
    refusals.erase(std::find(refusals.begin(), refusals.end(), this));
    refusalCount.fetch_sub(1, std::memory_order_release);
}

bool TThreadStartRefusal::Refused() const
{
    std::lock_guard lock(refusalsMutex);
    return m_refused;
}

void TThreadStartRefusal::CheckStart(const std::type_info& threadClass)
{
    if (refusalCount.load(std::memory_order_acquire) == 0)
        return;
    std::lock_guard lock(refusalsMutex);
    for (TThreadStartRefusal* refusal : refusals) {
        if (refusal->m_refused || refusal->m_threadClass != std::type_index(threadClass))
            continue;
        // With a passing of 2, two matching starts bring it to 1 and 0 and go on; the third
        // throws.
        if (refusal->m_passing > 0) {
            --refusal->m_passing;
            continue;
        }
        // The throw ends the loop, so refusals later in the list do not count this start.
        refusal->m_refused = true;
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "the system has no room for another thread");
    }
}
