// The real launcher, driven as a player would: real key presses and clicks on the shared test
// display (xdotool), a copy of the program in its own folder so that debug.txt, tvb and logged.log
// beside it are the test's own. Boxes and desktop requests are recorded through TARVEL_TEST_BOXES
// and TARVEL_TEST_SHELL_LOG; programs (the default browser) really start.
#include "tests/support/DefaultBrowserFiles.h"
#include "tests/support/DesktopInput.h"
#include "tests/support/NeededTools.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/SitesFile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

// The launcher window's controls, by their places in the window (pixels of the client area).
const QPoint NameBox(150, 49);
// Each point is given in client-area pixels and is passed to clickAt, which has xdotool move the
// mouse relative to the launcher window.
const QPoint PasswordBox(150, 73);
const QPoint EmailBox(460, 97);
const QPoint ReferrerBox(460, 121);
const QPoint WebsiteButton(252, 172);
const QPoint BrowseButton(424, 460);
// These rectangles are 129×19 at x = 120 and cover the faces of the name and password boxes.
// windowPicture images are cut to them for pixel comparison.
const QRect NameArea(120, 40, 129, 19);
const QRect PasswordArea(120, 64, 129, 19);

// Returns an empty array when the file cannot be opened. A missing file and an empty file
// therefore look the same, which is why the waiting tests also check QFile::exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fails when the file cannot be opened or is written short. The file is closed before
// setPermissions, and the executable case sets owner read, write and execute only.
bool writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return !executable || file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A program that writes its argument count and its arguments, one a line, to the file given.
QByteArray argumentRecorder(const QString &record)
{
    // With one argument, the recorder writes two lines, "1" and then the argument itself. The
    // tests split the trimmed record at "\n" and expect exactly those two entries.
    return "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + record.toUtf8() + "\"\n";
}

} // namespace

// Each test makes a fresh copy with newLauncher, starts it with start, drives it through xdotool,
// and then reads the files the copy wrote into its folder. cleanup runs after every test function.
class tst_LauncherInput : public QObject
{
    Q_OBJECT

private:
    // A copy of the launcher in a fresh folder of its own.
    struct Launcher
    {
        // The folder holds the copied program and every file it reads or writes here: debug.txt,
        // tvb, boxes.jsonl, shell.log, logged.log and sites.ini.
        QString folder;
        QProcess process;
        // The xdotool window id as text. It is empty until start finds the window, and clickAt,
        // focus and windowPicture all rely on it.
        QString window;

        // This path is passed to the launcher as TARVEL_TEST_BOXES. readBoxes turns its lines into
        // JSON objects whose title, prompt and style the tests check.
        QString boxesPath() const { return folder + QStringLiteral("/boxes.jsonl"); }
        QList<QJsonObject> boxes() const { return readBoxes(boxesPath()); }
        QByteArray shellLog() const { return readFile(folder + QStringLiteral("/shell.log")); }
        // Reads logged.log from the copy's folder as UTF-8 text.
        QString logged() const { return QString::fromUtf8(readFile(folder + QStringLiteral("/logged.log"))); }
        // Searches only visible windows of this process whose name is exactly "Emberhold", because
        // the regex is anchored. A hidden or closed window therefore reads as false.
        bool windowShown() const
        {
            return !desktop::searchWindows({"--all", "--onlyvisible", "--pid", QString::number(process.processId()),
                                            "--name", "^Emberhold$"})
                        .isEmpty();
        }
    };

    // Each new copy raises the counter before it is used, giving folders program1, program2 and so
    // on, so no two tests within a run share a folder.
    int m_copies = 0;

    std::unique_ptr<Launcher> newLauncher()
    {
        auto launcher = std::make_unique<Launcher>();
        // TARVEL_TEST_ROOT must name the root folder, and mkpath creates the numbered folder
        // inside it.
        launcher->folder =
            QDir(qEnvironmentVariable("TARVEL_TEST_ROOT")).filePath(QStringLiteral("program%1").arg(++m_copies));
        QDir().mkpath(launcher->folder);
        // If the copy fails, an empty pointer is returned, and the caller's QVERIFY(launcher) then
        // fails the test.
        if (!QFile::copy(QStringLiteral(TARVEL_BIN_DIR "/qellauncher"),
                         launcher->folder + QStringLiteral("/qellauncher")))
            return {};
        return launcher;
    }

    // Starts the copy and waits for its window; extra environment as NAME=value.
    bool start(Launcher &launcher, const QStringList &environment = {})
    {
        // Starting from the system environment keeps the display and XDG_CONFIG_HOME settings that
        // the test itself uses.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVEL_TEST_BOXES"), launcher.boxesPath());
        env.insert(QStringLiteral("TARVEL_TEST_SHELL_LOG"), launcher.folder + QStringLiteral("/shell.log"));
        for (const QString &pair : environment)
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        launcher.process.setProcessEnvironment(env);
        // The launcher's output and errors appear in the test's own output.
        launcher.process.setProcessChannelMode(QProcess::ForwardedChannels);
        launcher.process.start(launcher.folder + QStringLiteral("/qellauncher"), {});
        if (!launcher.process.waitForStarted())
            return false;
        const QString pid = QString::number(launcher.process.processId());
        // The lambda searches again on every poll and keeps the first match, so window is set once
        // the window shows. start gives up after 30 s.
        if (!desktop::waitSteadily(
                [&] {
                    launcher.window = desktop::searchWindows(
                                          {"--all", "--onlyvisible", "--pid", pid, "--name", "^Emberhold$"})
                                          .value(0);
                    return !launcher.window.isEmpty();
                },
                30000))
            return false;
        // Focus is given at once so that keys typed without a click, as in the remembered-name
        // test, reach the launcher.
        focus(launcher);
        return true;
    }

    void stop(Launcher &launcher)
    {
        // The check avoids killing a process that has already ended. After kill, the wait of up to
        // 10 s lets the QProcess finish before the Launcher is destroyed.
        if (launcher.process.state() != QProcess::NotRunning) {
            launcher.process.kill();
            launcher.process.waitForFinished(10000);
        }
    }

    // --sync makes xdotool wait until focus has actually moved, so the keys that follow are not
    // lost.
    void focus(const Launcher &launcher) { desktop::run("xdotool", {"windowfocus", "--sync", launcher.window}); }

    void clickAt(const Launcher &launcher, const QPoint &where)
    {
        // Focus is taken first so that the click, and any typing after it, goes to this window.
        focus(launcher);
        desktop::run("xdotool", {"mousemove", "--window", launcher.window, QString::number(where.x()),
                                 QString::number(where.y()), "click", "1"});
    }

    // The 40 ms delay between keystrokes gives the launcher time to take each key.
    void type(const QString &text) { desktop::run("xdotool", {"type", "--delay", "40", text}); }

    // Names are xdotool key names such as "Home", "BackSpace", "Tab" and "Return", pressed in
    // order 60 ms apart.
    void keys(const QStringList &names) { desktop::run("xdotool", QStringList {"key", "--delay", "60"} + names); }

    // The client area of the launcher window as the screen shows it.
    QImage windowPicture(const Launcher &launcher)
    {
        // The window id text is turned into the number that grabWindow takes. The result is the
        // window as currently drawn on screen.
        return QGuiApplication::primaryScreen()->grabWindow(launcher.window.toULongLong()).toImage();
    }

private slots:
    // Every test is skipped when xdotool is not available.
    void initTestCase() { SKIP_WITHOUT_TOOLS("xdotool"); }

    // Removes the default browser and the settings file written by some tests, so the next test
    // starts with neither.
    void cleanup()
    {
        removeDefaultBrowser();
        QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/tarvel/Tarvel Explorer Standard.ini"));
    }

    // Typed letters are dropped in the referrer box, but Delete edits it and Tab leaves it for the
    // "Make new account" button, whose space bar sends the request.
    void referrer_deleteEdits_tabReachesAccountButton()
    {
        auto launcher = newLauncher();
        QVERIFY(launcher);
        QVERIFY(writeFile(launcher->folder + QStringLiteral("/debug.txt"), QByteArray())); // logs requests
        QVERIFY(start(*launcher));

        clickAt(*launcher, ReferrerBox);
        type(QStringLiteral("12a345"));
        // Trace of the keys: "12a345" leaves "12345" because the letter is dropped. Home then
        // Delete gives "2345", and End then BackSpace gives "234". Tab moves to the button, and
        // space presses it.
        keys({"Home", "Delete", "End", "BackSpace", "Tab", "space"});

        // The log is read only after a box has been recorded, so the button press has been handled
        // by then.
        QTRY_VERIFY_WITH_TIMEOUT(!launcher->boxes().isEmpty(), 30000);
        const QString logged = launcher->logged();
        // The name and email are empty because nothing was typed there. The empty password still
        // appears as eight stars.
        QVERIFY2(
            logged.contains(QStringLiteral("AccountName=&AccountPassword=********&AccountEmail=&Ref=234&Browser=QMB")),
            qPrintable(logged));
        stop(*launcher);
    }

    // Each character of a password shows as "*": the password box shows "abc" exactly as the name
    // box shows "***".
    void passwordBox_showsAStarPerCharacter()
    {
        auto launcher = newLauncher();
        QVERIFY(launcher);
        QVERIFY(start(*launcher));

        clickAt(*launcher, PasswordBox);
        type(QStringLiteral("abc"));
        // Typing "***" as a name produces the characters the password box should display for
        // "abc".
        clickAt(*launcher, NameBox);
        type(QStringLiteral("***"));
        clickAt(*launcher, EmailBox); // no text cursor in either box

        // Once both boxes are drawn as they are now: the same picture, and not an empty box's.
        QImage window, name, password;
        const auto look = [&] {
            window = windowPicture(*launcher);
            name = window.copy(NameArea);
            password = window.copy(PasswordArea);
            // Comparing against the same-sized area 100 pixels lower rules out both boxes being
            // blank, which would also make them equal.
            return !window.isNull() && password == name
                   && name != window.copy(QRect(NameArea.topLeft() + QPoint(0, 100), NameArea.size()));
        };
        // The pictures are taken again until the boxes are drawn as required or 30 s pass.
        QVERIFY(QTest::qWaitFor(look, 30000));
        stop(*launcher);
    }

    // "Use Internet Explorer" with no web browser to be found: a box says so and the window keeps what
    // was typed; once a browser is there, the same login goes through.
    void useIE_noBrowser_saysSoAndKeepsWhatWasTyped()
    {
        auto launcher = newLauncher();
        QVERIFY(launcher);
        const QString settings = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/tarvel");
        QDir().mkpath(settings);
        // IE=1 turns on the "Use Internet Explorer" choice that this test exercises.
        QVERIFY(writeFile(settings + QStringLiteral("/Tarvel Explorer Standard.ini"), "[Settings]\nIE=1\n"));
        removeDefaultBrowser();
        const QString empty = launcher->folder + QStringLiteral("/empty");
        QDir().mkpath(empty);
        // Pointing the XDG search folders and PATH at an empty folder, after removing the default
        // browser, leaves the launcher no browser to find.
        QVERIFY(start(*launcher, {QStringLiteral("XDG_CONFIG_DIRS=") + empty, QStringLiteral("XDG_DATA_DIRS=") + empty,
                                  QStringLiteral("PATH=") + empty}));

        clickAt(*launcher, NameBox);
        type(QStringLiteral("Hero"));
        clickAt(*launcher, PasswordBox);
        type(QStringLiteral("secret"));
        // Return submits the login.
        keys({"Return"});

        QTRY_COMPARE_WITH_TIMEOUT(launcher->boxes().size(), 1, 30000);
        const QJsonObject box = launcher->boxes()[0];
        QCOMPARE(box["title"].toString(), QStringLiteral("Error in GotoURL()"));
        QCOMPARE(box["style"].toInt(), 16);
        QVERIFY2(box["prompt"].toString().startsWith(
                     QStringLiteral("Err - 53 at Line 85\r\nFile not found: no web browser could be started for ")),
                 qPrintable(box["prompt"].toString()));
        // After half a second, the window must still be shown, and no desktop request may have
        // been made.
        QTest::qWait(500);
        QVERIFY(launcher->windowShown());
        QVERIFY(launcher->shellLog().isEmpty());

        const QString record = launcher->folder + QStringLiteral("/browser.args");
        const QString browser = launcher->folder + QStringLiteral("/browser");
        QVERIFY(writeFile(browser, argumentRecorder(record), true));
        // The recorder becomes the default browser while the same launcher keeps running. The
        // second Return retries the same login, which now finds it.
        QVERIFY(writeDefaultBrowser(browser));
        focus(*launcher);
        keys({"Return"});

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record) && !readFile(record).isEmpty(), 30000);
        const QList<QByteArray> arguments = readFile(record).trimmed().split('\n');
        // Exactly one argument reached the browser: the count line "1" and the address.
        QCOMPARE(arguments.size(), 2);
        QCOMPARE(arguments[0], QByteArray("1"));
        QNetworkAccessManager network;
        // Fetching that address must return a page whose form carries the typed name and password
        // as values.
        std::unique_ptr<QNetworkReply> page(network.get(QNetworkRequest(QUrl(QString::fromUtf8(arguments[1])))));
        QTRY_VERIFY_WITH_TIMEOUT(page->isFinished(), 30000);
        const QByteArray html = page->readAll();
        QVERIFY2(html.contains("name=\"name\" value=\"Hero\""), html.constData());
        QVERIFY(html.contains("name=\"password\" value=\"secret\""));
        // Once the login succeeds, the window goes away, and no second box appears.
        QTRY_VERIFY_WITH_TIMEOUT(!launcher->windowShown(), 30000);
        QCOMPARE(launcher->boxes().size(), 1);
        stop(*launcher);
    }

    // "Remember Details" fills in the name: what the returning player types goes into Password.
    void rememberedName_typingGoesToThePassword()
    {
        auto launcher = newLauncher();
        QVERIFY(launcher);
        const QString settings = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/tarvel");
        QDir().mkpath(settings);
        // With Remember=1, the stored AccountName is filled in and no click is made before typing,
        // so the typed "secret" must land in the password box.
        QVERIFY(writeFile(settings + QStringLiteral("/Tarvel Explorer Standard.ini"),
                          "[Settings]\nIE=1\nRemember=1\nAccountName=Aldric\n"));
        const QString record = launcher->folder + QStringLiteral("/browser.args");
        const QString browser = launcher->folder + QStringLiteral("/browser");
        QVERIFY(writeFile(browser, argumentRecorder(record), true));
        QVERIFY(writeDefaultBrowser(browser));
        QVERIFY(start(*launcher));

        type(QStringLiteral("secret"));
        keys({"Return"});

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record) && !readFile(record).isEmpty(), 30000);
        const QList<QByteArray> arguments = readFile(record).trimmed().split('\n');
        QCOMPARE(arguments.size(), 2);
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> page(network.get(QNetworkRequest(QUrl(QString::fromUtf8(arguments[1])))));
        QTRY_VERIFY_WITH_TIMEOUT(page->isFinished(), 30000);
        const QByteArray html = page->readAll();
        QVERIFY2(html.contains("name=\"name\" value=\"Aldric\""), html.constData());
        QVERIFY(html.contains("name=\"password\" value=\"secret\""));
        stop(*launcher);
    }

    // A game browser that is missing or ends before its window appears is reported at once.
    void login_gameBrowserDoesNotCome_boxAtOnce_data()
    {
        QTest::addColumn<QByteArray>("tvb"); // empty: none beside the launcher
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << QByteArray() << "/tvb is missing.";
        QTest::newRow("ends at once") << QByteArray("#!/bin/sh\nexit 1\n") << "it ended before its window appeared.";
    }
    void login_gameBrowserDoesNotCome_boxAtOnce()
    {
        QFETCH(QByteArray, tvb);
        QFETCH(QString, why);
        auto launcher = newLauncher();
        QVERIFY(launcher);
        // The "missing" row writes nothing, so there is no tvb beside the copy.
        if (!tvb.isEmpty())
            QVERIFY(writeFile(launcher->folder + QStringLiteral("/tvb"), tvb, true));
        QVERIFY(start(*launcher));

        clickAt(*launcher, NameBox);
        type(QStringLiteral("Hero"));
        QElapsedTimer clock;
        clock.start();
        keys({"Return"});

        QTRY_COMPARE_WITH_TIMEOUT(launcher->boxes().size(), 1, 30000);
        // The box must come within 10 s of Return, well before the 30 s that a slow game browser
        // would be given.
        QVERIFY(clock.elapsed() < 10000);
        const QJsonObject box = launcher->boxes()[0];
        QCOMPARE(box["title"].toString(), QStringLiteral("Tarvel Browser"));
        const QString prompt = box["prompt"].toString();
        QVERIFY2(prompt.startsWith(QStringLiteral("The game browser could not be started: ")) && prompt.contains(why),
                 qPrintable(prompt));
        QVERIFY(launcher->windowShown());
        stop(*launcher);
    }

    // An address from the sites file reaches the default browser as one argument, whatever it holds.
    void website_addressIsOneArgument()
    {
        auto launcher = newLauncher();
        QVERIFY(launcher);
        const QString sites = launcher->folder + QStringLiteral("/sites.ini");
        // The Community address holds spaces, quotes and switch-like words. Each of them would
        // become a separate argument if the address were split.
        QVERIFY(writeSitesFile(sites, {{"Game", "http://127.0.0.1:9"},
                                       {"Community", "http://127.0.0.1:9/community --evil-switch \"--second one\" "
                                                     "file:///etc/shadow"}}));
        const QString record = launcher->folder + QStringLiteral("/browser.args");
        const QString browser = launcher->folder + QStringLiteral("/browser");
        QVERIFY(writeFile(browser, argumentRecorder(record), true));
        QVERIFY(writeDefaultBrowser(browser));
        QVERIFY(start(*launcher, {QStringLiteral("TARVEL_SITES=") + sites}));

        clickAt(*launcher, WebsiteButton);

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record) && !readFile(record).isEmpty(), 30000);
        const QList<QByteArray> arguments = readFile(record).trimmed().split('\n');
        QCOMPARE(arguments.size(), 2);
        QCOMPARE(arguments[0], QByteArray("1"));
        QVERIFY(
            arguments[1].startsWith("http://127.0.0.1:9/community --evil-switch \"--second one\" file:///etc/shadow"));
        QVERIFY(launcher->boxes().isEmpty());
        stop(*launcher);
    }

    // "Browse" opens the folder that debug.txt names, and refuses a program it names: nothing runs.
    void browse_opensFolderOnly_data()
    {
        QTest::addColumn<bool>("program");
        QTest::newRow("a folder") << false;
        QTest::newRow("a program") << true;
    }
    void browse_opensFolderOnly()
    {
        QFETCH(bool, program);
        auto launcher = newLauncher();
        QVERIFY(launcher);
        QString target = launcher->folder + QStringLiteral("/shots");
        const QString ran = launcher->folder + QStringLiteral("/ran");
        if (program) {
            target = launcher->folder + QStringLiteral("/tool");
            // If this script ever runs, it creates the ran file, which the checks below forbid.
            QVERIFY(writeFile(target, "#!/bin/sh\ntouch \"" + ran.toUtf8() + "\"\n", true));
        } else {
            QVERIFY(QDir().mkpath(target));
        }
        // debug.txt names the target on its first line, ended with CRLF.
        QVERIFY(writeFile(launcher->folder + QStringLiteral("/debug.txt"), target.toUtf8() + "\r\n"));
        QVERIFY(start(*launcher));

        clickAt(*launcher, BrowseButton);
        // A refused program is signalled by a box, and an opened folder by a desktop request in
        // shell.log.
        if (program)
            QTRY_COMPARE_WITH_TIMEOUT(launcher->boxes().size(), 1, 30000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(!launcher->shellLog().isEmpty(), 30000);
        // Nothing started meanwhile.
        QTest::qWait(1000);

        // In both rows, nothing from the target may have run.
        QVERIFY(!QFile::exists(ran));
        if (program) {
            QVERIFY(launcher->shellLog().isEmpty());
            QCOMPARE(launcher->boxes().size(), 1);
            QCOMPARE(launcher->boxes()[0]["title"].toString(), QStringLiteral("Error in cmdButton_Click()"));
            QCOMPARE(launcher->boxes()[0]["prompt"].toString(),
                     QStringLiteral("Err - 75Path/File access error: ") + target + QStringLiteral(" is not a folder"));
        } else {
            QVERIFY(launcher->boxes().isEmpty());
            const QByteArray log = launcher->shellLog();
            // The request must be a folder request for exactly the path that debug.txt named.
            QVERIFY2(log.contains("\"kind\":\"folder\"") && log.contains(target.toUtf8()), log.constData());
        }
        QVERIFY(launcher->windowShown());
        stop(*launcher);
    }
};

// QTEST_MAIN sets up a GUI application, which QGuiApplication::primaryScreen in windowPicture
// needs.
QTEST_MAIN(tst_LauncherInput)
#include "tst_launcher_input.moc"
