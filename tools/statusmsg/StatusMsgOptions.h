#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace statusmsg {

// On a message with `code`, the listener answers with the registered message carrying the next of
// `replies`, in turn.
struct AnswerRule
{
    std::int32_t code = 0;
    QList<std::int32_t> replies;
};

struct Options
{
    bool listen = false;
    QString title;

    // Sending.
    QString messageName;
    std::int32_t code = 0;
    std::int32_t lParam = 0;
    bool copyData = false;
    QString text;
    std::int32_t dataKind = 100;
    int timeoutMs = 5000;

    // Listening.
    QList<AnswerRule> answers;
    QString answerTo;
    std::int32_t result = 0;
    int count = 0; // stop after this many messages; 0: until interrupted
};

struct ParsedOptions
{
    std::optional<Options> options;
    QString error; // a usage error, printed with a hint to --help
    QString output; // --help or --version text, printed and exited with 0
};

ParsedOptions ParseOptions(const QStringList &arguments);

} // namespace statusmsg
