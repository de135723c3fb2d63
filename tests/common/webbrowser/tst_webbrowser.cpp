// The HTML engine control against the local game site.
#include "tests/support/ClosedPort.h"
#include "tests/support/EngineTestMain.h"
#include "tests/support/EngineWait.h"
#include "tests/support/GameSiteProcess.h"
#include "tests/support/ScriptedSite.h"
#include "tests/support/ShellRecorder.h"

#include "common/basic/RuntimeError.h"
#include "common/http/FormPasswords.h"
#include "common/platform/shell/Shell.h"
#include "common/webbrowser/OneShotPostPage.h"
#include "common/webbrowser/WebBrowser.h"
#include "common/webbrowser/WebProfile.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QtTest>

#include <memory>

using webbrowser::WebBrowser;

namespace {

constexpr int LoadTimeoutMs = 20000;

// Every event of one control, in order, as text.
struct EventLog
{
    // One line per signal in arrival order, in the formats built in watch; tests match lines by
    // prefix.
    QStringList events;

    // The lambdas capture this without a context object, so the log must outlive every signal the
    // watched control can still emit.
    void watch(WebBrowser *control)
    {
        QObject::connect(control, &WebBrowser::BeforeNavigate2,
                         [this](WebBrowser *pDisp, const QString &url, int flags, const QString &frame,
                                const QByteArray &post, const QString &headers, bool &) {
                             // Example line: "before page <url> 0  [] []". The double blank is an
                             // empty frame name; the body is read as Latin-1 and the headers are
                             // trimmed. "page" is used when pDisp is set, and "frame" otherwise.
                             events << QStringLiteral("before %1 %2 %3 %4 [%5] [%6]")
                                           .arg(pDisp ? "page" : "frame", url)
                                           .arg(flags)
                                           .arg(frame, QString::fromLatin1(post), headers.trimmed());
                         });
        QObject::connect(control, &WebBrowser::WindowSetWidth,
                         [this](int width) { events << QStringLiteral("width %1").arg(width); });
        QObject::connect(control, &WebBrowser::WindowSetHeight,
                         [this](int height) { events << QStringLiteral("height %1").arg(height); });
        QObject::connect(control, &WebBrowser::WindowClosing,
                         [this](bool, bool &) { events << QStringLiteral("closing"); });
        QObject::connect(control, &WebBrowser::DocumentComplete,
                         [this](WebBrowser *, const QString &url) { events << QStringLiteral("complete ") + url; });
        QObject::connect(control, &WebBrowser::NavigateError,
                         [this](WebBrowser *, const QString &url, const QString &, int status, bool &) {
                             events << QStringLiteral("error %1 %2").arg(status).arg(url);
                         });
    }

    // The match is by prefix, so "complete " + url also matches a completed address that merely
    // starts with url.
    bool has(const QString &prefix) const
    {
        for (const QString &event : events) {
            if (event.startsWith(prefix))
                return true;
        }
        return false;
    }
    // Returns the first matching line, or -1 when there is none.
    int indexOf(const QString &prefix) const
    {
        for (qsizetype i = 0; i < events.size(); ++i) {
            if (events[i].startsWith(prefix))
                return int(i);
        }
        return -1;
    }
};

} // namespace

class tst_WebBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void navigate_plainPage_raisesEventsInOrder();
    void navigate2_formPost_carriesBodyAndHeaders();
    void navigate_flags14_asksForFreshCopy();
    void beforeNavigate2_cancel_stopsRequest();
    void navigateError_reportsStatus_data();
    void navigateError_reportsStatus();
    void history_commandStateAndSteps();
    void newWindow_scriptSize_data();
    void newWindow_scriptSize();
    void newWindow_namedTarget_reportsName();
    void newWindow_refusedWhenNoControl();
    void windowClosing_pageClosesItself();
    void titleChange_tellsTheDocumentsOwnTitle_data();
    void titleChange_tellsTheDocumentsOwnTitle();
    void titleChange_ofALoadingPage_toldOnce_data();
    void titleChange_ofALoadingPage_toldOnce();
    void openInNewWindow_postGoesThroughOneShotPage();
    void openInNewWindow_nothingStarted_raisesAndTakesPageDown();
    void profile_keepsCacheInProgramFolder();

private:
    // Each test owns its controls through unique_ptr, so they are destroyed when the test function
    // returns.
    std::unique_ptr<WebBrowser> newControl()
    {
        auto control = std::make_unique<WebBrowser>();
        control->resize(640, 480);
        control->show();
        return control;
    }
    // Polls through waitUntil until a DocumentComplete for url has been logged, and returns false
    // if that never happens.
    bool waitForComplete(EventLog &log, const QString &url)
    {
        return waitUntil([&] { return log.has(QStringLiteral("complete ") + url); });
    }

    // Started once for the whole test case and shared by every test, so its request log builds up
    // across tests. Tests take the last entry, or compare counts with a count taken beforehand.
    GameSiteProcess m_site;
};

void tst_WebBrowser::initTestCase()
{
    // If the site cannot start, the whole test case fails here.
    QVERIFY(m_site.start());
}

void tst_WebBrowser::navigate_plainPage_raisesEventsInOrder()
{
    auto control = newControl();
    EventLog log;
    log.watch(control.get());
    QStringList titles;
    connect(control.get(), &WebBrowser::TitleChange, this, [&](const QString &text) { titles << text; });
    QSignalSpy progress(control.get(), &WebBrowser::ProgressChange);
    const QString url = m_site.url(QStringLiteral("/launcher.asp"));

    control->Navigate2(url);

    QVERIFY(waitForComplete(log, url));
    // The very first event is BeforeNavigate2 for the top page, with flags 0, no frame name, no
    // body and no headers.
    QCOMPARE(log.events.first(), QStringLiteral("before page %1 0  [] []").arg(url));
    QVERIFY(titles.contains(QStringLiteral("Emberhold News")));
    QVERIFY(!progress.isEmpty());
    // The final ProgressChange reports 100 of 100.
    QCOMPARE(progress.last(), (QVariantList {100, 100}));
    QCOMPARE(control->LocationURL(), url);
    QCOMPARE(control->LocationName(), QStringLiteral("Emberhold News"));
}

void tst_WebBrowser::navigate2_formPost_carriesBodyAndHeaders()
{
    auto control = newControl();
    EventLog log;
    log.watch(control.get());
    const QString url = m_site.url(QStringLiteral("/tqchar.asp"));
    // "%26" makes the password value "a&b"; the body is passed as the control's post data
    // unchanged.
    const QByteArray body = "name=John+Smith&password=a%26b&Browser=QMB";
    const QString headers = QStringLiteral("Content-Type: application/x-www-form-urlencoded\r\n");

    control->Navigate2(url, 0, QString(), body, headers);

    QVERIFY(waitForComplete(log, url));
    QCOMPARE(log.events.first(),
             QStringLiteral("before page %1 0  [%2] [%3]").arg(url, QString::fromLatin1(body), headers.trimmed()));
    // requestsFor filters the shared log by path; exactly one POST should reach the page.
    const QList<QJsonObject> posts = m_site.requestsFor(QStringLiteral("/tqchar.asp"));
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts[0][QLatin1String("method")].toString(), QStringLiteral("POST"));
    // The site logs the body with its passwords masked.
    QCOMPARE(posts[0][QLatin1String("body")].toString().toLatin1(), http::MaskFormPasswords(body));
    // Content-Length must equal the body's byte count, here 42.
    QCOMPARE(posts[0][QLatin1String("headers")][QLatin1String("Content-Length")].toString(),
             QString::number(body.size()));
    QCOMPARE(posts[0][QLatin1String("headers")][QLatin1String("Content-Type")].toString(),
             QStringLiteral("application/x-www-form-urlencoded"));
    // The page's title includes the posted name, which shows the site read the body.
    QCOMPARE(control->LocationName(), QStringLiteral("Emberhold - John Smith"));
}

void tst_WebBrowser::navigate_flags14_asksForFreshCopy()
{
    auto control = newControl();
    EventLog log;
    log.watch(control.get());
    // Given without the root's slash, as people type it; the engine adds it.
    const QString url = m_site.url(QStringLiteral("/"));

    // The three flags together are logged as 14, the same value passed numerically in
    // navigateError_reportsStatus.
    control->Navigate2(m_site.address(),
                       webbrowser::navNoHistory | webbrowser::navNoReadFromCache | webbrowser::navNoWriteToCache);

    QVERIFY(waitForComplete(log, url));
    QCOMPARE(log.events.first(), QStringLiteral("before page %1 14  [] []").arg(url));
    // last() because other tests also fetch "/" from the shared site.
    const QJsonObject request = m_site.requestsFor(QStringLiteral("/")).last();
    QCOMPARE(request[QLatin1String("method")].toString(), QStringLiteral("GET"));
    // A fresh copy is requested through both no-cache headers on a GET.
    QCOMPARE(request[QLatin1String("headers")][QLatin1String("Cache-Control")].toString(), QStringLiteral("no-cache"));
    QCOMPARE(request[QLatin1String("headers")][QLatin1String("Pragma")].toString(), QStringLiteral("no-cache"));
}

void tst_WebBrowser::beforeNavigate2_cancel_stopsRequest()
{
    auto control = newControl();
    int asked = 0;
    connect(
        control.get(), &WebBrowser::BeforeNavigate2, this,
        [&](WebBrowser *, const QString &, int, const QString &, const QByteArray &, const QString &, bool &cancel) {
            ++asked;
            // Setting cancel in the BeforeNavigate2 handler must keep the request from ever
            // leaving the control.
            cancel = true;
        });

    control->Navigate2(m_site.url(QStringLiteral("/?cancelled")));

    QVERIFY(waitUntil([&] { return asked == 1; }));
    // After the single BeforeNavigate2, one more second gives a late request time to reach the
    // site before the log is checked. The "?cancelled" query makes that request's target unique.
    runFor(1000);
    for (const QJsonObject &request : m_site.requests())
        QVERIFY(request[QLatin1String("target")].toString() != QLatin1String("/?cancelled"));
}

void tst_WebBrowser::navigateError_reportsStatus_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("status");
    QTest::newRow("missing page") << m_site.url(QStringLiteral("/nowhere.asp")) << 404;
    const quint16 port = closedLocalPort();
    // A port of 0 fails the data function.
    QVERIFY(port);
    QTest::newRow("refused connection") << QStringLiteral("http://127.0.0.1:%1/launcher.asp").arg(port)
                                        << webbrowser::INET_E_CANNOT_CONNECT;
}

void tst_WebBrowser::navigateError_reportsStatus()
{
    QFETCH(QString, url);
    QFETCH(int, status);
    auto control = newControl();
    EventLog log;
    log.watch(control.get());

    control->Navigate2(url, 14);

    // DocumentComplete is raised even for a failed navigation, so the test waits for it and not
    // for the error.
    QVERIFY(waitForComplete(log, url));
    QCOMPARE(log.events.filter(QStringLiteral("error ")),
             QStringList {QStringLiteral("error %1 %2").arg(status).arg(url)});
    // NavigateError must come exactly once and before DocumentComplete.
    QVERIFY(log.indexOf(QStringLiteral("error ")) < log.indexOf(QStringLiteral("complete ")));
}

void tst_WebBrowser::history_commandStateAndSteps()
{
    auto control = newControl();
    EventLog log;
    log.watch(control.get());
    QMap<int, bool> state;
    connect(control.get(), &WebBrowser::CommandStateChange, this,
            [&](int command, bool enable) { state[command] = enable; });
    // With no history yet, GoBack and GoForward throw instead of doing nothing.
    QVERIFY_THROWS_EXCEPTION(basic::RuntimeError, control->GoBack());
    QVERIFY_THROWS_EXCEPTION(basic::RuntimeError, control->GoForward());
    const QString first = m_site.url(QStringLiteral("/"));
    const QString second = m_site.url(QStringLiteral("/community/"));

    control->Navigate2(first);
    QVERIFY(waitForComplete(log, first));
    // QMap::value gives false for a command that was never signalled, so this also passes when no
    // change was raised.
    QCOMPARE(state.value(webbrowser::CSC_NAVIGATEBACK), false);
    control->Navigate2(second);
    QVERIFY(waitForComplete(log, second));
    QCOMPARE(state.value(webbrowser::CSC_NAVIGATEBACK), true);
    QCOMPARE(state.value(webbrowser::CSC_NAVIGATEFORWARD), false);

    // Clearing is needed because the earlier "complete" line for first would otherwise satisfy the
    // next wait at once.
    log.events.clear();
    control->GoBack();
    QVERIFY(waitForComplete(log, first));
    QCOMPARE(state.value(webbrowser::CSC_NAVIGATEBACK), false);
    QCOMPARE(state.value(webbrowser::CSC_NAVIGATEFORWARD), true);
    control->GoForward();
    QVERIFY(waitForComplete(log, second));
    QCOMPARE(state.value(webbrowser::CSC_NAVIGATEFORWARD), false);
}

void tst_WebBrowser::newWindow_scriptSize_data()
{
    QTest::addColumn<QString>("features");
    QTest::addColumn<QStringList>("sizeEvents");
    // Each size event is raised only for a feature that open.asp passes, and it comes before the
    // new window's BeforeNavigate2.
    QTest::newRow("width and height") << QStringLiteral("width=400,height=300")
                                      << QStringList {QStringLiteral("width 400"), QStringLiteral("height 300")};
    QTest::newRow("height only") << QStringLiteral("height=300") << QStringList {QStringLiteral("height 300")};
    QTest::newRow("width only") << QStringLiteral("width=400") << QStringList {QStringLiteral("width 400")};
    QTest::newRow("no size") << QString() << QStringList();
    // The smallest int passes through unchanged.
    QTest::newRow("the least int") << QStringLiteral("width=-2147483648,height=-2147483648")
                                   << QStringList {QStringLiteral("width -2147483648"),
                                                   QStringLiteral("height -2147483648")};
    // Values outside the int range are clamped: 99999999999999999999999 becomes 2147483647 and
    // -4294967296 becomes -2147483648.
    QTest::newRow("beyond an int: as far as an int goes")
        << QStringLiteral("width=99999999999999999999999,height=-4294967296")
        << QStringList {QStringLiteral("width 2147483647"), QStringLiteral("height -2147483648")};
}

void tst_WebBrowser::newWindow_scriptSize()
{
    QFETCH(QString, features);
    QFETCH(QStringList, sizeEvents);
    auto opener = newControl();
    std::unique_ptr<WebBrowser> opened;
    EventLog log;
    // The new control is watched before it is handed back through ppDisp, so its first events are
    // already logged. The test keeps ownership through opened.
    connect(opener.get(), &WebBrowser::NewWindow2, this, [&](WebBrowser *&ppDisp, bool &) {
        opened = std::make_unique<WebBrowser>();
        log.watch(opened.get());
        ppDisp = opened.get();
    });

    opener->Navigate2(m_site.url(QStringLiteral("/tests/open.asp?features=") + features));

    const QString small = m_site.url(QStringLiteral("/tests/small.asp"));
    QVERIFY(waitUntil([&] { return log.has(QStringLiteral("complete ") + small); }));
    // Everything logged before the new window's first BeforeNavigate2 must be exactly the expected
    // size events.
    const QStringList before = log.events.mid(0, log.indexOf(QStringLiteral("before ")));
    QCOMPARE(before, sizeEvents);
    QCOMPARE(log.events.at(log.indexOf(QStringLiteral("before "))),
             QStringLiteral("before page %1 0 smallwin [] []").arg(small));
}

void tst_WebBrowser::newWindow_namedTarget_reportsName()
{
    auto opener = newControl();
    EventLog openerLog;
    openerLog.watch(opener.get());
    std::unique_ptr<WebBrowser> opened;
    EventLog log;
    connect(opener.get(), &WebBrowser::NewWindow2, this, [&](WebBrowser *&ppDisp, bool &) {
        opened = std::make_unique<WebBrowser>();
        log.watch(opened.get());
        ppDisp = opened.get();
    });
    const QString index = m_site.url(QStringLiteral("/tests/"));
    opener->Navigate2(index);
    QVERIFY(waitForComplete(openerLog, index));

    // runJavaScript is asynchronous, so the result is awaited through the new window's log below.
    opener->page()->runJavaScript(QStringLiteral("document.getElementById('tavern1').click()"));

    const QString tavern = m_site.url(QStringLiteral("/tests/tavern.asp?n=1"));
    QVERIFY(waitUntil([&] { return log.has(QStringLiteral("complete ") + tavern); }));
    // A link with a named target reports that name, "tavern", in the frame column.
    QCOMPARE(log.events.first(), QStringLiteral("before page %1 0 tavern [] []").arg(tavern));
}

void tst_WebBrowser::newWindow_refusedWhenNoControl()
{
    auto opener = newControl();
    EventLog log;
    log.watch(opener.get());
    int asked = 0;
    // The handler leaves ppDisp unset, which refuses the new window, so small.asp must never be
    // fetched.
    connect(opener.get(), &WebBrowser::NewWindow2, this, [&](WebBrowser *&, bool &) { ++asked; });
    const QString url = m_site.url(QStringLiteral("/tests/open.asp?features=width=400&refused"));
    // Taken before navigating because the shared site already logged small.asp fetches from
    // earlier tests.
    const qsizetype fetchedBefore = m_site.requestsFor(QStringLiteral("/tests/small.asp")).size();

    opener->Navigate2(url);

    QVERIFY(waitForComplete(log, url));
    QVERIFY(waitUntil([&] { return asked == 1; }));
    runFor(1000);
    QCOMPARE(m_site.requestsFor(QStringLiteral("/tests/small.asp")).size(), fetchedBefore);
}

void tst_WebBrowser::titleChange_tellsTheDocumentsOwnTitle_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("title"); // {url}: the page's address

    QTest::newRow("a title") << QByteArray("<title>Named</title>") << QStringLiteral("Named");
    // The engine would show the address without its scheme; the control tells the whole address.
    QTest::newRow("no title: the address") << QByteArray() << QStringLiteral("{url}");
    QTest::newRow("emptied by the script: empty")
        << QByteArray("<title>Before</title><script>setTimeout(function () { document.title = ''; }, 100)</script>")
        << QString();
}

void tst_WebBrowser::titleChange_tellsTheDocumentsOwnTitle()
{
    QFETCH(QByteArray, head);
    QFETCH(QString, title);
    ScriptedSite site;
    QVERIFY(site.start());
    // A private site per test serves exactly this HTML, so no other page's title can interfere.
    site.setPage("/page", "<!DOCTYPE html><html><head>" + head + "</head><body>Text</body></html>");
    const QString url = site.url(QStringLiteral("/page"));
    // The placeholder can only be filled in once the scripted site's address is known.
    title.replace(QStringLiteral("{url}"), url);
    auto control = newControl();
    QStringList titles;
    connect(control.get(), &WebBrowser::TitleChange, this, [&](const QString &text) { titles << text; });

    control->Navigate2(url);

    // The test first waits until the expected title is the latest one. The extra 300 ms then shows
    // that no later title replaces it; in the script row the empty title comes from the 100 ms
    // timer.
    QTRY_VERIFY_WITH_TIMEOUT(!titles.isEmpty() && titles.last() == title, 15000);
    QTest::qWait(300);
    QCOMPARE(titles.last(), title);
}

void tst_WebBrowser::titleChange_ofALoadingPage_toldOnce_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("title"); // {url}: the page's address

    QTest::newRow("a title") << QByteArray("<title>Second</title>") << QStringLiteral("Second");
    QTest::newRow("no title: the address") << QByteArray() << QStringLiteral("{url}");
}

// The engine's stand-in title as the next page commits is not told on its own: the tab is named once.
void tst_WebBrowser::titleChange_ofALoadingPage_toldOnce()
{
    QFETCH(QByteArray, head);
    QFETCH(QString, title);
    ScriptedSite site;
    QVERIFY(site.start());
    site.setPage("/first", "<!DOCTYPE html><html><head><title>First</title></head><body>First</body></html>");
    site.setPage("/second", "<!DOCTYPE html><html><head>" + head + "</head><body>Second</body></html>");
    const QString url = site.url(QStringLiteral("/second"));
    title.replace(QStringLiteral("{url}"), url);
    auto control = newControl();
    QStringList titles;
    connect(control.get(), &WebBrowser::TitleChange, this, [&](const QString &text) { titles << text; });
    QSignalSpy complete(control.get(), &WebBrowser::DocumentComplete);
    control->Navigate2(site.url(QStringLiteral("/first")));
    QTRY_VERIFY_WITH_TIMEOUT(complete.size() == 1 && titles.contains(QStringLiteral("First")), 15000);
    // The first page's titles are dropped so that only titles told during the second navigation
    // are counted.
    titles.clear();

    control->Navigate2(url);

    QTRY_VERIFY_WITH_TIMEOUT(complete.size() == 2 && !titles.isEmpty(), 15000);
    QTest::qWait(300);
    // Exactly one title for the second page, and no separate title while it commits.
    QCOMPARE(titles, QStringList {title});
}

void tst_WebBrowser::windowClosing_pageClosesItself()
{
    auto opener = newControl();
    std::unique_ptr<WebBrowser> opened;
    EventLog log;
    connect(opener.get(), &WebBrowser::NewWindow2, this, [&](WebBrowser *&ppDisp, bool &) {
        opened = std::make_unique<WebBrowser>();
        log.watch(opened.get());
        ppDisp = opened.get();
    });

    // opener.asp opens close.asp in a new window, and that page closes itself, which raises
    // WindowClosing on the opened control.
    opener->Navigate2(m_site.url(QStringLiteral("/tests/opener.asp?target=/tests/close.asp")));

    QVERIFY(waitUntil([&] { return log.has(QStringLiteral("closing")); }));
}

void tst_WebBrowser::openInNewWindow_postGoesThroughOneShotPage()
{
    ShellRecorder opened;
    auto control = newControl();
    const QString target = m_site.url(QStringLiteral("/tqchar.asp"));
    const QByteArray body = "name=Ann+Lee&password=p%26ss%3D%2B%25%3B&Browser=QMB";

    // Opening a post in a new window hands an address to the shell synchronously, within
    // Navigate2, and does not load anything in this control.
    control->Navigate2(target, webbrowser::navOpenInNewWindow, QString(), body,
                       QStringLiteral("Content-Type: application/x-www-form-urlencoded\r\n"));

    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].kind, platform::ShellRequest::OpenAddress);
    const QUrl page(opened[0].target);
    QCOMPARE(page.host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(page.path().size(), 33);
    QVERIFY(control->LocationURL().isEmpty());

    // The desktop's browser fetches the page once; it posts the same fields to the target.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> first(network.get(QNetworkRequest(page)));
    QVERIFY(waitUntil([&] { return first->isFinished(); }));
    const QByteArray html = first->readAll();
    QVERIFY(html.contains("action=\"" + target.toLatin1() + "\""));
    // The hidden fields carry decoded values: "p%26ss%3D%2B%25%3B" becomes "p&ss=+%;", with '&'
    // escaped as &amp; in the attribute, and "Ann+Lee" becomes "Ann Lee".
    QVERIFY(html.contains("<input type=\"hidden\" name=\"password\" value=\"p&amp;ss=+%;\">"));
    QVERIFY(html.contains("<input type=\"hidden\" name=\"name\" value=\"Ann Lee\">"));
    QVERIFY(html.contains("document.forms[0].submit()"));
    std::unique_ptr<QNetworkReply> second(network.get(QNetworkRequest(page)));
    QVERIFY(waitUntil([&] { return second->isFinished(); }));
    // The page is served only once; the second fetch of the same address fails.
    QVERIFY(second->error() != QNetworkReply::NoError);

    // A real engine posts it: the site gets the same body.
    auto browser = newControl();
    EventLog log;
    log.watch(browser.get());
    // A fresh one-shot page is served directly because the first one is already spent.
    const QUrl again = webbrowser::OneShotPostPage::Serve(QUrl(target), body);
    browser->Navigate2(again.toString());
    QVERIFY(waitForComplete(log, target));
    // The site logs the same body, with its passwords masked, as for a direct post.
    QCOMPARE(m_site.requestsFor(QStringLiteral("/tqchar.asp")).last()[QLatin1String("body")].toString().toLatin1(),
             http::MaskFormPasswords(body));
}

// The opener a program sets decides; when it starts nothing, the navigation fails and the form data
// is not served to anyone.
void tst_WebBrowser::openInNewWindow_nothingStarted_raisesAndTakesPageDown()
{
    ShellRecorder desktop;
    auto control = newControl();
    QStringList offered;
    control->SetDefaultBrowserOpener([&](const QString &address) {
        offered << address;
        // Returning false reports that nothing started; the ShellRecorder must stay empty because
        // the set opener replaces the shell.
        return false;
    });
    const QString target = m_site.url(QStringLiteral("/tqchar.asp"));

    int number = 0;
    QString description;
    try {
        control->Navigate2(target, webbrowser::navOpenInNewWindow, QString(), "name=Ann&password=secret",
                           QStringLiteral("Content-Type: application/x-www-form-urlencoded\r\n"));
    } catch (const basic::RuntimeError &error) {
        number = error.number();
        description = error.description();
    }

    // The failure is thrown as runtime error 53, and the description names the target.
    QCOMPARE(number, 53);
    QCOMPARE(description, QStringLiteral("File not found: no web browser could be started for ") + target);
    QVERIFY(desktop.isEmpty());
    QCOMPARE(offered.size(), 1);
    QCOMPARE(QUrl(offered[0]).host(), QStringLiteral("127.0.0.1"));
    QNetworkAccessManager network;
    // The offered page has already been taken down, so fetching it fails and the password never
    // leaks in the reply.
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(offered[0]))));
    QVERIFY(waitUntil([&] { return reply->isFinished(); }));
    QVERIFY(reply->error() != QNetworkReply::NoError);
    QVERIFY(!reply->readAll().contains("secret"));
}

void tst_WebBrowser::profile_keepsCacheInProgramFolder()
{
    const QString cache = webbrowser::WebEngineCacheFolder();
    // Cache and storage both live under a "tarvel" folder inside the XDG cache and data folders.
    QVERIFY(cache.startsWith(qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/tarvel/")));
    QVERIFY(webbrowser::WebEngineStorageFolder().startsWith(qEnvironmentVariable("XDG_DATA_HOME")
                                                            + QStringLiteral("/tarvel/")));
    auto control = newControl();
    EventLog log;
    log.watch(control.get());
    const QString url = m_site.url(QStringLiteral("/images/crest.svg"));
    control->Navigate2(url);
    QVERIFY(waitForComplete(log, url));
    // The engine writes its cache entries a little later, under Cache/Cache_Data.
    const auto cached = [&cache] {
        QDirIterator it(cache + QStringLiteral("/Cache/Cache_Data"), QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            // Only the first 4096 bytes of each cache file are searched for the image's path.
            if (file.open(QIODevice::ReadOnly) && file.read(4096).contains("/images/crest.svg"))
                return true;
        }
        return false;
    };
    // Allowed 15 seconds because the entries are written after DocumentComplete.
    QVERIFY(waitUntil(cached, 15000));
}

TARVEL_ENGINE_TEST_MAIN(tst_WebBrowser, "")

#include "tst_webbrowser.moc"
