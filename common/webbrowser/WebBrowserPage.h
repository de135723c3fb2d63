#pragma once

#include <QWebEnginePage>

namespace webbrowser {

class WebBrowser;

// The engine page of one WebBrowser: hands the engine's questions (may this navigation go on,
// where does a new window go) to the control, which raises its events.
class WebBrowserPage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebBrowserPage)

public:
    WebBrowserPage(QWebEngineProfile *profile, WebBrowser *control);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    WebBrowser *m_control = nullptr;
};

} // namespace webbrowser
