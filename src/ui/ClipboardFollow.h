#pragma once
// How the main window keeps up with the clipboard, whose owner is another
// program that may answer slowly or never: every read runs without the
// window waiting for it, and its answer goes to the check session. Each
// change is read once the read before it has its answer; and once a job's
// digest goes on show the clipboard is read again, for the check of that
// digest.

#include "Clipboard.h"

#include <functional>
#include <memory>

class TCheckSession;

class TClipboardFollow {
public:
    // Follows the clipboard's changes from now on and reads what it holds
    // already.
    explicit TClipboardFollow(TCheckSession& session);
    ~TClipboardFollow();
    TClipboardFollow(const TClipboardFollow&) = delete;
    TClipboardFollow& operator=(const TClipboardFollow&) = delete;

    // Reads the clipboard for the digest that has just gone on show; the
    // answer is handed on only while stillShown() says that digest is the
    // one on show. A read that fails or takes too long hands on nothing.
    void ReadForShown(std::function<bool()> stillShown);
    // A new job, a stop or a failure: that read's answer is dropped.
    void DropReadForShown() { m_shownRead.Cancel(); }

    bool ReadingForShown() const { return m_shownRead.Pending(); }
    bool ReadingChange() const { return m_changeRead.Pending(); }
    int ChangesSeen() const { return m_changes; }

private:
    void changed();
    void readChange();

    TCheckSession& m_session;
    TClipboardTextRequest m_shownRead;
    TClipboardTextRequest m_changeRead;
    bool m_changedMeanwhile = false;
    int m_changes = 0;
    // Last: no change is told of while the rest is made or gone.
    std::unique_ptr<TClipboardWatch> m_watch;
};
