// The launcher window in one process, with its news panel against the local game site.
#include "tests/support/ClosedPort.h"
#include "tests/support/EngineTestMain.h"
#include "tests/support/EngineWait.h"
#include "tests/support/TestDesktop.h"

#include "common/platform/store/Settings.h"
#include "common/webbrowser/OneShotPostPage.h"
#include "common/webbrowser/WebBrowser.h"
#include "common/webbrowser/WebProfile.h"
#include "launcher/access/frmLauncher.h"
#include "launcher/base/basExplorer.h"
#include "launcher/shell/frmStatus.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>
#include <QtTest>

#include <memory>

using launcher::frmLauncher;

namespace {

// Reads a key from the launcher's settings section. An absent key reads as "<missing>", so a test
// that expects an empty string needs the key to exist with empty text, as cleanup writes it.
QString setting(const QString &key)
{
    return platform::ReadSetting(QStringLiteral("Tarvel Explorer Standard"), QStringLiteral("Settings"), key,
                                 QStringLiteral("<missing>"));
}

// Writes into the same section the launcher window reads and writes, so a data row can set stored
// choices before a window loads.
void writeSetting(const QString &key, const QString &text)
{
    platform::WriteSetting(QStringLiteral("Tarvel Explorer Standard"), QStringLiteral("Settings"), key, text);
}

} // namespace

class tst_frmLauncher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void window_isFixedToolWindowTitledEmberhold();
    void controls_haveTheirPlacesLimitsAndTips_data();
    void controls_haveTheirPlacesLimitsAndTips();
    void load_takesStoredChoices_data();
    void load_takesStoredChoices();
    void checkBoxes_writeTheirSettingAtOnce();
    void onlyNumbers_passesDigitsAndEditingKeys_data();
    void onlyNumbers_passesDigitsAndEditingKeys();
    void referrer_dropsTypedLettersButTakesPaste();
    void newsPanel_loadsLauncherPageFresh();
    void newsPanel_missingPage_asksPageNotFound_data();
    void newsPanel_missingPage_asksPageNotFound();
    void newsPanel_otherFailure_showsNoBox();
    void login_enterInName_postsAndCloses_data();
    void login_enterInName_postsAndCloses();
    void account_keyOnButton_posts_data();
    void account_keyOnButton_posts();
    void enterInAccountField_doesNothing();
    void browse_opensInstallFolder();
    void browse_refusesAnythingButAFolder_data();
    void browse_refusesAnythingButAFolder();
    void browse_noFileManager_saysSo();
    void passwordBoxes_showAStarPerCharacter_data();
    void passwordBoxes_showAStarPerCharacter();
    void login_useIE_nothingStarted_saysSoKeepsWindow();
    void screenshot_hidesWindowWhileCapturing();

private:
    // A new launcher window, shown; the test owns it until it unloads itself.
    frmLauncher *newWindow()
    {
        // Every window is built against the one status window created in initTestCase.
        auto *window = new frmLauncher(m_hub.get());
        window->show();
        // The window is kept as a QPointer so cleanup can skip a window that has already deleted
        // itself, as a login does.
        m_windows << window;
        return window;
    }
    // True once the news panel has finished loading its page.
    bool newsShown(frmLauncher *window)
    {
        // The spy is connected before waiting. The check also accepts a page that is no longer
        // loading, because the load may finish before the spy exists.
        QSignalSpy complete(window->wbrNew, &webbrowser::WebBrowser::DocumentComplete);
        return waitUntil([&] {
            return window->wbrNew->LocationURL().endsWith(QLatin1String("/launcher.asp"))
                   && (!complete.isEmpty() || !window->wbrNew->page()->isLoading());
        });
    }
    // Reads the one-shot page the desktop's browser would open.
    QByteArray fetchOnce(const QString &address)
    {
        // The unique_ptr deletes the reply on every return path, including the timeout.
        std::unique_ptr<QNetworkReply> reply(m_network.get(QNetworkRequest(QUrl(address))));
        // After 10 seconds the helper gives up and returns an empty array, so the page checks fail
        // instead of hanging.
        if (!waitUntil([&] { return reply->isFinished(); }, 10000))
            return {};
        return reply->readAll();
    }

    TestDesktop m_env;
    // Used only by fetchOnce, to read pages outside the launcher's own browser.
    QNetworkAccessManager m_network;
    QList<QPointer<frmLauncher>> m_windows;
    // Created once in initTestCase and kept for the whole run; the screenshot test reads its
    // picture afterwards.
    std::unique_ptr<launcher::frmStatus> m_hub;
};

void tst_frmLauncher::initTestCase()
{
    // If the test desktop cannot start, the whole run stops here.
    QVERIFY(m_env.start());
    // The hub stays loaded, as in the program, so unloading a window never ends the run.
    m_hub = std::make_unique<launcher::frmStatus>();
}

void tst_frmLauncher::init()
{
    m_env.clear();
    // Each test starts with the default browser set to a path that does not exist;
    // login_useIE_nothingStarted removes it altogether.
    m_env.setDefaultBrowser(QStringLiteral("/nonexistent/webbrowser"));
}

void tst_frmLauncher::cleanup()
{
    // Windows still alive are unloaded; windows that removed themselves have null pointers and are
    // skipped.
    for (const QPointer<frmLauncher> &window : std::as_const(m_windows)) {
        if (window)
            window->Unload();
    }
    m_windows.clear();
    // Writing empty text instead of removing the keys makes the next test read "" rather than
    // "<missing>"; checkBoxes_writeTheirSettingAtOnce relies on this.
    for (const QString &key : {QStringLiteral("Remember"), QStringLiteral("IE"), QStringLiteral("AccountName")})
        writeSetting(key, QString());
    // Queued events, such as the later deletion of unloaded windows, get 50 ms to run before the
    // next test.
    runFor(50);
}

void tst_frmLauncher::window_isFixedToolWindowTitledEmberhold()
{
    frmLauncher *window = newWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Emberhold"));
    QVERIFY(window->windowFlags().testFlag(Qt::Tool));
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    // The window is exactly its client size, and equal minimum and maximum sizes keep it from
    // being resized.
    QCOMPARE(window->size(), QSize(frmLauncher::ClientWidth, frmLauncher::ClientHeight));
    // The form name is given in upper case here and in mixed case in other tests, so the lookup
    // does not depend on case.
    QVERIFY(gui::IsFormLoaded(QStringLiteral("FRMLAUNCHER")));
    QCOMPARE(window->wbrNew->parentWidget(), window->picBox);
    // The browser overhangs its 600 by 243 box by 2 pixels on the left, right and top. x runs from
    // -2 to 602 and y from -2 to 243, so only the bottom edge is flush.
    QCOMPARE(window->wbrNew->geometry(), QRect(-2, -2, 604, 245));
    QCOMPARE(window->picBox->geometry(), QRect(12, 201, 600, 243));
    // The control array has no button at index 2.
    QCOMPARE(window->cmdButton.keys(), (QList<int> {0, 1, 3, 4, 5, 6, 7}));
}

void tst_frmLauncher::controls_haveTheirPlacesLimitsAndTips_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("tip");
    // Columns that a control's type does not check hold 0 or an empty string. Text is not read for
    // line edits, and maxLength is read only for them.
    QTest::newRow("Label4") << "Label4" << QRect(17, 13, 273, 17) << "Login to Existing Account" << 0 << "";
    QTest::newRow("txtName") << "txtName" << QRect(120, 40, 129, 19) << "" << 20 << "Your Emberhold account name";
    QTest::newRow("txtPassword") << "txtPassword" << QRect(120, 64, 129, 19) << "" << 20
                                 << "Your Emberhold account password.";
    QTest::newRow("chkremember") << "chkremember" << QRect(16, 88, 153, 17) << "Remember Details" << 0
                                 << "Tick to remember the login details you entered above the next time the launcher "
                                    "loads.";
    QTest::newRow("chkIE") << "chkIE" << QRect(176, 88, 137, 17) << "Use Internet Explorer" << 0
                           << "Leave unchecked to run the game in Tarvel Explorer, or tick to run in IE";
    QTest::newRow("txtAccountEmail") << "txtAccountEmail" << QRect(432, 88, 129, 19) << "" << 50
                                     << "The account email address, a valid email address MUST be given.";
    QTest::newRow("txtReferrer") << "txtReferrer" << QRect(432, 112, 73, 19) << "" << 7
                                 << "If another player referred you to Emberhold please enter their referral ID here.";
    QTest::newRow("lbltxtReferral") << "lbltxtReferral" << QRect(336, 112, 97, 17) << "Referrer:" << 0 << "";
    QTest::newRow("Login") << "cmdButton(0)" << QRect(16, 160, 105, 25) << "Login" << 0 << "";
    QTest::newRow("Make new account") << "cmdButton(3)" << QRect(328, 160, 161, 25) << "Make new account" << 0 << "";
    QTest::newRow("Quit") << "cmdButton(7)" << QRect(544, 448, 73, 25) << "Quit" << 0 << "";
}

void tst_frmLauncher::controls_haveTheirPlacesLimitsAndTips()
{
    QFETCH(QString, control);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(QString, tip);
    frmLauncher *window = newWindow();
    // Maps the row's name to its widget, so one data set covers fields, labels, check boxes and
    // buttons.
    const QMap<QString, QWidget *> controls {{"Label4", window->Label4},
                                             {"txtName", window->txtName},
                                             {"txtPassword", window->txtPassword},
                                             {"chkremember", window->chkremember},
                                             {"chkIE", window->chkIE},
                                             {"txtAccountEmail", window->txtAccountEmail},
                                             {"txtReferrer", window->txtReferrer},
                                             {"lbltxtReferral", window->lbltxtReferral},
                                             {"cmdButton(0)", window->cmdButton[0]},
                                             {"cmdButton(3)", window->cmdButton[3]},
                                             {"cmdButton(7)", window->cmdButton[7]}};
    QWidget *widget = controls.value(control);
    // A row whose name is not in the map fails here instead of crashing on a null widget.
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), place);
    QCOMPARE(widget->toolTip(), tip);
    // Only one branch runs for each widget, chosen by its type, and each branch checks the
    // properties that type has.
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        QCOMPARE(edit->maxLength(), maxLength);
        QCOMPARE(edit->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(edit->font().pointSizeF(), 8.25);
        QCOMPARE(edit->palette().color(QPalette::Base), QColor(113, 79, 45));
        QCOMPARE(edit->palette().color(QPalette::Text), QColor(242, 217, 174));
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(242, 217, 174));
    } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
        QCOMPARE(check->text(), text);
        QCOMPARE(check->palette().color(QPalette::Window), QColor(113, 79, 45));
    } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
        QCOMPARE(button->text(), text);
    }
    // Both password boxes are checked on every row, whichever control the row names.
    QCOMPARE(window->txtPassword->echoMode(), QLineEdit::Password);
    QCOMPARE(window->txtAccountPassword->echoMode(), QLineEdit::Password);
}

void tst_frmLauncher::load_takesStoredChoices_data()
{
    QTest::addColumn<QString>("remember");
    QTest::addColumn<QString>("ie");
    QTest::addColumn<QString>("accountName");
    QTest::addColumn<bool>("rememberTicked");
    QTest::addColumn<bool>("ieTicked");
    QTest::addColumn<QString>("shownName");
    // An empty Remember value counts as unticked, so the stored name stays out of the box.
    QTest::newRow("fresh store") << ""
                                 << ""
                                 << "Stored" << false << false << "";
    // The stored name is trimmed to 28 characters and then cut to the box's limit of 20, which
    // ends mid-word at "nam".
    QTest::newRow("remembered, trimmed and cut")
        << "1"
        << "0"
        << "  A very long hero name indeed  " << true << false << "A very long hero nam";
    QTest::newRow("remember clear keeps name out") << "0"
                                                   << "1"
                                                   << "Hero" << false << true << "";
    // "True" is not a number and leaves Remember unticked, while "1.0" reads as 1 and ticks IE.
    QTest::newRow("not a number counts as 0") << "True"
                                              << "1.0"
                                              << "Hero" << false << true << "";
}

void tst_frmLauncher::load_takesStoredChoices()
{
    QFETCH(QString, remember);
    QFETCH(QString, ie);
    QFETCH(QString, accountName);
    QFETCH(bool, rememberTicked);
    QFETCH(bool, ieTicked);
    QFETCH(QString, shownName);
    writeSetting(QStringLiteral("Remember"), remember);
    writeSetting(QStringLiteral("IE"), ie);
    writeSetting(QStringLiteral("AccountName"), accountName);

    frmLauncher *window = newWindow();

    QCOMPARE(window->chkremember->isChecked(), rememberTicked);
    QCOMPARE(window->chkIE->isChecked(), ieTicked);
    QCOMPARE(window->txtName->text(), shownName);
    QVERIFY(window->txtPassword->text().isEmpty());
    // Loading with any of these stored values raises no message box.
    QVERIFY(m_env.boxes.isEmpty());
}

void tst_frmLauncher::checkBoxes_writeTheirSettingAtOnce()
{
    frmLauncher *window = newWindow();
    // The empty text here comes from cleanup, not from an absent key, which would read as
    // "<missing>".
    QCOMPARE(setting(QStringLiteral("Remember")), QString());
    // A click writes the setting at once, while the window is still open: ticking gives "1" and
    // unticking gives "0".
    QTest::mouseClick(window->chkremember, Qt::LeftButton);
    QCOMPARE(setting(QStringLiteral("Remember")), QStringLiteral("1"));
    QTest::mouseClick(window->chkIE, Qt::LeftButton);
    QCOMPARE(setting(QStringLiteral("IE")), QStringLiteral("1"));
    QTest::mouseClick(window->chkremember, Qt::LeftButton);
    QCOMPARE(setting(QStringLiteral("Remember")), QStringLiteral("0"));
    // Unticking Remember leaves the IE setting as it was.
    QCOMPARE(setting(QStringLiteral("IE")), QStringLiteral("1"));
}

void tst_frmLauncher::onlyNumbers_passesDigitsAndEditingKeys_data()
{
    QTest::addColumn<int>("keyAscii");
    QTest::addColumn<int>("result");
    // Every digit passes through unchanged.
    for (int digit = '0'; digit <= '9'; ++digit)
        QTest::addRow("digit %c", digit) << digit << digit;
    // Backspace and the copy, paste and cut control codes pass as well, so editing and the
    // clipboard still work in a numbers-only box.
    QTest::newRow("backspace") << 8 << 8;
    QTest::newRow("ctrl+c") << 3 << 3;
    QTest::newRow("ctrl+v") << 22 << 22;
    QTest::newRow("ctrl+x") << 24 << 24;
    // Any other key becomes 0, which drops it; that includes Enter and ctrl+a.
    QTest::newRow("letter") << int('a') << 0;
    QTest::newRow("minus") << int('-') << 0;
    QTest::newRow("enter") << 13 << 0;
    QTest::newRow("ctrl+a") << 1 << 0;
}

void tst_frmLauncher::onlyNumbers_passesDigitsAndEditingKeys()
{
    QFETCH(int, keyAscii);
    QFETCH(int, result);
    QCOMPARE(frmLauncher::OnlyNumbers(keyAscii), result);
}

void tst_frmLauncher::referrer_dropsTypedLettersButTakesPaste()
{
    frmLauncher *window = newWindow();
    window->activateWindow();
    window->txtReferrer->setFocus();
    // Typed letters are dropped one at a time, so "12ab3" leaves "123".
    QTest::keyClicks(window->txtReferrer, QStringLiteral("12ab3"));
    QCOMPARE(window->txtReferrer->text(), QStringLiteral("123"));
    QTest::keyClick(window->txtReferrer, Qt::Key_Backspace);
    QCOMPARE(window->txtReferrer->text(), QStringLiteral("12"));
    QGuiApplication::clipboard()->setText(QStringLiteral("x9"));
    // The pasted text is not filtered, so the non-digit "x" stays: "12" plus "x9" gives "12x9".
    QTest::keyClick(window->txtReferrer, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window->txtReferrer->text(), QStringLiteral("12x9"));
}

void tst_frmLauncher::newsPanel_loadsLauncherPageFresh()
{
    frmLauncher *window = newWindow();
    // The full address comes from the local site, so the comparison covers host and port as well
    // as the path.
    const QString news = m_env.site.url(QStringLiteral("/launcher.asp"));
    QVERIFY(newsShown(window));
    QCOMPARE(window->wbrNew->LocationName(), QStringLiteral("Emberhold News"));
    QCOMPARE(window->wbrNew->LocationURL(), news);
    // The most recent request for the page must carry a no-cache header, which shows the panel
    // fetches it fresh.
    const QJsonObject request = m_env.site.requestsFor(QStringLiteral("/launcher.asp")).last();
    QCOMPARE(request[QLatin1String("headers")][QLatin1String("Cache-Control")].toString(), QStringLiteral("no-cache"));
}

void tst_frmLauncher::newsPanel_missingPage_asksPageNotFound_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("communityOpened");
    // Answers are preset by box title, so the box is answered as soon as it opens.
    QTest::newRow("Cancel leaves the window") << int(gui::IDCANCEL) << false;
    QTest::newRow("OK opens the community site") << int(gui::IDOK) << true;
}

void tst_frmLauncher::newsPanel_missingPage_asksPageNotFound()
{
    QFETCH(int, answer);
    QFETCH(bool, communityOpened);
    // The answer is set before any navigation, so the box is answered without the test stepping
    // in.
    m_env.boxes.answer(QStringLiteral("Page not Found"), answer);
    frmLauncher *window = newWindow();
    // The first page must finish loading first, so the error that follows comes only from the
    // missing page.
    QVERIFY(newsShown(window));
    const QString missing = m_env.site.url(QStringLiteral("/news/missing.asp"));

    window->wbrNew->Navigate2(missing);

    // The test waits for the box because the navigation error arrives asynchronously.
    QVERIFY(waitUntil([&] { return m_env.boxes.size() == 1; }));
    QCOMPARE(m_env.boxes[0].title, QStringLiteral("Page not Found"));
    QCOMPARE(m_env.boxes[0].style, 65);
    QCOMPARE(m_env.boxes[0].prompt,
             QStringLiteral("There was an error while trying to connect to the URL - ") + missing
                 + QStringLiteral("\r\n\r\nThis may mean the game server is down, click on OK to be redirected to the "
                                  "127.0.0.1 where you can check for recent announcements."));
    // In both cases the window stays loaded and shown; only the OK answer adds a shell request.
    QVERIFY(gui::IsFormLoaded(QStringLiteral("frmLauncher")));
    QVERIFY(window->isVisible());
    if (communityOpened) {
        QCOMPARE(m_env.shell.size(), 1);
        QCOMPARE(m_env.shell[0].kind, platform::ShellRequest::OpenAddress);
        // OK opens the community folder of the same local site, once.
        QCOMPARE(m_env.shell[0].target, m_env.site.url(QStringLiteral("/community/")));
    } else {
        QVERIFY(m_env.shell.isEmpty());
    }
}

void tst_frmLauncher::newsPanel_otherFailure_showsNoBox()
{
    frmLauncher *window = newWindow();
    QSignalSpy errors(window->wbrNew, &webbrowser::WebBrowser::NavigateError);
    // A local port with nothing listening makes the navigation fail with a refused connection
    // rather than a missing page.
    const quint16 port = closedLocalPort();
    QVERIFY(port);
    const QString refused = QStringLiteral("http://127.0.0.1:%1/launcher.asp").arg(port);

    window->wbrNew->Navigate2(refused);

    QVERIFY(waitUntil([&] { return !errors.isEmpty(); }));
    // After the error the test waits 300 ms more, so a box raised late would still be counted.
    runFor(300);
    QVERIFY(m_env.boxes.isEmpty());
}

void tst_frmLauncher::login_enterInName_postsAndCloses_data()
{
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("storedName");
    // The stored name keeps its leading and trailing blanks, while the posted name checked below
    // is trimmed.
    QTest::newRow("remember ticked keeps the blanks") << true << "  John Smith  ";
    QTest::newRow("remember clear stores nothing") << false << "";
}

void tst_frmLauncher::login_enterInName_postsAndCloses()
{
    QFETCH(bool, remember);
    QFETCH(QString, storedName);
    frmLauncher *window = newWindow();
    // The window deletes itself after a login, so the guard shows when it is gone without touching
    // a freed pointer.
    QPointer<frmLauncher> guard(window);
    // With IE ticked, the login is handed to the shell as an address to open.
    window->chkIE->setChecked(true);
    window->chkremember->setChecked(remember);
    window->txtName->setText(QStringLiteral("  John Smith  "));
    window->txtPassword->setText(QStringLiteral("p&ss w=;"));

    // Enter in the name box logs in. The settings write, the shell request and the unload all
    // happen within this key event, as the checks right after it show.
    QTest::keyClick(window->txtName, Qt::Key_Return);

    QCOMPARE(setting(QStringLiteral("AccountName")), storedName);
    QCOMPARE(m_env.shell.size(), 1);
    QCOMPARE(m_env.shell[0].kind, platform::ShellRequest::OpenAddress);
    QVERIFY(m_env.shell[0].target.startsWith(QStringLiteral("http://127.0.0.1:")));
    QVERIFY(m_env.boxes.isEmpty());
    // The form is already unloaded while its widget is still alive, as the guard check below
    // shows.
    QVERIFY(!gui::IsFormLoaded(QStringLiteral("frmLauncher")));
    // The window leaves the screen a moment after the hand-over; Enter meanwhile sends nothing more.
    QVERIFY(guard);
    // window is still valid here because the guard was just verified.
    QTest::keyClick(window->txtName, Qt::Key_Return);
    QCOMPARE(m_env.shell.size(), 1);
    QVERIFY(waitUntil([&] { return !guard || !guard->isVisible(); }));
    // The page at that address holds a form posting to /tqchar.asp. Its fields show the name
    // trimmed and the password HTML-escaped, with "&" written as "&amp;".
    const QByteArray page = fetchOnce(m_env.shell[0].target);
    QVERIFY(page.contains("action=\"" + m_env.site.url(QStringLiteral("/tqchar.asp")).toLatin1() + "\""));
    QVERIFY(page.contains("name=\"name\" value=\"John Smith\""));
    QVERIFY(page.contains("name=\"password\" value=\"p&amp;ss w=;\""));
    QVERIFY(page.contains("name=\"Browser\" value=\"QMB\""));
    // Finally the window object itself is deleted.
    QVERIFY(waitUntil([&] { return !guard; }));
}

void tst_frmLauncher::account_keyOnButton_posts_data()
{
    QTest::addColumn<int>("key");
    // Both Enter and Space on the focused button start the account request.
    QTest::newRow("enter") << int(Qt::Key_Return);
    QTest::newRow("space") << int(Qt::Key_Space);
}

void tst_frmLauncher::account_keyOnButton_posts()
{
    QFETCH(int, key);
    frmLauncher *window = newWindow();
    window->chkIE->setChecked(true);
    // The leading and trailing blanks here must be trimmed from the posted field.
    window->txtAccountName->setText(QStringLiteral(" New Hero "));
    window->txtAccountPassword->setText(QStringLiteral("pw"));
    window->txtAccountEmail->setText(QStringLiteral("hero@example.com"));
    window->activateWindow();
    window->cmdButton[3]->setFocus();

    QTest::keyClick(window->cmdButton[3], Qt::Key(key));

    QVERIFY(waitUntil([&] { return m_env.shell.size() == 1; }));
    const QByteArray page = fetchOnce(m_env.shell[0].target);
    QVERIFY(page.contains("action=\"" + m_env.site.url(QStringLiteral("/tqaccount.asp")).toLatin1() + "\""));
    QVERIFY(page.contains("name=\"AccountName\" value=\"New Hero\""));
    QVERIFY(page.contains("name=\"AccountEmail\" value=\"hero@example.com\""));
    // An empty referrer is still posted, as a field with an empty value.
    QVERIFY(page.contains("name=\"Ref\" value=\"\""));
    // The account request unloads the window, just as a login does.
    QVERIFY(!gui::IsFormLoaded(QStringLiteral("frmLauncher")));
}

void tst_frmLauncher::enterInAccountField_doesNothing()
{
    frmLauncher *window = newWindow();
    window->chkIE->setChecked(true);
    // Enter in the account name and email boxes neither posts nor closes the window, unlike Enter
    // in the login name box.
    QTest::keyClick(window->txtAccountName, Qt::Key_Return);
    QTest::keyClick(window->txtAccountEmail, Qt::Key_Return);
    QVERIFY(m_env.shell.isEmpty());
    QVERIFY(gui::IsFormLoaded(QStringLiteral("frmLauncher")));
}

void tst_frmLauncher::browse_opensInstallFolder()
{
    // The install path is static, so each browse test sets it before making its window.
    launcher::basExplorer::InstallPath = m_env.root;
    frmLauncher *window = newWindow();
    // Button 5 asks the shell to open the install path as a folder.
    QTest::mouseClick(window->cmdButton[5], Qt::LeftButton);
    QCOMPARE(m_env.shell.size(), 1);
    QCOMPARE(m_env.shell[0].kind, platform::ShellRequest::OpenFolder);
    QCOMPARE(m_env.shell[0].target, m_env.root);
}

// "Browse" opens a folder; a first line of debug.txt that names a program or any other file is
// refused, and nothing is run or opened.
void tst_frmLauncher::browse_refusesAnythingButAFolder_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("prompt"); // "<path>" stands for the install path
    QTest::newRow("a program") << "program"
                               << "Err - 75Path/File access error: <path> is not a folder";
    QTest::newRow("a plain file") << "plain"
                                  << "Err - 75Path/File access error: <path> is not a folder";
    QTest::newRow("missing") << "missing"
                             << "Err - 76Path not found: <path>";
}

void tst_frmLauncher::browse_refusesAnythingButAFolder()
{
    QFETCH(QString, what);
    QFETCH(QString, prompt);
    // Each row names a path under the test root; the "missing" row never creates it.
    const QString path = m_env.root + QStringLiteral("/browse-") + what;
    const QString ran = path + QStringLiteral(".ran");
    if (what != QLatin1String("missing")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // If run, the script creates a file named after itself plus ".ran", which is how the test
        // would see that it was executed.
        file.write("#!/bin/sh\ntouch \"$0.ran\"\n");
        file.close();
        if (what == QLatin1String("program"))
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    launcher::basExplorer::InstallPath = path;
    frmLauncher *window = newWindow();

    QTest::mouseClick(window->cmdButton[5], Qt::LeftButton);

    // No row makes a shell request; the refusal comes as a box instead.
    QVERIFY(m_env.shell.isEmpty());
    QCOMPARE(m_env.boxes.size(), 1);
    QCOMPARE(m_env.boxes[0].title, QStringLiteral("Error in cmdButton_Click()"));
    QCOMPARE(m_env.boxes[0].style, 16);
    // replace changes prompt in place, putting the real path where the row wrote "<path>".
    QCOMPARE(m_env.boxes[0].prompt, prompt.replace(QStringLiteral("<path>"), path));
    // The 300 ms wait gives a program started in the background time to create its ".ran" file.
    runFor(300);
    QVERIFY(!QFile::exists(ran));
    QVERIFY(window->isVisible());
}

void tst_frmLauncher::browse_noFileManager_saysSo()
{
    launcher::basExplorer::InstallPath = m_env.root;
    frmLauncher *window = newWindow();
    // SetShellHandler returns the handler it replaces, here the test desktop's recorder. The new
    // handler reports that nothing could be started.
    const platform::ShellHandler recorder = platform::SetShellHandler(
        [](const platform::ShellRequest &) { return false; });

    QTest::mouseClick(window->cmdButton[5], Qt::LeftButton);

    // The recorder is put back before any check, so a failed comparison cannot leave later tests
    // without it.
    platform::SetShellHandler(recorder);
    QCOMPARE(m_env.boxes.size(), 1);
    QCOMPARE(m_env.boxes[0].title, QStringLiteral("Error in cmdButton_Click()"));
    QCOMPARE(m_env.boxes[0].prompt,
             QStringLiteral("Err - 53File not found: no file manager could be started for ") + m_env.root);
}

void tst_frmLauncher::passwordBoxes_showAStarPerCharacter_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("txtPassword") << "txtPassword";
    QTest::newRow("txtAccountPassword") << "txtAccountPassword";
}

void tst_frmLauncher::passwordBoxes_showAStarPerCharacter()
{
    QFETCH(QString, control);
    frmLauncher *window = newWindow();
    // Picks one of the two password boxes by the row's name.
    QLineEdit *box = control == QLatin1String("txtPassword") ? window->txtPassword : window->txtAccountPassword;
    box->setText(QStringLiteral("p\u00e4ss w"));
    // Six characters, including the umlaut and the space, give six stars.
    QCOMPARE(box->displayText(), QStringLiteral("******"));
    // The star changes nothing else of the box's look.
    QCOMPARE(box->palette().color(QPalette::Base), QColor(113, 79, 45));
    QCOMPARE(box->palette().color(QPalette::Text), QColor(242, 217, 174));
    QVERIFY(!box->hasFrame());
}

// "Use Internet Explorer" with no web browser to be found: the login says so, and the window stays
// with what was typed.
void tst_frmLauncher::login_useIE_nothingStarted_saysSoKeepsWindow()
{
    // With no default browser, and with PATH and the XDG directories pointed at the test root, no
    // web browser can be found.
    m_env.removeDefaultBrowser();
    const QByteArray path = qgetenv("PATH");
    qputenv("XDG_CONFIG_DIRS", m_env.root.toUtf8());
    qputenv("XDG_DATA_DIRS", m_env.root.toUtf8());
    qputenv("PATH", m_env.root.toUtf8());
    frmLauncher *window = newWindow();
    window->chkIE->setChecked(true);
    window->txtName->setText(QStringLiteral("Hero"));
    window->txtPassword->setText(QStringLiteral("secret"));

    // Enter in the password box logs in, as Enter in the name box does.
    QTest::keyClick(window->txtPassword, Qt::Key_Return);

    // The environment is restored right after the key event and before the checks, so a failed
    // check does not leave it changed for later tests.
    qputenv("PATH", path);
    qunsetenv("XDG_CONFIG_DIRS");
    qunsetenv("XDG_DATA_DIRS");
    QVERIFY(m_env.shell.isEmpty());
    QCOMPARE(m_env.boxes.size(), 1);
    QCOMPARE(m_env.boxes[0].title, QStringLiteral("Error in GotoURL()"));
    QCOMPARE(m_env.boxes[0].style, 16);
    QCOMPARE(m_env.boxes[0].prompt, QStringLiteral("Err - 53 at Line 85\r\nFile not found: no web browser could be "
                                                   "started for ")
                                        + m_env.site.url(QStringLiteral("/tqchar.asp")));
    // After the box, 300 ms more must pass with the window still loaded and shown and both typed
    // fields intact.
    runFor(300);
    QVERIFY(gui::IsFormLoaded(QStringLiteral("frmLauncher")));
    QVERIFY(window->isVisible());
    QCOMPARE(window->txtName->text(), QStringLiteral("Hero"));
    QCOMPARE(window->txtPassword->text(), QStringLiteral("secret"));
}

void tst_frmLauncher::screenshot_hidesWindowWhileCapturing()
{
    launcher::basExplorer::InstallPath = m_env.root;
    frmLauncher *window = newWindow();
    bool hiddenMeanwhile = false;
    // A timer firing every 10 ms records whether the window was ever hidden. It can only fire
    // during the click if the capture lets events run while the window is away.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] { hiddenMeanwhile = hiddenMeanwhile || !window->isVisible(); });
    poll.start(10);

    // Button 4 takes the screenshot.
    QTest::mouseClick(window->cmdButton[4], Qt::LeftButton);

    QVERIFY(hiddenMeanwhile);
    // The window is shown again once the capture is done.
    QVERIFY(window->isVisible());
    // The picture is saved as screen1.jpg in the install path, and the status window keeps a copy.
    QVERIFY(QFileInfo::exists(m_env.root + QStringLiteral("/screen1.jpg")));
    QVERIFY(!m_hub->picScreenshot.isNull());
    QVERIFY(m_env.boxes.isEmpty());
}

TARVEL_ENGINE_TEST_MAIN(tst_frmLauncher, "")

#include "tst_frmlauncher.moc"
