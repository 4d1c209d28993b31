#pragma once
// A refusal of one thread start: while it lives, a start of a thread of the
// given class, the first after `passing` others of it, fails as the system fails it when it has no room for
// another thread (address space for its stack, a limit on threads):
// std::system_error, resource_unavailable_try_again, nothing started. It
// makes that failure a state the program reaches on any machine, at the
// start it is meant for, without limiting the whole process: a test
// refuses, acts, and looks at what the program says. Nothing in the program
// refuses a start; while no refusal exists, a start pays one look at an
// atomic counter.

#include <typeindex>
#include <typeinfo>

class TThreadStartRefusal {
public:
    explicit TThreadStartRefusal(const std::type_info& threadClass, int passing = 0);
    ~TThreadStartRefusal();
    TThreadStartRefusal(const TThreadStartRefusal&) = delete;
    TThreadStartRefusal& operator=(const TThreadStartRefusal&) = delete;

    // Whether the refusal has been made.
    bool Refused() const;

    // The thread's side, before it starts: throws when a refusal is due for
    // a thread of this class.
    static void CheckStart(const std::type_info& threadClass);

private:
    const std::type_index m_threadClass;
    int m_passing;           // guarded by the refusals' lock
    bool m_refused = false;  // guarded by the refusals' lock
};
