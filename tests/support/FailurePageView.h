#pragma once

// What a test sees of a page that went wrong in the real tvb: the failure page's "Try again" button
// on a picture of the frame, and the renderer processes that a test ends to make a page crash.

#include "tests/support/DesktopInput.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QString>

namespace failurepage {

// The failure page's button on a picture of the window: the rows of its blue (or the darker blue
// under the pointer) at least a button wide, in the window's coordinates; null when there is no
// block of a button's size. Short runs of blue elsewhere (the toolbar's and the tab's icons) do not count.
inline QRect tryAgainButton(const QString &window)
{
    constexpr int MinWidth = 150;
    constexpr int MinHeight = 30;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QImage picture = screen->grabWindow(window.toULongLong()).toImage().convertToFormat(QImage::Format_RGB32);
    const auto isButton = [](QRgb pixel) {
        const auto near = [pixel](int r, int g, int b) {
            return qAbs(qRed(pixel) - r) <= 6 && qAbs(qGreen(pixel) - g) <= 6 && qAbs(qBlue(pixel) - b) <= 6;
        };
        return near(0x2f, 0x6f, 0xd0) || near(0x25, 0x59, 0xa8);
    };
    QRect block;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width();) {
            int end = x;
            while (end < picture.width() && isButton(line[end]))
                ++end;
            // The white caption splits some rows: a row counts by its long runs.
            if (end - x >= MinWidth / 3)
                block |= QRect(x, y, end - x, 1);
            x = end + 1;
        }
    }
    if (block.width() < MinWidth || block.height() < MinHeight)
        return {};
    return block;
}

// The process's renderer processes among its descendants: started as "--type=renderer", or
// forked by the engine's zygote for renderers (the one without "--no-zygote-sandbox"), whose
// children keep its command line.
inline QList<qint64> renderers(qint64 root)
{
    QMultiHash<qint64, qint64> children;
    QHash<qint64, QString> commands;
    const QStringList lines = desktop::run(QStringLiteral("ps"),
                                           {QStringLiteral("-eo"), QStringLiteral("pid=,ppid=,args=")})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() < 3)
            continue;
        children.insert(fields[1].toLongLong(), fields[0].toLongLong());
        commands.insert(fields[0].toLongLong(), fields.mid(2).join(QLatin1Char(' ')));
    }
    const auto isRendererZygote = [&](qint64 pid) {
        const QString command = commands.value(pid);
        return command.contains(QLatin1String("--type=zygote"))
               && !command.contains(QLatin1String("--no-zygote-sandbox"));
    };
    QList<qint64> found;
    QList<qint64> pending {root};
    while (!pending.isEmpty()) {
        const qint64 parent = pending.takeFirst();
        for (const qint64 child : children.values(parent)) {
            pending.append(child);
            if (commands.value(child).contains(QLatin1String("--type=renderer"))
                || (isRendererZygote(parent) && isRendererZygote(child)))
                found.append(child);
        }
    }
    return found;
}

} // namespace failurepage
