#include "common/webbrowser/PageRecovery.h"

#include "common/gui/MessageBox.h"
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

PageRecovery::PageRecovery(WebBrowser *browser, MessageBoxShower showMessage)
    : QObject(browser), m_browser(browser), m_showMessage(std::move(showMessage))
{
    if (!m_showMessage)
        m_showMessage = [](const QString &prompt, int style, const QString &title) {
            return gui::ShowMessageBox(prompt, style, title);
        };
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
        // The engine tells of a load before asking whether it may go on: a posted page's, held back
        // from the failure page, leaves the failure page as it is.
        if (!(m_failedForm && info.url() == QUrl(m_failedAddress)))
            clearFailure();
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        clearFailure();
        if (!std::exchange(m_reloading, false))
            m_reloads = 0;
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        m_reloading = false;
        if (FailurePage::Replaces(info)) {
            m_failedForm = m_browser->PageSentForm();
            showFailure(info.url().toString(), FailurePage::LoadReason(info));
        } else if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
            // The site's own page of an error is shown.
            clearFailure();
        }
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
    if (!ShowsFailure())
        m_failedForm = m_browser->PageSentForm();
    if (!m_failedForm && m_reloads < MaxReloads) {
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

void PageRecovery::clearFailure()
{
    m_failedAddress.clear();
    m_failedForm.reset();
}

bool PageRecovery::HoldsBackResend(const QString &url, const QByteArray &postData)
{
    if (!ShowsFailure() || !m_failedForm || !postData.isEmpty() || QUrl(url) != QUrl(m_failedAddress))
        return false;
    if (!m_asking) {
        m_asking = true;
        // Not from inside the engine's question about the navigation: the box waits for the player.
        QMetaObject::invokeMethod(
            this, [this, address = m_failedAddress, form = *m_failedForm] { askToResend(address, form); },
            Qt::QueuedConnection);
    }
    return true;
}

void PageRecovery::askToResend(const QString &address, const WebBrowser::SentForm &form)
{
    const int answer = m_showMessage(QStringLiteral("This page was made from information you sent in a form. "
                                                    "Showing it again sends the form again.\r\n\r\n"
                                                    "Send the form again?"),
                                     gui::MB_YESNO | gui::MB_ICONQUESTION | gui::MB_DEFBUTTON2,
                                     QStringLiteral("Send Form Again"));
    m_asking = false;
    if (answer != gui::IDYES)
        return;
    if (form.dataKnown)
        m_browser->Navigate2(address, 0, QString(), form.postData, form.headers);
    else
        // The engine holds the form's data with the posted page, a step back in its history.
        m_browser->page()->triggerAction(QWebEnginePage::Back);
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
