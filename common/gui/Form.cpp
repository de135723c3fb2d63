/*
 * Keeps every live Form in a process-wide list in load order. The constructor appends to it, and
 * Unload and the destructor remove from it. Loading and unloading write the list out through
 * RecordLoadedForms. Unload runs the form's hook and disposes of the form, and it quits the event
 * loop once the list is empty.
 */
#include "common/gui/Form.h"

#include "common/gui/LoadedFormsRecord.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace gui {
namespace {

QList<Form *> &loadedForms()
{
    static QList<Form *> forms;
    return forms;
}

} // namespace

Form::Form(const QString &formName, QWidget *owner, Qt::WindowFlags flags) : QWidget(owner, flags | Qt::Window)
{
    setObjectName(formName);
    loadedForms().append(this);
    RecordLoadedForms(loadedForms());
}

Form::~Form()
{
    loadedForms().removeOne(this);
}

void Form::Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    Form_Unload();
    loadedForms().removeOne(this);
    RecordLoadedForms(loadedForms());
    DisposeUnloaded();
    if (loadedForms().isEmpty())
        QCoreApplication::quit();
}

QList<Form *> Form::Forms()
{
    return loadedForms();
}

void Form::closeEvent(QCloseEvent *event)
{
    event->accept();
    Unload();
}

bool IsFormLoaded(const QString &name)
{
    for (const Form *form : loadedForms()) {
        if (form->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void UnloadAllButFirst(const Form *except)
{
    const QList<Form *> forms = loadedForms();
    // Iterates over a copy, newest first, and stops before index 0, so the oldest form stays
    // loaded.
    for (qsizetype i = forms.size() - 1; i >= 1; --i) {
        // An unload may take others with it: only the ones still loaded.
        if (forms[i] != except && loadedForms().contains(forms[i]))
            forms[i]->Unload();
    }
}

} // namespace gui
