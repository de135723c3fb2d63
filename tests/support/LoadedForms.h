#pragma once

// The program's loaded windows (forms): their names, and unloading them all between cases.

#include "common/gui/Form.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>

// Oldest first.
inline QStringList LoadedFormNames()
{
    QStringList names;
    for (const gui::Form *form : gui::Form::Forms())
        names << form->objectName();
    return names;
}

// Unloads every window, newest first, and lets the deferred deletions run. A window that an earlier
// one took with it is not unloaded twice.
inline void UnloadAllForms()
{
    const QList<gui::Form *> forms = gui::Form::Forms();
    for (qsizetype i = forms.size() - 1; i >= 0; --i) {
        if (gui::Form::Forms().contains(forms[i]))
            forms[i]->Unload();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
