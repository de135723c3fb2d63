#include "launcher/shell/frmStatus.h"

#include "launcher/base/basExplorer.h"
#include "launcher/base/basURL.h"
#include "launcher/shell/frmOptions.h"

#include "launcher/access/BrowserPrestart.h"
#include "launcher/access/LoadUrl.h"
#include "launcher/access/frmLauncher.h"
#include "launcher/base/LauncherSettings.h"
#include "launcher/messaging/BrowserLink.h"
#include "launcher/music/MusicControl.h"
#include "launcher/screenshot/basScreenshot.h"

#include "common/basic/RuntimeError.h"
#include "common/gui/BasTray.h"
#include "common/gui/DesktopHotKey.h"
#include "common/gui/MessageBox.h"
#include "common/gui/WindowIcon.h"
#include "common/platform/shell/NotifyIcon.h"
#include "common/platform/store/Settings.h"
#include "common/platform/store/Sites.h"
#include "common/protocol/Protocol.h"

#include <QAction>
#include <QCursor>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QUrl>

// Resources of a static library must be pulled in by name, once.
static void initLauncherResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(launcher);
        return true;
    }();
    Q_UNUSED(done);
}

namespace launcher {
namespace {

void reportError(const basic::RuntimeError &error, const QString &title)
{
    gui::ShowMessageBox(basic::ErrText(error), gui::MB_ICONSTOP, title);
}

const QString SafeModeQuestion = QStringLiteral(
    "There may have been a problem using the new skinning system when you used the launcher previously, "
    "would you like to load in safe mode (with skins turned off)?\r\n\r\n"
    "You can force the launcher to use Safe mode by using the -safe command line parameter.");

// The vote site's domain with its first letter capitalised, then " Vote".
QString voteCaption()
{
    QString domain = platform::RegisteredDomain(QUrl(platform::Sites::current().vote).host());
    if (!domain.isEmpty())
        domain[0] = domain[0].toUpper();
    return domain + QStringLiteral(" Vote");
}

BasTray::TrayHost trayHost()
{
    // The form's own icon, not the window icon a custom icon may have replaced.
    return BasTray::TrayHost {nullptr,
                              frmStatus::ProgramIcon(),
                              [] { return basExplorer::CaptionText; },
                              [] { return basExplorer::IconPath; },
                              nullptr,
                              QString()};
}

} // namespace

frmStatus::frmStatus() : gui::StatusForm(QStringLiteral("frmStatus"), protocol::LauncherStatusTitle, trayHost())
{
    initLauncherResources();
    setWindowIcon(ProgramIcon());

    lstPlayer = new QListWidget(this);
    lstPlayer->hide();
    m_music = new MusicControl(lstPlayer, this);
    m_music->setParent(this);

    m_browserLink = new BrowserLink(*statusWindow(), this);
    m_prestart = new BrowserPrestart(this);
    connect(m_browserLink, &BrowserLink::toolbarStateAnswered, this,
            [this](bool hidden) { mnuBrowserBar->setChecked(hidden); });
    createMenu();
}

frmStatus::~frmStatus() = default;

bool frmStatus::musicSwitch() const
{
    return m_music->MusicSwitch;
}

bool frmStatus::randomSwitch() const
{
    return m_music->RandomSwitch;
}

const QString &frmStatus::playListPath() const
{
    return m_music->PlayListPath;
}

QIcon frmStatus::ProgramIcon()
{
    initLauncherResources();
    return QIcon(QStringLiteral(":/launcher/qellauncher.svg"));
}

void frmStatus::createMenu()
{
    mnuFile = new QMenu(QStringLiteral("File"), this);
    mnuLinks = mnuFile->addMenu(QStringLiteral("Links"));
    const QStringList linkCaptions {QStringLiteral("Forums"), voteCaption(), QStringLiteral("Website")};
    for (int index = 0; index < linkCaptions.size(); ++index) {
        QAction *link = mnuLinks->addAction(linkCaptions[index]);
        connect(link, &QAction::triggered, this, [this, index] { mnuLink_Click(index); });
        mnuLink << link;
    }
    mnuU = mnuFile->addMenu(QStringLiteral("Utilities"));
    mnuTS = mnuU->addAction(QStringLiteral("Take Screenshot"));
    // Ctrl+F12 takes a screenshot whichever program has the keyboard (the game's, mostly); the menu
    // shows the key only where the desktop lets the launcher have it.
    auto *screenshotKey = new gui::DesktopHotKey(12, this);
    if (screenshotKey->Registered()) {
        mnuTS->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
        connect(screenshotKey, &gui::DesktopHotKey::pressed, this, &frmStatus::mnuTS_Click);
    }
    mnuPlayList = mnuU->addAction(QStringLiteral("Play List"));
    mnuBrowserBar = mnuU->addAction(QStringLiteral("Skinny Mode"));
    mnuBrowserBar->setCheckable(true);
    mnuO = mnuU->addAction(QStringLiteral("Options"));
    mnuOpen = mnuFile->addAction(QStringLiteral("Open"));
    mnuExit = mnuFile->addAction(QStringLiteral("Exit"));
    QFont bold = mnuExit->font();
    bold.setBold(true);
    mnuExit->setFont(bold);
    mnuFile->setDefaultAction(mnuExit);

    connect(mnuTS, &QAction::triggered, this, &frmStatus::mnuTS_Click);
    connect(mnuPlayList, &QAction::triggered, this, &frmStatus::mnuPlayList_Click);
    // The command never sets its own check mark: only the browser's answer does.
    connect(mnuBrowserBar, &QAction::triggered, this, [this](bool checked) {
        mnuBrowserBar->setChecked(!checked);
        mnuBrowserBar_Click();
    });
    connect(mnuO, &QAction::triggered, this, &frmStatus::mnuO_Click);
    // Queued: the hub's windows may be unloaded by these, not from inside the menu's own handler.
    connect(mnuOpen, &QAction::triggered, this, &frmStatus::mnuOpen_Click, Qt::QueuedConnection);
    connect(mnuExit, &QAction::triggered, this, &frmStatus::mnuExit_Click, Qt::QueuedConnection);
}

void frmStatus::Form_Load()
{
    m_completedLoadSteps.clear();
    // A hub that the browser cannot reach would leave a launcher nobody can command: it ends.
    if (!EndpointListens()) {
        Unload();
        return;
    }
    try {
        m_music->PlayListPath = LauncherSettings::PlayListPath();
        completed("play list path");
        basExplorer::CaptionText = LauncherSettings::Caption.read();
        completed("caption");
        if (LauncherSettings::Loading.read() == QLatin1String("1") && !basExplorer::SafeMode) {
            if (gui::ShowMessageBox(SafeModeQuestion, gui::MB_YESNO | gui::MB_ICONQUESTION,
                                    QStringLiteral("Confirmation"))
                == gui::IDYES)
                basExplorer::SafeMode = true;
        }
        completed("safe mode question");
        // "1" then at once "0": a start that dies between the two is noticed by the next one.
        LauncherSettings::Loading.write(QStringLiteral("1"));
        completed("loading 1");
        LauncherSettings::Loading.write(QStringLiteral("0"));
        completed("loading 0");
        basExplorer::IconPath = gui::LoadIconSetting(this, LauncherSettings::Application);
        completed("icon setting");
        AddIcon();
        completed("tray icon");
        m_music->CreateEngine();
        m_music->OpenPlayList();
    } catch (const basic::RuntimeError &error) {
        reportError(error, QStringLiteral("Error in Form_Load()"));
        // A hub without its tray icon or window would only hold the single-instance lock, unseen
        // and unreachable: the launcher ends instead, and the next start can run.
        Unload();
        return;
    }

    // From here on a failure is ignored and the sequence goes on.
    try {
        m_music->MusicSwitch = LauncherSettings::MusicSwitch();
    } catch (const basic::RuntimeError &) {
    }
    completed("music switch");
    try {
        m_music->RandomSwitch = false;
        m_music->RandomSwitch = LauncherSettings::RandomSwitch();
    } catch (const basic::RuntimeError &) {
    }
    completed("random switch");
    try {
        m_music->CheckMusic();
    } catch (const basic::RuntimeError &) {
    }
    try {
        m_browserLink->Hook();
        completed("hook");
    } catch (const basic::RuntimeError &) {
    }
    try {
        showLauncherWindow();
        completed("launcher window");
    } catch (const basic::RuntimeError &) {
    }
}

void frmStatus::Form_Unload()
{
    // Every step ignores failures and the next one runs.
    try {
        m_music->SavePlayListFile();
    } catch (const basic::RuntimeError &) {
    }
    try {
        m_music->ReleaseEngine();
    } catch (const basic::RuntimeError &) {
    }
    try {
        DeleteIcon();
    } catch (const basic::RuntimeError &) {
    }
    try {
        m_music->ReleaseTrackTimer();
    } catch (const basic::RuntimeError &) {
    }
    try {
        m_music->UnloadPlayer();
        if (frmOptions *options = gui::LoadedForm<frmOptions>())
            options->Unload();
    } catch (const basic::RuntimeError &) {
    }
    try {
        basURL::PurgeCache(platform::Sites::current().gameDomain, false);
    } catch (const basic::RuntimeError &) {
    }
    try {
        m_browserLink->Unhook();
    } catch (const basic::RuntimeError &) {
    }
}

void frmStatus::trayMouseMessage(int x)
{
    switch (x) {
    // A single click opens, as on other desktops' trays; a double click is a click as well.
    case platform::WM_LBUTTONUP:
    case platform::WM_LBUTTONDBLCLK:
        mnuOpen_Click();
        break;
    case 517:
        mnuFile->exec(QCursor::pos());
        break;
    default:
        break;
    }
}

void frmStatus::PopUpMenu(const QPoint &at)
{
    // Not modal: the window that asked returns to its own event handling at once.
    mnuFile->popup(at);
}

void frmStatus::mnuLink_Click(int index)
{
    const platform::Sites &sites = platform::Sites::current();
    try {
        switch (index) {
        case 0:
            basExplorer::LoadUrl(sites.community + QStringLiteral("/forums/"));
            break;
        case 1:
            basExplorer::LoadUrl(sites.vote + QStringLiteral("/"));
            break;
        case 2:
            basExplorer::LoadUrl(sites.community + QStringLiteral("/"));
            break;
        default:
            throw basic::RuntimeError(basic::ErrSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        }
    } catch (const basic::RuntimeError &error) {
        reportError(error, QStringLiteral("Error in mnuLink_Click()"));
    }
}

void frmStatus::mnuTS_Click()
{
    // Chosen in the menu: the menu leaves the screen first.
    basScreenshot::WaitUntilMenusGone();
    basScreenshot::TakeScreenshot(picScreenshot);
}

void frmStatus::mnuPlayList_Click()
{
    m_music->ShowPlayer();
}

void frmStatus::mnuBrowserBar_Click()
{
    try {
        // The browser started ahead has no toolbar to show yet: it counts as no browser.
        if (m_prestart->BrowserInUse())
            m_browserLink->SendBrowser(protocol::ToggleToolbarText, protocol::CopyDataCode::ToggleToolbar);
    } catch (const basic::RuntimeError &error) {
        reportError(error, QStringLiteral("Error in mnuBrowserBar_Click"));
    }
}

void frmStatus::mnuO_Click()
{
    try {
        // Modal: while it is open, nothing else of the launcher takes input.
        if (frmOptions *open = gui::LoadedForm<frmOptions>()) {
            open->raise();
            open->activateWindow();
            return;
        }
        (new frmOptions(*this))->ShowModal();
    } catch (const basic::RuntimeError &) {
    }
}

void frmStatus::mnuOpen_Click()
{
    try {
        // The browser started ahead shows nothing until a login: the login window opens instead.
        if (m_prestart->BrowserInUse())
            m_browserLink->SendBrowser(protocol::RestoreText, protocol::CopyDataCode::Restore);
        else
            showLauncherWindow();
    } catch (const basic::RuntimeError &) {
    }
}

void frmStatus::mnuExit_Click()
{
    try {
        if (BrowserLink::BrowserRunning())
            m_browserLink->SendBrowser(protocol::ExitText, protocol::CopyDataCode::Exit);
    } catch (const basic::RuntimeError &) {
    }
    // Newest first, down to the second form loaded; the hub, loaded first, goes last.
    const QList<gui::Form *> forms = gui::Form::Forms();
    for (qsizetype i = forms.size() - 1; i >= 0; --i) {
        if (forms[i] != this)
            forms[i]->Unload();
    }
    Unload();
}

void frmStatus::showLauncherWindow()
{
    // Loaded anew when it had been closed: its load sequence runs again.
    frmLauncher *window = gui::LoadedForm<frmLauncher>();
    if (!window) {
        window = new frmLauncher(this);
        // The browser starts ahead once what the player sees first is on the screen, and does not
        // compete with it.
        connect(window, &frmLauncher::NewsShown, m_prestart,
                [this] { QTimer::singleShot(BrowserPrestart::AfterNewsMs, m_prestart, &BrowserPrestart::Start); });
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace launcher
