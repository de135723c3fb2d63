// Small stand-ins: error texts, site addresses, the single-instance lock, the default browser
// command, the loaded forms.
#include "common/basic/RuntimeError.h"
#include "common/gui/Form.h"
#include "common/platform/store/Registry.h"
#include "common/platform/store/Sites.h"
#include "common/platform/windows/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace platform;
using namespace basic;
using namespace gui;

namespace {
// Missing parent folders are created first, and any existing file is truncated. A failed QVERIFY
// here ends only this helper, and the calling test carries on.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}
} // namespace

// Each slot checks one small piece on its own: error texts, site addresses, registered domains,
// the instance lock, the browser command with its registry view, and the list of loaded forms.
class tst_PlatformMisc : public QObject
{
    Q_OBJECT

private slots:
    void errorTexts()
    {
        const RuntimeError error(53, "File not found");
        QCOMPARE(ErrText(error), QString("Err - 53File not found"));
        QCOMPARE(ErrTextAtLine(error, 110), QString("Err - 53 at Line 110\r\nFile not found"));
    }

    void sites_fileOverridesDefaults()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("sites.ini");
        writeFile(path, "[Sites]\nGame=http://127.0.0.1:8080/\nCommunity=http://127.0.0.1:8081\n"
                        "Vote=http://www.gamevotes.example.org\n");
        // The variable points Sites::load at the test file. It is cleared straight after loading
        // so later loads fall back to the defaults.
        qputenv("TARVEL_SITES", path.toUtf8());
        const Sites sites = Sites::load();
        qunsetenv("TARVEL_SITES");
        // The trailing slash on the file's Game value is dropped, and gameDomain comes from Game's
        // host because the file gives no GameDomain. Search is not in the file, so only the ending
        // of its default is checked.
        QCOMPARE(sites.game, QString("http://127.0.0.1:8080"));
        QCOMPARE(sites.gameDomain, QString("127.0.0.1"));
        QCOMPARE(sites.community, QString("http://127.0.0.1:8081"));
        QCOMPARE(sites.vote, QString("http://www.gamevotes.example.org"));
        QVERIFY(sites.search.endsWith("/search?q="));
    }

    // The README's sites block is meant to be copied as it stands: every key it shows must come out
    // as the address it shows (a comment left on a value's line would become part of the address).
    void sites_readmeBlockCopiesAsShown()
    {
        QFile readme(QStringLiteral(TARVEL_SOURCE_DIR "/README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(readme.readAll());
        // Finds the first ini fence whose first line is [Sites]. The block taken below therefore
        // begins with the "[Sites]" line.
        const qsizetype start = text.indexOf(QStringLiteral("```ini\n[Sites]\n"));
        QVERIFY2(start >= 0, "README has no ini block starting with [Sites]");
        // sizeof counts the literal's terminating NUL, so 8 - 1 = 7 characters are skipped,
        // exactly "```ini\n".
        const qsizetype body = start + qsizetype(sizeof("```ini\n") - 1);
        const qsizetype end = text.indexOf(QStringLiteral("```"), body);
        QVERIFY(end > body);
        const QString block = text.mid(body, end - body);

        QMap<QString, QString> shown;
        for (const QString &line : block.split(QLatin1Char('\n'))) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            // equals > 0 skips lines with no '=' and lines that start with it. Lines starting with
            // ';' are comments and are skipped too.
            if (equals > 0 && !line.startsWith(QLatin1Char(';')))
                shown.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
        // QMap returns its keys sorted, so the expected list is in alphabetical order.
        QCOMPARE(shown.keys(), (QStringList {"Community", "Game", "GameDomain", "Search", "Vote"}));

        QTemporaryDir dir;
        const QString path = dir.filePath("sites.ini");
        // The block is written exactly as shown, comments included, so Sites::load reads it the
        // same way it would read a user's copied file.
        writeFile(path, block.toUtf8());
        qputenv("TARVEL_SITES", path.toUtf8());
        const Sites sites = Sites::load();
        qunsetenv("TARVEL_SITES");
        QCOMPARE(sites.game, shown.value("Game"));
        QCOMPARE(sites.gameDomain, shown.value("GameDomain"));
        QCOMPARE(sites.community, shown.value("Community"));
        QCOMPARE(sites.vote, shown.value("Vote"));
        QCOMPARE(sites.search, shown.value("Search"));
        // Strict URL parsing, plus the check for blanks, catches a value that has picked up
        // trailing text such as a comment.
        for (const QString &address : {sites.game, sites.community, sites.vote, sites.search})
            QVERIFY2(QUrl(address, QUrl::StrictMode).isValid() && !address.contains(QLatin1Char(' ')),
                     qPrintable(address));
    }

    void registeredDomain_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("domain");
        // The expected domain is the last two labels, or three under a two-label public suffix.
        // Single labels, IP addresses and a bare suffix come back unchanged, and capitals are
        // lowered.
        QTest::newRow("www") << "www.emberhold.net"
                             << "emberhold.net";
        QTest::newRow("deep") << "a.b.play.emberhold.net"
                              << "emberhold.net";
        QTest::newRow("bare") << "emberhold.net"
                              << "emberhold.net";
        QTest::newRow("single label") << "localhost"
                                      << "localhost";
        QTest::newRow("IPv4") << "127.0.0.1"
                              << "127.0.0.1";
        QTest::newRow("two-label public suffix") << "play.emberhold.co.uk"
                                                 << "emberhold.co.uk";
        QTest::newRow("deep under a two-label suffix") << "a.b.emberhold.co.uk"
                                                       << "emberhold.co.uk";
        QTest::newRow("a public suffix itself") << "co.uk"
                                                << "co.uk";
        QTest::newRow("capitals") << "WWW.Emberhold.NET"
                                  << "emberhold.net";
    }
    void registeredDomain()
    {
        QFETCH(QString, host);
        QFETCH(QString, domain);
        QCOMPARE(RegisteredDomain(host), domain);
    }

    void singleInstance_secondLockFails_untilFirstGoes()
    {
        // Held through unique_ptr so the first lock can be released partway through with reset().
        auto first = std::make_unique<SingleInstance>("tst-program");
        QVERIFY(first->tryLock());
        SingleInstance second("tst-program");
        // The same name is refused while the first instance holds it, but a different name locks
        // independently.
        QVERIFY(!second.tryLock());
        SingleInstance other("other-program");
        QVERIFY(other.tryLock());
        first.reset();
        // Destroying the first instance releases its lock, so the second can now take it.
        QVERIFY(second.tryLock());
    }

    void defaultBrowserCommand_fromMimeApps()
    {
        // Both XDG folders come from the test environment, and DefaultBrowserCommand reads the
        // files written under them.
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        const QString data = qEnvironmentVariable("XDG_DATA_HOME");
        // The first listed handler has no desktop file, so the second, fake.desktop, must be the
        // one chosen.
        writeFile(config + "/mimeapps.list",
                  "[Default Applications]\nx-scheme-handler/http=missing.desktop;fake.desktop\n");
        writeFile(data + "/applications/fake.desktop",
                  "[Desktop Entry]\nType=Application\nName=Fake\nExec=/usr/bin/env --fake \"two words\" %u\n");
        // The program is quoted, the other arguments keep their own quoting, and the %u field code
        // is dropped.
        QCOMPARE(DefaultBrowserCommand(), QString("\"/usr/bin/env\" --fake \"two words\""));

        HKEY key = 0;
        // The registry calls serve the same command under the htmlfile open-command key.
        QCOMPARE(RegOpenKeyEx(HKEY_CLASSES_ROOT, "\\htmlfile\\shell\\open\\command", 0, KEY_ALL_SPECIFIC, &key),
                 ERROR_SUCCESS);
        int type = 0;
        QVariant value;
        std::uint32_t size = 0;
        // A null value pointer asks only for the type and size, which is the first step of the
        // two-step query.
        QCOMPARE(RegQueryValueEx(key, QString(), &type, nullptr, &size), ERROR_SUCCESS);
        QCOMPARE(type, REG_SZ);
        QCOMPARE(RegQueryValueEx(key, QString(), &type, &value, &size), ERROR_SUCCESS);
        QCOMPARE(value.toString(), DefaultBrowserCommand());
        QCOMPARE(RegCloseKey(key), ERROR_SUCCESS);
        // A key that is not served returns ERROR_FILE_NOT_FOUND and sets the handle back to zero.
        QCOMPARE(RegOpenKeyEx(HKEY_CLASSES_ROOT, "\\other\\key", 0, KEY_ALL_SPECIFIC, &key), ERROR_FILE_NOT_FOUND);
        QCOMPARE(key, HKEY(0));
        // Only mimeapps.list is removed; fake.desktop stays under the data folder.
        QFile::remove(config + "/mimeapps.list");
    }

    void forms_loadOrderAndCaseInsensitiveLookup()
    {
        // Creating a Form adds it to Forms() in creation order, and Unload takes it out.
        // IsFormLoaded matches names regardless of case.
        auto *a = new Form("frmFirst");
        auto *b = new Form("frmSecond");
        QCOMPARE(Form::Forms(), (QList<Form *> {a, b}));
        QVERIFY(IsFormLoaded("FRMSECOND"));
        b->Unload();
        QVERIFY(!IsFormLoaded("frmSecond"));
        QCOMPARE(Form::Forms(), QList<Form *> {a});
        a->Unload();
        QVERIFY(Form::Forms().isEmpty());
    }
};

QTEST_MAIN(tst_PlatformMisc)
#include "tst_platform_misc.moc"
