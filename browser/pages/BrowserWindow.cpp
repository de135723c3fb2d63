/*
 * Counts and limits the windows that pages open, and closes windows by target name, by walking the
 * list of loaded forms and picking out the BrowserWindow ones with qobject_cast.
 */
#include "browser/pages/BrowserWindow.h"

#include "browser/base/modStuff.h"

namespace browser {

bool IsBrowser(const gui::Form *form)
{
    return qobject_cast<const BrowserWindow *>(form) != nullptr;
}

int PageWindowCount()
{
    int count = 0;
    for (const gui::Form *form : gui::Form::Forms()) {
        const auto *window = qobject_cast<const BrowserWindow *>(form);
        // Unloaded windows may still sit in the forms list, so they are left out of the count.
        if (window && window->OpenedByPage && !window->isUnloaded())
            ++count;
    }
    return count;
}

bool BrowserWindow::MayOpenWindow()
{
    if (PageWindowCount() < MaxPageWindows)
        return true;
    // A page that asks again and again writes one line, not one each time.
    if (m_refusalLoggedFor != Tag) {
        m_refusalLoggedFor = Tag;
        modStuff::LogMessage(QStringLiteral("No new window for %1: %2 windows opened by pages are open")
                                 .arg(Tag, QString::number(MaxPageWindows)),
                             QStringLiteral("Popup Blocked"));
    }
    return false;
}

void CloseWindowOfFrameName(const QString &targetFrameName, const BrowserWindow *host)
{
    if (targetFrameName.isEmpty())
        return;
    const QList<gui::Form *> forms = gui::Form::Forms();
    // Starts at index 1, so the first loaded form is never examined; the first matching window
    // ends the search, whether it gets closed or is the host itself.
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
