#pragma once

// The desktop tools a test drives the real programs with (xdotool, xprop, ...): a test skips when one
// is not installed, and says which.

#include <QStandardPaths>
#include <QStringList>
#include <QTest>

#include <initializer_list>

namespace processtest {

// The tools of the list that are not installed, as a skip's reason ("needs xdotool and xprop"), or
// empty when all are.
inline QString missingTools(std::initializer_list<const char *> tools)
{
    QStringList names;
    bool missing = false;
    for (const char *tool : tools) {
        names << QLatin1String(tool);
        missing = missing || QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty();
    }
    if (!missing)
        return {};
    const QString last = names.takeLast();
    return QStringLiteral("needs ")
           + (names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last);
}

} // namespace processtest

// Skips the test function when one of the tools is missing.
#define SKIP_WITHOUT_TOOLS(...)                                                                                        \
    do {                                                                                                               \
        if (const QString missing = processtest::missingTools({__VA_ARGS__}); !missing.isEmpty())                      \
            QSKIP(qPrintable(missing));                                                                                \
    } while (false)
