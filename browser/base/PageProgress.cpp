/*
 * Keeps the page-load progress bar's drawer reachable process-wide through a static guarded
 * pointer and throttles its drawing: each report only stores the latest numbers and starts a
 * single-shot timer if none is running, and the timer's draw shows those numbers and hides the bar
 * once progress equals maximum.
 */
#include "browser/base/PageProgress.h"

#include "browser/base/basPercent.h"

namespace browser {
namespace {

QPointer<PageProgress> &current()
{
    static QPointer<PageProgress> progress;
    return progress;
}

} // namespace

PageProgress::PageProgress(gui::PictureBox *bar, QObject *owner) : QObject(owner), m_bar(bar)
{
    // The newest instance replaces any earlier one; the QPointer turns null when this object is
    // destroyed, so Current() then returns null.
    current() = this;
    m_redraw.setSingleShot(true);
    m_redraw.setInterval(RedrawIntervalMs);
    connect(&m_redraw, &QTimer::timeout, this, &PageProgress::draw);
}

PageProgress::~PageProgress() = default;

PageProgress *PageProgress::Current()
{
    return current();
}

void PageProgress::ProgressChange(int progress, int maximum)
{
    m_progress = progress;
    m_maximum = maximum;
    // A running timer is left alone, so reports at 0, 30 and 60 ms are drawn once, at 100 ms, with
    // the 60 ms values.
    if (!m_redraw.isActive())
        m_redraw.start();
}

void PageProgress::draw()
{
    QString text;
    basPercent::ShowProgress(m_bar, text, m_progress, m_maximum);
    if (m_progress == m_maximum && m_bar)
        m_bar->hide();
}

} // namespace browser
