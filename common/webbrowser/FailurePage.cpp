#include "common/webbrowser/FailurePage.h"

#include <QUrl>
#include <QWebEngineLoadingInfo>

namespace webbrowser::FailurePage {
namespace {

// The engine's code for a load that was stopped or replaced by another navigation.
constexpr int Aborted = -3;

// The engine's network errors that a player meets, in plain words; others keep the engine's name.
QString networkWords(int code)
{
    switch (code) {
    case -7:
    case -118:
        return QStringLiteral("The site took too long to answer.");
    case -100:
    case -101:
        return QStringLiteral("The connection to the site was broken off.");
    case -102:
        return QStringLiteral("The site refused the connection: nothing answers at this address.");
    case -105:
    case -137:
        return QStringLiteral("The site's name could not be found.");
    case -106:
        return QStringLiteral("This computer is not connected to the network.");
    case -109:
        return QStringLiteral("The site's address cannot be reached.");
    case -324:
        return QStringLiteral("The site closed the connection without sending anything.");
    default:
        return {};
    }
}

QString statusWords(int status)
{
    switch (status) {
    case 500:
        return QStringLiteral("Internal Server Error");
    case 502:
        return QStringLiteral("Bad Gateway");
    case 503:
        return QStringLiteral("Service Unavailable");
    case 504:
        return QStringLiteral("Gateway Timeout");
    default:
        return {};
    }
}

// Only addresses a link may open: a page made of another scheme gets no button.
bool canOpen(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file"));
}

} // namespace

QString Title()
{
    return QStringLiteral("Page not available");
}

QString Html(const QString &address, const QString &reason)
{
    const QUrl url(address);
    const QString shown = address.toHtmlEscaped();
    const QString button = canOpen(url) ? QStringLiteral("<a id=\"retry\" class=\"button\" href=\"%1\">Try again</a>")
                                              .arg(QString::fromLatin1(url.toEncoded()).toHtmlEscaped())
                                        : QString();
    // The button sits at the middle of the tab whatever the texts' lengths: the texts stand above it.
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title><style>"
               "html,body{margin:0;height:100%;background:#f4f6fa;color:#1e2633;"
               "font:15px/1.4 sans-serif}"
               "#text{position:fixed;left:10%;right:10%;bottom:calc(50% + 44px);text-align:center}"
               "h1{font-size:22px;margin:0 0 12px}"
               "p{margin:6px 0;overflow-wrap:anywhere}"
               "#address{font-family:monospace;color:#33527a}"
               ".button{position:fixed;left:50%;top:50%;transform:translate(-50%,-50%);box-sizing:border-box;"
               "width:220px;height:52px;line-height:52px;text-align:center;border-radius:6px;"
               "background:#2f6fd0;color:#fff;text-decoration:none;font-weight:bold;font-size:17px}"
               ".button:hover{background:#2559a8}"
               // A small panel (the launcher's news) has no room above the middle: the texts start at
               // the top and the button stands at the bottom.
               "@media (max-height:360px){body{font-size:13px}"
               "#text{position:static;padding:10px 10% 0}h1{font-size:17px;margin:0 0 4px}p{margin:2px 0}"
               ".button{top:auto;bottom:14px;transform:translateX(-50%);height:40px;line-height:40px;font-size:15px}}"
               "</style></head><body><div id=\"text\"><h1>%1</h1>"
               "<p id=\"address\">%2</p><p id=\"reason\">%3</p></div>%4</body></html>")
        .arg(Title().toHtmlEscaped(), shown, reason.toHtmlEscaped(), button);
}

bool Replaces(const QWebEngineLoadingInfo &info)
{
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return false;
    switch (info.errorDomain()) {
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
        return info.errorCode() >= 500;
    case QWebEngineLoadingInfo::NoErrorDomain:
        return false;
    default:
        return info.errorCode() != Aborted;
    }
}

QString LoadReason(const QWebEngineLoadingInfo &info)
{
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        const QString words = statusWords(info.errorCode());
        return QStringLiteral("The site answered with an error: HTTP %1%2.")
            .arg(info.errorCode())
            .arg(words.isEmpty() ? QString() : QStringLiteral(" ") + words);
    }
    const QString words = networkWords(info.errorCode());
    const QString name = info.errorString().isEmpty() ? QString::number(info.errorCode()) : info.errorString();
    return words.isEmpty() ? QStringLiteral("The page could not be loaded (%1).").arg(name)
                           : QStringLiteral("%1 (%2)").arg(words, name);
}

QString RendererReason(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    switch (status) {
    case QWebEnginePage::CrashedTerminationStatus:
        return QStringLiteral("The page crashed.");
    case QWebEnginePage::KilledTerminationStatus:
        // The system's out-of-memory killer ends a process the same way as a kill by hand.
        return QStringLiteral("The page was killed (by hand, or by the system when memory ran out).");
    case QWebEnginePage::AbnormalTerminationStatus:
        return QStringLiteral("The page stopped unexpectedly (exit code %1).").arg(exitCode);
    case QWebEnginePage::NormalTerminationStatus:
    default:
        return QStringLiteral("The page ended.");
    }
}

} // namespace webbrowser::FailurePage
