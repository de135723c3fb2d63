#include "common/webbrowser/WebBrowserPage.h"

#include "common/webbrowser/WebBrowser.h"

namespace webbrowser {
namespace {

// The window-name script reports through the console: the engine delivers its messages in order
// with the request for the new window that follows them.
const QString WindowNameMarker = QStringLiteral("\x01tarvel-window-name:");
const QString SentFormMarker = QStringLiteral("\x01tarvel-sent-form:");

} // namespace

WebBrowserPage::WebBrowserPage(QWebEngineProfile *profile, WebBrowser *control)
    : QWebEnginePage(profile, control), m_control(control)
{
}

bool WebBrowserPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    return m_control->acceptNavigation(url, type, isMainFrame);
}

QWebEnginePage *WebBrowserPage::createWindow(WebWindowType)
{
    return m_control->createWindow();
}

void WebBrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                              int lineNumber, const QString &sourceID)
{
    if (message.startsWith(WindowNameMarker)) {
        m_control->noteOpenedWindow(message.mid(WindowNameMarker.size()));
        return;
    }
    if (message.startsWith(SentFormMarker)) {
        m_control->noteSentForm(message.mid(SentFormMarker.size()));
        return;
    }
    QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
}

} // namespace webbrowser
