#include "launcher/access/PageOpening.h"

#include "launcher/access/BrowserPrestart.h"
#include "launcher/access/GameRequests.h"

#include "common/basic/ProgramFolder.h"
#include "common/basic/RuntimeError.h"
#include "common/basic/WritableFolder.h"
#include "common/gui/MessageBox.h"
#include "common/platform/shell/Shell.h"
#include "common/platform/windows/WindowMessages.h"
#include "common/protocol/Protocol.h"
#include "launcher/base/basExplorer.h"
#include "launcher/messaging/BrowserLink.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

namespace launcher::basExplorer {
namespace {

// How often the started browser is looked for: its window is found soon after it appears.
constexpr int LookIntervalMs = 20;

const QString BrowserNotStartedTitle = QStringLiteral("Tarvel Browser");
const QString BrowserNotStartedText = QStringLiteral("The game browser could not be started: ");
const QString BrowserCheckText = QStringLiteral(
    "\r\n\r\nCheck that the program tvb is installed beside the launcher, then try again.");

enum class WaitOutcome { Found, TimedOut, BrowserEnded, Ending };

// Looks for the browser's window again and again; the launcher's own messages run in between. A
// started browser that ends before its window appears ends the wait at once.
WaitOutcome waitForBrowserWindow(const platform::StartedProgram &browser)
{
    QElapsedTimer clock;
    clock.start();
    while (!platform::FindWindow(protocol::BrowserStatusTitle)) {
        if (!browser.isRunning())
            return WaitOutcome::BrowserEnded;
        if (clock.elapsed() >= BrowserWaitLimitMs)
            return WaitOutcome::TimedOut;
        QEventLoop loop;
        QTimer::singleShot(LookIntervalMs, &loop, &QEventLoop::quit);
        // exec() refuses to run once the application is quitting.
        if (loop.exec() != 0)
            return WaitOutcome::Ending;
    }
    return WaitOutcome::Found;
}

void reportBrowserNotStarted(const QString &why)
{
    gui::ShowMessageBox(BrowserNotStartedText + why + BrowserCheckText, gui::MB_ICONINFORMATION,
                        BrowserNotStartedTitle);
}

bool sendBrowser(BrowserLink *link, const QString &text, int code)
{
    if (!link)
        throw basic::RuntimeError(basic::ErrObjectRequired, QStringLiteral("Object required"));
    return link->SendBrowser(text, code);
}

QString timeStamp()
{
    const QLocale locale = QLocale::system();
    // The long time format without its time zone, as a clock shows it.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));
    const QDateTime now = QDateTime::currentDateTime();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(now.time(), timeFormat.trimmed());
}

} // namespace

bool LoadUrlInBrowser(BrowserLink *link, BrowserPrestart *prestart, const QString &address, int,
                      const QString &postData, const QString &)
{
    try {
        if (prestart)
            prestart->Used();
        // A browser started ahead that is still on its way: this login waits for it. Should it end
        // first, the login starts one as it would have without it.
        if (const platform::StartedProgram *ahead = prestart ? prestart->Starting() : nullptr) {
            switch (waitForBrowserWindow(*ahead)) {
            case WaitOutcome::Found:
            case WaitOutcome::BrowserEnded:
                break;
            case WaitOutcome::TimedOut:
                reportBrowserNotStarted(QStringLiteral("its window did not appear within 30 seconds."));
                return false;
            case WaitOutcome::Ending:
                return false;
            }
        }
        if (!platform::FindWindow(protocol::BrowserStatusTitle)) {
            const QString program = basic::ProgramFolder() + QStringLiteral("/tvb");
            // Nothing to wait for when it is missing or does not start.
            if (!QFileInfo(program).isFile()) {
                reportBrowserNotStarted(program + QStringLiteral(" is missing."));
                return false;
            }
            const platform::StartedProgram browser = platform::StartProgram(program, {QStringLiteral("-wait")});
            if (!browser) {
                reportBrowserNotStarted(program + QStringLiteral(" cannot be run."));
                return false;
            }
            switch (waitForBrowserWindow(browser)) {
            case WaitOutcome::Found:
                break;
            case WaitOutcome::TimedOut:
                reportBrowserNotStarted(QStringLiteral("its window did not appear within 30 seconds."));
                return false;
            case WaitOutcome::BrowserEnded:
                reportBrowserNotStarted(QStringLiteral("it ended before its window appeared."));
                return false;
            case WaitOutcome::Ending:
                return false;
            }
        }
        // A browser that did not take the caption will not take the page: one box says so.
        if (sendBrowser(link, CaptionAndIconText(), protocol::CopyDataCode::CaptionAndIcon))
            sendBrowser(link, address + QLatin1Char(';') + postData, protocol::CopyDataCode::OpenPage);
    } catch (const basic::RuntimeError &error) {
        gui::ShowMessageBox(basic::ErrText(error), gui::MB_ICONSTOP, QStringLiteral("Error in LoadUrl()"));
    }
    return true;
}

QString LogEntry(const QString &text)
{
    return timeStamp() + QStringLiteral("\r\n") + QString(75, QLatin1Char('-')) + QStringLiteral("\r\n")
           + GameRequests::MaskPasswords(text) + QStringLiteral("\r\n");
}

void WriteLog(const QString &text)
{
    if (!DebugMode)
        return;
    QFile file(basic::WritableDataFolder() + QStringLiteral("/logged.log"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw basic::RuntimeError(basic::ErrPathFileAccess, QStringLiteral("Path/File access error"));
    const QByteArray entry = LogEntry(text).toUtf8();
    if (file.write(entry) != entry.size() || !file.flush())
        throw basic::RuntimeError(basic::ErrDeviceIo, QStringLiteral("Device I/O error"));
}

} // namespace launcher::basExplorer
