// Pages that ask more of the browser's windows than any page should get, served by the game site
// to the real tvb under a window manager: a popup far larger than the screen or of negative size, a
// hundred windows at once, a tab that asks for a size once it has loaded, windows for addresses
// that are no web pages. Each row types the page's address into the address box, as a player
// would, and then watches what comes: the windows the browser has loaded (its windows record,
// TARVEL_TEST_FORMS), the popups the window manager shows and where, the memory of the browser's
// processes and its message log.
#include "tests/support/DesktopInput.h"
#include "tests/support/GameSiteProcess.h"
#include "tests/support/ProcessDesktop.h"
#include "tests/support/ProgramProcesses.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/SettingsReset.h"
#include "tests/support/StandaloneBrowser.h"
#include "tests/support/WindowManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

namespace {

constexpr int LoadMs = 60000;
// How long a state that must not change is watched (and the memory weighed meanwhile).
constexpr int SteadyMs = 3000;
constexpr qint64 MemoryBound = 1024LL * 1024 * 1024;
const QPoint AddressBox(260, 11);
// The title of the page that every window of these pages shows.
const QString SmallWindowTitle = QStringLiteral("Small Window");

} // namespace

class tst_WindowLimitsProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void sizedPopup_fitsTheScreen_data();
    void sizedPopup_fitsTheScreen();
    void pageAsksForWindows_boundedWindows_data();
    void pageAsksForWindows_boundedWindows();

private:
    void typeIntoAddressBox(const QString &text);
    QStringList loadedForms() const;
    int loaded(const QString &formName) const { return int(loadedForms().count(formName)); }
    QStringList popups() const { return WindowManager::windowsTitled(m_browser.pid(), SmallWindowTitle); }
    // The first request whose target (path and query) starts so; empty when none came.
    QString requestStartingWith(const QString &start) const;
    // Types the page's address and watches what it opens: the tabs and popups that are open once
    // the page has asked, steadily; the memory meanwhile; where the popups are; the message log.
    void watchWhatThePageOpens(const QString &page, const QString &asked, int tabs, int popupWindows,
                               bool refusalLogged);
    QByteArray messageLog() const;

    ProcessDesktop<GameSiteProcess> m_desktop;
    StandaloneBrowser m_browser;
    QString m_forms;
    QString m_frame;
};

void tst_WindowLimitsProcess::initTestCase()
{
    SKIP_WITHOUT_TOOLS("xdotool", "xwininfo");
    VERIFY_STARTED(m_desktop.start(QStringLiteral("game.example")));
    // A copy of its own: the message log lands beside it.
    QVERIFY(m_browser.install(QDir::currentPath()));
    m_forms = QDir::current().filePath(QStringLiteral("forms.txt"));
    m_browser.setEnvironment(QStringLiteral("TARVEL_TEST_FORMS"), m_forms);
}

void tst_WindowLimitsProcess::init()
{
    RemoveAllSettings();
    QFile::remove(m_forms);
    QFile::remove(m_browser.boxes());
    QFile::remove(QDir::current().filePath(QStringLiteral("messages.log")));
    const qsizetype homeRequests = m_desktop.site.requestsFor(QStringLiteral("/")).size();
    m_frame = m_browser.start(LoadMs);
    QVERIFY(!m_frame.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop.site.requestsFor(QStringLiteral("/")).size() > homeRequests, LoadMs);
    QTRY_COMPARE_WITH_TIMEOUT(loaded(QStringLiteral("frmTarvelBrowser")), 1, LoadMs);
}

void tst_WindowLimitsProcess::cleanup()
{
    m_browser.kill();
    m_frame.clear();
}

void tst_WindowLimitsProcess::cleanupTestCase()
{
    m_desktop.windowManager.stop();
}

void tst_WindowLimitsProcess::typeIntoAddressBox(const QString &text)
{
    desktop::typeIntoBox(m_frame, AddressBox, text);
}

QStringList tst_WindowLimitsProcess::loadedForms() const
{
    QFile file(m_forms);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString tst_WindowLimitsProcess::requestStartingWith(const QString &start) const
{
    for (const QJsonObject &request : m_desktop.site.requests()) {
        const QString target = request.value(QLatin1String("target")).toString();
        if (target.startsWith(start))
            return target;
    }
    return {};
}

QByteArray tst_WindowLimitsProcess::messageLog() const
{
    QFile log(QDir::current().filePath(QStringLiteral("messages.log")));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

void tst_WindowLimitsProcess::sizedPopup_fitsTheScreen_data()
{
    // The features of the window that the page opens at load.
    QTest::addColumn<QString>("features");

    QTest::newRow("100000 x 100000") << QStringLiteral("width=100000,height=100000");
    QTest::newRow("-2147483648 x -2147483648") << QStringLiteral("width=-2147483648,height=-2147483648");
    QTest::newRow("wider than any number") << QStringLiteral("width=99999999999999999999999,height=300");
}

void tst_WindowLimitsProcess::sizedPopup_fitsTheScreen()
{
    QFETCH(QString, features);
    // The typed address opens in a tab of its own beside the home page.
    watchWhatThePageOpens(QStringLiteral("/tests/open.asp?features=") + features, QStringLiteral("/tests/small.asp"), 2,
                          1, false);
}

void tst_WindowLimitsProcess::pageAsksForWindows_boundedWindows_data()
{
    // The page typed into the address box (on the game site).
    QTest::addColumn<QString>("page");
    // The start of the request that tells that the page has done its asking.
    QTest::addColumn<QString>("asked");
    // Page windows (tabs: the home page's, the typed page's and any the page opened) and popups that
    // are open then, and stay.
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("popupWindows");
    // Whether the message log tells of windows refused (once).
    QTest::addColumn<bool>("refusalLogged");

    QTest::newRow("100 sized windows at once")
        << QStringLiteral("/tests/windows.asp?count=100&features=width=200,height=150")
        << QStringLiteral("/beacon/windows-opened-") << 2 << 20 << true;
    QTest::newRow("a tab that asks for a size once loaded, then goes on")
        << QStringLiteral("/tests/open.asp?target=/tests/resizer.asp")
        << QStringLiteral("/tests/small.asp?after=resize") << 3 << 0 << false;
    QTest::newRow("a window for a script address")
        << QStringLiteral("/tests/windowfor.asp?address=javascript:document.title%3D'Scripted'")
        << QStringLiteral("/beacon/windowfor-") << 2 << 0 << false;
    QTest::newRow("a window for a script address, in capitals after blanks")
        << QStringLiteral("/tests/windowfor.asp?address=%20%20JAVASCRIPT:document.title%3D'Scripted'")
        << QStringLiteral("/beacon/windowfor-") << 2 << 0 << false;
    QTest::newRow("a window for a data address")
        << QStringLiteral("/tests/windowfor.asp?address=data:text/html,<title>Scripted</title>")
        << QStringLiteral("/beacon/windowfor-") << 2 << 0 << false;
}

void tst_WindowLimitsProcess::pageAsksForWindows_boundedWindows()
{
    QFETCH(QString, page);
    QFETCH(QString, asked);
    QFETCH(int, tabs);
    QFETCH(int, popupWindows);
    QFETCH(bool, refusalLogged);
    watchWhatThePageOpens(page, asked, tabs, popupWindows, refusalLogged);
}

void tst_WindowLimitsProcess::watchWhatThePageOpens(const QString &page, const QString &asked, int tabs,
                                                    int popupWindows, bool refusalLogged)
{
    typeIntoAddressBox(m_desktop.site.url(page));
    QTRY_VERIFY_WITH_TIMEOUT(!requestStartingWith(asked).isEmpty(), LoadMs);
    const auto settled = [&] {
        return loaded(QStringLiteral("frmTarvelBrowser")) == tabs
               && loaded(QStringLiteral("fpopBrowser")) == popupWindows && popups().size() == popupWindows;
    };
    QVERIFY2(desktop::waitSteadily(settled, LoadMs),
             qPrintable(QStringLiteral("tabs %1, popups %2 (%3 shown), the page told %4")
                            .arg(loaded(QStringLiteral("frmTarvelBrowser")))
                            .arg(loaded(QStringLiteral("fpopBrowser")))
                            .arg(popups().size())
                            .arg(requestStartingWith(asked))));

    // Nothing more comes, and the browser's processes stay small meanwhile.
    qint64 peak = 0;
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < SteadyMs) {
        peak = std::max(peak, proportionalMemory(processTree(m_browser.pid())));
        QVERIFY(settled());
        QTest::qWait(200);
    }
    qInfo("The browser's processes took at most %lld MB", peak / (1024 * 1024));
    QVERIFY2(peak < MemoryBound, qPrintable(QStringLiteral("%1 MB").arg(peak / (1024 * 1024))));

    // Every popup, its border and title included, lies in the free area of the screen.
    const QRect area = WindowManager::workArea();
    for (const QString &window : popups()) {
        const QRect outer = WindowManager::outerGeometry(window);
        QVERIFY2(area.contains(outer), qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                                                      .arg(outer.x())
                                                      .arg(outer.y())
                                                      .arg(outer.width())
                                                      .arg(outer.height())
                                                      .arg(area.width())
                                                      .arg(area.height())));
    }
    // No box, and one record naming the page that asked.
    QVERIFY(readBoxes(m_browser.boxes()).isEmpty());
    const QByteArray log = messageLog();
    QCOMPARE(log.count("Popup Blocked\r\n"), refusalLogged ? 1 : 0);
    if (refusalLogged) {
        QVERIFY(
            log.startsWith("No new window for " + m_desktop.site.url(page.section(QLatin1Char('?'), 0, 0)).toUtf8()));
        QVERIFY(log.endsWith(" Popup Blocked\r\n\r\n\r\n"));
    }
}

QTEST_MAIN(tst_WindowLimitsProcess)
#include "tst_windowlimits_process.moc"
