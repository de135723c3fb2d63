#pragma once

// Driving the test's display as a player would: finding a program's tray icon and clicking it with
// xdotool.
#include <QElapsedTimer>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

namespace desktop {

inline QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Clicks into the box at that point of the window, replaces its text with the text, typed, and
// presses Enter.
inline void typeIntoBox(const QString &window, const QPoint &box, const QString &text)
{
    const QString xdotool = QStringLiteral("xdotool");
    run(xdotool, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    run(xdotool, {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(box.x()),
                  QString::number(box.y()), QStringLiteral("click"), QStringLiteral("1")});
    run(xdotool, {QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
    run(xdotool, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    run(xdotool, {QStringLiteral("key"), QStringLiteral("Return")});
}

// The windows an xdotool search finds. A window that goes while the search walks the windows (a
// tooltip, a menu) ends xdotool with an X error and nothing printed: such a search is made again.
inline QStringList searchWindows(const QStringList &arguments)
{
    for (int attempt = 0;; ++attempt) {
        QProcess process;
        process.start(QStringLiteral("xdotool"), QStringList {QStringLiteral("search")} + arguments);
        process.waitForFinished(10000);
        const bool cut = process.readAllStandardError().contains("X Error");
        if (!cut || attempt == 4)
            return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
}

inline QStringList visibleWindows(const QString &className)
{
    return searchWindows({"--onlyvisible", "--classname", className});
}

// The mapped windows of that process.
inline QStringList visibleWindowsOf(qint64 pid)
{
    return searchWindows({"--onlyvisible", "--pid", QString::number(pid)});
}

inline QString geometry(const QString &window)
{
    return run("xdotool", {"getwindowgeometry", window}).section('\n', 1);
}

// The program's tray icon: its small mapped window. The tray host maps an icon and then docks it,
// so an icon counts only once it stays where it is between two looks.
inline QString trayIcon(const QString &className, int timeoutMs = 15000)
{
    static const QRegularExpression size(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
    QString previous, previousGeometry;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QString found, foundGeometry;
        for (const QString &window : visibleWindows(className)) {
            const QString where = geometry(window);
            const QRegularExpressionMatch match = size.match(where);
            if (match.hasMatch() && match.captured(1).toInt() <= 64 && match.captured(2).toInt() <= 64) {
                found = window;
                foundGeometry = where;
                break;
            }
        }
        if (!found.isEmpty() && found == previous && foundGeometry == previousGeometry)
            return found;
        previous = found;
        previousGeometry = foundGeometry;
        QTest::qWait(200);
    }
    return {};
}

// Waits until the condition holds in two looks in a row, 200 ms apart: windows on the test display
// are mapped, docked and moved by the tray host, so one look can catch a passing state.
template <typename Condition>
bool waitSteadily(Condition condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    bool before = false;
    while (clock.elapsed() < timeoutMs) {
        const bool now = condition();
        if (now && before)
            return true;
        before = now;
        QTest::qWait(200);
    }
    return false;
}

// Whether the window is mapped without the window manager, as pop-up menus and tooltips are.
inline bool overrideRedirect(const QString &window)
{
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
        .contains(QStringLiteral("Override Redirect State: yes"));
}

// Right-clicks the icon and waits for the pop-up menu to be mapped: a new pop-up window of the
// program, not any window that happens to appear meanwhile (a window of a slow start).
inline bool openTrayMenu(const QString &className, const QString &icon, int timeoutMs = 10000)
{
    const QStringList before = visibleWindows(className);
    run("xdotool", {"mousemove", "--window", icon, "4", "4", "click", "3"});
    const bool mapped = QTest::qWaitFor(
        [&] {
            for (const QString &window : visibleWindows(className)) {
                if (!before.contains(window) && overrideRedirect(window))
                    return true;
            }
            return false;
        },
        timeoutMs);
    if (mapped)
        QTest::qWait(200);
    return mapped;
}

// Presses the keys that open a submenu of the open menu and waits for it to be mapped.
inline bool openSubmenu(const QString &className, const QStringList &keys, int timeoutMs = 10000)
{
    const qsizetype before = visibleWindows(className).size();
    run("xdotool", QStringList {"key"} + keys);
    return QTest::qWaitFor([&] { return visibleWindows(className).size() > before; }, timeoutMs);
}

inline QString windowName(const QString &window)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window});
}

// The visible window of the process with exactly that title.
inline QString windowTitled(qint64 pid, const QString &title)
{
    for (const QString &window : visibleWindowsOf(pid)) {
        if (windowName(window) == title)
            return window;
    }
    return {};
}

// The process's mapped windows, one "id name geometry" line each: what a failed check saw.
inline QString describeWindowsOf(qint64 pid)
{
    QStringList lines;
    for (const QString &window : visibleWindowsOf(pid))
        lines << window + QLatin1Char(' ') + windowName(window) + QLatin1Char(' ') + geometry(window).trimmed();
    return lines.isEmpty() ? QStringLiteral("no window mapped") : lines.join(QStringLiteral("; "));
}

} // namespace desktop
