#pragma once

#include "common/platform/shell/Shell.h"

#include <QObject>

namespace launcher {

// The game browser started ahead: while the login window is open, "tvb -wait" starts unseen, so that
// the first login finds a browser with its engine ready, as every later login does. It is told the
// launcher's process, and ends by itself when the launcher ends before a login has used it. Until
// then the launcher's commands other than a login and "Exit" leave it alone: it counts as no browser.
class BrowserPrestart final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BrowserPrestart)

public:
    // How long after the login window's news page has loaded the browser starts: its first frames
    // are painted by then.
    static constexpr int AfterNewsMs = 500;

    using QObject::QObject;

    // Starts the browser, unless the "Prestart" setting is off, "Use Internet Explorer" is on, the
    // browser's window exists, or a browser started here runs or was used. Nothing is ever reported.
    void Start();
    // The browser started here while its window has not appeared yet: a login waits for this one
    // rather than starting another. Null otherwise.
    const platform::StartedProgram *Starting() const;
    // A login hands a page to the game browser: whichever browser that is, the player uses it from
    // now on, and no browser is started ahead again in this run.
    void Used();
    // True when the game browser's window exists and is not the idle browser started here.
    bool BrowserInUse() const;

private:
    bool idle() const { return !m_used && m_browser.isRunning(); }

    platform::StartedProgram m_browser;
    bool m_used = false;
};

} // namespace launcher
