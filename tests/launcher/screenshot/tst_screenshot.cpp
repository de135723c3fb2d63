// Screenshots of the primary screen into the install folder (needs a display: Xvfb in the tests).

#include "tests/launcher/screenshot/LibJpegDecoder.h"
#include "common/gui/MessageBox.h"
#include "launcher/screenshot/basScreenshot.h"
#include "launcher/shell/basExplorer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace launcher;

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

QSize ScreenPixels()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen->geometry().size() * screen->devicePixelRatio();
}

// Pixels of a vivid magenta inside the area.
int MagentaPixels(const QImage &picture, const QRect &area)
{
    int count = 0;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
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
    void entryThePlainLookupMisses_nothingWrittenNoBox();
    void unwritableFolder_errorBox();
    void launcherButton_windowNotInPicture();

private:
    QTemporaryDir m_folder;
    QList<platform::MessageBoxRequest> m_boxes;
};

void tst_Screenshot::init()
{
    QVERIFY(m_folder.isValid());
    basExplorer::InstallPath = m_folder.path();
    m_boxes.clear();
    platform::SetMessageBoxPresenter([this](const platform::MessageBoxRequest &request) {
        m_boxes.append(request);
        return platform::IDOK;
    });
    QDir folder(m_folder.path());
    for (const QString &name : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        QFile::remove(folder.filePath(name));
        folder.rmdir(name);
    }
}

void tst_Screenshot::cleanup()
{
    platform::SetMessageBoxPresenter({});
}

void tst_Screenshot::numbersInUse_takesFirstFreeThenNext()
{
    Touch(basScreenshot::ScreenshotPath(1));
    Touch(basScreenshot::ScreenshotPath(3));
    QImage picScreenshot;

    basScreenshot::TakeScreenshot(picScreenshot);
    QVERIFY(ReadAll(basScreenshot::ScreenshotPath(2)).startsWith("\xFF\xD8"));
    QVERIFY(ReadAll(basScreenshot::ScreenshotPath(1)).isEmpty());
    QVERIFY(ReadAll(basScreenshot::ScreenshotPath(3)).isEmpty());

    basScreenshot::TakeScreenshot(picScreenshot);
    QVERIFY(ReadAll(basScreenshot::ScreenshotPath(4)).startsWith("\xFF\xD8"));
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files).size(), 4);
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(basScreenshot::ScreenshotPath(4), m_folder.path() + QStringLiteral("/screen4.jpg"));
}

void tst_Screenshot::savedPicture_hasScreenSize()
{
    QImage picScreenshot;
    basScreenshot::TakeScreenshot(picScreenshot);
    QCOMPARE(picScreenshot.size(), ScreenPixels());

    const jpegcheck::DecodedJpeg decoded = jpegcheck::DecodeJpeg(ReadAll(basScreenshot::ScreenshotPath(1)));
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(QSize(decoded.width, decoded.height), ScreenPixels());
    QCOMPARE(decoded.components, 3);
    QCOMPARE(decoded.scanBlocksPerMcu, 3); // 1 x 1 sampling for all three
    QVERIFY(jpegcheck::Psnr(picScreenshot, decoded.picture) > 25.0);
}

// A directory is no file to the plain lookup, so its name is chosen; the encoder then refuses to
// write over it: no file and no box.
void tst_Screenshot::entryThePlainLookupMisses_nothingWrittenNoBox()
{
    QVERIFY(QDir(m_folder.path()).mkdir(QStringLiteral("screen1.jpg")));
    QImage picScreenshot;
    basScreenshot::TakeScreenshot(picScreenshot);
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files), QStringList());
    QVERIFY(m_boxes.isEmpty());
}

void tst_Screenshot::unwritableFolder_errorBox()
{
    basExplorer::InstallPath = m_folder.filePath(QStringLiteral("missing"));
    QImage picScreenshot;
    basScreenshot::TakeScreenshot(picScreenshot);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].title, QStringLiteral("Error in TakeScreenshot()"));
    QCOMPARE(m_boxes[0].prompt, QStringLiteral("Err - 76Path not found"));
    QCOMPARE(m_boxes[0].style, int(platform::MB_ICONSTOP));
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
    window.setGeometry(1400, 700, 400, 300); // clear of the tray host at the top left
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect area = window.frameGeometry();

    // Shown, the window is on the screen.
    QTRY_VERIFY(MagentaPixels(basScreenshot::CaptureWindow(), area) > area.width() * area.height() / 2);

    window.hide();
    QImage picScreenshot;
    basScreenshot::TakeScreenshot(picScreenshot);
    window.show();

    QCOMPARE(MagentaPixels(picScreenshot, area), 0);
    const jpegcheck::DecodedJpeg decoded = jpegcheck::DecodeJpeg(ReadAll(basScreenshot::ScreenshotPath(1)));
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(MagentaPixels(decoded.picture, area), 0);
    QVERIFY(window.isVisible());
}

QTEST_MAIN(tst_Screenshot)
#include "tst_screenshot.moc"
