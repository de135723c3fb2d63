#include "launcher/screenshot/basScreenshot.h"

#include "common/basic/RuntimeError.h"
#include "common/basic/WritableFolder.h"
#include "common/gui/BasTray.h"
#include "common/gui/DesktopLimits.h"
#include "common/gui/MessageBox.h"
#include "launcher/base/basExplorer.h"
#include "launcher/screenshot/jpeg/FreeName.h"
#include "launcher/screenshot/jpeg/cJpeg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace launcher::basScreenshot {

QImage CaptureWindow(const QWidget *window)
{
    QScreen *screen = window ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        throw basic::RuntimeError(basic::ErrObjectRequired, QStringLiteral("Object required"));

    // Asking a compositor that keeps the screen to itself would give a null or black picture.
    if (!gui::DesktopLimits::CanGrabScreen())
        throw basic::RuntimeError(basic::ErrPermissionDenied,
                                  QStringLiteral("Permission denied: ") + gui::DesktopLimits::ScreenGrabRefusedText());
    QPixmap captured;
    if (!window) {
        captured = screen->grabWindow(0);
    } else {
        // The frame belongs to the window manager: take the frame's area of the screen.
        const QRect frame = window->frameGeometry().translated(-screen->geometry().topLeft());
        captured = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    }
    if (captured.isNull())
        throw basic::RuntimeError(basic::ErrDeviceIo,
                                  QStringLiteral("Device I/O error: ") + gui::DesktopLimits::ScreenGrabRefusedText());
    return captured.toImage().convertToFormat(QImage::Format_RGB32);
}

void WaitUntilMenusGone()
{
    // Other programs draw what a menu covered once it is gone: no event tells when they are done.
    constexpr int RedrawMs = 250;
    constexpr int LongestMs = 3000;
    const auto menuShown = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(), [](const QWidget *window) {
            return qobject_cast<const QMenu *>(window) && window->isVisible();
        });
    };
    const auto pause = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    };
    QElapsedTimer clock;
    clock.start();
    while (menuShown() && clock.elapsed() < LongestMs)
        pause(20);
    // This program's own windows are drawn again at once, not when their turn comes.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !qobject_cast<QMenu *>(window))
            window->repaint();
    }
    pause(RedrawMs);
}

QString ScreenshotPath(int number)
{
    return basExplorer::InstallPath + QStringLiteral("/screen") + QString::number(number) + QStringLiteral(".jpg");
}

void TakeScreenshot(QImage &picScreenshot)
{
    try {
        // Any entry takes its number, whatever its kind: a folder or a hidden file named like a
        // screenshot would otherwise be chosen again and again, and nothing would ever be saved.
        // The user's pictures folder is made by the first screenshot kept there; any other folder
        // is the user's choice and must exist.
        if (basExplorer::InstallPath == basic::UserPicturesFolder())
            QDir().mkpath(basExplorer::InstallPath);
        int number = 1;
        while (!jpeg::NameIsFree(ScreenshotPath(number))) {
            QCoreApplication::processEvents(); // other commands of the hub may run meanwhile
            ++number;
        }
        const QString path = ScreenshotPath(number);

        picScreenshot = CaptureWindow(nullptr);

        cJpeg jpeg;
        jpeg.SetQuality(50);
        jpeg.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
        // A screenshot that is not saved is said so, never lost in silence.
        if (jpeg.SampleHDC(picScreenshot, picScreenshot.width(), picScreenshot.height(), 0, 0) != 0)
            throw basic::RuntimeError(basic::ErrInvalidProcedureCall,
                                      QStringLiteral("Invalid procedure call or argument: the screen picture "
                                                     "cannot be sampled"));
        switch (jpeg.SaveFile(path)) {
        case 0:
            // Nothing on the screen shows that a picture was taken: the tray icon tells where it went.
            BasTray::ShowTrayMessage(QStringLiteral("Screenshot saved"), QDir::toNativeSeparators(path));
            break;
        case 2:
            // Taken between the name search and the save.
            throw basic::RuntimeError(basic::ErrFileAlreadyExists, QStringLiteral("File already exists: ") + path);
        default:
            throw basic::RuntimeError(basic::ErrInvalidProcedureCall,
                                      QStringLiteral("Invalid procedure call or argument: ") + path);
        }
    } catch (const basic::RuntimeError &error) {
        qWarning("No screenshot: %s", error.what());
        gui::ShowMessageBox(basic::ErrText(error), gui::MB_ICONSTOP, QStringLiteral("Error in TakeScreenshot()"));
    }
}

} // namespace launcher::basScreenshot
