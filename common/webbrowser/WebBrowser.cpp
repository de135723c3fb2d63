#include "common/webbrowser/WebBrowser.h"

#include "common/webbrowser/OneShotPostPage.h"
#include "common/webbrowser/WebBrowserPage.h"
#include "common/webbrowser/WebProfile.h"

#include "common/basic/RuntimeError.h"
#include "common/platform/shell/Shell.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <algorithm>
#include <limits>
#include <utility>

namespace webbrowser {

using basic::RuntimeError;
namespace {

constexpr int E_FAIL = int(0x80004005);

// Tells the control the name, the features and the address a page gives the window it opens (link
// targets and window.open), just before the engine asks for that window. The engine itself reports
// a size only when both width and height are given. What it needs is taken before the page's own
// scripts run, and each argument is turned into text once, so that the page cannot report one
// address and open another.
const char WindowNameScript[] = R"JS((function () {
    const marker = '\x01tarvel-window-name:';
    const log = console.log.bind(console);
    const stringify = JSON.stringify;
    const WebAddress = URL;
    const hrefOf = Object.getOwnPropertyDescriptor(URL.prototype, 'href').get;
    const text = function (value) {
        return (value === undefined || value === null) ? '' : String(value);
    };
    const absolute = function (address) {
        if (address === '')
            return '';
        try {
            return hrefOf.call(new WebAddress(address, document.baseURI));
        } catch (e) {
            return address;
        }
    };
    const report = function (name, features, address) {
        if (/^_(blank|self|parent|top)$/i.test(name))
            name = '';
        log(marker + stringify([name, features, absolute(address)]));
    };
    const open = window.open;
    window.open = function (url, name, features) {
        const address = text(url);
        const windowName = text(name);
        const windowFeatures = text(features);
        report(windowName, windowFeatures, address);
        if (arguments.length < 2)
            return open.call(this, address);
        if (arguments.length < 3)
            return open.call(this, address, windowName);
        return open.call(this, address, windowName, windowFeatures);
    };
    document.addEventListener('click', function (event) {
        const link = event.target && event.target.closest ? event.target.closest('a[target], area[target]') : null;
        if (link)
            report(text(link.target), '', text(link.href));
    }, true);
})();)JS";

QWebEngineScript windowNameScript()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("tarvel-window-name"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QString::fromLatin1(WindowNameScript));
    return script;
}

// Tells the control what a form of the page sends as it goes (method, address and, for a form of
// plain fields, its data as name=value pairs): the engine tells a form's navigation but not its data,
// and a posted page is never sent again without asking.
const char SentFormScript[] = R"JS((function () {
    const marker = '\x01tarvel-sent-form:';
    const report = function (form, submitter) {
        try {
            const own = function (name) { return submitter && submitter.hasAttribute(name); };
            const method = String(own('formmethod') ? submitter.formMethod : form.method).toLowerCase();
            const action = String(own('formaction') ? submitter.formAction : form.action);
            const type = String(own('formenctype') ? submitter.formEnctype : form.enctype).toLowerCase();
            let data = null;
            if (type === 'application/x-www-form-urlencoded') {
                const fields = new FormData(form);
                if (submitter && submitter.name)
                    fields.append(submitter.name, submitter.value);
                let plain = true;
                fields.forEach(function (value) { if (typeof value !== 'string') plain = false; });
                if (plain)
                    data = new URLSearchParams(fields).toString();
            }
            console.log(marker + method + '\x02' + action + '\x02' + (data === null ? '\x03' : data));
        } catch (e) {
        }
    };
    window.addEventListener('submit', function (event) { report(event.target, event.submitter); });
    const submit = HTMLFormElement.prototype.submit;
    HTMLFormElement.prototype.submit = function () {
        report(this, null);
        return submit.apply(this, arguments);
    };
})();)JS";

QWebEngineScript sentFormScript()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("tarvel-sent-form"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QString::fromLatin1(SentFormScript));
    return script;
}

const QString FormHeaders = QStringLiteral("Content-Type: application/x-www-form-urlencoded\r\n");

int statusCodeOf(const QWebEngineLoadingInfo &info)
{
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
        return info.errorCode();
    if (info.errorDomain() == QWebEngineLoadingInfo::DnsErrorDomain)
        return INET_E_RESOURCE_NOT_FOUND;
    // Otherwise the engine's network error code: -1xx connection, -2xx certificate.
    const int code = info.errorCode();
    if (code == -105 || code == -137)
        return INET_E_RESOURCE_NOT_FOUND;
    if (code <= -100 && code > -200)
        return INET_E_CANNOT_CONNECT;
    if (code <= -200 && code > -300)
        return INET_E_SECURITY_PROBLEM;
    return INET_E_DOWNLOAD_FAILURE;
}

// The engine writes an address in its normal form ("http://host" becomes "http://host/").
bool sameAddress(QUrl given, QUrl loaded)
{
    for (QUrl *url : {&given, &loaded}) {
        if (url->path().isEmpty())
            url->setPath(QStringLiteral("/"));
        *url = url->adjusted(QUrl::NormalizePathSegments);
    }
    return given == loaded;
}

// The addresses a page may open a window for: web pages and the blank page a script fills itself.
bool opensInWindow(const QString &address)
{
    if (address.isEmpty() || address == QLatin1String("about:blank"))
        return true;
    const QString scheme = QUrl(address).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

WindowFeatures ParseWindowFeatures(const QString &features)
{
    static const QRegularExpression leadingNumber(QStringLiteral("^[+-]?\\d+"));
    WindowFeatures size;
    for (const QString &item : features.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = item.left(eq).trimmed().toLower();
        const QRegularExpressionMatch match = leadingNumber.match(item.mid(eq + 1).trimmed());
        if (!match.hasMatch())
            continue;
        // Beyond what an int holds the value is as large as an int gets, with its sign.
        bool ok = false;
        const qlonglong number = match.captured().toLongLong(&ok);
        const bool negative = match.captured().startsWith(QLatin1Char('-'));
        const int value = ok ? int(std::clamp<qlonglong>(number, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()))
                             : (negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max());
        if (key == QLatin1String("width") || key == QLatin1String("innerwidth"))
            size.width = value;
        else if (key == QLatin1String("height") || key == QLatin1String("innerheight"))
            size.height = value;
    }
    return size;
}

QList<std::pair<QByteArray, QByteArray>> ParseHeaderLines(const QString &headers)
{
    QList<std::pair<QByteArray, QByteArray>> pairs;
    for (QString line : headers.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLatin1();
        const QByteArray value = line.mid(colon + 1).trimmed().toLatin1();
        if (name.isEmpty() || name.contains(' '))
            continue;
        pairs.append({name, value});
    }
    return pairs;
}

WebBrowser::WebBrowser(QWidget *parent, EngineStart start)
    : QWidget(parent), m_view(new QWebEngineView(this)), m_page(new WebBrowserPage(WebEngineProfile(), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_page->scripts().insert(windowNameScript());
    m_page->scripts().insert(sentFormScript());
    // Warmed before the view shows the page: a page warmed inside a view that is not yet on the
    // screen paints nothing once shown.
    if (start == EngineStart::Now)
        warmUp();
    m_view->setPage(m_page);

    connect(m_page, &QWebEnginePage::titleChanged, this, &WebBrowser::titleChanged);
    connect(m_page, &QWebEnginePage::loadProgress, this, [this](int progress) { emit ProgressChange(progress, 100); });
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebBrowser::loadingChanged);
    connect(m_page, &QWebEnginePage::urlChanged, this, &WebBrowser::reportCommandState);
    connect(m_page, &QWebEnginePage::geometryChangeRequested, this, &WebBrowser::requestGeometry);
    connect(m_page->profile(), &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest *download) {
                if (download->page() != m_page || download->isSavePageDownload())
                    return;
                m_navigationUnderWay.reset();
                emit FileDownload(download->url().toString());
            });
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, [this] {
        bool cancel = false;
        emit WindowClosing(false, cancel);
    });
}

WebBrowser::~WebBrowser()
{
    // The page goes before the view and long before the profile it uses.
    m_view->setPage(nullptr);
    delete m_page;
}

void WebBrowser::Navigate(const QString &url, int flags, const QString &targetFrameName, const QByteArray &postData,
                          const QString &headers)
{
    Navigate2(url, flags, targetFrameName, postData, headers);
}

void WebBrowser::Navigate2(const QString &url, int flags, const QString &targetFrameName, const QByteArray &postData,
                           const QString &headers)
{
    const QUrl address = QUrl::fromUserInput(url);
    if (flags & navOpenInNewWindow) {
        // The desktop's browser opens it; this control does not navigate.
        openInDefaultBrowser(address, postData);
        return;
    }
    QWebEngineHttpRequest request(address,
                                  postData.isEmpty() ? QWebEngineHttpRequest::Get : QWebEngineHttpRequest::Post);
    if (!postData.isEmpty())
        request.setPostData(postData);
    for (const auto &[name, value] : ParseHeaderLines(headers))
        request.setHeader(name, value);
    if (flags & (navNoReadFromCache | navNoWriteToCache)) {
        request.setHeader("Cache-Control", "no-cache");
        request.setHeader("Pragma", "no-cache");
    }
    m_pending = PendingNavigation {address, flags, targetFrameName, postData, headers};
    m_page->load(request);
}

void WebBrowser::warmUp()
{
    // A script makes the page start its empty document, and with it the renderer process, without a
    // navigation, so nothing enters its history. It lays out a line of text and a field, unseen and
    // then taken away, so that the renderer has its script engine, fonts and layout ready too.
    m_page->runJavaScript(QStringLiteral(
        "document.body.innerHTML = '<p style=\"visibility: hidden; font: 16px sans-serif\">Emberhold <b>x</b></p>"
        "<form style=\"visibility: hidden\"><input></form>';"
        "document.body.offsetHeight;"
        "document.body.innerHTML = '';"));
    m_page->profile()->cookieStore()->loadAllCookies();
}

void WebBrowser::SetDefaultBrowserOpener(DefaultBrowserOpener opener)
{
    m_defaultBrowser = std::move(opener);
}

void WebBrowser::openInDefaultBrowser(const QUrl &address, const QByteArray &postData)
{
    const auto open = [this](const QUrl &page) {
        return m_defaultBrowser ? m_defaultBrowser(page.toString()) : platform::OpenAddress(page.toString());
    };
    const RuntimeError nothingStarted(basic::ErrFileNotFound,
                                      QStringLiteral("File not found: no web browser could be started for ")
                                          + address.toString());
    if (postData.isEmpty()) {
        if (!open(address))
            throw nothingStarted;
        return;
    }
    OneShotPostPage *page = OneShotPostPage::Start(address, postData);
    if (!page)
        throw RuntimeError(E_FAIL, QStringLiteral("Method 'Navigate2' of object 'IWebBrowser2' failed"));
    if (!open(page->address())) {
        // Nobody will fetch it: the form data goes now, not after the page's lifetime.
        page->withdraw();
        throw nothingStarted;
    }
}

void WebBrowser::GoBack()
{
    if (!m_page->history()->canGoBack())
        throw RuntimeError(E_FAIL, QStringLiteral("Method 'GoBack' of object 'IWebBrowser2' failed"));
    m_page->triggerAction(QWebEnginePage::Back);
}

void WebBrowser::GoForward()
{
    if (!m_page->history()->canGoForward())
        throw RuntimeError(E_FAIL, QStringLiteral("Method 'GoForward' of object 'IWebBrowser2' failed"));
    m_page->triggerAction(QWebEnginePage::Forward);
}

void WebBrowser::Stop()
{
    m_page->triggerAction(QWebEnginePage::Stop);
}

void WebBrowser::Refresh()
{
    m_page->triggerAction(QWebEnginePage::Reload);
}

void WebBrowser::Move(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
}

QString WebBrowser::LocationURL() const
{
    return m_page->url().toString();
}

QString WebBrowser::LocationName() const
{
    return m_page->title();
}

QWidget *WebBrowser::Container() const
{
    return parentWidget();
}

QWebEnginePage *WebBrowser::page() const
{
    return m_page;
}

bool WebBrowser::acceptNavigation(const QUrl &url, int type, bool isMainFrame)
{
    // The engine gives a server's redirect and a page's own move (location.replace, a refresh tag)
    // the same type. A server's redirect belongs to the navigation that was already announced.
    if (type == QWebEnginePage::NavigationTypeRedirect && (!isMainFrame || isServerRedirect())) {
        if (isMainFrame)
            m_navigationUnderWay = url;
        return true;
    }
    PendingNavigation navigation;
    navigation.url = url;
    if (isMainFrame && m_pending && sameAddress(m_pending->url, url)) {
        navigation = *m_pending;
        m_pending.reset();
    }
    if (isMainFrame && !m_firstNavigationSeen) {
        m_firstNavigationSeen = true;
        if (navigation.targetFrameName.isEmpty())
            navigation.targetFrameName = m_windowName;
    }
    bool cancel = false;
    emit BeforeNavigate2(isMainFrame ? this : nullptr, url.toString(), navigation.flags, navigation.targetFrameName,
                         navigation.postData, navigation.headers, cancel);
    if (isMainFrame && !cancel) {
        m_navigationUnderWay = url;
        const std::optional<FormReport> form = std::exchange(m_formBeingSent, std::nullopt);
        if (!navigation.postData.isEmpty()) {
            m_sentForm = SentForm {url, navigation.postData, navigation.headers, true};
        } else if (type == QWebEnginePage::NavigationTypeFormSubmitted) {
            // A form sent with GET puts its fields in the address; one the script did not see counts
            // as posted.
            const bool seen = form
                              && form->action.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment)
                                     == url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
            if (seen && !form->post)
                m_sentForm.reset();
            else if (seen && form->data)
                m_sentForm = SentForm {url, *form->data, FormHeaders, true};
            else
                m_sentForm = SentForm {url, {}, {}, false};
        } else {
            m_sentForm.reset();
        }
    }
    return !cancel;
}

bool WebBrowser::isServerRedirect() const
{
    // Until the navigation under way has put its page in, its page cannot have moved on by itself.
    return m_navigationUnderWay && !sameAddress(m_page->history()->currentItem().url(), *m_navigationUnderWay);
}

void WebBrowser::noteSentForm(const QString &report)
{
    const QStringList parts = report.split(QChar(0x02));
    if (parts.size() != 3)
        return;
    FormReport form {QUrl(parts[1]), parts[0] == QLatin1String("post"), std::nullopt};
    if (parts[2] != QString(QChar(0x03)))
        form.data = parts[2].toUtf8();
    m_formBeingSent = form;
}

QWebEnginePage *WebBrowser::createWindow()
{
    WebBrowser *target = nullptr;
    bool cancel = false;
    const std::optional<OpenedWindow> opened = std::exchange(m_nextWindow, std::nullopt);
    // A script address or a local file would get a window that never navigates, and so never shows,
    // yet stays in the script's hands: only web pages (or a blank window) get one.
    if (opened && !opensInWindow(opened->address))
        return nullptr;
    emit NewWindow2(target, cancel);
    if (cancel || !target)
        return nullptr;
    if (opened) {
        target->m_windowName = opened->name;
        // The script's own size, reported before the window navigates, in place of the engine's.
        target->m_sizeFromScript = true;
        if (opened->size.width)
            emit target->WindowSetWidth(*opened->size.width);
        if (opened->size.height)
            emit target->WindowSetHeight(*opened->size.height);
    }
    return target->page();
}

void WebBrowser::requestGeometry(const QRect &geometry)
{
    // Only the size asked with the new window counts: a page's later resizeTo or moveTo asks for
    // nothing (the script's own size came through createWindow).
    if (m_sizeFromScript || m_firstNavigationSeen)
        return;
    if (geometry.width() > 0)
        emit WindowSetWidth(geometry.width());
    if (geometry.height() > 0)
        emit WindowSetHeight(geometry.height());
}

void WebBrowser::noteOpenedWindow(const QString &report)
{
    const QJsonArray values = QJsonDocument::fromJson(report.toUtf8()).array();
    m_nextWindow = OpenedWindow {values.at(0).toString(), ParseWindowFeatures(values.at(1).toString()),
                                 values.at(2).toString()};
}

void WebBrowser::loadingChanged(const QWebEngineLoadingInfo &info)
{
    m_loading = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
    if (!m_loading && m_navigationUnderWay && sameAddress(info.url(), *m_navigationUnderWay))
        m_navigationUnderWay.reset();
    if (!m_loading && std::exchange(m_standInTitlePending, false))
        tellStandInTitle();
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadFailedStatus: {
        bool cancel = false;
        emit NavigateError(this, info.url().toString(), QString(), statusCodeOf(info), cancel);
        emit DocumentComplete(this, info.url().toString());
        reportCommandState();
        break;
    }
    case QWebEngineLoadingInfo::LoadSucceededStatus: {
        // The address of what is shown, where the server's redirects led: the page last put in (the
        // engine's own address already tells a navigation that has only begun).
        const QUrl shown = m_page->history()->currentItem().url();
        emit DocumentComplete(this, (shown.isEmpty() ? info.url() : shown).toString());
        reportCommandState();
        break;
    }
    default:
        break;
    }
}

void WebBrowser::titleChanged(const QString &title)
{
    // For a page without a title of its own the engine offers the address without its scheme; the
    // document says which it is: no title element (the whole address, as the window shows it) or a
    // title its script emptied.
    const QUrl url = m_page->url();
    const bool standIn = title.isEmpty() || title == url.toString() || title == url.toString(QUrl::RemoveScheme).mid(2)
                         || title == url.toDisplayString(QUrl::RemoveScheme).mid(2);
    if (!standIn) {
        m_standInTitlePending = false;
        emit TitleChange(title);
        return;
    }
    // A loading page offers the stand-in as it commits and usually its own title right after: asked
    // then, the document would hold up the load with the question and the tab would be drawn twice.
    if (m_loading) {
        m_standInTitlePending = true;
        return;
    }
    tellStandInTitle();
}

void WebBrowser::tellStandInTitle()
{
    const QUrl url = m_page->url();
    const QPointer<WebBrowser> self(this);
    m_page->runJavaScript(QStringLiteral("document.querySelector('title') ? document.title : null"),
                          [self, url](const QVariant &documentTitle) {
                              if (!self)
                                  return;
                              emit self->TitleChange(documentTitle.isNull() ? url.toString()
                                                                            : documentTitle.toString());
                          });
}

void WebBrowser::reportCommandState()
{
    emit CommandStateChange(CSC_NAVIGATEFORWARD, m_page->history()->canGoForward());
    emit CommandStateChange(CSC_NAVIGATEBACK, m_page->history()->canGoBack());
}

} // namespace webbrowser
