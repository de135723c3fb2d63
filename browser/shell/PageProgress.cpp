/*
 * Each new PageProgress becomes the one Current() returns; the QPointer turns null once that
 * object is destroyed.
 */
#include "browser/shell/PageProgress.h"

#include "browser/shell/basPercent.h"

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
    current() = this;
}

PageProgress::~PageProgress() = default;

PageProgress *PageProgress::Current()
{
    return current();
}

void PageProgress::ProgressChange(int progress, int maximum)
{
    QString text;
    basPercent::ShowProgress(m_bar, text, progress, maximum);
    // The bar hides once the load completes, as with 100 of 100; a bar widget already destroyed
    // leaves m_bar null and is skipped.
    if (progress == maximum && m_bar)
        m_bar->hide();
}

} // namespace browser
