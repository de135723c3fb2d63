// The real launcher on play lists it must not rewrite at Exit: one larger than it reads, and one
// whose names are no UTF-8. The list is given as the last play list, the music left off, and the
// launcher ended from its tray menu as a player would.
#include "tests/support/DesktopInput.h"
#include "tests/support/NeededTools.h"
#include "tests/support/RecordedBoxes.h"

#include "common/platform/store/Settings.h"
#include "common/platform/windows/WindowMessages.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

class tst_PlayListProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SKIP_WITHOUT_TOOLS("xdotool"); }

    void listKeptByteForByteAtExit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // 38 MB of paths: more than the launcher reads (16 MiB), the last path beyond it.
        QByteArray big;
        big.reserve(38'000'100);
        for (int i = 0; big.size() < 38'000'000; ++i)
            big += "/home/player/Music/Collection/Disc " + QByteArray::number(i / 20) + "/Track "
                   + QByteArray::number(i) + ".mp3\r\n";
        QTest::newRow("38 MB list") << big;
        QTest::newRow("Latin-1 names") << QByteArray(
            "/home/player/Music/caf\xe9.mp3\r\n/home/player/Music/na\xefve.mid\r\n");
    }
    void listKeptByteForByteAtExit()
    {
        QFETCH(QByteArray, bytes);
        const QString list = QDir::current().filePath("list.txt");
        {
            QFile file(list);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
        }
        const QString app = QStringLiteral("Tarvel Explorer Standard");
        platform::WriteSetting(app, "Settings", "Music", "0");
        platform::WriteSetting(app, "Settings", "LastPlayList", list);
        const QString boxes = QDir::current().filePath("boxes.jsonl");
        QFile::remove(boxes);

        QProcess launcher;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVEL_TEST_BOXES", boxes);
        launcher.setProcessEnvironment(env);
        launcher.setProcessChannelMode(QProcess::ForwardedChannels);
        launcher.start(TARVEL_BIN_DIR "/qellauncher", {});
        QVERIFY(launcher.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!platform::FindWindow("Launcher Status Bar").isNull(), 60000);
        const QString icon = desktop::trayIcon("qellauncher");
        QVERIFY(!icon.isEmpty());
        QVERIFY(desktop::openTrayMenu("qellauncher", icon));
        // Up from the top wraps to the last item, "Exit".
        desktop::run("xdotool", {"key", "Up", "Return"});
        const bool ended = launcher.waitForFinished(60000);
        if (!ended)
            launcher.kill();
        QVERIFY(ended);
        QCOMPARE(launcher.exitCode(), 0);

        QFile file(list);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        QCOMPARE(after.size(), bytes.size());
        QVERIFY(after == bytes);
        const auto shown = readBoxes(boxes);
        QVERIFY2(shown.isEmpty(),
                 shown.isEmpty() ? "" : QJsonDocument(shown.first()).toJson(QJsonDocument::Compact).constData());
    }
};

QTEST_MAIN(tst_PlayListProcess)
#include "tst_playlist_process.moc"
