/*
 * Runs the login window: its load sequence, the settings kept by its check boxes, the referrer
 * field's key filter and the buttons' commands. Every button goes through cmdButton_Click, which
 * catches a RuntimeError and shows it in a box. Login and Make new account pass through
 * LoginRequest or AccountRequest to GotoURL. GotoURL posts the form either through the news
 * panel's Navigate2 or to the game browser through LoadUrlInBrowser. While LoadUrlInBrowser waits,
 * events keep running, so m_waitingForBrowser refuses further requests and a QPointer tells
 * whether the window still exists. A request that was handed over sets m_handedOver, and
 * DisposeUnloaded then hides and deletes the window later rather than at once.
 */
#include "launcher/access/frmLauncher.h"

#include "launcher/access/GameRequests.h"
#include "launcher/access/LauncherHost.h"
#include "launcher/access/LoadUrl.h"
#include "launcher/access/PageOpening.h"
#include "launcher/base/LauncherSettings.h"

#include "common/basic/BasicText.h"
#include "common/basic/RuntimeError.h"
#include "common/gui/MessageBox.h"
#include "common/gui/WindowIcon.h"
#include "common/platform/shell/Shell.h"
#include "common/platform/store/Settings.h"
#include "common/platform/store/Sites.h"
#include "common/webbrowser/PageRecovery.h"
#include "common/webbrowser/PostData.h"
#include "common/webbrowser/WebBrowser.h"
#include "launcher/base/basExplorer.h"
#include "launcher/screenshot/basScreenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <utility>

namespace launcher {
namespace {

using basic::RuntimeError;

// After a login handed over: the window stays until a running browser has usually shown the game
// (briefly, and it takes no more input), and its object until even a browser that had to start has.
constexpr int HideAfterHandOverMs = 250;
constexpr int DisposeAfterHandOverMs = 2000;

// ASCII control codes as the referrer filter sees them: Backspace and Ctrl+C, Ctrl+V and Ctrl+X
// pass OnlyNumbers, and other control characters are refused.
constexpr int KeyBackspace = 8;
constexpr int KeyCtrlC = 3;
constexpr int KeyCtrlV = 22;
constexpr int KeyCtrlX = 24;
constexpr int KeyEnter = 13;

// Shows a caught error in a stop box titled with the handler's name; the handlers below catch,
// report and carry on.
void report(const RuntimeError &error, const QString &title)
{
    gui::ShowMessageBox(basic::ErrText(error), gui::MB_ICONSTOP, title);
}

// A check box takes the number as its value: 0 clear, 1 ticked, 2 greyed; others are refused.
void setValue(QCheckBox *box, const QString &stored)
{
    // Whatever ReadAsNumber gives is rounded to the nearest whole number first: 1.4 ticks the box,
    // while 2.6 becomes 3 and is refused with error 380, which skips the rest of Form_Load.
    const double number = std::nearbyint(platform::ReadAsNumber(stored));
    if (number == 2)
        box->setTristate(true);
    else if (number != 0 && number != 1)
        throw RuntimeError(380, QStringLiteral("Invalid property value"));
    box->setCheckState(number == 0 ? Qt::Unchecked : number == 1 ? Qt::Checked : Qt::PartiallyChecked);
}

// The inverse of setValue: a state is stored as "0", "1" or "2" and reads back as the same state.
QString valueText(const QCheckBox *box)
{
    switch (box->checkState()) {
    case Qt::Checked:
        return QStringLiteral("1");
    case Qt::PartiallyChecked:
        return QStringLiteral("2");
    default:
        return QStringLiteral("0");
    }
}

// Keys whose text is a control character although they type nothing: they go to the field (or to
// the focus chain) unfiltered.
bool TypesCharacter(const QKeyEvent &key)
{
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return false;
    default:
        return true;
    }
}

// Only the registered domain of the community site's host goes into the 404 prompt, taken from
// Sites::current() when the error happens.
QString communityDomain()
{
    return platform::RegisteredDomain(QUrl(platform::Sites::current().community).host());
}

} // namespace

// Every connection is made before Form_Load, so each check state that Form_Load changes fires
// stateChanged and is written straight back to the settings.
frmLauncher::frmLauncher(LauncherHost *host)
    : gui::Form(QStringLiteral("frmLauncher"), nullptr,
                Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_host(host)
{
    createControls();
    // Without a host there is no menu, and the window keeps the form's own close and context-menu
    // handling.
    m_menuOnWindow = m_host && m_host->MenuOnWindow();
    if (m_menuOnWindow) {
        createMenuButton();
        connect(cmdMenu, &QPushButton::clicked, this,
                [this] { m_host->PopUpMenu(cmdMenu->mapToGlobal(QPoint(0, cmdMenu->height()))); });
    }
    connect(chkremember, &QCheckBox::stateChanged, this, &frmLauncher::chkremember_Click);
    connect(chkIE, &QCheckBox::stateChanged, this, &frmLauncher::chkIE_Click);
    connect(txtName, &QLineEdit::returnPressed, this, [this] { cmdButton_Click(0); });
    connect(txtPassword, &QLineEdit::returnPressed, this, [this] { cmdButton_Click(0); });
    // "Use Internet Explorer" opens the form post where LoadUrl opens addresses.
    wbrNew->SetDefaultBrowserOpener([](const QString &address) {
        return basExplorer::OpenInDefaultBrowser(address) == basExplorer::BrowserStart::Started;
    });
    connect(wbrNew, &webbrowser::WebBrowser::DocumentComplete, this, [this] {
        // std::exchange returns the old flag and sets it, so NewsShown is emitted for the first
        // completed document only, not for later pages or reloads.
        if (!std::exchange(m_newsShown, true))
            emit NewsShown();
    });
    // A news page the game site does not answer is replaced by the failure page of the browser's
    // tabs, with its "Try again".
    new webbrowser::PageRecovery(wbrNew);
    // The box is shown once the engine's own handling of the failed load is over.
    connect(wbrNew, &webbrowser::WebBrowser::NavigateError, this,
            [this](webbrowser::WebBrowser *, const QString &url, const QString &, int statusCode, bool &) {
                // Because the context object is this, the deferred call is dropped if the window
                // is deleted first; url and statusCode are captured by value.
                QTimer::singleShot(0, this, [this, url, statusCode] { wbrNew_NavigateError(url, statusCode); });
            });
    Form_Load();
}

frmLauncher::~frmLauncher() = default;

void frmLauncher::Form_Load()
{
    // A failure at any step skips the rest: for example, a refused check-box value leaves the
    // remembered name unloaded.
    try {
        gui::ApplyWindowIcon(this, QIcon(), basExplorer::IconPath, 0);
        // No history entry and no cache read or write, so the news is fetched afresh on every
        // load.
        wbrNew->Navigate(platform::Sites::current().game + QStringLiteral("/launcher.asp"),
                         webbrowser::navNoHistory | webbrowser::navNoReadFromCache | webbrowser::navNoWriteToCache);
        setWindowTitle(QStringLiteral("Emberhold"));
        setValue(chkremember, LauncherSettings::Remember.read());
        setValue(chkIE, LauncherSettings::IE.read());
        // With "Remember Details" not ticked, the name field stays empty even if a name is stored.
        if (chkremember->checkState() != Qt::Checked)
            return;
        // Cut to 20 characters, the field's own maximum, after blanks are trimmed.
        txtName->setText(basic::TrimBlanks(LauncherSettings::AccountName.read()).left(20));
        // A returning player has only the password to type.
        if (!txtName->text().isEmpty())
            txtPassword->setFocus(Qt::OtherFocusReason);
    } catch (const RuntimeError &error) {
        report(error, QStringLiteral("Error in Form_Load()"));
    }
}

void frmLauncher::chkremember_Click()
{
    try {
        // Writes the new state on every change, not only at login.
        LauncherSettings::Remember.write(valueText(chkremember));
    } catch (const RuntimeError &error) {
        report(error, QStringLiteral("Error in chkremember_Click()"));
    }
}

void frmLauncher::chkIE_Click()
{
    try {
        LauncherSettings::IE.write(valueText(chkIE));
    } catch (const RuntimeError &error) {
        report(error, QStringLiteral("Error in chkIE_Click()"));
    }
}

// Returns the code to let the key through, or 0 to swallow it: '7' returns 55 unchanged, while 'a'
// beeps and returns 0.
int frmLauncher::OnlyNumbers(int KeyAscii)
{
    if ((KeyAscii >= '0' && KeyAscii <= '9') || KeyAscii == KeyBackspace || KeyAscii == KeyCtrlC || KeyAscii == KeyCtrlV
        || KeyAscii == KeyCtrlX)
        return KeyAscii;
    QApplication::beep();
    return 0;
}

bool frmLauncher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return gui::Form::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (watched == txtReferrer) {
        // Only keys that type a character reach the filter, as with a key-press event: Tab and
        // Delete carry a text too, but they move the focus and edit the field.
        if (key->text().isEmpty() || !TypesCharacter(*key))
            return false;
        // Judged by the first character of the key's text; with Ctrl held, C, V and X are mapped
        // to their control codes so the clipboard shortcuts pass whatever text the platform gives
        // them.
        int keyAscii = key->text().at(0).unicode();
        if (key->modifiers() & Qt::ControlModifier) {
            if (key->key() == Qt::Key_C)
                keyAscii = KeyCtrlC;
            else if (key->key() == Qt::Key_V)
                keyAscii = KeyCtrlV;
            else if (key->key() == Qt::Key_X)
                keyAscii = KeyCtrlX;
        }
        // Returning true swallows the key, so a refused character never reaches the field.
        return OnlyNumbers(keyAscii) == 0;
    }
    // The buttons have autoDefault off, so Return or Enter on a focused button is turned into that
    // button's command here and consumed.
    for (auto it = cmdButton.cbegin(); it != cmdButton.cend(); ++it) {
        if (watched == it.value() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            cmdButton_Click(it.key());
            return true;
        }
    }
    return gui::Form::eventFilter(watched, event);
}

void frmLauncher::contextMenuEvent(QContextMenuEvent *event)
{
    // With no window menu the event is ignored and goes on to the default handling; with one, the
    // hub's menu opens where the mouse was clicked.
    if (!m_menuOnWindow) {
        event->ignore();
        return;
    }
    event->accept();
    m_host->PopUpMenu(event->globalPos());
}

void frmLauncher::closeEvent(QCloseEvent *event)
{
    if (!m_menuOnWindow) {
        gui::Form::closeEvent(event);
        return;
    }
    event->accept();
    Quit();
}

void frmLauncher::DisposeUnloaded()
{
    // A window that handed no request over is disposed of in the form's usual way.
    if (!m_handedOver) {
        gui::Form::DisposeUnloaded();
        return;
    }
    // Both timers start now: the window is hidden after 250 ms and deleted after 2000 ms.
    QTimer::singleShot(HideAfterHandOverMs, this, &QWidget::hide);
    QTimer::singleShot(DisposeAfterHandOverMs, this, &QObject::deleteLater);
    // A launcher that ends sooner takes the window with it before the engine goes.
    connect(qApp, &QCoreApplication::aboutToQuit, qApp, [self = QPointer<frmLauncher>(this)] { delete self.data(); });
}

void frmLauncher::cmdButton_Click(int Index)
{
    // The window of a login already handed over, on its way off the screen.
    if (isUnloaded())
        return;
    // Quit runs outside the try because it catches its own failures and then ends the application.
    if (Index == 7) {
        Quit();
        return;
    }
    try {
        switch (Index) {
        case 0:
            LoginRequest();
            break;
        case 1:
            basExplorer::LoadUrl(platform::Sites::current().community + QStringLiteral("/"));
            break;
        case 3:
            AccountRequest();
            break;
        case 4: {
            // With no hub to keep the picture, a local image takes it, so Screenshot still works.
            QImage local;
            hide();
            // The window must be gone from the screen before it is captured.
            QEventLoop settle;
            QTimer::singleShot(150, &settle, &QEventLoop::quit);
            // Clicks and keys are held back during the 150 ms pause, so no other command runs
            // while the window is hidden.
            settle.exec(QEventLoop::ExcludeUserInputEvents);
            basScreenshot::TakeScreenshot(m_host ? m_host->ScreenshotPicture() : local);
            show();
            break;
        }
        case 5:
            Browse();
            break;
        case 6:
            if (m_host)
                m_host->ShowOptions();
            break;
        // Index 2 has no button; any index not listed does nothing.
        default:
            break;
        }
    } catch (const RuntimeError &error) {
        report(error, QStringLiteral("Error in cmdButton_Click()"));
    }
}

void frmLauncher::Browse()
{
    // "explorer.exe " + InstallPath: only ever a folder, in the file manager. A path that names a
    // program or any other file is refused, never run or opened.
    const QString &folder = basExplorer::InstallPath;
    const QFileInfo info(folder);
    if (!info.exists())
        throw RuntimeError(basic::ErrPathNotFound, QStringLiteral("Path not found: ") + folder);
    if (!info.isDir())
        throw RuntimeError(basic::ErrPathFileAccess,
                           QStringLiteral("Path/File access error: ") + folder + QStringLiteral(" is not a folder"));
    // A false result means no file manager took the folder; it becomes a RuntimeError that
    // cmdButton_Click reports.
    if (!platform::OpenFolder(folder))
        throw RuntimeError(basic::ErrFileNotFound,
                           QStringLiteral("File not found: no file manager could be started for ") + folder);
}

void frmLauncher::LoginRequest()
{
    // While a request waits for the game browser, this one does nothing, silently.
    if (m_waitingForBrowser)
        return;
    // The name is stored before the post: the typed name when the box is ticked, otherwise an
    // empty name that forgets any stored one.
    LauncherSettings::AccountName.write(chkremember->checkState() == Qt::Checked ? txtName->text() : QString());
    GotoURL(platform::Sites::current().game + QStringLiteral("/tqchar.asp"),
            GameRequests::LoginFormData(txtName->text(), txtPassword->text()));
}

void frmLauncher::AccountRequest()
{
    if (m_waitingForBrowser)
        return;
    GotoURL(platform::Sites::current().game + QStringLiteral("/tqaccount.asp"),
            GameRequests::AccountFormData(txtAccountName->text(), txtAccountPassword->text(), txtAccountEmail->text(),
                                          txtReferrer->text()));
}

void frmLauncher::Quit()
{
    // Failures are ignored: the process ends all the same.
    try {
        // The hub is unloaded first, then the window, each in its own try, so a failure in one
        // still lets the other and the exit run.
        if (m_host)
            m_host->UnloadHub();
    } catch (const RuntimeError &) {
    }
    try {
        Unload();
    } catch (const RuntimeError &) {
    }
    QCoreApplication::exit(0);
}

void frmLauncher::GotoURL(const QString &strurl, const QString &strPostData)
{
    // The same guard as in the requests, since GotoURL is public and can be called while an
    // earlier post waits.
    if (m_waitingForBrowser)
        return;
    // LoadUrlInBrowser runs event loops while it waits, and the window can be deleted meanwhile;
    // self then turns null and no member is touched after the call.
    const QPointer<frmLauncher> self(this);
    // step records the last stage reached, and the error box reports it through ErrTextAtLine: a
    // failure in BuildPostData, for instance, is shown with 55.
    int step = 0;
    try {
        step = 15;
        // The address and the form data both go to the debug log, with passwords masked; a log
        // that cannot be written throws and stops the post.
        basExplorer::WriteLog(strurl);
        step = 20;
        basExplorer::WriteLog(strPostData);
        step = 55;
        QByteArray bytes;
        webbrowser::BuildPostData(bytes, strPostData);
        step = 60;
        const QByteArray postData = bytes;
        step = 65;
        const QString headers = webbrowser::FormPostHeader;
        step = 80;
        // When ticked, the encoded bytes and the form header go to the news panel with the
        // new-window flag, and the window unloads without waiting.
        if (chkIE->checkState() == Qt::Checked) {
            step = 85;
            wbrNew->Navigate2(strurl, webbrowser::navOpenInNewWindow, QString(), postData, headers);
        } else {
            step = 90;
            // Set before the call so requests made from the nested event loops are refused; it is
            // cleared only if the window still exists.
            m_waitingForBrowser = true;
            const int flags = webbrowser::navNoHistory | webbrowser::navNoReadFromCache | webbrowser::navNoWriteToCache;
            // The game browser takes the form data as text, not as the encoded bytes; without a
            // hub, link and prestart are null.
            const bool handedOver = basExplorer::LoadUrlInBrowser(m_host ? m_host->Link() : nullptr,
                                                                  m_host ? m_host->Prestart() : nullptr, strurl, flags,
                                                                  strPostData, headers);
            if (!self)
                return;
            m_waitingForBrowser = false;
            // The browser never came: the window stays, with what the player typed.
            if (!handedOver)
                return;
        }
        step = 125;
        // Set before Unload, because DisposeUnloaded reads it to hide and delete the window after
        // a delay instead of at once.
        m_handedOver = true;
        Unload();
    } catch (const RuntimeError &error) {
        // After a deletion during the wait, only the box is shown and no member is written.
        if (self)
            m_waitingForBrowser = false;
        gui::ShowMessageBox(basic::ErrTextAtLine(error, step), gui::MB_ICONSTOP, QStringLiteral("Error in GotoURL()"));
    }
}

void frmLauncher::wbrNew_NavigateError(const QString &url, int statusCode)
{
    try {
        // Only a 404 gets a box; any other status code is ignored here.
        if (statusCode != 404)
            return;
        const QString prompt =
            QStringLiteral("There was an error while trying to connect to the URL - ") + url
            + QStringLiteral("\r\n\r\nThis may mean the game server is down, click on OK to be redirected to the ")
            + communityDomain() + QStringLiteral(" where you can check for recent announcements.");
        const int answer = gui::ShowMessageBox(prompt, gui::MB_OKCANCEL | gui::MB_ICONINFORMATION,
                                               QStringLiteral("Page not Found"));
        // OK opens the community site's front page in the default browser; Cancel leaves things as
        // they are.
        if (answer == gui::IDOK)
            basExplorer::LoadUrl(platform::Sites::current().community + QStringLiteral("/"));
    } catch (const RuntimeError &error) {
        report(error, QStringLiteral("Error in wbrNew_NavigateError()"));
    }
}

} // namespace launcher
