#include "browser/status/frmStatus.h"

#include "browser/base/BrowserSettings.h"
#include "browser/base/PageFrame.h"
#include "browser/base/PageProgress.h"
#include "browser/base/Themes.h"
#include "browser/base/basExplorer.h"
#include "browser/base/modStuff.h"
#include "browser/pages/frmTarvelBrowser.h"
#include "browser/status/StatusEndpoint.h"

#include "common/basic/RuntimeError.h"
#include "common/gui/PictureBox.h"
#include "common/gui/WindowIcon.h"
#include "common/platform/shell/NotifyIcon.h"
#include "common/protocol/Protocol.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QListWidget>
#include <QMenu>
#include <QPointer>

namespace browser {
namespace {

QPointer<frmStatus> &current()
{
    static QPointer<frmStatus> form;
    return form;
}

QFont tahoma(double points)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(points);
    return font;
}

// The tray icon: the program's own icon unless a custom one is set, the caption as its tip, and its
// boxes through the browser's message routine.
BasTray::TrayHost trayHost()
{
    return {
        nullptr,
        basExplorer::ProgramIcon(),
        [] { return basExplorer::CaptionText; },
        [] { return basExplorer::IconPath; },
        [](const QString &prompt, int style, const QString &title) { return modStuff::MsgBox(prompt, style, title); },
        QStringLiteral("Message")};
}

} // namespace

frmStatus::frmStatus() : gui::StatusForm(QStringLiteral("frmStatus"), protocol::BrowserStatusTitle, trayHost())
{
    setWindowIcon(basExplorer::ProgramIcon());

    listMessages = new QListWidget(this);
    listMessages->setFont(tahoma(8.25));
    listMessages->hide();

    // 1500 x 225 twips; white, no border; drawn by the percent bar.
    ProgressBar = new gui::PictureBox(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->SetBackColor(Qt::white);
    ProgressBar->setFont(tahoma(6.75));
    ProgressBar->setFixedSize(100, 15);
    ProgressBar->hide();
    new PageProgress(ProgressBar, this);

    mnuFile = new QMenu(QStringLiteral("File"), this);
    mnuOpen = mnuFile->addAction(QStringLiteral("Open"));
    mnuOpen->setVisible(false);
    mnuExit = mnuFile->addAction(QStringLiteral("Exit"));
    mnuFile->setDefaultAction(mnuExit);
    connect(mnuOpen, &QAction::triggered, this, &frmStatus::mnuOpen_Click);
    connect(mnuExit, &QAction::triggered, this, &frmStatus::mnuExit_Click);

    m_endpoint = std::make_unique<StatusEndpoint>(*this);
}

frmStatus::~frmStatus() = default;

frmStatus *frmStatus::Load()
{
    auto *form = new frmStatus;
    current() = form;
    form->Form_Load();
    if (!form->isUnloaded())
        return form;
    // The start may go on to open windows after this one; the program ends as soon as its event
    // loop runs.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    return nullptr;
}

frmStatus *frmStatus::Current()
{
    frmStatus *form = current();
    return form && !form->isUnloaded() ? form : nullptr;
}

void frmStatus::Form_Load()
{
    // A browser that the launcher cannot reach would run with nobody able to command it: it ends.
    if (!EndpointListens()) {
        Unload();
        return;
    }
    try {
        ApplyStyle(nullptr, this);
        if (!basExplorer::WaitMode) {
            basExplorer::CaptionText = BrowserSettings::Caption.read();
            basExplorer::IconPath = gui::LoadIconSetting(this, BrowserSettings::Icon.application);
            AddIcon();
        }
        // In both modes: the launcher commands a browser it started with "-wait" as well.
        m_endpoint->HookStatusWindow();
    } catch (const basic::RuntimeError &error) {
        modStuff::ReportError(error, QStringLiteral("Error in Form_Load()"));
    }
}

void frmStatus::Form_Unload()
{
    try {
        DeleteIcon();
    } catch (const basic::RuntimeError &) {
    }
    try {
        m_endpoint->UnhookStatusWindow();
    } catch (const basic::RuntimeError &) {
    }
}

void frmStatus::trayMouseMessage(int x)
{
    // A single click opens, as on other desktops' trays.
    if (x == platform::WM_LBUTTONUP)
        mnuOpen_Click();
    else if (x == platform::WM_RBUTTONUP)
        mnuFile->exec(QCursor::pos(), mnuExit);
}

void frmStatus::mnuOpen_Click()
{
    using namespace basExplorer;
    try {
        // A frame made ahead is not the player's yet: it comes up here with its page window.
        if (!FrameRef) {
            frmTarvelBrowser *page = Frame()->NewPage(SkipMarker);
            page->Navigate2(HomePage(), 0);
            page->show();
            return;
        }
        if (PageFrame *frame = FrameRef)
            frame->Restore();
        if (!gui::IsFormLoaded(QStringLiteral("frmTarvelBrowser"))) {
            frmTarvelBrowser *page = Frame()->NewPage(SkipMarker);
            page->Navigate2(HomePage(), 0);
            page->show();
        }
    } catch (const basic::RuntimeError &error) {
        modStuff::ReportError(error, QStringLiteral("Error in mnuOpen_Click"));
    }
}

void frmStatus::mnuExit_Click()
{
    gui::UnloadAllButFirst(this);
    Unload();
}

} // namespace browser
