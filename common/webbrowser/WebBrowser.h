#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QWebEnginePage;
class QWebEngineView;
class QWebEngineLoadingInfo;

namespace webbrowser {

class WebBrowserPage;

// The size a script asks for in window.open's features ("width=400,height=300").
struct WindowFeatures
{
    std::optional<int> width;
    std::optional<int> height;
};
WindowFeatures ParseWindowFeatures(const QString &features);

// Navigation flags of Navigate and Navigate2 (they combine).
enum BrowserNavConstants : int {
    navOpenInNewWindow = 1, // the desktop's default web browser opens the page (a form post included)
    navNoHistory = 2, // these three, as 14, load the page with no-cache request headers
    navNoReadFromCache = 4,
    navNoWriteToCache = 8,
};

// The command of CommandStateChange.
enum CommandStateChangeConstants : int {
    CSC_NAVIGATEFORWARD = 1,
    CSC_NAVIGATEBACK = 2,
};

// When a control's engine page gets ready. Now: for the first page while nothing is loaded, the
// page's renderer process starts with an empty document laid out once (no address, nothing in its
// history), and the profile reads its cookies rather than with the first request.
enum class EngineStart { OnFirstPage, Now };

// The HTML engine control: a web page view with the operations and events the forms rely on.
//
// Events are signals raised synchronously on the window thread while the engine waits. Handlers
// that answer (cancel, the new window) get reference arguments, so connect them directly (the
// default connection on one thread is direct). A handler may close or delete the window that hosts
// the control only with deleteLater() (Form::Unload does so).
//
// Each program has one persistent engine profile (see WebProfile.h) shared by all its controls.
class WebBrowser final : public QWidget
{
    Q_OBJECT

public:
    // start Now: see EngineStart.
    explicit WebBrowser(QWidget *parent = nullptr, EngineStart start = EngineStart::OnFirstPage);
    ~WebBrowser() override;

    // Starts loading and returns at once. With post data the request is a POST carrying it; headers
    // are "Name: value" lines separated by CR LF. navOpenInNewWindow hands the page to the
    // desktop's default web browser instead, through the default-browser opener (a form post
    // through a one-shot page on 127.0.0.1 that posts itself; nothing reaches the disk). A
    // RuntimeError when that page cannot be served, or when the opener started nothing (the page is
    // then taken down at once). The target frame name is reported back by BeforeNavigate2 for this
    // navigation.
    void Navigate(const QString &url, int flags = 0, const QString &targetFrameName = {},
                  const QByteArray &postData = {}, const QString &headers = {});
    void Navigate2(const QString &url, int flags = 0, const QString &targetFrameName = {},
                   const QByteArray &postData = {}, const QString &headers = {});

    // How navOpenInNewWindow reaches the desktop's default web browser: opens the address there and
    // says whether something was started. By default the desktop's handler for addresses; a program
    // with its own way to find the default browser sets that instead.
    using DefaultBrowserOpener = std::function<bool(const QString &address)>;
    void SetDefaultBrowserOpener(DefaultBrowserOpener opener);

    // A step in the history. Without one to take, a RuntimeError (-2147467259) is thrown.
    void GoBack();
    void GoForward();
    void Stop();
    void Refresh();

    // Fills the given rectangle of the parent widget (pixels).
    void Move(int left, int top, int width, int height);

    // The address and title of the page shown (empty before the first navigation).
    QString LocationURL() const;
    QString LocationName() const;
    // The widget that hosts the control, or null when it has no parent.
    QWidget *Container() const;

    // The form post the page shown came from: its address, and the form data with its header lines
    // when the control knows them (its own Navigate with post data, or a plain form of the page
    // sent as name=value pairs). Empty for a page that was not posted.
    struct SentForm
    {
        QUrl url;
        QByteArray postData;
        QString headers;
        bool dataKnown = false;
    };
    const std::optional<SentForm> &PageSentForm() const { return m_sentForm; }

    // The page's navigation announced and not yet loaded, its address following the server's
    // redirects; empty when none is under way.
    const std::optional<QUrl> &NavigationUnderWay() const { return m_navigationUnderWay; }

    // The engine page (the control's automation object) and its view.
    QWebEnginePage *page() const;
    QWebEngineView *view() const { return m_view; }

signals:
    // Before a navigation of the page (pDisp is this control) or of a frame inside it (pDisp is
    // null). Setting cancel stops it. A server's redirect of a navigation raises nothing; a page's own
    // move to another address (a script's location.replace, a refresh tag) is a navigation like any. Post data and
    // headers are those of the control's own Navigate calls; for a new window's first navigation the target frame name
    // is the name the opener gave the window.
    void BeforeNavigate2(webbrowser::WebBrowser *pDisp, const QString &url, int flags, const QString &targetFrameName,
                         const QByteArray &postData, const QString &headers, bool &cancel);
    // A page opens a new window: put a new control (unused so far, not yet navigated) into ppDisp.
    // The engine loads the new page there. Leaving it null or setting cancel blocks the window.
    // Not raised for a window.open of an address other than a web page's (a script, a file): the
    // window is refused and window.open gives the script nothing.
    void NewWindow2(webbrowser::WebBrowser *&ppDisp, bool &cancel);
    // A new window's script asks for a size; both come before the window's first navigation, the
    // width first. Each comes only when the script gave that size with the window: a resizeTo of
    // the page raises nothing.
    void WindowSetWidth(int width);
    void WindowSetHeight(int height);
    // The document's title; a page without one tells its address, a script that empties it "".
    void TitleChange(const QString &text);
    // progress of progressMax (always 100); equal means finished.
    void ProgressChange(int progress, int progressMax);
    // The page finished loading (also after a failed load shows the engine's error page).
    void DocumentComplete(webbrowser::WebBrowser *pDisp, const QString &url);
    // After each navigation: CSC_NAVIGATEFORWARD and CSC_NAVIGATEBACK with whether they can be taken.
    void CommandStateChange(int command, bool enable);
    // A navigation of the page (or a link of it) turned out to be a file to save: the page shown
    // stays as it was. Who saves it listens to the engine profile's downloads.
    void FileDownload(const QString &url);
    // The page's script closes its window. The control does nothing itself.
    void WindowClosing(bool isChildWindow, bool &cancel);
    // A navigation of the page failed: statusCode is the HTTP status (404 ...) or, for a failure
    // without an answer, a negative engine code (INET_E_... values).
    void NavigateError(webbrowser::WebBrowser *pDisp, const QString &url, const QString &frame, int statusCode,
                       bool &cancel);

private:
    void warmUp();
    friend class WebBrowserPage;

    struct PendingNavigation
    {
        QUrl url;
        int flags = 0;
        QString targetFrameName;
        QByteArray postData;
        QString headers;
    };

    bool acceptNavigation(const QUrl &url, int type, bool isMainFrame);
    QWebEnginePage *createWindow();
    void requestGeometry(const QRect &geometry);
    void noteOpenedWindow(const QString &report);
    void noteSentForm(const QString &report);
    // A redirect-type navigation of the page: a server's answer to the navigation still under way,
    // rather than the page's own move.
    bool isServerRedirect() const;
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void reportCommandState();
    void titleChanged(const QString &title);
    // Asks the document whether the engine's stand-in title (its address) is all it has.
    void tellStandInTitle();

    void openInDefaultBrowser(const QUrl &address, const QByteArray &postData);

    QWebEngineView *m_view = nullptr;
    WebBrowserPage *m_page = nullptr;
    DefaultBrowserOpener m_defaultBrowser;
    std::optional<PendingNavigation> m_pending;
    struct OpenedWindow
    {
        QString name;
        WindowFeatures size;
        // Made absolute by the page; empty for a blank window.
        QString address;
    };

    // The main-frame navigation under way, once announced and until its load ends (the address
    // follows its server's redirects).
    std::optional<QUrl> m_navigationUnderWay;
    // A form the page's script saw being sent, until the navigation it makes is announced.
    struct FormReport
    {
        QUrl action;
        bool post = false;
        std::optional<QByteArray> data;
    };
    std::optional<FormReport> m_formBeingSent;
    std::optional<SentForm> m_sentForm;
    // The name the opener gave this window; reported with its first navigation.
    QString m_windowName;
    // What the page's script gave the window it is about to open.
    std::optional<OpenedWindow> m_nextWindow;
    bool m_sizeFromScript = false;
    bool m_firstNavigationSeen = false;
    bool m_loading = false;
    // The engine offered its stand-in title while the page was loading: told once the load ends.
    bool m_standInTitlePending = false;
};

// Turns "Name: value" lines (CR LF or LF separated) into header pairs; malformed lines are skipped.
QList<std::pair<QByteArray, QByteArray>> ParseHeaderLines(const QString &headers);

// Navigate's negative status codes for failures without an HTTP answer.
constexpr int INET_E_CANNOT_CONNECT = int(0x800C0004);
constexpr int INET_E_RESOURCE_NOT_FOUND = int(0x800C0005);
constexpr int INET_E_DOWNLOAD_FAILURE = int(0x800C0008);
constexpr int INET_E_SECURITY_PROBLEM = int(0x800C000E);

} // namespace webbrowser
