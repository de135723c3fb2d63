#pragma once

#include <QObject>
#include <QString>
#include <QWebEnginePage>

class QWebEngineLoadingInfo;

namespace webbrowser {

class WebBrowser;

// Keeps a page view (a tab, the launcher's news panel) from going blank. A load that fails without a page of the site's
// (nothing answered, or a server error) shows the failure page instead; a page whose renderer
// process died is loaded again, at most MaxReloads times in a row, and then shows the failure page
// with the reason. The row ends with a load of the window's own that succeeds; the reloads made
// here do not end it, or a page that kills its renderer each time would be reloaded for ever.
class PageRecovery final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageRecovery)

public:
    static constexpr int MaxReloads = 2;

    explicit PageRecovery(WebBrowser *browser);

    // True while the tab shows the failure page (or is about to).
    bool ShowsFailure() const { return !m_failedAddress.isEmpty(); }
    // The address the failure page stands for.
    QString FailedAddress() const { return m_failedAddress; }
    // True for the navigation that puts the failure page in: the page window does not take it for
    // one of its own.
    bool IsFailurePageNavigation(const QString &url) const;

private:
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void rendererEnded(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);
    void showFailure(const QString &address, const QString &reason);

    WebBrowser *m_browser = nullptr;
    int m_reloads = 0;
    bool m_reloading = false;
    QString m_failedAddress;
};

} // namespace webbrowser
