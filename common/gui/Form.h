#pragma once

#include <QList>
#include <QWidget>

namespace gui {

// A window of the program in the Basic sense: loaded when created, unloaded once, after which it is
// gone. The program keeps its loaded forms in load order and ends when the last one is unloaded.
class Form : public QWidget
{
    Q_OBJECT

public:
    // The form's name (its class name, as IsFormLoaded compares it).
    explicit Form(const QString &formName, QWidget *owner = nullptr, Qt::WindowFlags flags = {});
    ~Form() override;

    // Runs Form_Unload, removes the form from the loaded forms and deletes it later. Unloading twice
    // does nothing. When no form is left, the event loop ends.
    void Unload();
    bool isUnloaded() const { return m_unloaded; }

    // Loaded forms, oldest first.
    static QList<Form *> Forms();

protected:
    virtual void Form_Unload() { }
    // Takes the unloaded form off the screen and disposes of its object: by default hidden at once
    // and deleted once control is back in the event loop.
    virtual void DisposeUnloaded()
    {
        hide();
        deleteLater();
    }
    // The close box unloads the form, as a Basic form does.
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_unloaded = false;
};

// The oldest loaded form of that class, or none.
template <typename FormClass>
FormClass *LoadedForm()
{
    for (Form *form : Form::Forms()) {
        if (auto *found = qobject_cast<FormClass *>(form))
            return found;
    }
    return nullptr;
}

// True when a loaded form of the program has that name, compared without regard to letter case.
bool IsFormLoaded(const QString &name);

// Unloads the loaded forms from the newest back to the second oldest, except the one given: a
// program's first form is its status window, which closes last.
void UnloadAllButFirst(const Form *except = nullptr);

} // namespace gui
