// Where the programs read their resources from and write their own files to: beside themselves in
// the build or a portable copy, the installed data folder and the user's folders when installed.
#include "common/basic/WritableFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace basic;

namespace {

bool makeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// The probe's answers, keyed by the name before "=".
QMap<QString, QString> parseAnswers(const QByteArray &output)
{
    QMap<QString, QString> answers;
    for (const QByteArray &line : output.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            answers.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return answers;
}

} // namespace

class tst_Folders : public QObject
{
    Q_OBJECT

private slots:
    void chooseWritableFolder_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("programFolderWritable");
        QTest::addColumn<QString>("expected");
        QTest::newRow("writable program folder") << false << true << "/opt/portable";
        QTest::newRow("read-only program folder") << false << false << "/home/player/.local/share/tarvel";
        QTest::newRow("installed, writable") << true << true << "/home/player/.local/share/tarvel";
        QTest::newRow("installed, read-only") << true << false << "/home/player/.local/share/tarvel";
    }
    void chooseWritableFolder()
    {
        QFETCH(bool, installed);
        QFETCH(bool, programFolderWritable);
        QFETCH(QString, expected);
        QStringList asked;
        const QString chosen = ChooseWritableFolder(QStringLiteral("/opt/portable"),
                                                    QStringLiteral("/home/player/.local/share/tarvel"), installed,
                                                    [&](const QString &folder) {
                                                        asked << folder;
                                                        return programFolderWritable;
                                                    });
        QCOMPARE(chosen, expected);
        // Only the program folder is in question, and only when not installed.
        QCOMPARE(asked, installed ? QStringList() : QStringList {QStringLiteral("/opt/portable")});
    }

    // The check agrees with what the file system does: a file can be made exactly where it says so.
    // Root writes into a folder without write bits; the answer must follow, not the bits.
    void folderIsWritable_agreesWithCreatingAFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("mode");
        QTest::newRow("usual folder") << "folder" << 0755;
        QTest::newRow("no write bits") << "folder" << 0555;
        QTest::newRow("write without search") << "folder" << 0666;
        QTest::newRow("missing") << "missing" << 0;
        QTest::newRow("a file") << "file" << 0644;
    }
    void folderIsWritable_agreesWithCreatingAFile()
    {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("subject"));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (kind == QLatin1String("file"))
            QVERIFY(makeFile(path));
        if (mode)
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
        QFile probe(path + QStringLiteral("/made"));
        const bool made = probe.open(QIODevice::WriteOnly);
        probe.close();
        ::chmod(QFile::encodeName(path).constData(), 0755); // so that the folder can be removed
        QCOMPARE(FolderIsWritable(path), made);
        if (kind == QLatin1String("folder") && mode == 0755)
            QVERIFY(made); // the row that must say yes does
    }

    // A copy of a program in <prefix>/bin: resources beside it win, else <prefix>/share/tarvel is
    // read; an installed one (<prefix>/share/tarvel is there) writes its files to the user's folders
    // only, another beside itself while it may write there, else to the user's folders.
    void installedLayout_data()
    {
        QTest::addColumn<bool>("besideProgram");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("programFolderWritable");
        QTest::addColumn<QString>("resource"); // "bin", "share"
        QTest::newRow("portable copy") << true << false << true << "bin";
        QTest::newRow("both, beside wins") << true << true << true << "bin";
        QTest::newRow("installed") << false << true << false << "share";
        QTest::newRow("nowhere: named beside the program") << false << false << false << "bin";
        QTest::newRow("installed into a writable prefix") << false << true << true << "share";
    }
    void installedLayout()
    {
        QFETCH(bool, besideProgram);
        QFETCH(bool, installed);
        QFETCH(bool, programFolderWritable);
        QFETCH(QString, resource);
        // Under /tmp, open to all: as root the probe runs as nobody, for whom a read-only folder is one.
        QTemporaryDir prefix(QDir::tempPath() + QStringLiteral("/tarvel-prefix.XXXXXX"));
        QVERIFY(prefix.isValid());
        QVERIFY(::chmod(QFile::encodeName(prefix.path()).constData(), 0755) == 0);
        const QString bin = prefix.filePath(QStringLiteral("bin"));
        const QString user = prefix.filePath(QStringLiteral("user"));
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(user));
        QVERIFY(::chmod(QFile::encodeName(user).constData(), 0777) == 0);
        const QString program = bin + QStringLiteral("/folder_probe");
        QVERIFY(QFile::copy(QStringLiteral(FOLDER_PROBE), program));
        if (besideProgram)
            QVERIFY(makeFile(bin + QStringLiteral("/Styles/a.qss")));
        if (installed)
            QVERIFY(makeFile(prefix.filePath(QStringLiteral("share/tarvel/Styles/a.qss"))));
        QVERIFY(::chmod(QFile::encodeName(bin).constData(), programFolderWritable ? 0777 : 0555) == 0);

        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), user);
        env.insert(QStringLiteral("XDG_DATA_HOME"), user + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), user + QStringLiteral("/config"));
        probe.setProcessEnvironment(env);
        probe.setWorkingDirectory(user);
        if (geteuid() == 0) {
            if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
                QSKIP("as root the probe needs setpriv to run as another user");
            probe.start(QStringLiteral("setpriv"),
                        {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                         QStringLiteral("--clear-groups"), program, QStringLiteral("Styles")});
        } else {
            probe.start(program, {QStringLiteral("Styles")});
        }
        QVERIFY(probe.waitForFinished(20000));
        const QByteArray errors = probe.readAllStandardError();
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0, errors.constData());
        const QMap<QString, QString> answers = parseAnswers(probe.readAllStandardOutput());
        ::chmod(QFile::encodeName(bin).constData(), 0755);

        QCOMPARE(answers.value(QStringLiteral("resource")),
                 resource == QLatin1String("bin") ? bin + QStringLiteral("/Styles")
                                                  : prefix.filePath(QStringLiteral("share/tarvel/Styles")));
        const QString data = user + QStringLiteral("/data/tarvel");
        const bool beside = programFolderWritable && !installed;
        QCOMPARE(answers.value(QStringLiteral("data")), beside ? bin : data);
        QCOMPARE(QFileInfo(data).isDir(), !beside); // made only when chosen
        QCOMPARE(answers.value(QStringLiteral("pictures")), beside ? bin : user + QStringLiteral("/Pictures/Tarvel"));
        QVERIFY(!QFileInfo::exists(user + QStringLiteral("/Pictures/Tarvel"))); // made by a screenshot, not here
    }
};

QTEST_GUILESS_MAIN(tst_Folders)
#include "tst_folders.moc"
