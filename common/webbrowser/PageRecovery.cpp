#include "common/webbrowser/PageRecovery.h"

#include "common/webbrowser/FailurePage.h"
#include "common/webbrowser/WebBrowser.h"

#include <QUrl>
#include <QWebEngineLoadingInfo>

namespace webbrowser {
namespace {

// The failure page goes in as a document of its own (setHtml), under a data address.
bool isFailurePageAddress(const QUrl &url)
{
    return url.scheme() == QLatin1String("data");
}

} // namespace

PageRecovery::PageRecovery(WebBrowser *browser) : QObject(browser), m_browser(browser)
{
    QWebEnginePage *page = browser->page();
    connect(page, &QWebEnginePage::loadingChanged, this, &PageRecovery::loadingChanged);
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &PageRecovery::rendererEnded);
}

bool PageRecovery::IsFailurePageNavigation(const QString &url) const
{
    return ShowsFailure() && isFailurePageAddress(QUrl(url));
}

void PageRecovery::loadingChanged(const QWebEngineLoadingInfo &info)
{
    if (isFailurePageAddress(info.url()))
        return;
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_failedAddress.clear();
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        if (!std::exchange(m_reloading, false))
            m_reloads = 0;
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        m_reloading = false;
        if (FailurePage::Replaces(info))
            showFailure(info.url().toString(), FailurePage::LoadReason(info));
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_reloading = false;
        break;
    }
}

void PageRecovery::rendererEnded(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    // A renderer that ends on its own leaves nothing to mend.
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    if (m_reloads < MaxReloads) {
        ++m_reloads;
        m_reloading = true;
        // Not from inside the engine's report: the reload starts a new renderer.
        QMetaObject::invokeMethod(
            this, [this] { m_browser->page()->triggerAction(QWebEnginePage::Reload); }, Qt::QueuedConnection);
        return;
    }
    const QUrl shown = m_browser->page()->url();
    showFailure(ShowsFailure() || isFailurePageAddress(shown) ? m_failedAddress : shown.toString(),
                FailurePage::RendererReason(status, exitCode));
}

void PageRecovery::showFailure(const QString &address, const QString &reason)
{
    m_failedAddress = address;
    const QString html = FailurePage::Html(address, reason);
    // After the engine has finished telling of the load that failed.
    QMetaObject::invokeMethod(
        this, [this, html] { m_browser->page()->setHtml(html); }, Qt::QueuedConnection);
}

} // namespace webbrowser
