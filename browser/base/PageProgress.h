#pragma once

#include "common/gui/PictureBox.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace browser {

// The page-load progress bar: the status window's ProgressBar, shown in the frame's toolbar, and the
// one place that draws it. Every page window's progress reports arrive here; the status window makes
// the one there is and keeps it while it is loaded.
//
// Reports are drawn at most once per RedrawIntervalMs, the latest one each time: every redraw of the
// frame composes the whole window with the page in it, and a redraw at the start of a load held up
// the engine's sending of the request on the same thread. A page that loads within the interval
// never shows the bar.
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

    static constexpr int RedrawIntervalMs = 100;

    // A page's progress report: the bar shows and draws progress of maximum, and hides once the two
    // are equal.
    void ProgressChange(int progress, int maximum);

private:
    void draw();

    QPointer<gui::PictureBox> m_bar;
    QTimer m_redraw;
    int m_progress = 0;
    int m_maximum = 0;
};

} // namespace browser
