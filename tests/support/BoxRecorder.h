#pragma once

// The message boxes this process shows, recorded instead of shown. Each box is answered with the
// answer set for its title, else with its default answer (Cancel if it has one, else its first
// button). The recorder takes the presenter's place for its lifetime and then gives it back.

#include "common/gui/MessageBox.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <utility>

class BoxRecorder
{
public:
    BoxRecorder()
    {
        m_previous = gui::SetMessageBoxPresenter([this](const gui::MessageBoxRequest &request) {
            m_boxes.append(request);
            return m_answers.value(request.title, gui::DefaultAnswer(request.style));
        });
    }
    ~BoxRecorder() { gui::SetMessageBoxPresenter(std::move(m_previous)); }
    BoxRecorder(const BoxRecorder &) = delete;
    BoxRecorder &operator=(const BoxRecorder &) = delete;

    // Boxes with this title are answered so from now on.
    void answer(const QString &title, int answer) { m_answers.insert(title, answer); }

    // Forgets the boxes so far and the answers set.
    void clear()
    {
        m_boxes.clear();
        m_answers.clear();
    }

    // The boxes so far, oldest first: prompt, style and title as the program passed them.
    qsizetype size() const { return m_boxes.size(); }
    bool isEmpty() const { return m_boxes.isEmpty(); }
    const gui::MessageBoxRequest &operator[](qsizetype i) const { return m_boxes.at(i); }
    const gui::MessageBoxRequest &last() const { return m_boxes.last(); }

    QStringList titles() const
    {
        QStringList list;
        for (const gui::MessageBoxRequest &box : m_boxes)
            list << box.title;
        return list;
    }

private:
    QList<gui::MessageBoxRequest> m_boxes;
    QHash<QString, int> m_answers; // by title
    gui::MessageBoxPresenter m_previous;
};
