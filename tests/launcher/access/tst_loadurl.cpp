// LoadUrl: the desktop's default web browser from its command, the desktop's own handler, or the
// error box when no command names a program in double quotes.
#include "tests/support/TestDesktop.h"

#include "launcher/access/LoadUrl.h"
#include "launcher/base/basExplorer.h"

#include <QtTest>

class tst_LoadUrl : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void loadUrl_followsDefaultBrowserCommand_data();
    void loadUrl_followsDefaultBrowserCommand();
    void loadUrl_addressIsOneArgument_data();
    void loadUrl_addressIsOneArgument();
    void loadUrl_browserNotStartable_errorBox();

private:
    TestDesktop m_env;
};

// Each case starts from a cleared test desktop, so only the shell requests and boxes of the row
// being run are checked.
void tst_LoadUrl::init()
{
    m_env.clear();
}

// The kind column holds the ShellRequest kind expected, or -1 when no request and only the error
// box are expected; "existing" is a marker that the case replaces with a script it writes under
// the test desktop's root.
void tst_LoadUrl::loadUrl_followsDefaultBrowserCommand_data()
{
    QTest::addColumn<QString>("browser");
    QTest::addColumn<int>("kind");
    QTest::newRow("quoted path exists") << "existing" << int(platform::ShellRequest::StartProgram);
    QTest::newRow("quoted path missing") << "/nonexistent/webbrowser" << int(platform::ShellRequest::OpenAddress);
    QTest::newRow("no command") << "" << -1;
}

// Traced for "quoted path exists": the command becomes "<root>/my browser" in double quotes, and
// one StartProgram request is expected with the unquoted path as target and the address as its
// only argument; "quoted path missing" expects OpenAddress with the address as target.
void tst_LoadUrl::loadUrl_followsDefaultBrowserCommand()
{
    QFETCH(QString, browser);
    QFETCH(int, kind);
    const QString address = QStringLiteral("http://community.example/");
    QString program = browser;
    if (browser == QLatin1String("existing")) {
        program = m_env.root + QStringLiteral("/my browser");
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The quotes are needed because the program's name has a blank in it.
        program = QLatin1Char('"') + program + QLatin1Char('"');
    }
    // PATH is kept here because the row without a command replaces it; it and the XDG variables
    // are put back right after LoadUrl, before any check, so a failing check cannot leave them
    // changed for later rows.
    const QByteArray path = qgetenv("PATH");
    if (browser.isEmpty()) {
        // With no default browser set, the XDG folders and PATH point only at the root, so the XDG
        // lookup and the PATH search find no browser from the machine outside it.
        m_env.removeDefaultBrowser();
        qputenv("XDG_CONFIG_DIRS", m_env.root.toUtf8());
        qputenv("XDG_DATA_DIRS", m_env.root.toUtf8());
        qputenv("PATH", m_env.root.toUtf8());
    } else {
        m_env.setDefaultBrowser(program);
    }

    launcher::basExplorer::LoadUrl(address);

    qputenv("PATH", path);
    qunsetenv("XDG_CONFIG_DIRS");
    qunsetenv("XDG_DATA_DIRS");
    // Without a command there is no shell request at all, only this one error box.
    if (kind < 0) {
        QVERIFY(m_env.shell.isEmpty());
        QCOMPARE(m_env.boxes.size(), 1);
        QCOMPARE(m_env.boxes[0].title, QStringLiteral("Error in LoadUrl()"));
        QCOMPARE(m_env.boxes[0].style, 16);
        QCOMPARE(m_env.boxes[0].prompt, QStringLiteral("Err - 5Invalid procedure call or argument"));
        return;
    }
    QVERIFY(m_env.boxes.isEmpty());
    QCOMPARE(m_env.shell.size(), 1);
    QCOMPARE(int(m_env.shell[0].kind), kind);
    // The target is the path with its quotes taken off.
    if (kind == platform::ShellRequest::StartProgram) {
        QCOMPARE(m_env.shell[0].target, m_env.root + QStringLiteral("/my browser"));
        QCOMPARE(m_env.shell[0].arguments, QStringList {address});
    } else {
        QCOMPARE(m_env.shell[0].target, address);
    }
}

void tst_LoadUrl::loadUrl_addressIsOneArgument_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("switches and a file after it")
        << "http://host/community --evil-switch \"--second one\" file:///etc/shadow/";
    QTest::newRow("blanks and quotes") << "http://host/a b/'c' \"d\"";
}

// Whatever the sites file puts into an address, the browser gets it as one argument.
void tst_LoadUrl::loadUrl_addressIsOneArgument()
{
    QFETCH(QString, address);
    // This path has no blanks and is given without quotes.
    const QString program = m_env.root + QStringLiteral("/browser");
    QFile file(program);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env.setDefaultBrowser(program);

    launcher::basExplorer::LoadUrl(address);

    QVERIFY(m_env.boxes.isEmpty());
    QCOMPARE(m_env.shell.size(), 1);
    QCOMPARE(m_env.shell[0].kind, platform::ShellRequest::StartProgram);
    // The whole address, switches and quotes included, must arrive as one argument and not be
    // split.
    QCOMPARE(m_env.shell[0].arguments, QStringList {address});
}

// A browser that names a file that cannot be run opens nothing, and says so.
void tst_LoadUrl::loadUrl_browserNotStartable_errorBox()
{
    const QString program = m_env.root + QStringLiteral("/not-a-program");
    QFile file(program);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is written without execute permission and is not a script.
    file.write("just text\n");
    file.close();
    m_env.setDefaultBrowser(program);
    const QString address = QStringLiteral("http://community.example/");

    launcher::basExplorer::LoadUrl(address);

    QVERIFY(m_env.shell.isEmpty());
    QCOMPARE(m_env.boxes.size(), 1);
    QCOMPARE(m_env.boxes[0].title, QStringLiteral("Error in LoadUrl()"));
    QCOMPARE(m_env.boxes[0].style, 16);
    // The prompt ends with the address that could not be opened.
    QCOMPARE(m_env.boxes[0].prompt,
             QStringLiteral("Err - 53File not found: no web browser could be started for ") + address);
}

QTEST_GUILESS_MAIN(tst_LoadUrl)
#include "tst_loadurl.moc"
