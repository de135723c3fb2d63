/*
 * Warms up the HTML engine in stages chosen by the TARVEL_WARMUP_LEVEL environment variable, and
 * logs each stage's elapsed time as a warning.
 */
#include "browser/shell/EngineWarmUp.h"

#include "browser/shell/EngineViewHost.h"

#include "common/webbrowser/WebBrowser.h"
#include "common/webbrowser/SparePage.h"
#include "common/webbrowser/WebProfile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QWebEnginePage>
#include <QWidget>

namespace browser {

void WarmUpEngine()
{
    QElapsedTimer clock;
    clock.start();
    const int level = qEnvironmentVariableIntValue("TARVEL_WARMUP_LEVEL");
    // An unset or non-numeric variable also reads as zero, so there is no warm-up at all.
    if (level == 0)
        return;
    webbrowser::WebEngineProfile();
    qWarning("warm-up: profile %lld ms", clock.elapsed());
    if (level == 1)
        return;
    // Level 4 takes its own path: a spare page only, with no hidden view.
    if (level == 4) {
        webbrowser::PrepareSparePage();
        qWarning("warm-up: spare page %lld ms", clock.elapsed());
        return;
    }
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(836, 658);
    PrepareForEngineViews(window);
    auto *control = new webbrowser::WebBrowser(window);
    control->Move(0, 0, window->width(), window->height());
    window->show();
    qWarning("warm-up: view shown %lld ms", clock.elapsed());
    // Level 2 stops at the shown view; levels 3 and above except 4 also load a blank page.
    if (level >= 3)
        control->Navigate2(QStringLiteral("about:blank"));
    // The lambdas capture the timer by copy, so their times still count from the start of the
    // warm-up after this function has returned.
    QObject::connect(control->page(), &QWebEnginePage::loadFinished, [clock] { qWarning("warm-up: blank loaded %lld ms", clock.elapsed()); });
    QObject::connect(control->page(), &QWebEnginePage::renderProcessPidChanged, [clock](qint64 pid) { qWarning("warm-up: renderer %lld at %lld ms", pid, clock.elapsed()); });
    // The page goes before the engine profile does.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [window] { delete window; });
}

} // namespace browser
