// "--help" is what a newcomer types first: every program and benchmark must answer it at once, with
// status 0, without a display and without making its settings, runtime or cache folders (nor starting
// what it would measure).
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// There is one data row per program named in the comma-separated TARVEL_USAGE_PROGRAMS. The
// version test adds two fixed rows.
class tst_Usage : public QObject
{
    Q_OBJECT

private slots:
    void help_data()
    {
        QTest::addColumn<QString>("program");
        for (const QString &program : QStringLiteral(TARVEL_USAGE_PROGRAMS).split(QLatin1Char(',')))
            QTest::newRow(qPrintable(program)) << program;
    }
    void help()
    {
        QFETCH(QString, program);
        // Only paths are placed under this folder, nothing is created there. Whatever is found in
        // it after the run was made by the program.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // A bare environment: no display, and HOME and XDG folders that do not exist yet.
        QProcessEnvironment environment;
        environment.insert("PATH", qEnvironmentVariable("PATH"));
        environment.insert("HOME", home.filePath("home"));
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
            environment.insert(name, home.filePath(QString::fromLatin1(name).toLower()));
        QProcess process;
        process.setProcessEnvironment(environment);
        // The working folder is the temporary one too, so relative files the program writes are
        // caught as well.
        process.setWorkingDirectory(home.path());
        process.start(QStringLiteral(TARVEL_BIN_DIR "/") + program, {QStringLiteral("--help")});
        QVERIFY2(process.waitForFinished(30000), "the program did not end after --help");
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 0, qPrintable(QString::fromLocal8Bit(process.readAllStandardError())));
        // "sage: " matches both "Usage: " and "usage: ". The program's own name must appear too.
        QVERIFY2(out.contains(QStringLiteral("sage: ")) && out.contains(program), qPrintable(out));

        QStringList made;
        // Hidden is needed to see dot files; a folder made at the top level is listed as well.
        for (QDirIterator it(home.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); it.hasNext();)
            made << it.next();
        QVERIFY2(made.isEmpty(), qPrintable(made.join(", ")));
    }

    void version_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("qellauncher") << "qellauncher";
        QTest::newRow("tvb") << "tvb";
    }
    void version()
    {
        QFETCH(QString, program);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only the display variables are removed, so --version must work without a display while
        // everything else is inherited.
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TARVEL_BIN_DIR "/") + program, {QStringLiteral("--version")});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        // Any two dot-separated numbers count as a version.
        QVERIFY2(QString::fromLocal8Bit(process.readAllStandardOutput()).contains(QRegularExpression("\\d+\\.\\d+")),
                 "no version number");
    }
};

QTEST_GUILESS_MAIN(tst_Usage)
#include "tst_usage.moc"
