/*
 * Filters the platform's open forms down to browser windows, and unloads every form after the
 * first, newest first, except the one given.
 */
#include "browser/shell/BrowserForm.h"

namespace browser {

QList<BrowserForm *> OpenForms()
{
    QList<BrowserForm *> forms;
    for (platform::Form *form : platform::Form::Forms()) {
        if (auto *browserForm = qobject_cast<BrowserForm *>(form))
            forms.append(browserForm);
    }
    return forms;
}

void UnloadAllButFirst(const BrowserForm *except)
{
    const QList<platform::Form *> forms = platform::Form::Forms();
    for (qsizetype i = forms.size() - 1; i >= 1; --i) {
        // Unloading a later form may already have removed this one from the open forms.
        if (forms[i] != except && platform::Form::Forms().contains(forms[i]))
            forms[i]->Unload();
    }
}

} // namespace browser
