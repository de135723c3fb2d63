#include "browser/pages/frmTarvelBrowser.h"

#include "browser/base/PageFrame.h"
#include "browser/base/VisitedPages.h"
#include "browser/base/basExplorer.h"
#include "browser/base/modStuff.h"
#include "browser/pages/FileDownloads.h"
#include "browser/pages/fpopBrowser.h"

#include "common/basic/RuntimeError.h"
#include "common/webbrowser/PageRecovery.h"
#include "common/webbrowser/WebBrowser.h"

#include <QUrl>
#include <QWebEnginePage>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace browser {
namespace {

// 12105 x 9000 twips.
constexpr QSize DesignSize(807, 600);
constexpr int NoCacheFlags = webbrowser::navNoHistory | webbrowser::navNoReadFromCache | webbrowser::navNoWriteToCache;

// What the address box shows for an address: the home page for the game site's pages.
QString addressBoxText(const QString &address)
{
    return basExplorer::IsGameSite(address) ? basExplorer::HomePage() : address;
}

// The zoom factors a tab steps through.
constexpr std::array<qreal, 17> ZoomSteps {0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                           1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};

// The next step beyond the factor in the direction; the factor itself at either end.
qreal zoomStep(qreal factor, int direction)
{
    constexpr qreal Near = 0.005;
    if (direction > 0) {
        const auto next = std::find_if(ZoomSteps.begin(), ZoomSteps.end(),
                                       [&](qreal step) { return step > factor + Near; });
        return next == ZoomSteps.end() ? ZoomSteps.back() : *next;
    }
    const auto next = std::find_if(ZoomSteps.rbegin(), ZoomSteps.rend(),
                                   [&](qreal step) { return step < factor - Near; });
    return next == ZoomSteps.rend() ? ZoomSteps.front() : *next;
}

QPointer<frmTarvelBrowser> &defaultPageWindow()
{
    static QPointer<frmTarvelBrowser> window;
    return window;
}

} // namespace

frmTarvelBrowser::frmTarvelBrowser(webbrowser::EngineStart start) : BrowserWindow(QStringLiteral("frmTarvelBrowser"))
{
    setWindowTitle(QStringLiteral("Loading Page ..."));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(140, 170, 231));
    setPalette(background);
    resize(DesignSize);

    wbrTarvel = new webbrowser::WebBrowser(this, start);
    connect(wbrTarvel, &webbrowser::WebBrowser::BeforeNavigate2, this, &frmTarvelBrowser::wbrTarvel_BeforeNavigate2);
    connect(wbrTarvel, &webbrowser::WebBrowser::NewWindow2, this, &frmTarvelBrowser::wbrTarvel_NewWindow2);
    connect(wbrTarvel, &webbrowser::WebBrowser::TitleChange, this, &frmTarvelBrowser::wbrTarvel_TitleChange);
    connect(wbrTarvel, &webbrowser::WebBrowser::ProgressChange, this, &frmTarvelBrowser::wbrTarvel_ProgressChange);
    connect(wbrTarvel, &webbrowser::WebBrowser::CommandStateChange, this,
            &frmTarvelBrowser::wbrTarvel_CommandStateChange);
    connect(wbrTarvel, &webbrowser::WebBrowser::WindowClosing, this, &frmTarvelBrowser::wbrTarvel_WindowClosing);
    connect(wbrTarvel, &webbrowser::WebBrowser::DocumentComplete, this, &frmTarvelBrowser::wbrTarvel_DocumentComplete);
    connect(wbrTarvel, &webbrowser::WebBrowser::FileDownload, this, &frmTarvelBrowser::wbrTarvel_FileDownload);
    // A script that asks for a window width: a popup window takes the page over at its first
    // navigation (a height alone still makes a tab).
    connect(wbrTarvel, &webbrowser::WebBrowser::WindowSetWidth, this, [this](int width) {
        IsPopup = true;
        PopupWidth = width;
    });
    connect(wbrTarvel, &webbrowser::WebBrowser::WindowSetHeight, this, [this](int height) { PopupHeight = height; });
    // The page's icon on its tab.
    connect(wbrTarvel->page(), &QWebEnginePage::iconChanged, this, [this](const QIcon &icon) { setWindowIcon(icon); });
    m_recovery = new webbrowser::PageRecovery(wbrTarvel, [](const QString &prompt, int style, const QString &title) {
        return modStuff::MsgBox(prompt, style, title);
    });
    RecordLoadedPages(wbrTarvel);
    // The engine keeps one zoom per site: each tab's own goes back on with every page it loads.
    connect(wbrTarvel->page(), &QWebEnginePage::loadFinished, this, [this] {
        if (!qFuzzyCompare(wbrTarvel->page()->zoomFactor(), m_zoom))
            wbrTarvel->page()->setZoomFactor(m_zoom);
    });
}

frmTarvelBrowser::~frmTarvelBrowser() = default;

frmTarvelBrowser *frmTarvelBrowser::DefaultPageWindow()
{
    QPointer<frmTarvelBrowser> &window = defaultPageWindow();
    if (!window || window->isUnloaded())
        window = Frame()->NewPage(basExplorer::SkipMarker);
    return window;
}

void frmTarvelBrowser::Form_Load()
{
    using namespace basExplorer;
    if (PendingUrl == SkipMarker)
        return;
    if (!PendingUrl.isEmpty()) {
        Navigate2(PendingUrl, 0);
        PendingUrl.clear();
    } else if (!CommandLine.isEmpty() && CommandLine.contains(QStringLiteral("http:"))) {
        Navigate2(CommandLine, NoCacheFlags);
    } else {
        Navigate2(HomePage(), NoCacheFlags);
    }
}

void frmTarvelBrowser::Form_Unload()
{
    emit Closing();
}

void frmTarvelBrowser::Navigate2(const QString &address, int intstuff)
{
    wbrTarvel->Navigate2(address, intstuff);
}

void frmTarvelBrowser::resizeEvent(QResizeEvent *event)
{
    BrowserWindow::resizeEvent(event);
    ResizeIt();
}

void frmTarvelBrowser::ResizeIt()
{
    // Reading the client size cannot fail here; a failing move is ignored.
    try {
        wbrTarvel->Move(0, 0, width(), height());
    } catch (const basic::RuntimeError &) {
    }
}

void frmTarvelBrowser::Reload()
{
    if (m_recovery->ShowsFailure())
        Navigate2(m_recovery->FailedAddress(), NoCacheFlags);
    else
        wbrTarvel->Refresh();
}

void frmTarvelBrowser::StepZoom(int direction)
{
    m_zoom = direction == 0 ? 1.0 : zoomStep(m_zoom, direction);
    wbrTarvel->page()->setZoomFactor(m_zoom);
}

void frmTarvelBrowser::Form_Activate()
{
    emit AddressChanged(addressBoxText(Tag));
    announceCommandState(webbrowser::CSC_NAVIGATEBACK);
    announceCommandState(webbrowser::CSC_NAVIGATEFORWARD);
}

void frmTarvelBrowser::wbrTarvel_BeforeNavigate2(webbrowser::WebBrowser *pDisp, const QString &url, int flags,
                                                 const QString &targetFrameName, const QByteArray &postData,
                                                 const QString &headers, bool &cancel)
{
    // Frames inside the page navigate on their own.
    if (!pDisp || pDisp->Container() != this)
        return;
    // The failure page is the tab's own, no navigation of the player's.
    if (m_recovery->IsFailurePageNavigation(url))
        return;
    // A posted page's form goes again only when the player says so.
    if (m_recovery->HoldsBackResend(url, postData)) {
        cancel = true;
        return;
    }
    CloseWindowOfFrameName(targetFrameName, this);
    LastURL = url;
    LastFlags = flags;
    LastHeaders = headers;
    LastPostData = postData;
    emit AddressChanged(addressBoxText(url));
    if (IsPopup) {
        handOverToPopup();
        cancel = true;
        Unload();
        return;
    }
    // Named before it shows, so that the tab it becomes reads the new address.
    Tag = url;
    FrameName = targetFrameName;
    show();
}

void frmTarvelBrowser::handOverToPopup()
{
    fpopBrowser *popup = Frame()->NewPopup();
    // Centred on the frame's client size, but from the screen's top-left corner. The default
    // rounding mode takes halves to the even neighbour.
    // Worked out in double, where any int size subtracts exactly; the popup fits what it gets to its
    // screen.
    const PageFrame *frame = basExplorer::FrameRef;
    const QSize client = frame ? frame->size() : QSize();
    const auto centred = [](int clientSize, int size) {
        const double place = std::nearbyint((double(clientSize) - double(size)) / 2.0);
        return int(std::clamp(place, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
    };
    PopupLeft = centred(client.width(), PopupWidth);
    PopupTop = centred(client.height(), PopupHeight);
    popup->OpenedByPage = OpenedByPage;
    popup->SetWH(PopupWidth, PopupHeight, PopupLeft, PopupTop);
    popup->wbrTarvel->Navigate(LastURL, 0, FrameName, LastPostData, LastHeaders);
}

void frmTarvelBrowser::wbrTarvel_DocumentComplete(webbrowser::WebBrowser *pDisp, const QString &url)
{
    // A server that sent the navigation elsewhere: the box tells the address of what is shown.
    if (pDisp != wbrTarvel || m_recovery->ShowsFailure() || QUrl(url).scheme() == QLatin1String("data"))
        return;
    const QUrl loaded = QUrl(url).adjusted(QUrl::RemoveFragment);
    if (loaded == QUrl(Tag).adjusted(QUrl::RemoveFragment))
        return;
    // A page that ends its load after the next navigation has started is no longer what the tab
    // goes to show.
    const std::optional<QUrl> &underWay = wbrTarvel->NavigationUnderWay();
    if (underWay && underWay->adjusted(QUrl::RemoveFragment) != loaded)
        return;
    Tag = url;
    emit AddressChanged(addressBoxText(url));
}

void frmTarvelBrowser::wbrTarvel_FileDownload(const QString &)
{
    // The page stays; so does its address. A window opened for the file alone has nothing to show.
    const QString shown = wbrTarvel->LocationURL();
    if (shown.isEmpty()) {
        Unload();
        return;
    }
    Tag = shown;
    emit AddressChanged(addressBoxText(Tag));
    announceCommandState(webbrowser::CSC_NAVIGATEBACK);
    announceCommandState(webbrowser::CSC_NAVIGATEFORWARD);
}

void frmTarvelBrowser::wbrTarvel_NewWindow2(webbrowser::WebBrowser *&ppDisp, bool &cancel)
{
    if (!MayOpenWindow()) {
        cancel = true;
        return;
    }
    frmTarvelBrowser *page = Frame()->NewPage(basExplorer::SkipMarker);
    page->OpenedByPage = true;
    ppDisp = page->wbrTarvel;
}

void frmTarvelBrowser::wbrTarvel_TitleChange(const QString &text)
{
    try {
        if (text.contains(QStringLiteral("http://")))
            return;
        setWindowTitle(text);
    } catch (const basic::RuntimeError &error) {
        modStuff::ReportError(error, QStringLiteral("Error in wbrTarvel_TitleChange()"));
    }
}

void frmTarvelBrowser::wbrTarvel_ProgressChange(int progress, int progressMax)
{
    emit ProgressChanged(progress, progressMax);
}

void frmTarvelBrowser::wbrTarvel_CommandStateChange(int command, bool enable)
{
    if (command == webbrowser::CSC_NAVIGATEBACK)
        m_canGoBack = enable;
    else if (command == webbrowser::CSC_NAVIGATEFORWARD)
        m_canGoForward = enable;
    else
        return;
    // The toolbar hears it while this is the active tab; a page loading behind it keeps its state
    // for when its tab is chosen.
    announceCommandState(command);
}

void frmTarvelBrowser::announceCommandState(int command)
{
    const bool offSite = !basExplorer::IsGameSite(Tag);
    if (command == webbrowser::CSC_NAVIGATEBACK)
        emit BackEnabledChanged(m_canGoBack && offSite);
    else
        emit ForwardEnabledChanged(m_canGoForward && offSite);
}

void frmTarvelBrowser::wbrTarvel_WindowClosing(bool, bool &)
{
    Unload();
}

} // namespace browser
