// statusmsg: speaks the status-window protocol of the Tarvel programs from a terminal.

#include "tools/statusmsg/MessageListener.h"
#include "tools/statusmsg/StatusMsgOptions.h"

#include "common/platform/windows/WindowFrame.h"
#include "common/platform/windows/WindowMessages.h"
#include "common/protocol/ProtocolText.h"
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// These values are the exit statuses documented in the help text.
enum ExitCode { Delivered = 0, UsageError = 1, NoWindow = 2, NoAnswer = 3, OtherFailure = 4 };

// [1] is written by the signal handler and [0] is watched by the event loop.
int signalPipe[2] = {-1, -1};

// It only writes one byte, which is async-signal-safe; the quit itself happens later in the event
// loop.
void onSignal(int)
{
    const char byte = 1;
    (void)!::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop, so that the window's endpoint file is removed on the way out.
void quitOnSignals(QCoreApplication &app)
{
    // If the pair cannot be made, the signals keep their default action, which ends the process
    // without the event loop's cleanup.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    // Parented to the application, which owns and deletes the notifier.
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    // Value-initialised, so sa_flags is 0.
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

int listen(QCoreApplication &app, const statusmsg::Options &options)
{
    quitOnSignals(app);
    // Lives on the stack until exec returns, so the window stays published while the loop runs.
    statusmsg::MessageListener listener(options, stdout, stderr);
    if (!listener.isListening()) {
        std::fprintf(stderr, "statusmsg: cannot listen as \"%s\": %s\n", qPrintable(options.title),
                     qPrintable(listener.error()));
        return OtherFailure;
    }
    QObject::connect(&listener, &statusmsg::MessageListener::finished, &app, &QCoreApplication::quit);
    std::fprintf(stderr, "statusmsg: listening as \"%s\"\n", qPrintable(options.title));
    std::fflush(stderr);
    // Returns 0 both after a signal and after --count is reached.
    return app.exec();
}

int send(const statusmsg::Options &options)
{
    // The window is looked up before sending so that a missing title gives NoWindow without
    // waiting for the timeout.
    const platform::WindowHandle window = platform::FindWindow(options.title);
    if (!window) {
        std::fprintf(stderr, "statusmsg: no window titled \"%s\"\n", qPrintable(options.title));
        return NoWindow;
    }
    platform::SendResult sent;
    const std::chrono::milliseconds bound(options.timeoutMs);
    if (options.copyData) {
        const protocol::CopyDataRecord record(options.text, options.dataKind);
        // Text too long for one copy-data message is reported as a usage error with exit status 1.
        if (record.record().cbData > platform::MaxCopyDataBytes) {
            std::fprintf(stderr, "statusmsg: the text is longer than a copy-data message carries\n");
            return UsageError;
        }
        sent = platform::TrySendMessage(window, platform::WM_COPYDATA, options.code, record.lParam(), bound);
    } else {
        const platform::UINT message = platform::RegisterWindowMessage(options.messageName);
        sent = platform::TrySendMessage(window, message, options.code, options.lParam, bound);
    }
    // Each send status maps to the exit code listed in the help text; any status not named here
    // gives OtherFailure.
    switch (sent.status) {
    case platform::SendStatus::Delivered:
        std::printf("result %lld\n", static_cast<long long>(sent.result));
        return Delivered;
    case platform::SendStatus::NoWindow:
        std::fprintf(stderr, "statusmsg: no window titled \"%s\"\n", qPrintable(options.title));
        return NoWindow;
    case platform::SendStatus::TimedOut:
        std::fprintf(stderr, "statusmsg: \"%s\" gave no answer within %d ms\n", qPrintable(options.title),
                     options.timeoutMs);
        return NoAnswer;
    default:
        std::fprintf(stderr, "statusmsg: %s\n", qPrintable(platform::SendStatusText(sent.status)));
        return OtherFailure;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Created before parsing, because QCoreApplication::arguments needs it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("statusmsg"));
    const statusmsg::ParsedOptions parsed = statusmsg::ParseOptions(QCoreApplication::arguments());
    // Help text goes to stdout with exit status 0.
    if (!parsed.output.isEmpty()) {
        std::fputs(qPrintable(parsed.output), stdout);
        return Delivered;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "statusmsg: %s\nTry \"statusmsg --help\".\n", qPrintable(parsed.error));
        return UsageError;
    }
    return parsed.options->listen ? listen(app, *parsed.options) : send(*parsed.options);
}
