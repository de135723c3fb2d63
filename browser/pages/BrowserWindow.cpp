#include "browser/pages/BrowserWindow.h"

namespace browser {

bool IsBrowser(const platform::Form *form)
{
    return qobject_cast<const BrowserWindow *>(form) != nullptr;
}

void CloseWindowOfFrameName(const QString &targetFrameName, const BrowserWindow *host)
{
    if (targetFrameName.isEmpty())
        return;
    const QList<platform::Form *> forms = platform::Form::Forms();
    for (qsizetype i = 1; i < forms.size(); ++i) {
        auto *window = qobject_cast<BrowserWindow *>(forms[i]);
        if (window && window->FrameName == targetFrameName) {
            if (window != host)
                window->Unload();
            return;
        }
    }
}

} // namespace browser
