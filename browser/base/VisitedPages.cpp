#include "browser/base/VisitedPages.h"

#include "common/history/VisitedHistory.h"
#include "common/webbrowser/WebBrowser.h"

#include <QUrl>
#include <utility>

namespace browser {
namespace {

// What a control's recording keeps between its events; goes with the control.
class LoadRecord final : public QObject
{
public:
    using QObject::QObject;
    // The load under way failed (the control tells so just before it tells the load's end).
    bool failed = false;
};

} // namespace

history::VisitedHistory &VisitedPages()
{
    // Made after Qt SQL's own registry of connections (its constructor fills it), so it also goes
    // before it at exit.
    static history::VisitedHistory pages;
    return pages;
}

void RecordLoadedPages(webbrowser::WebBrowser *browser)
{
    auto *record = new LoadRecord(browser);
    QObject::connect(browser, &webbrowser::WebBrowser::NavigateError, record,
                     [record](webbrowser::WebBrowser *pDisp, const QString &, const QString &, int, bool &) {
                         if (pDisp)
                             record->failed = true;
                     });
    QObject::connect(browser, &webbrowser::WebBrowser::DocumentComplete, record,
                     [browser, record](webbrowser::WebBrowser *pDisp, const QString &url) {
                         if (pDisp != browser)
                             return;
                         if (!std::exchange(record->failed, false) && QUrl(url).scheme() != QLatin1String("data"))
                             VisitedPages().RecordVisit(url);
                     });
}

} // namespace browser
