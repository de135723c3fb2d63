#include "common/webbrowser/SparePage.h"

#include "common/webbrowser/WebBrowserPage.h"
#include "common/webbrowser/WebProfile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace webbrowser {
namespace {

QPointer<WebBrowserPage> &spare()
{
    static QPointer<WebBrowserPage> page;
    return page;
}

} // namespace

void PrepareSparePage()
{
    if (spare())
        return;
    auto *page = new WebBrowserPage(WebEngineProfile(), nullptr, QCoreApplication::instance());
    // Running a script makes the page start its empty document, and with it the renderer process,
    // without a view, so nothing reaches the screen, and without a navigation, so nothing enters
    // its history. The script lays out a line of text and a field, unseen and then taken away, so
    // that the renderer has its script engine, fonts and layout ready too; and the profile reads its
    // cookies now rather than with the first request.
    page->runJavaScript(QStringLiteral(
        "document.body.innerHTML = '<p style=\"visibility: hidden; font: 16px sans-serif\">Emberhold <b>x</b></p>"
        "<form style=\"visibility: hidden\"><input></form>';"
        "document.body.offsetHeight;"
        "document.body.innerHTML = '';"));
    page->profile()->cookieStore()->loadAllCookies();
    spare() = page;
    // A page left over goes before the engine profile does.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, page, [] { delete spare().data(); });
}

WebBrowserPage *TakeSparePage()
{
    WebBrowserPage *page = spare();
    spare() = nullptr;
    return page;
}

} // namespace webbrowser
