#pragma once

#include <QString>
#include <QWebEnginePage>

class QWebEngineLoadingInfo;

namespace webbrowser {

// The page a tab or panel shows in place of one that cannot be shown. It is made here, never
// fetched: it names the address and what went wrong, and its "Try again" button opens the address
// anew.
namespace FailurePage {

// The page's title, which its tab shows.
QString Title();

// The whole document. Address and reason are plain text; the address is also the button's target.
QString Html(const QString &address, const QString &reason);

// True when the failed load leaves the tab with nothing of the site's worth showing: no answer at
// all, or a server error (5xx). A client error's page (4xx) is the site's own and stays, and a load
// that was stopped or replaced is no failure.
bool Replaces(const QWebEngineLoadingInfo &info);

// What went wrong, in words, for a failed load and for a page whose renderer process ended.
QString LoadReason(const QWebEngineLoadingInfo &info);
QString RendererReason(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);

} // namespace FailurePage
} // namespace webbrowser
