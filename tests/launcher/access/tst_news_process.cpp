// The launcher's news panel when the game site does not answer, in the real launcher on the test
// display: the panel shows the failure page of the browser's tabs instead of an empty or foreign
// page, and its "Try again", clicked with the real pointer once the site is back, shows the news.
#include "tests/support/DesktopInput.h"
#include "tests/support/FailurePageView.h"
#include "tests/support/GameSiteProcess.h"
#include "tests/support/NeededTools.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/SitesFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

constexpr int LoadMs = 60000;
// The news panel in the launcher window's client area.
const QRect NewsPanel(12, 201, 600, 243);

} // namespace

class tst_NewsProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void siteNotAnswering_failurePage_tryAgainShowsTheNews();

private:
    // Starts the launcher and returns its window once shown, or empty.
    QString startLauncher();

    GameSiteProcess m_site;
    QProcess m_launcher;
    QString m_boxes;
};

void tst_NewsProcess::initTestCase()
{
    SKIP_WITHOUT_TOOLS("xdotool");
    m_boxes = QDir::current().filePath(QStringLiteral("boxes.jsonl"));
}

void tst_NewsProcess::cleanup()
{
    if (m_launcher.state() != QProcess::NotRunning) {
        m_launcher.kill();
        m_launcher.waitForFinished(10000);
    }
    m_site.stop();
}

QString tst_NewsProcess::startLauncher()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVEL_TEST_BOXES"), m_boxes);
    env.insert(QStringLiteral("TARVEL_TEST_SHELL_LOG"), QDir::current().filePath(QStringLiteral("shell.log")));
    m_launcher.setProcessEnvironment(env);
    m_launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_launcher.setStandardOutputFile(QProcess::nullDevice());
    m_launcher.start(QStringLiteral(TARVEL_BIN_DIR "/qellauncher"), {});
    if (!m_launcher.waitForStarted())
        return {};
    const QString pid = QString::number(m_launcher.processId());
    QString window;
    desktop::waitSteadily(
        [&] {
            window = desktop::searchWindows({"--all", "--onlyvisible", "--pid", pid, "--name", "^Emberhold$"}).value(0);
            return !window.isEmpty();
        },
        LoadMs);
    return window;
}

void tst_NewsProcess::siteNotAnswering_failurePage_tryAgainShowsTheNews()
{
    // The site's port, with nothing listening on it yet.
    QVERIFY(m_site.start());
    const quint16 port = m_site.port();
    const QString game = m_site.address();
    m_site.stop();
    const QString sites = QDir::current().filePath(QStringLiteral("sites.ini"));
    QVERIFY(writeSitesFile(sites, {{"Game", game}, {"GameDomain", "127.0.0.1"}}));
    useSitesFile(sites);

    const QString window = startLauncher();
    QVERIFY(!window.isEmpty());
    QRect button;
    QVERIFY2(QTest::qWaitFor([&] { return !(button = failurepage::tryAgainButton(window)).isNull(); }, LoadMs),
             "the news panel shows no Try again button");
    // In the news panel, whole.
    QVERIFY2(NewsPanel.contains(button), qPrintable(QStringLiteral("button at %1,%2 %3x%4")
                                                        .arg(button.x())
                                                        .arg(button.y())
                                                        .arg(button.width())
                                                        .arg(button.height())));
    // A site that does not answer asks nothing of the player.
    QCOMPARE(readBoxes(m_boxes), QList<QJsonObject>());

    QVERIFY(m_site.start(port));
    QVERIFY(m_site.requestsFor(QStringLiteral("/launcher.asp")).isEmpty());
    desktop::run(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(button.center().x()),
                  QString::number(button.center().y()), QStringLiteral("click"), QStringLiteral("1")});
    QTRY_VERIFY_WITH_TIMEOUT(!m_site.requestsFor(QStringLiteral("/launcher.asp")).isEmpty(), LoadMs);
    // The news stand where the failure page was.
    QVERIFY(desktop::waitSteadily([&] { return failurepage::tryAgainButton(window).isNull(); }, LoadMs));
    QCOMPARE(readBoxes(m_boxes), QList<QJsonObject>());
}

QTEST_MAIN(tst_NewsProcess)
#include "tst_news_process.moc"
