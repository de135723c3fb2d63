// Pages that cannot be shown, in the real tvb under a window manager: a site that is not there or
// answers with a server error leaves the tab with the browser's own failure page, whose "Try again"
// button (clicked with the real pointer) asks the site again; a page whose renderer process is
// killed comes back, twice in a row, and then gives way to the failure page. The failure page is
// told by its button, found on a picture of the frame by its colour.
#include "tests/support/DesktopInput.h"
#include "tests/support/FailurePageView.h"
#include "tests/support/ProcessDesktop.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/SettingsReset.h"
#include "tests/support/StandaloneBrowser.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <csignal>

using failurepage::renderers;
using failurepage::tryAgainButton;

namespace {

constexpr int LoadMs = 60000;
// How long a page that is not going to change is watched.
constexpr int SteadyMs = 2000;

void xdotool(const QStringList &arguments)
{
    desktop::run(QStringLiteral("xdotool"), arguments);
}

} // namespace

class tst_PageFailureProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void siteNotThere_failurePage_tryAgainAsksAgain();
    void answer_data();
    void answer();
    void rendererKilled_reloadsTwice_thenFailurePage();

private:
    // Starts tvb standalone on the game site's home page and returns its frame's window.
    QString startBrowser();
    QRect waitForButton(int timeoutMs = LoadMs) const;

    ProcessDesktop<> m_desktop;
    StandaloneBrowser m_browser;
    QString m_frame;
};

void tst_PageFailureProcess::initTestCase()
{
    SKIP_WITHOUT_TOOLS("xdotool", "xwininfo");
    VERIFY_STARTED(m_desktop.start(QStringLiteral("127.0.0.1")));
    QVERIFY(m_browser.install(QDir::currentPath()));
}

void tst_PageFailureProcess::init()
{
    RemoveAllSettings();
    QFile::remove(m_browser.boxes());
    // A test that stopped the site and failed before starting it again leaves it stopped.
    QVERIFY(m_desktop.site.resume());
    m_desktop.site.setPage("/", "<!DOCTYPE html><html><head><title>Home</title></head><body>Home</body></html>");
    m_desktop.site.setStatus("/", "200 OK");
}

void tst_PageFailureProcess::cleanup()
{
    m_browser.kill();
    m_frame.clear();
    QVERIFY(readBoxes(m_browser.boxes()).isEmpty());
}

void tst_PageFailureProcess::cleanupTestCase()
{
    m_desktop.windowManager.stop();
}

QString tst_PageFailureProcess::startBrowser()
{
    m_frame = m_browser.start(LoadMs);
    if (!m_frame.isEmpty())
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_frame});
    return m_frame;
}

QRect tst_PageFailureProcess::waitForButton(int timeoutMs) const
{
    QRect button;
    const bool found = QTest::qWaitFor([&] { return !(button = tryAgainButton(m_frame)).isNull(); }, timeoutMs);
    return found ? button : QRect();
}

void tst_PageFailureProcess::siteNotThere_failurePage_tryAgainAsksAgain()
{
    m_desktop.site.stop();
    const qsizetype homeRequests = m_desktop.site.targets().count("/");
    QVERIFY(!startBrowser().isEmpty());
    const QRect button = waitForButton();
    QVERIFY2(!button.isNull(), "no failure page");

    QVERIFY(m_desktop.site.resume());
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_frame, QString::number(button.center().x()),
             QString::number(button.center().y()), QStringLiteral("click"), QStringLiteral("1")});
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop.site.targets().count("/"), homeRequests + 1, LoadMs);
    // The site's page has taken the failure page's place.
    QTRY_VERIFY_WITH_TIMEOUT(tryAgainButton(m_frame).isNull(), LoadMs);
}

void tst_PageFailureProcess::answer_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("failurePage");

    const QByteArray sitePage = "<!DOCTYPE html><html><head><title>Site's own</title></head><body>Sorry</body></html>";
    QTest::newRow("500 with a page") << QByteArray("500 Internal Server Error") << sitePage << true;
    QTest::newRow("503 empty") << QByteArray("503 Service Unavailable") << QByteArray() << true;
    QTest::newRow("404 with a page: the site's own") << QByteArray("404 Not Found") << sitePage << false;
    QTest::newRow("200") << QByteArray("200 OK") << sitePage << false;
}

void tst_PageFailureProcess::answer()
{
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, failurePage);
    m_desktop.site.setStatus("/", status);
    m_desktop.site.setPage("/", body);
    const qsizetype homeRequests = m_desktop.site.targets().count("/");
    QVERIFY(!startBrowser().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop.site.targets().count("/") > homeRequests, LoadMs);
    if (failurePage)
        QVERIFY2(!waitForButton().isNull(), "no failure page");
    else
        QVERIFY2(waitForButton(SteadyMs).isNull(), "the failure page hides the site's page");
}

void tst_PageFailureProcess::rendererKilled_reloadsTwice_thenFailurePage()
{
    // A page that tells the site each time it is shown.
    m_desktop.site.setStatus("/", "200 OK");
    m_desktop.site.setPage("/", "<!DOCTYPE html><html><head><title>Home</title></head><body>Home<script>"
                                "addEventListener('pageshow', function () { fetch('/shown', {cache: 'no-store'}); });"
                                "</script></body></html>");
    const qsizetype homeRequests = m_desktop.site.targets().count("/");
    const qsizetype shown = m_desktop.site.targets().count("/shown");
    QVERIFY(!startBrowser().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop.site.targets().count("/"), homeRequests + 1, LoadMs);
    for (int kill = 1; kill <= 3; ++kill) {
        // The page has been shown (again) and its renderer runs.
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop.site.targets().count("/shown"), shown + kill, LoadMs);
        QList<qint64> pids;
        QVERIFY(QTest::qWaitFor([&] { return !(pids = renderers(m_browser.pid())).isEmpty(); }, LoadMs));
        for (const qint64 pid : pids)
            QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        if (kill <= 2) {
            QTRY_COMPARE_WITH_TIMEOUT(m_desktop.site.targets().count("/"), homeRequests + 1 + kill, LoadMs);
            QVERIFY(tryAgainButton(m_frame).isNull());
        } else {
            QVERIFY2(!waitForButton().isNull(), "no failure page after the third kill");
            QCOMPARE(m_desktop.site.targets().count("/"), homeRequests + 3);
        }
    }
}

QTEST_MAIN(tst_PageFailureProcess)
#include "tst_pagefailure_process.moc"
