// The Debian package as a user gets it: built by cpack, installed with apt-get, both programs run
// from /usr/bin by an ordinary user (nobody), a screenshot from the launcher's tray menu lands in
// that user's pictures folder (/usr/bin is not theirs to write), and apt-get remove takes every file
// away again. Needs root and apt; whatever happens, the package is removed before the test ends.
#include "tests/packaging/InstalledPrograms.h"
#include "tests/support/NeededTools.h"
#include "tests/support/ProgramProcesses.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/SitesFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Launcher = QStringLiteral("/usr/bin/qellauncher");
const QString Browser = QStringLiteral("/usr/bin/tvb");
constexpr uid_t Nobody = 65534;

QProcessEnvironment aptEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    return env;
}

// apt-get with the arguments; another apt at work on the machine is waited for a while.
installed::ToolRun aptGet(const QStringList &arguments)
{
    return installed::runTool(
        QStringLiteral("apt-get"),
        QStringList {QStringLiteral("-o"), QStringLiteral("DPkg::Lock::Timeout=120"), QStringLiteral("-y")} + arguments,
        300000, aptEnvironment());
}

QString packageStatus()
{
    const installed::ToolRun query = installed::runTool(
        QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), QStringLiteral("tarvel")},
        30000);
    return query.ok() ? query.output.trimmed() : QString();
}

bool packageInstalled()
{
    return packageStatus() == QLatin1String("install ok installed");
}

// Installed, or left half-way by a failed install or remove.
bool packageKnown()
{
    const QString status = packageStatus();
    return !status.isEmpty() && !status.endsWith(QLatin1String("not-installed"));
}

bool makeFolderOf(const QString &folder, uid_t user)
{
    const QByteArray native = QFile::encodeName(folder);
    return QDir().mkpath(folder) && ::chown(native.constData(), user, user) == 0
           && ::chmod(native.constData(), 0700) == 0;
}

} // namespace

class tst_DebProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aptGetInstall_installsThePackage();
    void browser_startsFromUsrBin();
    void launcherScreenshot_landsInTheUsersPictures();
    void aptGetRemove_leavesNoFileBehind();
    void cleanup();
    void cleanupTestCase();

private:
    // Starts an installed program as nobody, in that user's own folders.
    void startAsNobody(const QString &program);
    QProcess m_program; // the installed program the test started
    QTemporaryDir m_work; // the package, and nobody's home and runtime folder
    QString m_package;
    QString m_home;
    QStringList m_packageFiles; // dpkg -L once installed
    bool m_installedHere = false;
};

void tst_DebProcess::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("installing a package with apt-get needs root");
    SKIP_WITHOUT_TOOLS("apt-get", "dpkg-query", "cpack", "setpriv", "xdotool", "chown");
    // Never replace or remove a tarvel that this test did not install.
    if (packageKnown())
        QSKIP("the package tarvel is already installed on this machine (apt-get remove tarvel first)");
    QVERIFY(m_work.isValid());
    // Open to nobody down to its own folders, which are theirs alone.
    QVERIFY(::chmod(QFile::encodeName(m_work.path()).constData(), 0755) == 0);

    const installed::ToolRun cpack = installed::runTool(
        QStringLiteral("cpack"),
        {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
         QStringLiteral(TARVEL_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"),
         m_work.filePath(QStringLiteral("package"))},
        300000);
    QVERIFY2(cpack.ok(), qPrintable(cpack.output));
    qInfo("cpack took %lld ms", cpack.elapsedMs);
    const QStringList debs =
        QDir(m_work.filePath(QStringLiteral("package"))).entryList({QStringLiteral("tarvel_*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    m_package = m_work.filePath(QStringLiteral("package/") + debs.first());

    m_home = m_work.filePath(QStringLiteral("home"));
    QVERIFY(makeFolderOf(m_home, Nobody));
    QVERIFY(makeFolderOf(m_work.filePath(QStringLiteral("runtime")), Nobody));
    // The sites are closed local ports: nothing leaves the machine.
    const QString sites = m_home + QStringLiteral("/sites.ini");
    QVERIFY(writeSitesFile(sites, {{"Game", "http://127.0.0.1:9"},
                                   {"GameDomain", "127.0.0.1"},
                                   {"Community", "http://127.0.0.1:9/community"},
                                   {"Vote", "http://127.0.0.1:9/vote"},
                                   {"Search", "http://127.0.0.1:9/search?q="}}));
    QVERIFY(::chown(QFile::encodeName(sites).constData(), Nobody, Nobody) == 0);
}

void tst_DebProcess::aptGetInstall_installsThePackage()
{
    m_installedHere = true; // from here on the package is removed at the end, however far this gets
    const installed::ToolRun install = aptGet({QStringLiteral("install"), m_package});
    QVERIFY2(install.ok(), qPrintable(install.output));
    qInfo("apt-get install took %lld ms", install.elapsedMs);
    QVERIFY(packageInstalled());
    m_packageFiles = installed::runTool(QStringLiteral("dpkg"), {QStringLiteral("-L"), QStringLiteral("tarvel")}, 30000)
                         .output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &file : {Launcher, Browser, QStringLiteral("/usr/share/tarvel/Styles/Office2007Black.qss"),
                                QStringLiteral("/usr/share/applications/net.emberhold.Tarvel.desktop"),
                                QStringLiteral("/usr/share/applications/net.emberhold.Tarvel.Browser.desktop"),
                                QStringLiteral("/usr/share/metainfo/net.emberhold.Tarvel.metainfo.xml"),
                                QStringLiteral("/usr/share/doc/tarvel/copyright"),
                                QStringLiteral("/usr/share/icons/hicolor/256x256/apps/net.emberhold.Tarvel.png")})
        QVERIFY2(m_packageFiles.contains(file) && QFileInfo(file).isFile(), qPrintable(file));
}

void tst_DebProcess::startAsNobody(const QString &program)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_work.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("TARVEL_SITES"), m_home + QStringLiteral("/sites.ini"));
    env.insert(QStringLiteral("TARVEL_TEST_BOXES"), m_home + QStringLiteral("/boxes.jsonl"));
    env.remove(QStringLiteral("TMPDIR"));
    m_program.setProcessEnvironment(env);
    m_program.setWorkingDirectory(m_home);
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.setStandardOutputFile(QProcess::nullDevice());
    // setpriv runs the program in its own place: the process is the program's.
    m_program.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                                QStringLiteral("--clear-groups"), program});
    QVERIFY(m_program.waitForStarted());
}

void tst_DebProcess::browser_startsFromUsrBin()
{
    if (!packageInstalled())
        QSKIP("the package is not installed");
    startAsNobody(Browser);
    QVERIFY2(!installed::windowOf(m_program.processId(), QStringLiteral("Tarvel Browser"), 60000).isEmpty(),
             "tvb's frame did not come up");
    QCOMPARE(processesOf(Browser), QList<qint64> {m_program.processId()});
}

void tst_DebProcess::launcherScreenshot_landsInTheUsersPictures()
{
    if (!packageInstalled())
        QSKIP("the package is not installed");
    startAsNobody(Launcher);
    QVERIFY2(!installed::windowOf(m_program.processId(), QStringLiteral("Emberhold"), 60000).isEmpty(),
             "the launcher's window did not come up");
    const QString icon = desktop::trayIcon(QStringLiteral("qellauncher"));
    QVERIFY(!icon.isEmpty());
    QVERIFY(desktop::openTrayMenu(QStringLiteral("qellauncher"), icon));
    // Links, Utilities, into its submenu: Take Screenshot.
    desktop::run(QStringLiteral("xdotool"),
                 {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150"), QStringLiteral("Down"),
                  QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Return")});
    const QString shot = m_home + QStringLiteral("/Pictures/Tarvel/screen1.jpg");
    QTRY_VERIFY_WITH_TIMEOUT(!QImage(shot).isNull(), 20000);
    QCOMPARE(QFileInfo(shot).ownerId(), uint(Nobody));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/usr/bin/screen1.jpg")));
    QVERIFY(readBoxes(m_home + QStringLiteral("/boxes.jsonl")).isEmpty());
}

void tst_DebProcess::aptGetRemove_leavesNoFileBehind()
{
    if (!packageInstalled())
        QSKIP("the package is not installed");
    QVERIFY(!m_packageFiles.isEmpty());
    const installed::ToolRun remove = aptGet({QStringLiteral("remove"), QStringLiteral("tarvel")});
    QVERIFY2(remove.ok(), qPrintable(remove.output));
    qInfo("apt-get remove took %lld ms", remove.elapsedMs);
    QVERIFY(!packageKnown());
    QStringList left;
    for (const QString &file : std::as_const(m_packageFiles)) {
        const QFileInfo info(file);
        if ((info.exists() || info.isSymLink()) && !info.isDir())
            left << file;
    }
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/usr/share/tarvel")));
}

void tst_DebProcess::cleanup()
{
    m_program.kill();
    m_program.waitForFinished(10000);
    QVERIFY(endProcessesOf({Launcher, Browser}));
}

void tst_DebProcess::cleanupTestCase()
{
    if (!m_installedHere)
        return;
    endProcessesOf({Launcher, Browser});
    if (packageKnown())
        aptGet({QStringLiteral("remove"), QStringLiteral("tarvel")});
    QVERIFY2(!packageKnown(), "the package tarvel could not be removed: apt-get remove tarvel");
}

QTEST_MAIN(tst_DebProcess)
#include "tst_deb_process.moc"
