#include "common/webbrowser/SparePage.h"

#include "common/webbrowser/WebBrowserPage.h"
#include "common/webbrowser/WebProfile.h"

#include <QCoreApplication>
#include <QPointer>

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
    // its history.
    page->runJavaScript(QString());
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
