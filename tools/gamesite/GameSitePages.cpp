/*
 * Builds every page of the game's web site as an HTTP response, for the launcher and browser tests
 * to load. Respond turns away methods other than GET, HEAD and POST and sends each path to one
 * page function. The page functions put their body through html() and page(), which add the shared
 * style sheet, the optional site header and the caching headers. Query and form values come from
 * http::ParseFormData and are HTML-escaped before they go into markup. The check pages carry
 * scripts that drive a browser's windows and report back by loading /beacon/ addresses, which
 * Respond answers with an empty 204.
 */
#include "tools/gamesite/GameSitePages.h"

#include <QCryptographicHash>
#include <QString>

#include <algorithm>

namespace gamesite {
namespace {

using http::HttpRequest;

// Turns a UTF-8 value from a form or query into text fit for HTML, so a '<' or '&' in it shows as
// itself.
QString escaped(const QByteArray &utf8)
{
    return QString::fromUtf8(utf8).toHtmlEscaped();
}

// Gives the first value whose name matches key and stops there, so "name=Aldric&name=Bo" yields
// "Aldric"; a missing field and an empty one both come back empty.
QByteArray formValue(const QByteArray &body, const char *key)
{
    for (const auto &[name, value] : http::ParseFormData(body)) {
        if (name == key)
            return value;
    }
    return {};
}

// Inlined into the head of every page by page(), so a page needs no second request for its look.
const char Style[] = R"CSS(
body { margin: 0; background: #2e1f13; color: #f2d9ae; font: 13px Tahoma, Verdana, sans-serif; }
a { color: #ffb347; }
header { background: linear-gradient(#5a1a0c, #2e1f13); padding: 10px 16px; border-bottom: 2px solid #c00000; }
header h1 { margin: 0; font: bold 22px Georgia, serif; letter-spacing: 2px; }
nav a { margin-right: 14px; }
main { padding: 12px 16px; }
.news h2 { font-size: 14px; margin: 10px 0 2px; color: #ffd27f; }
.news .date { color: #b89a70; font-size: 11px; }
.box { border: 1px solid #c00000; padding: 8px 12px; margin: 8px 0; background: #3b2818; }
table.fields td { padding: 2px 8px 2px 0; }
input { background: #714f2d; color: #f2d9ae; border: 1px solid #c00000; }
)CSS";

// Site puts the navigation header above the page's main part; None leaves it out, for the news
// panel and the full-page file link.
enum class Header { Site, None };

// A script that tells the site when the page has been painted (after its second animation frame; a
// page nobody sees gets no frames) by asking for the address that the script expression gives.
QString shownBeacon(const QString &addressExpression)
{
    // %1 goes in as a JavaScript expression, unquoted, so callers pass a quoted literal or an
    // expression that yields the address.
    return QStringLiteral("<script>window.addEventListener('load', function () { requestAnimationFrame(function () { "
                          "requestAnimationFrame(function () { new Image().src = %1; }); }); });</script>")
        .arg(addressExpression);
}

// Only the title is escaped here; body and head go in as given, so each caller escapes its own
// request values before passing them.
QByteArray page(const QString &title, const QString &body, const QString &head = {}, Header header = Header::Site)
{
    const QString siteHeader = QStringLiteral(
        "<header><h1>Emberhold</h1><nav><a href=\"/\">Home</a>"
        "<a href=\"/tqchar.asp\">Play</a><a href=\"/tqaccount.asp\">Join</a>"
        "<a href=\"/community/\">Community</a><a href=\"/community/forums/\">Forums</a>"
        "<a href=\"/vote/\">Vote</a><a href=\"/search?q=\">Search</a></nav></header>\n");
    return (QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") + title.toHtmlEscaped()
            + QStringLiteral("</title><style>") + QLatin1String(Style) + QStringLiteral("</style>") + head
            + QStringLiteral("</head>\n<body>\n") + (header == Header::Site ? siteHeader : QString())
            + QStringLiteral("<main>\n") + body + QStringLiteral("\n</main></body></html>\n"))
        .toUtf8();
}

// Only headers and body are set here; the status is whatever HttpResponse starts with, and callers
// change it after this returns.
HttpResponse html(const QString &title, const QString &body, const QString &head = {}, Header header = Header::Site)
{
    HttpResponse response;
    response.body = page(title, body, head, header);
    // The game's .asp pages may be kept by a browser's cache and must be asked for again.
    response.headers.emplaceBack("Cache-Control", "private, max-age=0");
    // Every page gives the same fixed modification date.
    response.headers.emplaceBack("Last-Modified", "Mon, 02 Jan 2006 10:00:00 GMT");
    return response;
}

HttpResponse notFound(const HttpRequest &request)
{
    // The requested path is escaped, since it comes straight from the request.
    HttpResponse response = html(QStringLiteral("Page not Found"),
                                 QStringLiteral("<h2>Page not Found</h2><p>The page <code>") + escaped(request.path())
                                     + QStringLiteral("</code> does not exist in the realm.</p>"));
    // Set after html() so that the 404 still carries a full page with the site header.
    response.status = 404;
    return response;
}

HttpResponse news()
{
    // Fixed text, so it goes into the page without escaping, in the order listed.
    static const struct
    {
        const char *date, *title, *text;
    } items[] = {
        {"12 March", "The Ember Gate reopens",
         "After three days of repairs the northern gate is open again. Caravans to Ashvale leave every hour."},
        {"9 March", "Server maintenance on Thursday",
         "The realm will be down from 06:00 to 07:30 server time while we move to new hardware."},
        {"2 March", "Spring tournament sign-ups",
         "Guild captains can now enter their teams for the spring tournament in the arena of Hollowmere."},
    };
    QString body = QStringLiteral("<section class=\"news\"><img src=\"/images/crest.svg\" width=\"48\" height=\"48\" "
                                  "alt=\"Emberhold crest\" style=\"float:right\">");
    for (const auto &item : items) {
        body += QStringLiteral("<h2>") + QLatin1String(item.title) + QStringLiteral("</h2><div class=\"date\">")
                + QLatin1String(item.date) + QStringLiteral("</div><p>") + QLatin1String(item.text)
                + QStringLiteral("</p>");
    }
    body += QStringLiteral("<p><a href=\"/community/forums/\">Discuss the news on the forums</a></p></section>");
    // So that a benchmark can time the launcher up to the news it shows.
    const QString shown = shownBeacon(QStringLiteral("'/beacon/news-shown'"));
    // The launcher shows it in a small panel: news only, no site navigation.
    return html(QStringLiteral("Emberhold News"), body, shown, Header::None);
}

HttpResponse loginForm()
{
    return html(QStringLiteral("Emberhold - Login"),
                QStringLiteral("<h2>Login</h2><form method=\"post\" action=\"/tqchar.asp\"><table class=\"fields\">"
                               "<tr><td>User Name:</td><td><input name=\"name\" maxlength=\"20\"></td></tr>"
                               "<tr><td>Password:</td><td><input name=\"password\" type=\"password\" maxlength=\"20\">"
                               "</td></tr></table><input type=\"hidden\" name=\"Browser\" value=\"WEB\">"
                               "<p><button type=\"submit\">Login</button></p></form>"));
}

HttpResponse loginAnswer(const HttpRequest &request)
{
    // The password is only checked for being present; the page says "received" or "missing" and
    // never shows it.
    const QByteArray name = formValue(request.body, "name");
    const bool passwordGiven = !formValue(request.body, "password").isEmpty();
    QString body = QStringLiteral("<h2 id=\"greeting\">");
    body += name.isEmpty() ? QStringLiteral("Please enter your account name.")
                           : QStringLiteral("Welcome back, ") + escaped(name) + QStringLiteral("!");
    body += QStringLiteral("</h2><div class=\"box\"><table class=\"fields\"><tr><td>Account:</td><td id=\"name\">")
            + escaped(name) + QStringLiteral("</td></tr><tr><td>Password:</td><td id=\"password\">")
            + (passwordGiven ? QStringLiteral("received") : QStringLiteral("missing"))
            + QStringLiteral("</td></tr><tr><td>Browser:</td><td id=\"browser\">")
            + escaped(formValue(request.body, "Browser"))
            + QStringLiteral("</td></tr></table></div><p>Your character is waiting at the Ember Gate.</p>");
    // Painted, with what the player sees (the title, the greeting, how wide the page was shown), so
    // that tests, the demo and the login benchmark know when and what a browser showed.
    const QString shown = shownBeacon(
        QStringLiteral("'/beacon/game-shown?title=' + encodeURIComponent(document.title) + '&greeting=' + "
                       "encodeURIComponent(document.getElementById('greeting').textContent) + '&width=' + "
                       "window.innerWidth"));
    // The title becomes "... - Login" for an empty name; page() escapes the name when it puts the
    // title in.
    HttpResponse response = html(QStringLiteral("Emberhold - ")
                                     + (name.isEmpty() ? QStringLiteral("Login") : QString::fromUtf8(name)),
                                 body, shown);
    // A login without a name gets no cookie.
    if (!name.isEmpty()) {
        // The first 24 of the 64 hex digits of the name's SHA-256, so the same name always gets
        // the same session value; Max-Age 86400 keeps it for one day.
        const QByteArray session = QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex().left(24);
        response.headers.emplaceBack("Set-Cookie",
                                     "emberhold_session=" + session + "; Path=/; HttpOnly; Max-Age=86400");
    }
    return response;
}

HttpResponse accountForm()
{
    return html(QStringLiteral("Emberhold - New Account"),
                QStringLiteral("<h2>Create New Account</h2><form method=\"post\" action=\"/tqaccount.asp\">"
                               "<table class=\"fields\">"
                               "<tr><td>User Name:</td><td><input name=\"AccountName\" maxlength=\"20\"></td></tr>"
                               "<tr><td>Password:</td><td><input name=\"AccountPassword\" type=\"password\" "
                               "maxlength=\"20\"></td></tr>"
                               "<tr><td>Email:</td><td><input name=\"AccountEmail\" maxlength=\"50\"></td></tr>"
                               "<tr><td>Referrer:</td><td><input name=\"Ref\" maxlength=\"7\"></td></tr></table>"
                               "<input type=\"hidden\" name=\"Browser\" value=\"WEB\">"
                               "<p><button type=\"submit\">Make new account</button></p></form>"));
}

HttpResponse accountAnswer(const HttpRequest &request)
{
    const QByteArray name = formValue(request.body, "AccountName");
    const QByteArray email = formValue(request.body, "AccountEmail");
    // Every failing check is listed, not just the first, and the entered fields are echoed back
    // either way.
    QStringList problems;
    if (name.isEmpty())
        problems << QStringLiteral("An account name is needed.");
    // The only email check is for an '@'; an empty or missing email fails it.
    if (!email.contains('@'))
        problems << QStringLiteral("A valid email address MUST be given.");
    if (formValue(request.body, "AccountPassword").isEmpty())
        problems << QStringLiteral("A password is needed.");
    // "Account X created" only when no check failed.
    QString body = QStringLiteral("<h2 id=\"result\">")
                   + (problems.isEmpty() ? QStringLiteral("Account ") + escaped(name) + QStringLiteral(" created")
                                         : QStringLiteral("The account could not be created"))
                   + QStringLiteral("</h2>");
    for (const QString &problem : problems)
        body += QStringLiteral("<p class=\"problem\">") + problem + QStringLiteral("</p>");
    body += QStringLiteral("<div class=\"box\"><table class=\"fields\"><tr><td>Account:</td><td id=\"name\">")
            + escaped(name) + QStringLiteral("</td></tr><tr><td>Email:</td><td id=\"email\">") + escaped(email)
            + QStringLiteral("</td></tr><tr><td>Referrer:</td><td id=\"ref\">")
            + escaped(formValue(request.body, "Ref"))
            + QStringLiteral("</td></tr><tr><td>Browser:</td><td id=\"browser\">")
            + escaped(formValue(request.body, "Browser")) + QStringLiteral("</td></tr></table></div>");
    return html(QStringLiteral("Emberhold - New Account"), body);
}

HttpResponse home()
{
    return html(QStringLiteral("Emberhold"),
                QStringLiteral("<h2>A realm of ash and iron</h2><p>Forge your name in the fires of Emberhold, a "
                               "browser game of guilds, caravans and the long war for the Ember Gate.</p>"
                               "<p><a href=\"/tqchar.asp\">Login</a> or <a href=\"/tqaccount.asp\">create a new "
                               "account</a>.</p><p><img src=\"/images/crest.svg\" width=\"96\" height=\"96\" "
                               "alt=\"Emberhold crest\"></p><p><a href=\"/tests/\">Browser check pages</a></p>"));
}

HttpResponse community()
{
    return html(QStringLiteral("Emberhold Community"),
                QStringLiteral("<h2>Emberhold Community</h2><p>Announcements, guides and the guild halls of the "
                               "realm.</p><div class=\"box\"><b>Announcement:</b> the spring tournament starts on the "
                               "20th.</div><p><a href=\"/community/forums/\">Enter the forums</a></p>"));
}

HttpResponse forums()
{
    return html(QStringLiteral("Emberhold Forums"),
                QStringLiteral("<h2>Forums</h2><table class=\"fields\"><tr><td><a href=\"#\">Announcements</a></td>"
                               "<td>42 topics</td></tr><tr><td><a href=\"#\">Guild Recruitment</a></td><td>318 topics"
                               "</td></tr><tr><td><a href=\"#\">Trading Post</a></td><td>1207 topics</td></tr>"
                               "<tr><td><a href=\"#\">Bug Reports</a></td><td>77 topics</td></tr></table>"));
}

HttpResponse vote(const HttpRequest &request)
{
    // A POST is thanked without its body being read; every other allowed method gets the voting
    // form.
    if (request.method == "POST")
        return html(QStringLiteral("Vote for Emberhold"),
                    QStringLiteral("<h2 id=\"result\">Thank you for voting!</h2>"));
    return html(QStringLiteral("Vote for Emberhold"),
                QStringLiteral("<h2>Vote for Emberhold</h2><p>Each vote helps new players find the realm.</p>"
                               "<form method=\"post\" action=\"/vote/\"><button type=\"submit\" name=\"site\" "
                               "value=\"emberhold\">Vote</button></form>"));
}

HttpResponse search(const HttpRequest &request)
{
    QByteArray query;
    // The loop does not stop at a match, so the last q wins: "q=a&q=b" searches for "b".
    for (const auto &[name, value] : http::ParseFormData(request.query())) {
        if (name == "q")
            query = value;
    }
    // The query goes escaped into the quoted value attribute, since toHtmlEscaped also turns '"'
    // into an entity.
    QString body = QStringLiteral("<h2>Search</h2><form action=\"/search\"><input name=\"q\" value=\"") + escaped(query)
                   + QStringLiteral("\"> <button type=\"submit\">Search</button></form>");
    if (!query.isEmpty()) {
        body += QStringLiteral("<p id=\"query\">Results for <b>") + escaped(query)
                + QStringLiteral("</b>:</p><ol>"
                                 "<li><a href=\"/\">Emberhold - a realm of ash and iron</a></li>"
                                 "<li><a href=\"/community/forums/\">Emberhold Forums</a></li></ol>");
    }
    // The title carries the query unescaped; page() escapes it.
    return html(QStringLiteral("Search - ") + QString::fromUtf8(query), body);
}

// Pages that exercise a browser: named targets, sized script windows, a closing page, a title
// change, a cacheable image, and pages that ask more of its windows than any page should get (huge
// sizes, a hundred windows, a late resize, windows for script addresses).
HttpResponse checkPages(const HttpRequest &request)
{
    const QByteArray path = request.path();
    const QByteArray query = request.query();
    // Both links with target "tavern" name the same window, so the second visit loads into the
    // window the first one opened, while the _blank link asks for a new one.
    if (path == "/tests/" || path == "/tests/index.asp") {
        return html(QStringLiteral("Browser checks"),
                    QStringLiteral("<h2>Browser checks</h2><ul>"
                                   "<li><a id=\"tavern1\" href=\"/tests/tavern.asp?n=1\" target=\"tavern\">Tavern, "
                                   "first visit (target tavern)</a></li>"
                                   "<li><a id=\"tavern2\" href=\"/tests/tavern.asp?n=2\" target=\"tavern\">Tavern, "
                                   "second visit (target tavern)</a></li>"
                                   "<li><a id=\"blank\" href=\"/tests/tavern.asp?n=0\" target=\"_blank\">Tavern in a "
                                   "new window</a></li>"
                                   "<li><a href=\"/tests/open.asp?features=width=400,height=300\">window.open 400 x "
                                   "300</a></li>"
                                   "<li><a href=\"/tests/open.asp?features=height=300\">window.open, height only</a>"
                                   "</li><li><a href=\"/tests/open.asp?features=width=400\">window.open, width only"
                                   "</a></li><li><a href=\"/tests/title.asp\">Title change</a></li>"
                                   "<li><a href=\"/tests/title.asp?to=\">Title emptied</a></li>"
                                   "<li><a href=\"/tests/opener.asp?target=/tests/close.asp\">A window that closes "
                                   "itself</a></li><li><a href=\"/tests/longaddress.asp?hops=100&amp;length=61440\">"
                                   "A page that goes on to itself at 60 KB addresses, 100 times</a></li>"
                                   "<li><a href=\"/tests/open.asp?features=width=100000,height=100000\">window.open "
                                   "100000 x 100000</a></li><li><a href=\"/tests/windows.asp?count=100&amp;features="
                                   "width=200,height=150\">window.open 100 times</a></li>"
                                   "<li><a href=\"/tests/open.asp?target=/tests/resizer.asp\">A window that resizes "
                                   "itself once loaded</a></li><li><a href=\"/tests/windowfor.asp?address=javascript:"
                                   "document.title%3D1\">window.open of a script address</a></li></ul>"));
    }
    if (path == "/tests/tavern.asp") {
        return html(QStringLiteral("The Rusty Tankard"),
                    QStringLiteral("<h2>The Rusty Tankard</h2><p id=\"visit\">Visit ") + escaped(query)
                        + QStringLiteral("</p>"));
    }
    if (path == "/tests/open.asp" || path == "/tests/opener.asp") {
        // Opens the window at load; features come from the query ("features=width=400,height=300").
        QByteArray features;
        // A target is taken only when it starts with '/', so the window always opens a path on
        // this site; otherwise small.asp.
        QByteArray target = "/tests/small.asp";
        for (const auto &[name, value] : http::ParseFormData(query)) {
            if (name == "features")
                features = value;
            if (name == "target" && value.startsWith('/'))
                target = value;
        }
        // Percent-encoding leaves '/', '?', '=', '&' in the target and '=', ',' in the features,
        // so "width=400,height=300" goes through unchanged while a quote arrives as %27 and cannot
        // close the script's string. Every window is named 'smallwin', so repeated opens reuse one
        // window.
        const QString script = QStringLiteral("<script>window.addEventListener('load', function () { "
                                              "window.open('%1', 'smallwin', '%2'); });</script>")
                                   .arg(QString::fromUtf8(target.toPercentEncoding("/?=&")),
                                        QString::fromUtf8(features.toPercentEncoding("=,")));
        return html(QStringLiteral("Opening a window"),
                    QStringLiteral("<h2>Opening a window</h2><p id=\"features\">") + escaped(features)
                        + QStringLiteral("</p>"),
                    script);
    }
    if (path == "/tests/small.asp")
        return html(QStringLiteral("Small Window"), QStringLiteral("<h2>A small window</h2>"));
    if (path == "/tests/close.asp") {
        return html(QStringLiteral("Closing"), QStringLiteral("<h2>This window closes itself</h2>"),
                    QStringLiteral("<script>window.addEventListener('load', function () { "
                                   "setTimeout(function () { window.close(); }, 200); });</script>"));
    }
    if (path == "/tests/title.asp") {
        // Without "to" the title changes to this text; "to=" empties it.
        QString to = QStringLiteral("Title changed");
        for (const auto &[name, value] : http::ParseFormData(query)) {
            if (name == "to")
                to = QString::fromUtf8(value);
        }
        QString literal = to;
        // Backslashes are doubled before quotes get theirs, so the added backslashes are not
        // doubled again; '<' becomes \x3c so that "</script>" in the text cannot end the script
        // element.
        literal.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
        literal.replace(QLatin1Char('<'), QStringLiteral("\\x3c"));
        return html(QStringLiteral("Title before"), QStringLiteral("<h2>Title change</h2>"),
                    QStringLiteral("<script>window.addEventListener('load', function () { setTimeout(function () { "
                                   "document.title = '%1'; }, 100); });</script>")
                        .arg(literal));
    }
    if (path == "/tests/longaddress.asp") {
        // Goes on to itself hops times, each time at an address the length of the query's "length"
        // (the rest in the fragment, which the server never sees: its requests stay short), and last
        // to a short address.
        qint64 hops = 0;
        qint64 length = 0;
        for (const auto &[name, value] : http::ParseFormData(query)) {
            if (name == "hops")
                hops = std::clamp<qint64>(value.toLongLong(), 0, 10000);
            if (name == "length")
                length = std::clamp<qint64>(value.toLongLong(), 0, 2000000);
        }
        // A moment after the load, so that the browser has seen each page loaded.
        const QString script = QStringLiteral("<script>window.addEventListener('load', function () { if (%1 > 0) { "
                                              "var next = '/tests/longaddress.asp?hops=%2&length=%3'; "
                                              "if (%2 > 0) next += '#' + 'x'.repeat(Math.max(0, %3 - "
                                              "location.origin.length - next.length - 1)); "
                                              "setTimeout(function () { location.href = next; }, 50); } });</script>")
                                   .arg(hops)
                                   .arg(hops - 1)
                                   .arg(length);
        return html(QStringLiteral("Long addresses"),
                    QStringLiteral("<h2>Long addresses</h2><p id=\"hops\">%1 to go</p>").arg(hops), script);
    }
    if (path == "/tests/windows.asp") {
        // Opens "count" windows at load, each at an address of its own, with the features of the query,
        // and tells the site how many of the windows that window.open gave back are open.
        qint64 count = 0;
        QByteArray features;
        for (const auto &[name, value] : http::ParseFormData(query)) {
            if (name == "count")
                count = std::clamp<qint64>(value.toLongLong(), 0, 1000);
            if (name == "features")
                features = value;
        }
        // The empty window name makes each call ask for a new window, at small.asp?n=i; only
        // windows returned and not already closed are counted, and the count is reported as
        // /beacon/windows-opened-N.
        const QString script =
            QStringLiteral("<script>window.addEventListener('load', function () { var opened = 0; "
                           "for (var i = 0; i < %1; ++i) { var w = window.open('/tests/small.asp?n=' + i, "
                           "'', '%2'); if (w && !w.closed) ++opened; } new Image().src = '/beacon/windows-opened-' + "
                           "opened; });</script>")
                .arg(count)
                .arg(QString::fromUtf8(features.toPercentEncoding("=,")));
        return html(QStringLiteral("Many windows"),
                    QStringLiteral("<h2>Many windows</h2><p id=\"count\">%1</p>").arg(count), script);
    }
    if (path == "/tests/windowfor.asp") {
        // window.open of whatever address the query gives (a script, a data or file address); the site
        // hears whether the page was given a window and whether it is open.
        QByteArray address;
        for (const auto &[name, value] : http::ParseFormData(query)) {
            if (name == "address")
                address = value;
        }
        // The address is fully percent-encoded here and decoded in the script, so any characters
        // reach window.open unchanged without ending the literal; a throwing or null window.open
        // is reported as "refused".
        const QString script = QStringLiteral("<script>window.addEventListener('load', function () { var given = null; "
                                              "try { given = window.open(decodeURIComponent('%1'), 'other'); } "
                                              "catch (e) {} new Image().src = '/beacon/windowfor-' + (given ? "
                                              "(given.closed ? 'closed' : 'open') : 'refused'); });</script>")
                                   .arg(QString::fromLatin1(address.toPercentEncoding()));
        return html(QStringLiteral("A window for any address"),
                    QStringLiteral("<h2>A window for any address</h2><p id=\"address\">") + escaped(address)
                        + QStringLiteral("</p>"),
                    script);
    }
    if (path == "/tests/resizer.asp") {
        // A while after its load, asks for another size of its window, and a while later goes on to
        // another page.
        return html(QStringLiteral("Resizing"), QStringLiteral("<h2>This page resizes its window</h2>"),
                    QStringLiteral("<script>window.addEventListener('load', function () { setTimeout(function () { "
                                   "window.resizeTo(500, 400); }, 300); setTimeout(function () { "
                                   "location.href = '/tests/small.asp?after=resize'; }, 1000); });</script>"));
    }
    // Any other /tests/ path, apart from those isMovingCheckPage claims first.
    return notFound(request);
}

// The query's value for a name, or empty.
QByteArray queryValue(const HttpRequest &request, const char *key)
{
    for (const auto &[name, value] : http::ParseFormData(request.query())) {
        if (name == key)
            return value;
    }
    return {};
}

// A JavaScript string literal of the text, safe inside a script element.
QString scriptLiteral(const QByteArray &utf8)
{
    // Backslashes first, so later escapes are not doubled; '<' as \x3c keeps "</script>" from
    // ending the element; a raw newline would end the string literal, so it becomes \n.
    QString text = QString::fromUtf8(utf8);
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    text.replace(QLatin1Char('<'), QStringLiteral("\\x3c")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Only web addresses are somewhere to go.
bool isWebAddress(const QByteArray &address)
{
    // Absolute http or https addresses and paths on this site pass; "javascript:" or "data:"
    // addresses do not, and the moving pages answer those with 404.
    return address.startsWith("http://") || address.startsWith("https://") || address.startsWith('/');
}

// Pages that move a browser on by themselves, send it a form, a file, or a title it cannot keep.
bool isMovingCheckPage(const QByteArray &path)
{
    // Respond asks this before the general /tests/ prefix, so these paths reach movingCheckPages;
    // the list has to match that function, whose last branch serves any path not matched earlier
    // as the download.
    return path == "/tests/move.asp" || path == "/tests/redirect.asp" || path == "/tests/sendform.asp"
           || path == "/tests/posted.asp" || path == "/tests/busytitle.asp" || path == "/tests/download.asp"
           || path == "/tests/getfile.asp";
}

HttpResponse movingCheckPages(const HttpRequest &request)
{
    const QByteArray path = request.path();
    if (path == "/tests/move.asp" || path == "/tests/redirect.asp") {
        // to: where to; how: "replace" (at once, while loading), "later" (after the load) or "refresh"
        // (a refresh tag); the redirect page answers 302.
        const QByteArray to = queryValue(request, "to");
        // A missing or non-web address gives 404 instead of a page that moves.
        if (!isWebAddress(to))
            return notFound(request);
        if (path == "/tests/redirect.asp") {
            // The redirect has no body, only Location; no-store makes the browser ask again on
            // each visit.
            HttpResponse response;
            response.status = 302;
            response.headers.emplaceBack("Location", to);
            response.headers.emplaceBack("Cache-Control", "no-store");
            return response;
        }
        const QByteArray how = queryValue(request, "how");
        QString head;
        // "refresh" moves by a meta tag, "later" 100 ms after load; any other "how", or none,
        // replaces the address as soon as the script runs. location.replace leaves this page out
        // of the history.
        if (how == "refresh")
            head = QStringLiteral("<meta http-equiv=\"refresh\" content=\"0; url=%1\">").arg(escaped(to));
        else if (how == "later")
            head = QStringLiteral("<script>window.addEventListener('load', function () { setTimeout(function () { "
                                  "location.replace(%1); }, 100); });</script>")
                       .arg(scriptLiteral(to));
        else
            head = QStringLiteral("<script>location.replace(%1);</script>").arg(scriptLiteral(to));
        return html(QStringLiteral("Moving on"), QStringLiteral("<h2>Moving on</h2>"), head);
    }
    if (path == "/tests/sendform.asp") {
        // Posts a form of the page's own as soon as it has loaded, as a login page of a portal would.
        return html(
            QStringLiteral("Sending a form"),
            QStringLiteral("<h2>Sending a form</h2><form id=\"form\" method=\"post\" action=\"/tests/posted.asp\">"
                           "<input name=\"name\" value=\"Aldric\"><input name=\"item\" value=\"Ember Blade\">"
                           "<button type=\"submit\">Buy</button></form>"),
            QStringLiteral("<script>window.addEventListener('load', function () { "
                           "document.getElementById('form').requestSubmit(); });</script>"));
    }
    if (path == "/tests/posted.asp") {
        // Only a POST counts as sent; the answer echoes item and name escaped and reports
        // /beacon/posted-shown once painted.
        if (request.method != "POST")
            return html(QStringLiteral("Nothing sent"), QStringLiteral("<h2 id=\"result\">Nothing was sent</h2>"));
        return html(QStringLiteral("Order placed"),
                    QStringLiteral("<h2 id=\"result\">Order placed: ") + escaped(formValue(request.body, "item"))
                        + QStringLiteral(" for ") + escaped(formValue(request.body, "name")) + QStringLiteral("</h2>"),
                    shownBeacon(QStringLiteral("'/beacon/posted-shown'")));
    }
    if (path == "/tests/busytitle.asp") {
        // Empties its title again and again while it goes on asking the site for more.
        return html(QStringLiteral("Busy title"), QStringLiteral("<h2>Busy title</h2><p id=\"ticks\"></p>"),
                    QStringLiteral("<script>var tick = 0; setInterval(function () { tick += 1; "
                                   "document.title = tick % 2 ? '' : 'Busy ' + tick; "
                                   "new Image().src = '/beacon/busy-tick?n=' + tick; }, 100);</script>"));
    }
    if (path == "/tests/getfile.asp") {
        // One big link to a file (the query goes on to the file's address).
        return html(QStringLiteral("Get a file"),
                    QStringLiteral("<a id=\"file\" href=\"/tests/download.asp?%1\" style=\"position:fixed;left:0;top:0;"
                                   "width:100%;height:100%;display:block;background:#2080d0\">Get the file</a>")
                        .arg(escaped(request.query())),
                    {}, Header::None);
    }
    // download.asp: name, size in bytes (at most 16 MB), as=attachment (the default) or octet (a type
    // no browser shows, without a disposition).
    const QByteArray name = queryValue(request, "name").isEmpty() ? QByteArray("file.bin")
                                                                  : queryValue(request, "name");
    // Missing or non-numeric sizes give 0 and an empty body; the most is 16 MiB.
    const qint64 size = std::clamp<qint64>(queryValue(request, "size").toLongLong(), 0, 16 * 1024 * 1024);
    HttpResponse response;
    response.contentType = "application/octet-stream";
    response.body = QByteArray(size, 'E');
    response.headers.emplaceBack("Cache-Control", "no-store");
    // Any "as" other than "octet", including none, gets an attachment disposition.
    if (queryValue(request, "as") != "octet") {
        QByteArray quoted = name;
        // Backslash, quote, CR and LF are dropped so the name cannot end the quoted filename or
        // the header line.
        quoted.replace('\\', "").replace('"', "").replace('\r', "").replace('\n', "");
        response.headers.emplaceBack("Content-Disposition", "attachment; filename=\"" + quoted + '"');
    }
    return response;
}

const char CrestSvg[] = R"SVG(<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" viewBox="0 0 96 96">
<path d="M48 4 L88 18 L84 58 Q78 80 48 92 Q18 80 12 58 L8 18 Z" fill="#5a1a0c" stroke="#c00000" stroke-width="4"/>
<path d="M48 22 Q62 40 54 54 Q66 50 64 38 Q76 56 62 72 Q54 80 48 80 Q34 78 30 64 Q28 52 38 44 Q38 54 46 56 Q38 40 48 22 Z"
 fill="#ffb347"/>
</svg>
)SVG";

HttpResponse crest(const HttpRequest &request)
{
    // Made once: "crest-" plus the first 12 hex digits of the SVG's SHA-1, quoted, so it changes
    // whenever the SVG text does.
    static const QByteArray tag =
        "\"crest-" + QCryptographicHash::hash(QByteArray(CrestSvg), QCryptographicHash::Sha1).toHex().left(12) + '"';
    HttpResponse response;
    response.contentType = "image/svg+xml";
    response.headers = {
        {"Cache-Control", "public, max-age=86400"}, {"ETag", tag}, {"Last-Modified", "Mon, 02 Jan 2006 10:00:00 GMT"}};
    // Only an exact match of the whole header gives 304, which keeps the caching headers but sends
    // no body.
    if (request.header("If-None-Match") == tag) {
        response.status = 304;
        return response;
    }
    response.body = CrestSvg;
    return response;
}

} // namespace

HttpResponse Respond(const HttpRequest &request)
{
    const bool post = request.method == "POST";
    // Any method other than GET, HEAD and POST gets 405 with the Allow list and a page that has
    // the site header.
    if (request.method != "GET" && request.method != "HEAD" && !post) {
        HttpResponse response;
        response.status = 405;
        response.headers.emplaceBack("Allow", "GET, HEAD, POST");
        response.body = page(QStringLiteral("Method Not Allowed"), QStringLiteral("<h2>Method Not Allowed</h2>"));
        return response;
    }
    const QByteArray path = request.path();
    // Exact paths come first, then the moving check pages, then the /tests/ prefix; moving the
    // prefix test up would send the moving pages to checkPages and its 404.
    if (path == "/" || path == "/default.asp")
        return home();
    if (path == "/launcher.asp")
        return news();
    if (path == "/tqchar.asp")
        return post ? loginAnswer(request) : loginForm();
    if (path == "/tqaccount.asp")
        return post ? accountAnswer(request) : accountForm();
    if (path == "/community/" || path == "/community")
        return community();
    if (path == "/community/forums/")
        return forums();
    if (path == "/vote/" || path == "/vote")
        return vote(request);
    if (path == "/search")
        return search(request);
    if (path == "/images/crest.svg")
        return crest(request);
    if (isMovingCheckPage(path))
        return movingCheckPages(request);
    if (path.startsWith("/tests/"))
        return checkPages(request);
    if (path.startsWith("/beacon/")) {
        // 204 with no body; no-store so that each beacon load reaches the site even when the
        // address repeats, such as /beacon/news-shown on every load.
        HttpResponse response;
        response.status = 204;
        response.headers.emplaceBack("Cache-Control", "no-store");
        return response;
    }
    // Any other path, beacon-free and outside /tests/, gets the 404 page.
    return notFound(request);
}

} // namespace gamesite
