#include "ClipboardFollow.h"

#include "CheckSession.h"

#include <utility>

TClipboardFollow::TClipboardFollow(TCheckSession& session)
    : m_session(session), m_watch(std::make_unique<TClipboardWatch>([this] { changed(); }))
{
    changed();
}

TClipboardFollow::~TClipboardFollow()
{
    m_watch.reset();
}

void TClipboardFollow::ReadForShown(std::function<bool()> stillShown)
{
    m_shownRead.Start([this, stillShown = std::move(stillShown)](const std::optional<std::string>& held) {
        if (held && m_session.OnShow() && stillShown())
            m_session.ClipboardHolds(held);
    });
}

void TClipboardFollow::changed()
{
    ++m_changes;
    // An owner answers one request after another, a slow one slowly: a
    // change while the last one is still read is read once that one has its
    // answer (or has given up), so that the answer on its way is not dropped
    // for a second request queued behind it.
    if (m_changeRead.Pending()) {
        m_changedMeanwhile = true;
        return;
    }
    readChange();
}

void TClipboardFollow::readChange()
{
    m_changedMeanwhile = false;
    m_changeRead.Start([this](const std::optional<std::string>& held) {
        // The kind of digest a job computes besides MD5 in the same read, and
        // a digest copied after the job ended, checked at once.
        m_session.ClipboardHolds(held);
        if (m_changedMeanwhile)
            readChange();
    });
}
