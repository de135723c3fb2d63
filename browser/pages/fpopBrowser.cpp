#include "browser/pages/fpopBrowser.h"

#include "browser/base/EngineViewHost.h"
#include "browser/base/PageFrame.h"
#include "browser/base/Themes.h"
#include "browser/base/VisitedPages.h"
#include "browser/base/basExplorer.h"
#include "browser/base/modStuff.h"
#include "browser/pages/frmTarvelBrowser.h"

#include "common/basic/RuntimeError.h"
#include "common/commandbars/CommandBar.h"
#include "common/commandbars/CommandBars.h"
#include "common/gui/DesktopLimits.h"
#include "common/gui/MessageBox.h"
#include "common/webbrowser/WebBrowser.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <utility>

namespace browser {
namespace {

// 12150 x 8970 twips.
constexpr QSize DesignSize(810, 598);

// A fixed-size tool window with a title and a close box, no minimise or maximise button; tool
// windows stay out of the task bar.
constexpr Qt::WindowFlags PopupFlags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                       | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// The border and title bar the window manager puts around a framed window, as it has them around
// the frame (a popup's are not known before it shows; a tool window's are no larger).
QMargins decorationOf(const QWidget *owner)
{
    if (!owner)
        return {};
    const QRect outer = owner->frameGeometry();
    const QRect inner = owner->geometry();
    return QMargins(std::max(0, inner.left() - outer.left()), std::max(0, inner.top() - outer.top()),
                    std::max(0, outer.right() - inner.right()), std::max(0, outer.bottom() - inner.bottom()));
}

// The free area of the screen that a window of that outer size placed at the corner opens on: the
// screen under its middle, else the owner's, else the first.
QRect availableAreaAt(qint64 left, qint64 top, qint64 outerWidth, qint64 outerHeight, const QWidget *owner)
{
    const auto middle = [](qint64 from, qint64 size) {
        return int(
            std::clamp<qint64>(from + size / 2, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    QScreen *screen = QGuiApplication::screenAt(QPoint(middle(left, outerWidth), middle(top, outerHeight)));
    if (!screen && owner)
        screen = owner->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

fpopBrowser::fpopBrowser(QWidget *owner) : BrowserWindow(QStringLiteral("fpopBrowser"), owner, PopupFlags)
{
    setWindowTitle(QStringLiteral("Popup Browser"));
    resize(DesignSize);
    PrepareForEngineViews(this);

    // The command bars only give the window its themed frame: a host with no bar shown, the page
    // filling it.
    m_host = new QMainWindow;
    m_host->setParent(this, Qt::Widget);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_host);
    CommandBars = new commandbars::CommandBars(m_host);
    CommandBars->EnableOffice2007Frame(true);

    wbrTarvel = new webbrowser::WebBrowser;
    m_host->setCentralWidget(wbrTarvel);
    connect(wbrTarvel, &webbrowser::WebBrowser::BeforeNavigate2, this, &fpopBrowser::wbrTarvel_BeforeNavigate2);
    connect(wbrTarvel, &webbrowser::WebBrowser::NewWindow2, this, &fpopBrowser::wbrTarvel_NewWindow2);
    connect(wbrTarvel, &webbrowser::WebBrowser::TitleChange, this, &fpopBrowser::wbrTarvel_TitleChange);
    connect(wbrTarvel, &webbrowser::WebBrowser::ProgressChange, this, &fpopBrowser::ProgressChanged);
    connect(wbrTarvel, &webbrowser::WebBrowser::WindowClosing, this, &fpopBrowser::wbrTarvel_WindowClosing);
    RecordLoadedPages(wbrTarvel);
}

fpopBrowser::~fpopBrowser() = default;

void fpopBrowser::Form_Load()
{
    ApplyStyle(CommandBars, this);
    CommandBars->ActiveMenuBar()->SetVisible(false);
}

void fpopBrowser::SetWH(int w, int h, int l, int t)
{
    // Whatever a page asks, the window with its border fits the free area of the screen it opens
    // on: a window larger than the screen shows nothing of its page, and the engine draws all of
    // it. Sizes and places are worked out in 64 bits, where no int of the page's overflows.
    const QMargins border = decorationOf(parentWidget());
    const qint64 borderWidth = border.left() + border.right();
    const qint64 borderHeight = border.top() + border.bottom();
    const QRect area = availableAreaAt(l, t, qint64(w) + borderWidth, qint64(h) + borderHeight, parentWidget());
    w = int(std::clamp<qint64>(w, 0, std::max<qint64>(0, area.width() - borderWidth)));
    h = int(std::clamp<qint64>(h, 0, std::max<qint64>(0, area.height() - borderHeight)));
    const auto fitted = [](qint64 place, qint64 size, qint64 first, qint64 length) {
        return int(std::clamp(place, first, std::max(first, first + length - size)));
    };
    // A client width (or height) of 0 is shown as one pixel (below).
    l = fitted(l, std::max(w, 1) + borderWidth, area.left(), area.width());
    t = fitted(t, std::max(h, 1) + borderHeight, area.top(), area.height());
    wbrTarvel->Move(0, 0, w, h);
    // The client area is what is asked for; the window manager's border and title bar come around
    // it, and the outer corner goes to (l, t). X has no windows without an area, and such a window
    // would never be shown: a client height (or width) of 0 gets the one pixel it needs, so that
    // the title bar is there to close it by.
    setFixedSize(qMax(w, 1), qMax(h, 1));
    if (gui::DesktopLimits::CanPlaceWindows())
        move(l, t);
    else
        gui::DesktopLimits::NoteWindowPlacementLeftToDesktop();
    show();
    CommandBars->RecalcLayout();
}

void fpopBrowser::wbrTarvel_BeforeNavigate2(webbrowser::WebBrowser *pDisp, const QString &url, int,
                                            const QString &targetFrameName, const QByteArray &, const QString &, bool &)
{
    if (!pDisp || pDisp != wbrTarvel)
        return;
    CloseWindowOfFrameName(targetFrameName, this);
    Tag = url;
    FrameName = targetFrameName;
}

void fpopBrowser::wbrTarvel_NewWindow2(webbrowser::WebBrowser *&ppDisp, bool &cancel)
{
    if (!MayOpenWindow()) {
        cancel = true;
        return;
    }
    frmTarvelBrowser *page = Frame()->NewPage(basExplorer::SkipMarker);
    page->OpenedByPage = true;
    ppDisp = page->wbrTarvel;
}

void fpopBrowser::wbrTarvel_TitleChange(const QString &text)
{
    try {
        if (text.contains(QStringLiteral("http://")))
            return;
        if (text.isEmpty()) {
            showEmptyTitleBox();
            return;
        }
        setWindowTitle(text);
    } catch (const basic::RuntimeError &error) {
        modStuff::ReportError(error, QStringLiteral("Error in wbrTarvel_TitleChange()"));
    }
}

void fpopBrowser::showEmptyTitleBox()
{
    // One box at a time, however often the title is emptied while it is open; and shown after the
    // engine's report of the title, so that the box's own message loop never runs inside the engine's
    // call and its pages go on loading behind the box.
    if (std::exchange(m_emptyTitleBoxDue, true))
        return;
    QTimer::singleShot(0, this, [this] {
        // The window can be closed while its box is open.
        const QPointer<fpopBrowser> self(this);
        modStuff::MsgBox(QStringLiteral("bob"), gui::MB_OK, QStringLiteral("Message"));
        if (self)
            m_emptyTitleBoxDue = false;
    });
}

void fpopBrowser::wbrTarvel_WindowClosing(bool, bool &)
{
    Unload();
}

} // namespace browser
