#include "browser/pages/BrowserWindow.h"

namespace browser {

void CloseWindowOfFrameName(const QString &targetFrameName, const BrowserWindow *host)
{
    if (targetFrameName.isEmpty())
        return;
    const QList<BrowserForm *> forms = OpenForms();
    for (qsizetype i = 1; i < forms.size(); ++i) {
        BrowserForm *form = forms[i];
        if (form->IsBrowser() && form->FrameNameOf() == targetFrameName) {
            if (form != host)
                form->Unload();
            return;
        }
    }
}

} // namespace browser
