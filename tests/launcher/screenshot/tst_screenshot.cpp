// Screenshots of the primary screen into the install folder (needs a display: Xvfb in the tests).

#include "common/gui/MessageBox.h"
#include "launcher/base/basExplorer.h"
#include "launcher/screenshot/basScreenshot.h"
#include "tests/launcher/screenshot/LibJpegDecoder.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace launcher;

namespace {

// Returns an empty array when the file cannot be opened, so an empty result covers an empty file
// as well as a missing or unreadable one.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the file or truncates it to empty; a failing QVERIFY here only returns from the helper
// while marking the test failed, so the caller goes on.
void Touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

QSize ScreenPixels()
{
    // Geometry is in device-independent pixels; times the device pixel ratio it gives the physical
    // size of a capture, e.g. 1280 x 800 at ratio 2 gives 2560 x 1600.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen->geometry().size() * screen->devicePixelRatio();
}

// Pixels of a vivid magenta inside the area.
int MagentaPixels(const QImage &picture, const QRect &area)
{
    int count = 0;
    // Clipping to the picture keeps pixel() in bounds when the area reaches past an edge; bottom()
    // and right() are inclusive, hence <=.
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            // Bounds rather than one exact colour, so pixels changed slightly by encoding still
            // count.
            if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) > 200)
                ++count;
        }
    }
    return count;
}

} // namespace

class tst_Screenshot : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void numbersInUse_takesFirstFreeThenNext();
    void savedPicture_hasScreenSize();
    void takenByAnyKindOfEntry_skipsToNextNumber_data();
    void takenByAnyKindOfEntry_skipsToNextNumber();
    void nameThatCannotBeLookedUp_errorBoxNoFile_data();
    void nameThatCannotBeLookedUp_errorBoxNoFile();
    void unwritableFolder_errorBox();
    void launcherButton_windowNotInPicture();

private:
    // One folder serves every test function of this object; init empties it before each.
    QTemporaryDir m_folder;
    // Boxes recorded by the presenter installed in init, in the order they were shown.
    QList<gui::MessageBoxRequest> m_boxes;
};

void tst_Screenshot::init()
{
    QVERIFY(m_folder.isValid());
    // Screenshot paths are built from InstallPath, so each test writes into the temporary folder
    // unless it sets another path.
    basExplorer::InstallPath = m_folder.path();
    m_boxes.clear();
    // Each box is recorded and answered IDOK at once, so none waits for a user.
    gui::SetMessageBoxPresenter([this](const gui::MessageBoxRequest &request) {
        m_boxes.append(request);
        return gui::IDOK;
    });
    QDir folder(m_folder.path());
    // System: FIFOs and dangling links too.
    for (const QString &name :
         folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        // Each name is tried both as a file and as a folder; the call that does not apply just
        // fails, and rmdir removes only empty folders.
        QFile::remove(folder.filePath(name));
        folder.rmdir(name);
    }
}

void tst_Screenshot::cleanup()
{
    // Clears the presenter so the lambda holding this is not called after the test function.
    gui::SetMessageBoxPresenter({});
}

void tst_Screenshot::numbersInUse_takesFirstFreeThenNext()
{
    // Numbers 1 and 3 are taken by empty files: the first press must take 2 and the next 4,
    // passing over 3.
    Touch(basScreenshot::ScreenshotPath(1));
    Touch(basScreenshot::ScreenshotPath(3));
    QImage picScreenshot;

    basScreenshot::TakeScreenshot(picScreenshot);
    QVERIFY(ReadAll(basScreenshot::ScreenshotPath(2)).startsWith("\xFF\xD8"));
    // Still empty: taken names are never overwritten.
    QVERIFY(ReadAll(basScreenshot::ScreenshotPath(1)).isEmpty());
    QVERIFY(ReadAll(basScreenshot::ScreenshotPath(3)).isEmpty());

    basScreenshot::TakeScreenshot(picScreenshot);
    QVERIFY(ReadAll(basScreenshot::ScreenshotPath(4)).startsWith("\xFF\xD8"));
    // Two touched files plus two screenshots.
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files).size(), 4);
    QVERIFY(m_boxes.isEmpty());
    // The path is InstallPath, "/screen", the number and ".jpg".
    QCOMPARE(basScreenshot::ScreenshotPath(4), m_folder.path() + QStringLiteral("/screen4.jpg"));
}

void tst_Screenshot::savedPicture_hasScreenSize()
{
    QImage picScreenshot;
    basScreenshot::TakeScreenshot(picScreenshot);
    // TakeScreenshot hands the captured picture back through its argument, at physical pixel size.
    QCOMPARE(picScreenshot.size(), ScreenPixels());

    // The folder is empty after init, so the first screenshot takes number 1.
    const jpegcheck::DecodedJpeg decoded = jpegcheck::DecodeJpeg(ReadAll(basScreenshot::ScreenshotPath(1)));
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(QSize(decoded.width, decoded.height), ScreenPixels());
    QCOMPARE(decoded.components, 3);
    QCOMPARE(decoded.scanBlocksPerMcu, 3); // 1 x 1 sampling for all three
    QVERIFY(jpegcheck::Psnr(picScreenshot, decoded.picture) > 25.0);
}

// Whatever has a screenshot's name takes its number: the next free number gets the picture, and
// the one after that the next press.
void tst_Screenshot::takenByAnyKindOfEntry_skipsToNextNumber_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("a dangling link") << QStringLiteral("dangling");
    QTest::newRow("a FIFO") << QStringLiteral("fifo");
    QTest::newRow("a file nobody may read") << QStringLiteral("unreadable");
}

void tst_Screenshot::takenByAnyKindOfEntry_skipsToNextNumber()
{
    QFETCH(QString, kind);
    const QByteArray taken = QFile::encodeName(basScreenshot::ScreenshotPath(1));
    // Each kind is made under number 1 with POSIX calls: a folder, a link to a path that does not
    // exist, a FIFO, and a file of mode 0; close(open(...)) also fails when open returns -1.
    if (kind == QLatin1String("folder"))
        QVERIFY(::mkdir(taken.constData(), 0700) == 0);
    else if (kind == QLatin1String("dangling"))
        QVERIFY(::symlink("/nonexistent/screen", taken.constData()) == 0);
    else if (kind == QLatin1String("fifo"))
        QVERIFY(::mkfifo(taken.constData(), 0600) == 0);
    else
        QVERIFY(::close(::open(taken.constData(), O_CREAT | O_WRONLY, 0)) == 0);
    QImage picScreenshot;

    basScreenshot::TakeScreenshot(picScreenshot);
    basScreenshot::TakeScreenshot(picScreenshot);

    // None of these kinds counts as an error: the name is passed over without a box.
    QVERIFY(m_boxes.isEmpty());
    QVERIFY(ReadAll(basScreenshot::ScreenshotPath(2)).startsWith("\xFF\xD8"));
    // The second press moves on from 2 to 3.
    QVERIFY(ReadAll(basScreenshot::ScreenshotPath(3)).startsWith("\xFF\xD8"));
}

// Only "no such file" makes a name free. A lookup that fails otherwise is shown, and nothing is
// written under a name that was never found free.
void tst_Screenshot::nameThatCannotBeLookedUp_errorBoxNoFile_data()
{
    QTest::addColumn<QString>("installPath"); // "<folder>" stands for the test's folder
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("prompt"); // the start of the box's text
    // A 300-character name is longer than the 255-byte limit of common Linux filesystems, so the
    // lookup fails with a name-too-long error rather than "no such file".
    QTest::newRow("a name too long") << QStringLiteral("<folder>/") + QString(300, QLatin1Char('n')) << "none"
                                     << "Err - 75Path/File access error: ";
    // plain is a file, so looking up a name inside it fails with "not a directory".
    QTest::newRow("a file where the folder should be") << "<folder>/plain"
                                                       << "file"
                                                       << "Err - 76Path not found: ";
    // loop is a link to itself, so resolving it fails with too many levels of links.
    QTest::newRow("a loop of links") << "<folder>/loop"
                                     << "loop"
                                     << "Err - 75Path/File access error: ";
    // Mode 0600 grants no search permission, so no name inside can be looked up.
    QTest::newRow("a folder that cannot be searched") << "<folder>/closed"
                                                      << "closed"
                                                      << "Err - 70Permission denied: ";
}

void tst_Screenshot::nameThatCannotBeLookedUp_errorBoxNoFile()
{
    QFETCH(QString, installPath);
    QFETCH(QString, setUp);
    QFETCH(QString, prompt);
    installPath.replace(QStringLiteral("<folder>"), m_folder.path());
    const QByteArray native = QFile::encodeName(installPath);
    // Root passes permission checks, so the lookup would succeed and the case would prove nothing.
    if (setUp == QLatin1String("closed") && ::geteuid() == 0)
        QSKIP("root searches every folder");
    if (setUp == QLatin1String("file"))
        Touch(installPath);
    else if (setUp == QLatin1String("loop"))
        QVERIFY(::symlink(native.constData(), native.constData()) == 0);
    else if (setUp == QLatin1String("closed"))
        QVERIFY(::mkdir(native.constData(), 0600) == 0);
    // Set after the set-up, so the install path leads into the prepared entry.
    basExplorer::InstallPath = installPath;
    QImage picScreenshot;

    // Two presses, each failing its lookup on number 1 and showing its own box rather than moving
    // on to a later number.
    basScreenshot::TakeScreenshot(picScreenshot);
    basScreenshot::TakeScreenshot(picScreenshot);

    // Restored before the checks below, which return early on failure, so the folder can still be
    // entered and removed afterwards.
    if (setUp == QLatin1String("closed"))
        ::chmod(native.constData(), 0700);
    QCOMPARE(m_boxes.size(), 2);
    for (const gui::MessageBoxRequest &box : std::as_const(m_boxes)) {
        QCOMPARE(box.title, QStringLiteral("Error in TakeScreenshot()"));
        QCOMPARE(box.style, int(gui::MB_ICONSTOP));
        QVERIFY2(box.prompt.startsWith(prompt), qPrintable(box.prompt));
        // The box names the screenshot's path and what the system said of it.
        QVERIFY2(box.prompt.contains(basScreenshot::ScreenshotPath(1) + QStringLiteral(": ")), qPrintable(box.prompt));
    }
    // No entry of any kind named *.jpg was created in the test folder.
    QCOMPARE(QDir(m_folder.path()).entryList(QStringList {QStringLiteral("*.jpg")}, QDir::AllEntries), QStringList());
}

void tst_Screenshot::unwritableFolder_errorBox()
{
    // The folder does not exist after init: the lookup reports "no such file", the name counts as
    // free, and only the write fails.
    basExplorer::InstallPath = m_folder.filePath(QStringLiteral("missing"));
    QImage picScreenshot;
    basScreenshot::TakeScreenshot(picScreenshot);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].title, QStringLiteral("Error in TakeScreenshot()"));
    // Unlike the lookup errors, this prompt carries no path, so it is compared whole.
    QCOMPARE(m_boxes[0].prompt, QStringLiteral("Err - 76Path not found"));
    QCOMPARE(m_boxes[0].style, int(gui::MB_ICONSTOP));
}

// The launcher window's "Screenshot" button hides the window, takes the screenshot and shows the
// window again; this stand-in window does the same.
void tst_Screenshot::launcherButton_windowNotInPicture()
{
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(255, 0, 255));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    // The rectangle from (1400, 700) to (1800, 1000) has to lie on the screen for the magenta
    // counts to see the window.
    window.setGeometry(1400, 700, 400, 300); // clear of the tray host at the top left
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The retried check below waits until the window is painted: more than half of the 400 x 300
    // area, over 60000 pixels, must be magenta.
    const QRect area = window.frameGeometry();

    // Shown, the window is on the screen.
    QTRY_VERIFY(MagentaPixels(basScreenshot::CaptureWindow(), area) > area.width() * area.height() / 2);

    // Hidden before the shot, as the launcher button does.
    window.hide();
    QImage picScreenshot;
    basScreenshot::TakeScreenshot(picScreenshot);
    window.show();

    // Checked in the returned picture and in the saved file, so neither may show the window.
    QCOMPARE(MagentaPixels(picScreenshot, area), 0);
    const jpegcheck::DecodedJpeg decoded = jpegcheck::DecodeJpeg(ReadAll(basScreenshot::ScreenshotPath(1)));
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(MagentaPixels(decoded.picture, area), 0);
    QVERIFY(window.isVisible());
}

// QTEST_MAIN creates the application object the QWidget needs; the JPEG tests use the GUI-less
// main.
QTEST_MAIN(tst_Screenshot)
#include "tst_screenshot.moc"
