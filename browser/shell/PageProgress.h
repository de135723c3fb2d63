#pragma once

#include "common/gui/PictureBox.h"

#include <QObject>
#include <QPointer>

namespace browser {

// The page-load progress bar: the status window's ProgressBar, shown in the frame's toolbar, and the
// one place that draws it. Every page window's progress reports arrive here; the status window makes
// the one there is and keeps it while it is loaded.
class PageProgress final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageProgress)

public:
    PageProgress(gui::PictureBox *bar, QObject *owner);
    ~PageProgress() override;

    // The one of the status window, or none before it is made and after it is gone.
    static PageProgress *Current();

    gui::PictureBox *Bar() const { return m_bar; }

    // A page's progress report: the bar shows and draws progress of maximum, and hides once the two
    // are equal.
    void ProgressChange(int progress, int maximum);

private:
    QPointer<gui::PictureBox> m_bar;
};

} // namespace browser
