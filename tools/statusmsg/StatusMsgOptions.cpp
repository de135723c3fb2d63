/*
 * Builds the statusmsg command line with QCommandLineParser and turns it into Options, or into
 * help text, or into one usage error. Options that belong to the other mode are rejected first.
 * Then the window title is taken from --listen or from the single positional argument. Numbers,
 * text sources and answer rules are validated last. The result holds exactly one of options, error
 * or output, and the first failure found returns at once.
 */
#include "tools/statusmsg/StatusMsgOptions.h"

#include "common/protocol/Protocol.h"
#include <QCommandLineParser>
#include <QFile>

namespace statusmsg {
namespace {

// Shown by --help. The listed exit statuses are the ExitCode values that main returns.
const char *const Description = R"(Sends one window message to a status window of the Tarvel programs and prints the
window's answer, or listens as a status window and prints every message that arrives.

Send (default: the registered message MSG_TESTMESSAGE with code 0):
  statusmsg "Tarvel Status Bar" --code 55
  statusmsg "Tarvel Status Bar" --text "Woot" --code 400
Prints "result N" (the window procedure's answer). Exit status: 0 delivered, 1 usage error,
2 no window of that title, 3 no answer in time, 4 any other failure.

Listen:
  statusmsg --listen "Tarvel Status Bar" --answer 400=400,401
Prints one line per message (UTF-8, "\" and control characters escaped):
  registered message=0xFF5A name=MSG_TESTMESSAGE code=55 lparam=0
  copydata code=400 kind=100 bytes=8 text=Woot
Runs until interrupted, or until --count messages have arrived.)";

std::optional<std::int32_t> toInt32(const QString &text)
{
    bool ok = false;
    // Base 0 accepts C prefixes: "0x1F" is 31, "010" is 8. Values outside int32 are rejected even
    // when they fit in qlonglong.
    const qlonglong value = text.toLongLong(&ok, 0);
    if (!ok || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return std::int32_t(value);
}

// "CODE=R1[,R2...]"
std::optional<AnswerRule> parseAnswer(const QString &text)
{
    // Rejects both a missing "=" and an empty code, as in "=5".
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return std::nullopt;
    AnswerRule rule;
    const auto code = toInt32(text.left(equals));
    if (!code)
        return std::nullopt;
    rule.code = *code;
    // Each comma-separated reply must parse, so "400=" and "400=1,,2" are rejected as a whole.
    for (const QString &reply : text.mid(equals + 1).split(QLatin1Char(','))) {
        const auto value = toInt32(reply);
        if (!value)
            return std::nullopt;
        rule.replies.append(*value);
    }
    return rule;
}

} // namespace

ParsedOptions ParseOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(Description));
    // Lets single-dash words such as -code be read as long options instead of clustered short
    // ones.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption code(QStringLiteral("code"), QStringLiteral("The code (wParam). Default 0."),
                                  QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption message(
        QStringLiteral("message"), QStringLiteral("Send the registered message of this name. Default MSG_TESTMESSAGE."),
        QStringLiteral("name"), protocol::TestMessageName);
    const QCommandLineOption lParam(QStringLiteral("lparam"),
                                    QStringLiteral("The registered message's lParam. Default 0."), QStringLiteral("n"),
                                    QStringLiteral("0"));
    const QCommandLineOption text(QStringLiteral("text"), QStringLiteral("Send a copy-data message with this text."),
                                  QStringLiteral("text"));
    const QCommandLineOption textFile(QStringLiteral("text-file"),
                                      QStringLiteral("Send a copy-data message with the text of this UTF-8 file."),
                                      QStringLiteral("file"));
    const QCommandLineOption kind(QStringLiteral("kind"), QStringLiteral("The copy-data data kind. Default 100."),
                                  QStringLiteral("n"), QStringLiteral("100"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("How long to wait for the answer. Default 5000."),
                                     QStringLiteral("ms"), QStringLiteral("5000"));
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Act as a status window of this title and print what arrives."),
                                    QStringLiteral("title"));
    const QCommandLineOption answer(
        QStringLiteral("answer"),
        QStringLiteral("While listening: on a message with code CODE, answer from inside its handling with "
                       "the registered message MSG_TESTMESSAGE and code R1, the next time R2, and so on in "
                       "turn. Repeatable."),
        QStringLiteral("CODE=R1[,R2...]"));
    const QCommandLineOption answerTo(QStringLiteral("answer-to"),
                                      QStringLiteral("The window the answers go to. Default \"Launcher Status Bar\"."),
                                      QStringLiteral("title"), protocol::LauncherStatusTitle);
    const QCommandLineOption result(QStringLiteral("result"),
                                    QStringLiteral("While listening: what the window procedure returns. Default 0."),
                                    QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption count(QStringLiteral("count"),
                                   QStringLiteral("While listening: stop after this many messages."),
                                   QStringLiteral("n"), QStringLiteral("0"));
    parser.addOptions(
        {help, code, message, lParam, text, textFile, kind, timeout, listen, answer, answerTo, result, count});
    parser.addPositionalArgument(QStringLiteral("title"), QStringLiteral("The window to send to (not with --listen)."),
                                 QStringLiteral("[title]"));

    ParsedOptions parsed;
    if (!parser.parse(arguments)) {
        parsed.error = parser.errorText();
        return parsed;
    }
    if (parser.isSet(help)) {
        parsed.output = parser.helpText();
        // Swaps the first occurrence of the program path in the help text for the plain name.
        if (!arguments.isEmpty()) // "Usage: statusmsg", not the whole path it was started by
            parsed.output.replace(parsed.output.indexOf(arguments.first()), arguments.first().size(),
                                  QStringLiteral("statusmsg"));
        return parsed;
    }

    const bool listening = parser.isSet(listen);
    // Defaults do not count as set for isSet, so only options actually typed conflict with
    // --listen.
    for (const QCommandLineOption *option : {&code, &message, &lParam, &text, &textFile, &kind, &timeout}) {
        if (listening && parser.isSet(*option)) {
            parsed.error = QStringLiteral("--%1 is for sending, not with --listen").arg(option->names().first());
            return parsed;
        }
    }
    for (const QCommandLineOption *option : {&answer, &answerTo, &result, &count}) {
        if (!listening && parser.isSet(*option)) {
            parsed.error = QStringLiteral("--%1 is for listening, only with --listen").arg(option->names().first());
            return parsed;
        }
    }

    Options options;
    const QStringList positional = parser.positionalArguments();
    options.listen = listening;
    // In listen mode the title comes from --listen's value, and any positional argument is an
    // error.
    if (options.listen) {
        options.title = parser.value(listen);
        if (!positional.isEmpty()) {
            parsed.error =
                QStringLiteral("--listen takes its title as its value; unexpected \"%1\"").arg(positional.first());
            return parsed;
        }
    } else if (positional.size() != 1) {
        parsed.error = positional.isEmpty() ? QStringLiteral("no window title given")
                                            : QStringLiteral("give exactly one window title");
        return parsed;
    } else {
        options.title = positional.first();
    }

    // Unset options yield their default strings, e.g. "0", so every call parses something. Only
    // the first bad option is reported, but all the calls still run.
    const auto number = [&](const QCommandLineOption &option, std::int32_t &into) {
        const auto value = toInt32(parser.value(option));
        if (!value && parsed.error.isEmpty())
            parsed.error = QStringLiteral("--%1 needs a 32-bit number, not \"%2\"")
                               .arg(option.names().first(), parser.value(option));
        into = value.value_or(0);
    };
    // Timeout and count go through int32 temporaries because Options keeps them as int.
    std::int32_t timeoutMs = 0;
    number(code, options.code);
    number(lParam, options.lParam);
    number(kind, options.dataKind);
    number(timeout, timeoutMs);
    number(result, options.result);
    std::int32_t countValue = 0;
    number(count, countValue);
    options.timeoutMs = timeoutMs;
    options.count = countValue;
    if (!parsed.error.isEmpty())
        return parsed;
    // Checked after parsing, so "-1" passes toInt32 and is caught here.
    if (options.timeoutMs < 0 || options.count < 0) {
        parsed.error = QStringLiteral("--timeout and --count cannot be negative");
        return parsed;
    }

    options.messageName = parser.value(message);
    if (parser.isSet(text) && parser.isSet(textFile)) {
        parsed.error = QStringLiteral("give --text or --text-file, not both");
        return parsed;
    }
    // copyData switches sending from a registered message to WM_COPYDATA, with text from exactly
    // one of the two options.
    options.copyData = parser.isSet(text) || parser.isSet(textFile);
    if (parser.isSet(text))
        options.text = parser.value(text);
    if (parser.isSet(textFile)) {
        QFile file(parser.value(textFile));
        if (!file.open(QIODevice::ReadOnly)) {
            parsed.error = QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString());
            return parsed;
        }
        // The file's bytes are decoded as UTF-8 whole, with no trimming of a final newline.
        options.text = QString::fromUtf8(file.readAll());
    }

    // Rules keep the order they were given in, which decides which one answers a repeated code.
    for (const QString &rule : parser.values(answer)) {
        const auto parsedRule = parseAnswer(rule);
        if (!parsedRule) {
            parsed.error = QStringLiteral("--answer needs CODE=R1[,R2...], not \"%1\"").arg(rule);
            return parsed;
        }
        options.answers.append(*parsedRule);
    }
    options.answerTo = parser.value(answerTo);
    // options is set only on success; every earlier return leaves it empty with error or output
    // filled.
    parsed.options = options;
    return parsed;
}

} // namespace statusmsg
