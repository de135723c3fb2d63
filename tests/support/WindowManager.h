#pragma once

// A window manager on the test's display, for tests of what only a window manager does with a
// window (its frame, maximising, minimising, placement): openbox, started for the test and ended with
// it, and what it tells of a program's windows. It takes every window of the test's own display in
// hand while it runs.

#include "tests/support/DesktopInput.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

class WindowManager
{
public:
    WindowManager() = default;
    ~WindowManager() { stop(); }
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    // False when openbox or wmctrl is missing or the manager did not come up within 60 s.
    bool start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("wmctrl")).isEmpty())
            return false;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!m_process.waitForStarted(10000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            // Up once it names itself and has told the area that windows may take.
            if (desktop::run(QStringLiteral("wmctrl"), {QStringLiteral("-m")}).contains(QLatin1String("Openbox"))
                && !workArea().isEmpty())
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }

    // The mapped windows of the process with exactly that title.
    static QStringList windowsTitled(qint64 pid, const QString &title)
    {
        return desktop::searchWindows({QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
                                       QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
    }

    // The window's states as the manager keeps them (_NET_WM_STATE_MAXIMIZED_VERT ...).
    static QString states(const QString &window)
    {
        return desktop::run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")});
    }

    // The window's own (client) area on the screen; null when unknown. (xwininfo: xdotool reports
    // a framed window's place shifted by the frame.)
    static QRect clientGeometry(const QString &window)
    {
        static const QRegularExpression client(
            QStringLiteral("Absolute upper-left X:\\s+(-?\\d+).*Absolute upper-left Y:\\s+(-?\\d+).*Width:\\s+(\\d+).*"
                           "Height:\\s+(\\d+)"),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch place = client.match(
            desktop::run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}));
        if (!place.hasMatch())
            return {};
        return QRect(place.captured(1).toInt(), place.captured(2).toInt(), place.captured(3).toInt(),
                     place.captured(4).toInt());
    }

    // The window with the manager's frame around it, on the screen; empty when unknown.
    static QRect outerGeometry(const QString &window)
    {
        static const QRegularExpression extents(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
        const QRect place = clientGeometry(window);
        const QRegularExpressionMatch frame = extents.match(desktop::run(
            QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")}));
        if (place.isNull() || !frame.hasMatch())
            return {};
        const int left = frame.captured(1).toInt(), right = frame.captured(2).toInt();
        const int top = frame.captured(3).toInt(), bottom = frame.captured(4).toInt();
        return place.adjusted(-left, -top, right, bottom);
    }

    // The area of the desktop that windows may take (the screen without panels).
    static QRect workArea()
    {
        static const QRegularExpression area(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
        const QRegularExpressionMatch match = area.match(
            desktop::run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")}));
        return match.hasMatch() ? QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                                        match.captured(4).toInt())
                                : QRect();
    }

private:
    QProcess m_process;
};
