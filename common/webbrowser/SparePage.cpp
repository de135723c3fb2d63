#include "common/webbrowser/SparePage.h"

#include "common/webbrowser/WebBrowserPage.h"
#include "common/webbrowser/WebProfile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEngineView>

namespace webbrowser {
namespace {

// The view that holds the page until a control takes it.
QPointer<QWebEngineView> &holder()
{
    static QPointer<QWebEngineView> view;
    return view;
}

} // namespace

void PrepareSparePage()
{
    if (holder())
        return;
    auto *view = new QWebEngineView;
    // Made and shown as a window would be, but never mapped: nothing of it reaches the screen.
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(800, 600);
    view->setPage(new WebBrowserPage(WebEngineProfile(), nullptr, view));
    // A shown view makes its page start an empty document, and with it the renderer process.
    view->show();
    holder() = view;
    // A page left over goes before the engine profile does.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, view, [] { delete holder().data(); });
}

WebBrowserPage *TakeSparePage()
{
    QWebEngineView *view = holder();
    if (!view)
        return nullptr;
    auto *page = qobject_cast<WebBrowserPage *>(view->page());
    holder() = nullptr;
    if (page)
        page->setParent(nullptr);
    // The view lets go of the page when the taker's view takes it; it goes once that is done.
    view->deleteLater();
    return page;
}

} // namespace webbrowser
