// The visited-pages history as the real tvb writes it while the game site's pages lead it where
// any page can: to addresses of 60 KB, to a site that refuses the connection, to an address with a
// user name and password. The history file stays small and the user's alone, and holds neither
// the failed address nor the password.
#include "common/history/VisitedHistory.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/DesktopInput.h"
#include "tests/support/FailurePageView.h"
#include "tests/support/GameSiteProcess.h"
#include "tests/support/ProcessDesktop.h"
#include "tests/support/RecordedHistory.h"
#include "tests/support/SettingsReset.h"
#include "tests/support/SitesFile.h"
#include "tests/support/StandaloneBrowser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <sqlite3.h>
#include <sys/stat.h>

using history::VisitedHistory;

namespace {

constexpr int LoadMs = 60000;
const QPoint AddressBox(260, 11);

// The permission bits of a file or folder; -1 when it is not there.
int modeOf(const QString &path)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// The history file and its write-ahead log, as they lie on the disk.
QByteArray historyOnDisk()
{
    QByteArray bytes;
    for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
        QFile part(VisitedHistory::DefaultPath() + suffix);
        if (part.open(QIODevice::ReadOnly))
            bytes += part.readAll();
    }
    return bytes;
}

} // namespace

class tst_HistoryProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageLeadsAnywhere_historySmallAndPrivate_data();
    void pageLeadsAnywhere_historySmallAndPrivate();

private:
    void typeIntoAddressBox(const QString &text);
    bool recorded(const QString &address) const { return recordedNames().contains(VisitedHistory::VisitName(address)); }

    ProcessDesktop<GameSiteProcess> m_desktop;
    StandaloneBrowser m_browser;
    QString m_frame;
    quint16 m_closedPort = 0;
};

void tst_HistoryProcess::initTestCase()
{
    SKIP_WITHOUT_TOOLS("xdotool");
    VERIFY_STARTED(m_desktop.start(QStringLiteral("127.0.0.1")));
    m_closedPort = closedLocalPort();
    QVERIFY(m_closedPort);
    RemoveAllSettings();
    QVERIFY(!QFileInfo::exists(VisitedHistory::DefaultPath()));
    QVERIFY(m_browser.install(QDir::currentPath()));
    m_frame = m_browser.start(LoadMs);
    QVERIFY(!m_frame.isEmpty());
    // The home page has loaded: the address box holds its address and takes what is typed.
    QTRY_VERIFY_WITH_TIMEOUT(recorded(m_desktop.site.url(QStringLiteral("/"))), LoadMs);
}

void tst_HistoryProcess::cleanupTestCase()
{
    m_browser.kill();
}

void tst_HistoryProcess::typeIntoAddressBox(const QString &text)
{
    desktop::typeIntoBox(m_frame, AddressBox, text);
}

void tst_HistoryProcess::pageLeadsAnywhere_historySmallAndPrivate_data()
{
    // In the addresses, {site} is the game site's "127.0.0.1:<port>", {refusing} a port that refuses.
    QTest::addColumn<QString>("typed");
    // Typed next in the same tab, once the first has shown its failure page: its entry comes after
    // whatever the first could have left.
    QTest::addColumn<QString>("thenTyped");
    QTest::addColumn<QString>("recordedLast");
    QTest::addColumn<QByteArray>("neverStored");

    QTest::newRow("a page that goes on to itself at 60 KB addresses")
        << QStringLiteral("http://{site}/tests/longaddress.asp?hops=30&length=61440") << QString()
        << QStringLiteral("http://{site}/tests/longaddress.asp?hops=0&length=61440") << QByteArray(200, 'x');
    QTest::newRow("a site that refuses the connection")
        << QStringLiteral("http://127.0.0.1:{refusing}/nothing-answers")
        << QStringLiteral("http://{site}/tests/tavern.asp?n=1") << QStringLiteral("http://{site}/tests/tavern.asp?n=1")
        << QByteArray("nothing-answers");
    QTest::newRow("a user name and password in the address")
        << QStringLiteral("http://player:hunter2@{site}/tests/tavern.asp?n=2") << QString()
        << QStringLiteral("http://{site}/tests/tavern.asp?n=2") << QByteArray("hunter2");
}

void tst_HistoryProcess::pageLeadsAnywhere_historySmallAndPrivate()
{
    QFETCH(QString, typed);
    QFETCH(QString, thenTyped);
    QFETCH(QString, recordedLast);
    QFETCH(QByteArray, neverStored);
    const QString site = m_desktop.site.address().mid(QStringLiteral("http://").size());
    const auto filled = [&](QString address) {
        return address.replace(QStringLiteral("{site}"), site)
            .replace(QStringLiteral("{refusing}"), QString::number(m_closedPort));
    };

    typeIntoAddressBox(filled(typed));
    if (!thenTyped.isEmpty()) {
        // Typed before the first navigation is announced, the next address would be overwritten by it.
        QTRY_VERIFY_WITH_TIMEOUT(!failurepage::tryAgainButton(m_frame).isNull(), LoadMs);
        typeIntoAddressBox(filled(thenTyped));
    }
    QTRY_VERIFY_WITH_TIMEOUT(recorded(filled(recordedLast)), LoadMs);
    QCOMPARE(recordedNames().constFirst(), VisitedHistory::VisitName(filled(recordedLast)));

    const QByteArray stored = historyOnDisk();
    QVERIFY(!stored.contains(neverStored));
    // A few short entries; the 60 KB addresses alone would have taken some 3.5 MB.
    QVERIFY2(stored.size() < 1024 * 1024, qPrintable(QString::number(stored.size())));
    const QString file = VisitedHistory::DefaultPath();
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QCOMPARE(QString::number(modeOf(file + suffix), 8), QStringLiteral("600"));
    QCOMPARE(QString::number(modeOf(QFileInfo(file).path()), 8), QStringLiteral("700"));
}

QTEST_MAIN(tst_HistoryProcess)
#include "tst_history_process.moc"
