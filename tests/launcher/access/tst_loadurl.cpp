// LoadUrl: the desktop's default web browser from its command, the desktop's own handler, or the
// error box when no command names a program in double quotes.
#include "tests/support/TestDesktop.h"

#include "launcher/shell/basExplorer.h"
#include "launcher/access/LoadUrl.h"

#include <QtTest>

class tst_LoadUrl : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void loadUrl_followsDefaultBrowserCommand_data();
    void loadUrl_followsDefaultBrowserCommand();

private:
    TestDesktop m_env;
};

void tst_LoadUrl::init()
{
    m_env.clear();
}

void tst_LoadUrl::loadUrl_followsDefaultBrowserCommand_data()
{
    QTest::addColumn<QString>("browser");
    QTest::addColumn<int>("kind");
    QTest::newRow("quoted path exists") << "existing" << int(platform::ShellRequest::StartProgram);
    QTest::newRow("quoted path missing") << "/nonexistent/webbrowser" << int(platform::ShellRequest::OpenAddress);
    QTest::newRow("no command") << "" << -1;
}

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
        program = QLatin1Char('"') + program + QLatin1Char('"');
    }
    const QByteArray path = qgetenv("PATH");
    if (browser.isEmpty()) {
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
    if (kind == platform::ShellRequest::StartProgram) {
        QCOMPARE(m_env.shell[0].target, m_env.root + QStringLiteral("/my browser"));
        QCOMPARE(m_env.shell[0].arguments, QStringList{address});
    } else {
        QCOMPARE(m_env.shell[0].target, address);
    }
}

QTEST_GUILESS_MAIN(tst_LoadUrl)
#include "tst_loadurl.moc"
