#pragma once

#include "common/webbrowser/WebBrowser.h"

#include <QObject>
#include <QString>
#include <QWebEnginePage>

#include <functional>
#include <optional>

class QWebEngineLoadingInfo;

namespace webbrowser {

// Keeps a page view (a tab, the launcher's news panel) from going blank. A load that fails without a
// page of the site's (nothing answered, or a server error) shows the failure page instead; a page
// whose renderer process died is loaded again, at most MaxReloads times in a row, and then shows
// the failure page with the reason. The row ends with a load of the window's own that succeeds; the reloads made
// here do not end it, or a page that kills its renderer each time would be reloaded for ever.
//
// A page that came from a form post is never loaded again by itself, since that would send the form
// again (a login, an order): it shows the failure page at once, and its "Try again" asks first.
class PageRecovery final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageRecovery)

public:
    static constexpr int MaxReloads = 2;

    // Shows a message box and returns the answer (the program's own boxes).
    using MessageBoxShower = std::function<int(const QString &prompt, int style, const QString &title)>;

    explicit PageRecovery(WebBrowser *browser, MessageBoxShower showMessage = {});

    // True while the tab shows the failure page (or is about to).
    bool ShowsFailure() const { return !m_failedAddress.isEmpty(); }
    // The address the failure page stands for.
    QString FailedAddress() const { return m_failedAddress; }
    // True for the navigation that puts the failure page in: the page window does not take it for
    // one of its own.
    bool IsFailurePageNavigation(const QString &url) const;
    // True for a navigation from the failure page back to a posted page's address (its button, a
    // reload): it is to be cancelled, and the player is asked, once the engine's report is over,
    // whether to send the form again; yes sends it.
    bool HoldsBackResend(const QString &url, const QByteArray &postData);

private:
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void rendererEnded(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);
    void showFailure(const QString &address, const QString &reason);
    void askToResend(const QString &address, const WebBrowser::SentForm &form);
    void clearFailure();

    WebBrowser *m_browser = nullptr;
    MessageBoxShower m_showMessage;
    int m_reloads = 0;
    bool m_reloading = false;
    QString m_failedAddress;
    // The form the failed page was posted with.
    std::optional<WebBrowser::SentForm> m_failedForm;
    bool m_asking = false;
};

} // namespace webbrowser
