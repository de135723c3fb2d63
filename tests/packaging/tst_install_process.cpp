// cmake --install into a folder: the programs, their style sheets, the desktop entries, the icons in
// every size and the metainfo land where the desktop looks for them, and the installed programs
// start and read their style sheets from <prefix>/share/tarvel.
#include "tests/packaging/InstalledPrograms.h"
#include "tests/support/ProgramProcesses.h"
#include "tests/support/SettingsReset.h"

#include "common/platform/store/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList AppIds {QStringLiteral("net.emberhold.Tarvel"), QStringLiteral("net.emberhold.Tarvel.Browser")};
const QList<int> IconSizes {16, 32, 48, 64, 128, 256};

// The value of a key of a desktop entry file.
QString entryValue(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1)).trimmed();
    }
    return {};
}

// Whether the top of the frame shows the Office 2007 Black bars: a band of the sheet's greys
// (#414141 to #6B6B6B). Without that sheet the bars are the light greys of the plain style.
bool showsBlackBars(const QImage &frame)
{
    int dark = 0;
    for (int y = 0; y < qMin(80, frame.height()); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            const bool grey = qAbs(c.red() - c.green()) <= 6 && qAbs(c.green() - c.blue()) <= 6;
            if (grey && c.red() >= 0x3c && c.red() <= 0x70)
                ++dark;
        }
    }
    return dark >= 10 * frame.width();
}

} // namespace

class tst_InstallProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installedFiles();
    void desktopEntries_nameInstalledProgramsAndIcons();
    void installedBrowser_startsWithItsStyleSheetFromShare();
    void installedLauncher_showsItsWindowAndTrayIcon();
    void installedLauncher_writesOnlyIntoTheUsersFolders();
    void cleanup();

private:
    QString path(const QString &relative) const { return m_prefix.filePath(relative); }
    void start(const QString &program);
    QTemporaryDir m_prefix;
    QProcess m_program; // the installed program the test started
};

void tst_InstallProcess::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    const installed::ToolRun install = installed::runTool(
        QStringLiteral("cmake"),
        {QStringLiteral("--install"), QStringLiteral(TARVEL_BUILD_DIR), QStringLiteral("--prefix"), m_prefix.path()},
        120000);
    QVERIFY2(install.ok(), qPrintable(install.output));
}

void tst_InstallProcess::installedFiles()
{
    QStringList missing;
    for (const char *file : {"bin/qellauncher", "bin/tvb", "share/tarvel/Styles/Office2007Black.qss",
                             "share/tarvel/Styles/Office2007Aqua.qss",
                             "share/metainfo/net.emberhold.Tarvel.metainfo.xml", "share/doc/tarvel/copyright"}) {
        if (!QFileInfo(path(QLatin1String(file))).isFile())
            missing << QLatin1String(file);
    }
    for (const QString &id : AppIds) {
        const QString entry = QStringLiteral("share/applications/%1.desktop").arg(id);
        if (!QFileInfo(path(entry)).isFile())
            missing << entry;
        for (const int size : IconSizes) {
            const QString icon = QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(id);
            if (QImage(path(icon)).size() != QSize(size, size))
                missing << icon + QStringLiteral(" (a %1 x %1 picture)").arg(size);
        }
        const QString scalable = QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(id);
        if (QImage(path(scalable)).isNull())
            missing << scalable + QStringLiteral(" (a picture)");
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    // Development tools stay in the build.
    QCOMPARE(QDir(path(QStringLiteral("bin"))).entryList(QDir::Files), (QStringList {"qellauncher", "tvb"}));
}

void tst_InstallProcess::desktopEntries_nameInstalledProgramsAndIcons()
{
    const QStringList programs {QStringLiteral("qellauncher"), QStringLiteral("tvb")};
    for (qsizetype i = 0; i < AppIds.size(); ++i) {
        const QString entry = path(QStringLiteral("share/applications/%1.desktop").arg(AppIds[i]));
        QCOMPARE(entryValue(entry, QStringLiteral("Exec")), programs[i]);
        QVERIFY(QFileInfo(path(QStringLiteral("bin/") + programs[i])).isExecutable());
        QCOMPARE(entryValue(entry, QStringLiteral("Icon")), AppIds[i]);
    }
}

void tst_InstallProcess::installedBrowser_startsWithItsStyleSheetFromShare()
{
    // Nothing beside the installed program: the sheet can only come from share/tarvel.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("bin/Styles"))));
    RemoveAllSettings();
    platform::WriteSetting(QStringLiteral("Qel Shared"), QStringLiteral("Settings"), QStringLiteral("ActualStyle"),
                           QStringLiteral("2")); // Office 2007 Black
    start(QStringLiteral("bin/tvb"));
    const QString frame = installed::windowOf(m_program.processId(), QStringLiteral("Tarvel Browser"), 60000);
    QVERIFY2(!frame.isEmpty(), "the installed browser's frame did not come up");
    // Mapped first, painted after.
    QImage picture;
    const bool painted = QTest::qWaitFor(
        [&] {
            picture = installed::grabWindow(frame);
            return !picture.isNull() && showsBlackBars(picture);
        },
        60000);
    QVERIFY(!picture.isNull());
    if (!painted) {
        picture.save(QStringLiteral("browser-frame.png"));
        QFAIL("the frame's bars are not Office 2007 Black (picture saved as browser-frame.png)");
    }
}

void tst_InstallProcess::installedLauncher_showsItsWindowAndTrayIcon()
{
    RemoveAllSettings();
    start(QStringLiteral("bin/qellauncher"));
    QVERIFY2(!installed::windowOf(m_program.processId(), QStringLiteral("Emberhold"), 60000).isEmpty(),
             "the installed launcher's window did not come up");
    QVERIFY(!desktop::trayIcon(QStringLiteral("qellauncher")).isEmpty());
}

// Installed into a prefix the user may write to (as ~/.local is), the launcher still keeps its
// screenshots in the pictures folder's Tarvel/ and its play list in the user's data folder.
void tst_InstallProcess::installedLauncher_writesOnlyIntoTheUsersFolders()
{
    RemoveAllSettings();
    start(QStringLiteral("bin/qellauncher"));
    QVERIFY(!installed::windowOf(m_program.processId(), QStringLiteral("Emberhold"), 60000).isEmpty());
    const QString icon = desktop::trayIcon(QStringLiteral("qellauncher"));
    QVERIFY(!icon.isEmpty());
    const QString shot = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                         + QStringLiteral("/Tarvel/screen1.jpg");
    QFile::remove(shot);
    const qsizetype windows = desktop::visibleWindows(QStringLiteral("qellauncher")).size();
    desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+F12")});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(shot).isFile(), 60000);
    // The tray icon's message that tells where it went comes and goes.
    QVERIFY(desktop::waitSteadily(
        [&] { return desktop::visibleWindows(QStringLiteral("qellauncher")).size() == windows; }, 60000));
    // "Exit" from the tray menu: the play list is written as the launcher ends.
    const QString playList = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             + QStringLiteral("/tarvel/PlayList.txt");
    QVERIFY(desktop::openTrayMenu(QStringLiteral("qellauncher"), icon));
    desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")});
    QVERIFY(m_program.waitForFinished(30000));
    QVERIFY(QFileInfo(playList).isFile());
    QCOMPARE(QDir(path(QStringLiteral("bin"))).entryList(QDir::Files), (QStringList {"qellauncher", "tvb"}));
}

void tst_InstallProcess::start(const QString &program)
{
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.setStandardOutputFile(QProcess::nullDevice());
    m_program.start(path(program), {});
    QVERIFY(m_program.waitForStarted());
}

void tst_InstallProcess::cleanup()
{
    m_program.kill();
    m_program.waitForFinished(10000);
    QVERIFY(endProcessesOf({path(QStringLiteral("bin/qellauncher")), path(QStringLiteral("bin/tvb"))}));
}

QTEST_MAIN(tst_InstallProcess)
#include "tst_install_process.moc"
