// The real tvb as a separate process: a second instance, a start-up error, the tray menu's "Exit".
// tvb runs from a copy in the test's folder, so that its messages.log is the test's.
#include "tests/support/DesktopInput.h"
#include "tests/support/NeededTools.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/SettingsReset.h"
#include "tests/support/SitesFile.h"

#include "common/platform/store/Settings.h"
#include "common/platform/windows/WindowMessages.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString StatusTitle = QStringLiteral("Tarvel Status Bar");

using desktop::run;
using desktop::visibleWindowsOf;

// The tray icon: the small mapped window of that process, docked in the tray host. (Other tests may
// run browsers on the same display at the same time.)
QString trayIconWindow(qint64 pid)
{
    for (const QString &window : visibleWindowsOf(pid)) {
        const QString geometry = desktop::geometry(window);
        const QString size = geometry.section(QStringLiteral("Geometry: "), 1).section(QLatin1Char('\n'), 0, 0);
        if (size.section(QLatin1Char('x'), 0, 0).toInt() <= 48 && size.section(QLatin1Char('x'), 1).toInt() <= 48)
            return window;
    }
    return {};
}

// Whether the pointer lies on the window (the tray host's panel is what X reports under it).
bool pointerOn(const QString &window)
{
    static const QRegularExpression place(QStringLiteral("Position: (\\d+),(\\d+).*Geometry: (\\d+)x(\\d+)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression pointer(QStringLiteral("x:(\\d+) y:(\\d+)"));
    const QRegularExpressionMatch box = place.match(desktop::geometry(window));
    const QRegularExpressionMatch at = pointer.match(
        run(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")}));
    if (!box.hasMatch() || !at.hasMatch())
        return false;
    const QRect rect(box.captured(1).toInt(), box.captured(2).toInt(), box.captured(3).toInt(),
                     box.captured(4).toInt());
    return rect.contains(at.captured(1).toInt(), at.captured(2).toInt());
}

// Right-clicks the process's tray icon until a menu shows (a new small window of the process) and
// returns whether it did; the menu opens at the pointer. Icons of other programs come and go in the
// same tray, so the pointer is checked to be on ours first.
bool openTrayMenu(qint64 pid)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString icon = trayIconWindow(pid);
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"), icon, QStringLiteral("4"), QStringLiteral("4")});
        if (icon.isEmpty() || !pointerOn(icon)) {
            QTest::qWait(200);
            continue;
        }
        const QStringList before = visibleWindowsOf(pid);
        run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("3")});
        for (int wait = 0; wait < 20; ++wait) {
            QTest::qWait(100);
            for (const QString &window : visibleWindowsOf(pid)) {
                const QString geometry = desktop::geometry(window);
                if (!before.contains(window) && geometry.section(QLatin1Char('x'), -1).trimmed().toInt() < 100)
                    return true;
            }
        }
    }
    return false;
}

} // namespace

class tst_TvbProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void secondInstance_showsFailedToLoad_andEnds_firstGoesOn();
    void actualStyleNotANumber_reportsErrorInMain_andEnds();
    void unusableRuntimeFolder_reportsItsFaultInMain_andEnds_data();
    void unusableRuntimeFolder_reportsItsFaultInMain_andEnds();
    void standaloneTrayMenuExit_endsTheBrowser();
    void lastTabClosed_answeredNo_endsTheBrowser();

private:
    void start(QProcess &process, const QStringList &arguments, const QString &boxAnswers = QString());
    QString m_program;
    QString m_boxes;
};

void tst_TvbProcess::initTestCase()
{
    m_program = QDir::current().filePath(QStringLiteral("tvb"));
    QFile::remove(m_program);
    QVERIFY(QFile::copy(QStringLiteral(TARVEL_BIN_DIR "/tvb"), m_program));
    // A game site that is not there: pages fail at once.
    QVERIFY(writeSitesFile(QDir::current().filePath(QStringLiteral("sites.ini")), {{"Game", "http://127.0.0.1:9"}}));
}

void tst_TvbProcess::init()
{
    m_boxes = QDir::current().filePath(QStringLiteral("boxes.jsonl"));
    QFile::remove(m_boxes);
    QFile::remove(QDir::current().filePath(QStringLiteral("messages.log")));
    RemoveAllSettings();
}

void tst_TvbProcess::start(QProcess &process, const QStringList &arguments, const QString &boxAnswers)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVEL_TEST_BOXES"), m_boxes);
    if (!boxAnswers.isEmpty())
        env.insert(QStringLiteral("TARVEL_TEST_BOX_ANSWERS"), boxAnswers);
    env.insert(QStringLiteral("TARVEL_SITES"), QDir::current().filePath(QStringLiteral("sites.ini")));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(m_program, arguments);
    QVERIFY(process.waitForStarted());
}

void tst_TvbProcess::secondInstance_showsFailedToLoad_andEnds_firstGoesOn()
{
    QProcess first;
    start(first, {QStringLiteral("-wait")});
    QTRY_VERIFY_WITH_TIMEOUT(!platform::FindWindow(StatusTitle).isNull(), 20000);

    QProcess second;
    start(second, {});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 0);
    const QList<QJsonObject> boxes = readBoxes(m_boxes);
    QCOMPARE(boxes.size(), 1);
    const QString prompt = QStringLiteral(
        "You already have an instance of Tarvel Browser running, check your System Tray or Start Bar.");
    QCOMPARE(boxes[0][QStringLiteral("title")].toString(), QStringLiteral("Failed to Load"));
    QCOMPARE(boxes[0][QStringLiteral("style")].toInt(), 64);
    QCOMPARE(boxes[0][QStringLiteral("prompt")].toString(), prompt);
    QFile log(QDir::current().filePath(QStringLiteral("messages.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), (prompt + QStringLiteral(" Failed to Load\r\n\r\n\r\n")).toUtf8());

    QCOMPARE(first.state(), QProcess::Running);
    QVERIFY(!platform::FindWindow(StatusTitle).isNull());
    first.kill();
    first.waitForFinished();
}

void tst_TvbProcess::actualStyleNotANumber_reportsErrorInMain_andEnds()
{
    platform::WriteSetting(QStringLiteral("Qel Shared"), QStringLiteral("Settings"), QStringLiteral("ActualStyle"),
                           QStringLiteral("abc"));
    QProcess browser;
    start(browser, {});
    QVERIFY(browser.waitForFinished(20000));
    QCOMPARE(browser.exitStatus(), QProcess::NormalExit);
    QCOMPARE(browser.exitCode(), 0);
    const QList<QJsonObject> boxes = readBoxes(m_boxes);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0][QStringLiteral("title")].toString(), QStringLiteral("Error in Main"));
    QCOMPARE(boxes[0][QStringLiteral("prompt")].toString(), QStringLiteral("Err - 13Type mismatch"));
    QVERIFY(platform::FindWindow(StatusTitle).isNull());
}

void tst_TvbProcess::unusableRuntimeFolder_reportsItsFaultInMain_andEnds_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("reason");

    QTest::newRow("open to others") << "mode 0755" << 75
                                    << "is not a private folder of this user: it is open to others (mode 0755)";
    QTest::newRow("another user's") << "owner 65534" << 75
                                    << "is not a private folder of this user: it belongs to user 65534";
    QTest::newRow("a file") << "file" << 75 << "is not a private folder of this user: it is not a folder";
}

void tst_TvbProcess::unusableRuntimeFolder_reportsItsFaultInMain_andEnds()
{
    QFETCH(QString, fault);
    QFETCH(int, number);
    QFETCH(QString, reason);
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/tarvel");
    QVERIFY(QDir(folder).removeRecursively());
    const QByteArray native = QFile::encodeName(folder);
    if (fault == QLatin1String("file")) {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(::mkdir(native.constData(), 0700) == 0);
    }
    if (fault == QLatin1String("mode 0755"))
        QVERIFY(::chmod(native.constData(), 0755) == 0);
    if (fault == QLatin1String("owner 65534")) {
        if (::getuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QVERIFY(::chown(native.constData(), 65534, 65534) == 0);
    }

    QProcess browser;
    start(browser, {});
    const bool ended = browser.waitForFinished(20000);
    QFile::remove(folder);
    QDir(folder).removeRecursively();
    QVERIFY(ended);
    QCOMPARE(browser.exitCode(), 0);
    const QList<QJsonObject> boxes = readBoxes(m_boxes);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0][QStringLiteral("title")].toString(), QStringLiteral("Error in Main"));
    QCOMPARE(boxes[0][QStringLiteral("style")].toInt(), 16);
    const QString prompt = boxes[0][QStringLiteral("prompt")].toString();
    QVERIFY2(prompt.startsWith(QStringLiteral("Err - %1").arg(number)) && prompt.contains(folder)
                 && prompt.contains(reason),
             qPrintable(prompt));
}

void tst_TvbProcess::standaloneTrayMenuExit_endsTheBrowser()
{
    SKIP_WITHOUT_TOOLS("xdotool");
    QProcess browser;
    start(browser, {});
    QTRY_VERIFY_WITH_TIMEOUT(!platform::FindWindow(StatusTitle).isNull(), 20000);
    const qint64 pid = browser.processId();
    QVERIFY(desktop::waitSteadily([pid] { return !trayIconWindow(pid).isEmpty(); }, 30000));
    // The frame is mapped first, so that the menu is the one new window.
    QVERIFY(desktop::waitSteadily([pid] { return visibleWindowsOf(pid).size() >= 2; }, 20000));
    // A menu that another program's window took the focus from closes at once: then again.
    for (int attempt = 0; attempt < 3 && browser.state() != QProcess::NotRunning; ++attempt) {
        QVERIFY(openTrayMenu(browser.processId()));
        // The menu's first item is "Exit" ("Open" is hidden), right below the pointer.
        QTest::qWait(200);
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove_relative"), QStringLiteral("12"),
                                        QStringLiteral("10"), QStringLiteral("click"), QStringLiteral("1")});
        browser.waitForFinished(5000);
    }
    QCOMPARE(browser.state(), QProcess::NotRunning);
    QCOMPARE(browser.exitStatus(), QProcess::NormalExit);
    QCOMPARE(browser.exitCode(), 0);
    QVERIFY(platform::FindWindow(StatusTitle).isNull());
    QVERIFY(readBoxes(m_boxes).isEmpty());
}

// The box after the last tab is closed says "if you click NO this application will close": it does.
void tst_TvbProcess::lastTabClosed_answeredNo_endsTheBrowser()
{
    SKIP_WITHOUT_TOOLS("xdotool");
    QProcess browser;
    start(browser, {}, QStringLiteral("Open new Window=7"));
    QTRY_VERIFY_WITH_TIMEOUT(!platform::FindWindow(StatusTitle).isNull(), 20000);
    const qint64 pid = browser.processId();
    // The frame: the browser's largest visible window.
    QString frame;
    QVERIFY(desktop::waitSteadily(
        [&] {
            frame.clear();
            int largest = 0;
            for (const QString &window : visibleWindowsOf(pid)) {
                const QRegularExpressionMatch size =
                    QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(desktop::geometry(window));
                const int area = size.hasMatch() ? size.captured(1).toInt() * size.captured(2).toInt() : 0;
                if (area > largest) {
                    largest = area;
                    frame = window;
                }
            }
            return largest > 200 * 200;
        },
        30000));
    // Ctrl+W closes the tab; with no tab left, a click in the frame's empty area asks, and No is the
    // answer. A busy machine can take the key before the tab has the keyboard: it is pressed again
    // (with no tab left it does nothing).
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (browser.state() == QProcess::NotRunning)
                return true;
            run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), frame});
            run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+w")});
            run(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("--window"), frame, QStringLiteral("300"),
                 QStringLiteral("300"), QStringLiteral("click"), QStringLiteral("1")});
            return browser.waitForFinished(2000);
        },
        60000));
    QCOMPARE(browser.exitStatus(), QProcess::NormalExit);
    QCOMPARE(browser.exitCode(), 0);
    const QList<QJsonObject> boxes = readBoxes(m_boxes);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].value(QLatin1String("title")).toString(), QStringLiteral("Open new Window"));
    QVERIFY(platform::FindWindow(StatusTitle).isNull());
}

QTEST_MAIN(tst_TvbProcess)
#include "tst_tvb_process.moc"
