#include "browser/shell/frmBrowser.h"

#include "browser/base/BrowserSettings.h"
#include "browser/base/EngineViewHost.h"
#include "browser/base/PageProgress.h"
#include "browser/base/Themes.h"
#include "browser/base/basExplorer.h"
#include "browser/base/modStuff.h"
#include "browser/shell/AddressSuggestions.h"
#include "browser/shell/FindBar.h"
#include "browser/shell/FrameKeys.h"
#include "browser/shell/StandardToolbar.h"
#include "browser/shell/WindowLayout.h"

#include "browser/pages/FileDownloads.h"
#include "browser/pages/fpopBrowser.h"
#include "browser/pages/frmTarvelBrowser.h"

#include "common/basic/RuntimeError.h"
#include "common/commandbars/CommandBar.h"
#include "common/commandbars/CommandBarControl.h"
#include "common/commandbars/CommandBars.h"
#include "common/commandbars/TabWorkspace.h"
#include "common/gui/MessageBox.h"
#include "common/gui/PictureBox.h"
#include "common/gui/StatusForm.h"
#include "common/gui/WindowIcon.h"
#include "common/platform/shell/NotifyIcon.h"
#include "common/platform/store/Sites.h"
#include "common/webbrowser/PostData.h"
#include "common/webbrowser/WebBrowser.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace browser {
namespace {

using commandbars::CommandBarControl;

// 12540 x 9870 twips.
constexpr QSize DesignSize(836, 658);
constexpr int SuggestionDelayMs = 300;

// The search engine's query address for the typed text. The text is the query's value: what would
// end or split it ("&", "#", "+", "%" ...) goes percent-encoded, UTF-8 underneath; blanks stay, and
// the engine sends them as %20.
QString searchAddressFor(const QString &typed)
{
    return platform::Sites::current().search + QString::fromLatin1(QUrl::toPercentEncoding(typed, " "));
}

// The frame made ahead, until a command asks for the frame.
QPointer<frmBrowser> &frameAhead()
{
    static QPointer<frmBrowser> frame;
    return frame;
}

} // namespace

frmBrowser::frmBrowser() : PageFrame(QStringLiteral("frmBrowser"))
{
    setWindowIcon(basExplorer::ProgramIcon());
    // The client area in the menu colour; the theme sheet paints over it.
    setBackgroundRole(QPalette::Window);
    // One native window from the first show on, whenever the first page joins.
    PrepareForEngineViews(this);
    // A main window always starts as a window of its own: made a plain child to sit in the frame.
    m_host = new QMainWindow;
    m_host->setParent(this, Qt::Widget);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_host);
    CommandBars = new commandbars::CommandBars(m_host);
    m_findBar = new FindBar(
        [this]() -> QWebEnginePage * {
            const frmTarvelBrowser *page = ActivePage();
            return page ? page->wbrTarvel->page() : nullptr;
        },
        this);
    layout->addWidget(m_findBar);

    tmUrls = new QTimer(this);
    tmUrls->setInterval(SuggestionDelayMs);
    connect(tmUrls, &QTimer::timeout, this, &frmBrowser::tmUrls_Timer);
    connect(CommandBars, &commandbars::CommandBars::Execute, this, &frmBrowser::CommandBars_Execute);
    connect(CommandBars, &commandbars::CommandBars::Update, this, &frmBrowser::CommandBars_Update);

    // The design position and size, until a stored layout replaces them.
    resize(DesignSize);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(DesignSize.width() / 2, DesignSize.height() / 2));
}

frmBrowser::~frmBrowser() = default;

frmBrowser *frmBrowser::Load()
{
    if (frmBrowser *frame = Existing())
        return frame;
    frmBrowser *frame = frameAhead();
    frameAhead() = nullptr;
    if (!frame) {
        frame = new frmBrowser;
        frame->build();
    }
    frame->Form_Load();
    return frame;
}

void frmBrowser::PrepareAhead()
{
    if (Existing() || frameAhead())
        return;
    auto *frame = new frmBrowser;
    frame->build();
    // Shown inside the unseen frame, so that its view is laid out with the frame; the page's
    // renderer starts now.
    frame->m_pageAhead = frame->makePage(webbrowser::EngineStart::Now);
    // Painted once off the screen, its page window in it, and given its native window (unmapped):
    // showing them then finds their styles, images, glyphs and window ready.
    frame->m_pageAhead->show();
    frame->grab();
    frame->create();
    // Hidden again, as every new page window is until its maker shows it: that showing makes it the
    // current tab of the frame on the screen.
    frame->m_pageAhead->hide();
    frameAhead() = frame;
}

frmBrowser *frmBrowser::Existing()
{
    // Only the frame sets FrameRef, to itself.
    return static_cast<frmBrowser *>(basExplorer::FrameRef.data());
}

PageFrame *Frame()
{
    return frmBrowser::Load();
}

frmTarvelBrowser *frmBrowser::NewPage(const QString &pendingUrl)
{
    basExplorer::PendingUrl = pendingUrl;
    frmTarvelBrowser *page = m_pageAhead ? m_pageAhead.data() : makePage(webbrowser::EngineStart::OnFirstPage);
    m_pageAhead = nullptr;
    page->Form_Load();
    return page;
}

frmTarvelBrowser *frmBrowser::makePage(webbrowser::EngineStart start)
{
    FileDownloads::Start();
    auto *page = new frmTarvelBrowser(start);
    page->hide();
    AddPage(page);
    return page;
}

fpopBrowser *frmBrowser::NewPopup()
{
    auto *popup = new fpopBrowser(this);
    if (PageProgress *progress = PageProgress::Current())
        connect(popup, &fpopBrowser::ProgressChanged, progress, &PageProgress::ProgressChange);
    popup->Form_Load();
    return popup;
}

void frmBrowser::Form_Load()
{
    basExplorer::FrameRef = this;
    show();
}

void frmBrowser::build()
{
    using namespace basExplorer;
    LoadWindowLayout(this);
    m_outerSize = size();
    ApplyStyle(CommandBars, this);
    Workspace = CommandBars->ShowTabWorkspace(true);
    connect(Workspace, &commandbars::TabWorkspace::EmptyAreaClicked, this, &frmBrowser::CheckForms);
    // No tab is reported active while another program is: the toolbar keeps following the last one.
    connect(Workspace, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *subWindow) {
        if (auto *page = subWindow ? qobject_cast<frmTarvelBrowser *>(subWindow->widget()) : nullptr) {
            followPage(page);
            page->Form_Activate();
        }
    });
    setWindowTitle(CaptionText);
    CommandBars->ActiveMenuBar()->SetVisible(false);
    PageProgress *progress = PageProgress::Current();
    AddStandardToolbar(CommandBars, progress ? progress->Bar() : nullptr);
    LoadToolbarImages(CommandBars);
    CommandBars->AddKeyBinding(commandbars::FCONTROL, 'N', ControlId::New);
    CommandBars->AddKeyBinding(commandbars::FCONTROL, 'T', ControlId::New);
    m_keys = new FrameKeys(this, m_findBar);
    if (!IconPath.isEmpty())
        gui::ApplyWindowIcon(this, QIcon(), IconPath, 0);
    ApplyThemeImages(CommandBars);
}

void frmBrowser::Form_Unload()
{
    using namespace basExplorer;
    SaveWindowLayout();
    hide();
    gui::UnloadAllButFirst(this);
    FrameRef = nullptr;
    // Standalone, the tray icon brings the frame back; where the desktop refused it nothing could,
    // and the browser ends as it does for the launcher.
    if (WaitMode || platform::NotifyIconCount() == 0) {
        if (gui::StatusForm *status = gui::StatusForm::Loaded())
            status->Unload();
    }
}

void frmBrowser::resizeEvent(QResizeEvent *event)
{
    gui::Form::resizeEvent(event);
    keepOuterSize();
    Form_Resize();
}

void frmBrowser::moveEvent(QMoveEvent *event)
{
    gui::Form::moveEvent(event);
    keepOuterSize();
}

void frmBrowser::showEvent(QShowEvent *event)
{
    gui::Form::showEvent(event);
    if (!(windowState() & Qt::WindowMinimized))
        m_wasMaximised = windowState() & Qt::WindowMaximized;
    keepOuterSize();
}

void frmBrowser::changeEvent(QEvent *event)
{
    gui::Form::changeEvent(event);
    // Minimising changes the state but not the size: the frame still hears of it.
    if (event->type() == QEvent::WindowStateChange) {
        if (!(windowState() & Qt::WindowMinimized))
            m_wasMaximised = windowState() & Qt::WindowMaximized;
        Form_Resize();
    }
}

void frmBrowser::Restore()
{
    setWindowState(m_wasMaximised ? Qt::WindowMaximized : Qt::WindowNoState);
    setVisible(true);
    raise();
    activateWindow();
}

void frmBrowser::keepOuterSize()
{
    // The stored size is the outer one; once the window manager has put its frame around the
    // window, the client gives up the frame's share, once.
    if (!m_outerSize.isValid() || windowState() != Qt::WindowNoState)
        return;
    const QSize margins = frameGeometry().size() - size();
    if (margins.width() <= 0 && margins.height() <= 0)
        return;
    const QSize wanted = m_outerSize - margins;
    m_outerSize = QSize();
    if (wanted.isValid() && wanted != size())
        resize(wanted);
}

void frmBrowser::Form_Resize()
{
    if (basExplorer::WaitMode && (windowState() & Qt::WindowMinimized)) {
        // Once the minimising is over: showMinimized() shows the window after changing its state.
        QTimer::singleShot(0, this, [this] {
            if (basExplorer::WaitMode && (windowState() & Qt::WindowMinimized))
                hide();
        });
    }
    SaveWindowLayout();
}

commandbars::CommandBarControl *frmBrowser::AddressBox() const
{
    return CommandBars->FindControl(commandbars::xtpControlComboBox, ControlId::Address);
}

frmTarvelBrowser *frmBrowser::ActivePage() const
{
    return Workspace ? qobject_cast<frmTarvelBrowser *>(Workspace->ActiveWindow()) : nullptr;
}

void frmBrowser::AddPage(frmTarvelBrowser *page)
{
    QMdiSubWindow *tab = Workspace->AddWindow(page);
    if (m_keys)
        m_keys->TakeKeysFrom(tab);
    if (PageProgress *progress = PageProgress::Current())
        connect(page, &frmTarvelBrowser::ProgressChanged, progress, &PageProgress::ProgressChange);
    connect(page, &frmTarvelBrowser::Closing, this, [this, page] {
        if (m_followedPage == page)
            followPage(nullptr);
        if (Workspace)
            Workspace->RemoveWindow(page);
    });
}

void frmBrowser::followPage(frmTarvelBrowser *page)
{
    if (page == m_followedPage)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_followedSignals))
        disconnect(connection);
    m_followedSignals.clear();
    m_followedPage = page;
    if (!page)
        return;
    m_followedSignals = {
        connect(page, &frmTarvelBrowser::AddressChanged, this, &frmBrowser::showAddress),
        connect(page, &frmTarvelBrowser::BackEnabledChanged, this,
                [this](bool enabled) { enableButton(ControlId::Back, enabled); }),
        connect(page, &frmTarvelBrowser::ForwardEnabledChanged, this,
                [this](bool enabled) { enableButton(ControlId::Forward, enabled); }),
    };
}

void frmBrowser::showAddress(const QString &text)
{
    if (CommandBarControl *box = AddressBox())
        box->SetText(text);
}

void frmBrowser::enableButton(int id, bool enabled)
{
    // Only once "Standard" is there (its address box stands for it).
    if (!AddressBox())
        return;
    if (CommandBarControl *button = CommandBars->FindControl(commandbars::xtpControlButton, id))
        button->SetEnabled(enabled);
}

void frmBrowser::CommandBars_Execute(CommandBarControl *control)
{
    const int id = control->Id();
    switch (id) {
    case ControlId::New:
        GotoURL(basExplorer::HomePage(), QString());
        break;
    case ControlId::Back:
    case ControlId::Forward:
        // No page or no history: nothing happens.
        try {
            if (frmTarvelBrowser *page = ActivePage())
                id == ControlId::Back ? page->wbrTarvel->GoBack() : page->wbrTarvel->GoForward();
        } catch (const basic::RuntimeError &) {
        }
        break;
    case ControlId::Go:
        if (CommandBarControl *box = control->Parent()->FindControl(commandbars::xtpControlComboBox,
                                                                    ControlId::Address))
            GotoURL(box->Text(), QString());
        break;
    case ControlId::Address:
        GotoURL(control->Text(), QString());
        break;
    case ControlId::Search:
        if (CommandBarControl *box = control->Parent()->FindControl(commandbars::xtpControlEdit, ControlId::SearchBox))
            GotoURL(searchAddressFor(box->Text()), QString());
        break;
    case ControlId::SearchBox:
        GotoURL(searchAddressFor(control->Text()), QString());
        break;
    case ControlId::ThemeBlue:
    case ControlId::ThemeBlack:
    case ControlId::ThemeAqua:
        basExplorer::ActualStyle = id - ControlId::Themes;
        ApplyThemeImages(CommandBars);
        try {
            BrowserSettings::ActualStyle.write(QString::number(basExplorer::ActualStyle));
        } catch (const basic::RuntimeError &) {
        }
        break;
    default:
        break;
    }
}

void frmBrowser::CommandBars_Update(CommandBarControl *control)
{
    const int id = control->Id();
    if (id == ControlId::Address) {
        const QString text = control->Text();
        if (text != LastAddressText) {
            LastAddressText = text;
            // Stepping through the suggestions shows them one by one; they are not looked up anew.
            if (control->ListIndex() < 0)
                tmUrls->start();
        }
    } else if (id >= ControlId::ThemeBlue && id <= ControlId::ThemeAqua) {
        control->SetChecked(basExplorer::ActualStyle == id - ControlId::Themes);
    }
}

void frmBrowser::SuggestNow()
{
    CommandBarControl *box = AddressBox();
    if (!box || (box->Text() == LastAddressText && !tmUrls->isActive()) || box->ListIndex() >= 0)
        return;
    LastAddressText = box->Text();
    tmUrls_Timer();
}

void frmBrowser::tmUrls_Timer()
{
    tmUrls->stop();
    if (CommandBarControl *box = AddressBox())
        SuggestAddresses(box->Text(), box);
}

void frmBrowser::GotoURL(const QString &strurl, const QString &strPostData)
{
    int step = 0;
    try {
        step = 55;
        QByteArray bytes;
        webbrowser::BuildPostData(bytes, strPostData, [](const QString &prompt, int style, const QString &title) {
            modStuff::MsgBox(prompt, style, title);
        });
        step = 60;
        const QByteArray postData = bytes;
        step = 65;
        const QString headers = webbrowser::FormPostHeader;
        step = 100;
        QPointer<frmTarvelBrowser> page = NewPage(basExplorer::SkipMarker);
        step = 105;
        page->wbrTarvel->Navigate2(
            strurl, webbrowser::navNoHistory | webbrowser::navNoReadFromCache | webbrowser::navNoWriteToCache,
            QString(), postData, headers);
        step = 110;
        if (!page)
            throw basic::RuntimeError(basic::ErrObjectRequired, QStringLiteral("Object required"));
        page->show();
        step = 115;
        page = nullptr;
    } catch (const basic::RuntimeError &error) {
        modStuff::MsgBox(basic::ErrTextAtLine(error, step), gui::MB_ICONSTOP, QStringLiteral("Error in GotoURL()"));
    }
}

void frmBrowser::CheckForms()
{
    for (const gui::Form *form : gui::Form::Forms()) {
        if (IsBrowser(form))
            return;
    }
    const int answer = modStuff::MsgBox(
        QStringLiteral("You have closed all your browser windows, do you wish to open a new one?\r\n\r\n"
                       "If you click YES a new browser window will open, if you click NO this application will close."),
        gui::MB_YESNO | gui::MB_ICONQUESTION, QStringLiteral("Open new Window"));
    if (answer == gui::IDYES) {
        NewPage(QString());
    } else {
        Unload();
        // The box promised that the application closes: standalone too, where a frame closed
        // otherwise leaves the program in its tray icon.
        if (gui::StatusForm *status = gui::StatusForm::Loaded())
            status->Unload();
    }
}

} // namespace browser
