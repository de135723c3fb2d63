#pragma once

// What the browser's tests share: boxes recorded and answered by title, the program-wide values
// reset between cases, and every window closed and gone after a case.

#include "browser/shell/basExplorer.h"
#include "browser/shell/modStuff.h"

#include "common/gui/Form.h"
#include "common/gui/MessageBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QStringList>
#include <QTest>

struct RecordedBox
{
    QString prompt;
    int style = 0;
    QString title;
};

class BoxRecorder
{
public:
    BoxRecorder()
    {
        m_previous = platform::SetMessageBoxPresenter([this](const platform::MessageBoxRequest &request) {
            boxes.append({request.prompt, request.style, request.title});
            return answers.value(request.title, platform::DefaultAnswer(request.style));
        });
    }
    ~BoxRecorder() { platform::SetMessageBoxPresenter(m_previous); }
    BoxRecorder(const BoxRecorder &) = delete;
    BoxRecorder &operator=(const BoxRecorder &) = delete;

    QStringList titles() const
    {
        QStringList list;
        for (const RecordedBox &box : boxes)
            list << box.title;
        return list;
    }

    QList<RecordedBox> boxes;
    QHash<QString, int> answers; // by title; else the box's default answer

private:
    platform::MessageBoxPresenter m_previous;
};

// The values Main and the windows set, as a fresh process has them.
inline void ResetProgramValues(const QString &commandLine = {})
{
    using namespace browser::basExplorer;
    WaitMode = false;
    ActualStyle = 1;
    CaptionText.clear();
    PendingUrl.clear();
    IconPath.clear();
    CommandLine = commandLine;
}

// Unloads every window, newest first, and lets the deferred deletions run.
inline void UnloadAllForms()
{
    const QList<platform::Form *> forms = platform::Form::Forms();
    for (qsizetype i = forms.size() - 1; i >= 0; --i) {
        if (platform::Form::Forms().contains(forms[i]))
            forms[i]->Unload();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
