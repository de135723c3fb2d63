// The launcher's screenshot on a Wayland compositor (headless weston, started by main() before the
// application picks its platform): the compositor keeps the screen's pixels to itself, so a
// screenshot is refused with a box that says why, and nothing is saved; never an empty or black
// picture.
#include "tests/support/BoxRecorder.h"
#include "tests/support/WestonSession.h"

#include "common/basic/RuntimeError.h"
#include "common/gui/DesktopLimits.h"
#include "launcher/base/basExplorer.h"
#include "launcher/screenshot/basScreenshot.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace launcher;

// Runs against the compositor only when main() found and started it; the constructor's flag
// carries that, and without it every test is skipped.
class tst_WaylandScreenshot : public QObject
{
    Q_OBJECT

public:
    explicit tst_WaylandScreenshot(bool onCompositor) : m_onCompositor(onCompositor) { }

private slots:
    void initTestCase();
    void desktopLimits_tellWhatTheCompositorKeeps();
    void captureWindow_throwsInsteadOfEmptyPicture_data();
    void captureWindow_throwsInsteadOfEmptyPicture();
    void takeScreenshot_boxSaysWhy_nothingSaved();

private:
    bool m_onCompositor = false;
    // Deleted with the test object; made the install path so the last test can see whether
    // anything was saved there.
    QTemporaryDir m_folder;
};

void tst_WaylandScreenshot::initTestCase()
{
    // A skip in initTestCase skips every test of the class; the message names what WestonSession
    // reports as missing.
    if (!m_onCompositor)
        QSKIP(qPrintable(QStringLiteral("needs ") + WestonSession::missing()));
    // Makes sure the application connected to the compositor and did not start on another
    // platform, which the other tests rely on.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QVERIFY(m_folder.isValid());
    // Must be set before any screenshot is taken; the folder starts empty.
    basExplorer::InstallPath = m_folder.path();
}

void tst_WaylandScreenshot::desktopLimits_tellWhatTheCompositorKeeps()
{
    QVERIFY(!gui::DesktopLimits::CanPlaceWindows());
    QVERIFY(!gui::DesktopLimits::CanGrabScreen());
    QVERIFY(gui::DesktopLimits::ScreenGrabRefusedText().contains(QLatin1String("Wayland")));
}

void tst_WaylandScreenshot::captureWindow_throwsInsteadOfEmptyPicture_data()
{
    QTest::addColumn<bool>("ofWindow");
    // false passes a null widget, which asks for the screen; true passes a shown window.
    QTest::newRow("the screen") << false;
    QTest::newRow("a window") << true;
}

void tst_WaylandScreenshot::captureWindow_throwsInsteadOfEmptyPicture()
{
    QFETCH(bool, ofWindow);
    QWidget window;
    window.resize(200, 100);
    if (ofWindow) {
        window.show();
        // Waits for the window to be exposed, so a refusal cannot come from a window not yet
        // shown.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    try {
        const QImage picture = basScreenshot::CaptureWindow(ofWindow ? &window : nullptr);
        // Any returned picture fails the test, with its size in the message.
        QFAIL(qPrintable(QStringLiteral("a picture of %1x%2").arg(picture.width()).arg(picture.height())));
    } catch (const basic::RuntimeError &error) {
        QCOMPARE(error.number(), int(basic::ErrPermissionDenied));
        QVERIFY(error.description().contains(gui::DesktopLimits::ScreenGrabRefusedText()));
    }
}

void tst_WaylandScreenshot::takeScreenshot_boxSaysWhy_nothingSaved()
{
    // Records each box shown while it lives.
    BoxRecorder boxes;
    // Filled green so the test can tell the picture was left untouched.
    QImage picScreenshot(4, 4, QImage::Format_RGB32);
    picScreenshot.fill(Qt::green);

    basScreenshot::TakeScreenshot(picScreenshot);

    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Error in TakeScreenshot()"));
    QCOMPARE(boxes[0].style, int(gui::MB_ICONSTOP));
    // The whole prompt must match, with the refusal text after the error number and description.
    QCOMPARE(boxes[0].prompt,
             QStringLiteral("Err - 70Permission denied: ") + gui::DesktopLimits::ScreenGrabRefusedText());
    QVERIFY(boxes[0].prompt.contains(QLatin1String("screenshot tool")));
    QVERIFY(QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // The hub's picture keeps what it had.
    QCOMPARE(picScreenshot.pixelColor(0, 0), QColor(Qt::green));
}

int main(int argc, char *argv[])
{
    // The compositor first: the application connects to it as it starts.
    WestonSession compositor;
    // Empty means weston can run here.
    const bool onCompositor = WestonSession::missing().isEmpty();
    if (onCompositor) {
        if (!compositor.start(QDir::current().filePath(QStringLiteral("wayland"))))
            qFatal("weston did not start");
        compositor.useInThisProcess();
    } else {
        // Lets QApplication start without a compositor; initTestCase then skips every test.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 0;
    {
        // Scoped so the application ends before the compositor, which was made first and so is
        // destroyed after it.
        QApplication app(argc, argv);
        tst_WaylandScreenshot test(onCompositor);
        result = QTest::qExec(&test, argc, argv);
    }
    return result;
}

#include "tst_wayland_screenshot.moc"
