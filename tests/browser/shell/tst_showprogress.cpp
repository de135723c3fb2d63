// ShowProgress: the page-load progress on the status window's ProgressBar, and the pages' reports
// drawn there.
#include "tests/support/BrowserProgramValues.h"
#include "tests/support/LoadedForms.h"

#include "browser/base/PageProgress.h"
#include "browser/base/basPercent.h"
#include "browser/status/frmStatus.h"

#include "common/gui/PictureBox.h"

#include <QApplication>
#include <QTest>

using namespace browser;

namespace {

// Counts the bar's drawings: each one sets its tool tip to the percentage.
class DrawCounter : public QObject
{
public:
    explicit DrawCounter(QWidget *bar) { bar->installEventFilter(this); }
    int count = 0;

protected:
    // Counts tool-tip changes only and returns false, so every event still reaches the bar
    // unchanged.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ToolTipChange)
            ++count;
        return false;
    }
};

} // namespace

class tst_ShowProgress : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { UnloadAllForms(); }
    void showProgress_data();
    void showProgress();
    void reports_drawnOncePerInterval_theLatest();
    void loadWithinTheInterval_barStaysHidden();
};

void tst_ShowProgress::init()
{
    // Wait mode: the status window without a tray icon.
    ResetProgramValues(QStringLiteral("-wait"));
    basExplorer::WaitMode = true;
    frmStatus::Load();
}

void tst_ShowProgress::showProgress_data()
{
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("coverLeft"); // -1: no cover

    // Each row expects a percentage text and the first white cover column; "3 of 8" is 37.5%,
    // which rounds up to 38%.
    QTest::newRow("37 of 100") << 37 << 100 << "37%" << true << 36;
    QTest::newRow("3 of 8, rounded") << 3 << 8 << "38%" << true << 37;
    QTest::newRow("beyond the maximum") << 150 << 100 << "100%" << true << -1;
    // With a zero maximum, the expected result is "1%" on a hidden bar, cover from column 1.
    QTest::newRow("maximum 0") << 5 << 0 << "1%" << false << 1;
}

void tst_ShowProgress::showProgress()
{
    QFETCH(int, progress);
    QFETCH(int, maximum);
    QFETCH(QString, text);
    QFETCH(bool, visible);
    QFETCH(int, coverLeft);
    gui::PictureBox *bar = frmStatus::Current()->ProgressBar;
    // Starting the bar in the opposite visibility makes the comparison below prove that
    // ShowProgress itself set it.
    bar->setVisible(!visible);
    QString shown;
    basPercent::ShowProgress(bar, shown, progress, maximum);
    QCOMPARE(shown, text);
    QCOMPARE(!bar->isHidden(), visible);
    QCOMPARE(bar->toolTip(), text);
    // ShowProgress draws into a 100 by 15 surface.
    const QImage &image = bar->Surface();
    QCOMPARE(image.size(), QSize(100, 15));
    // The browser's cover is white; the gradient starts light blue at the top.
    if (coverLeft >= 0) {
        QCOMPARE(QColor(image.pixel(coverLeft, 1)), QColor(Qt::white));
        QVERIFY(QColor(image.pixel(coverLeft - 1, 1)) != QColor(Qt::white));
    } else {
        // Without a cover, column 98 must still be gradient: fully blue, red under 200.
        QCOMPARE(QColor(image.pixel(98, 1)).blue(), 255);
        QVERIFY(QColor(image.pixel(98, 1)).red() < 200);
    }
}

void tst_ShowProgress::reports_drawnOncePerInterval_theLatest()
{
    gui::PictureBox *bar = frmStatus::Current()->ProgressBar;
    PageProgress *progress = PageProgress::Current();
    // The page progress must report to the same ProgressBar the status window holds.
    QVERIFY(progress && progress->Bar() == bar);
    bar->hide();
    const DrawCounter draws(bar);
    // Two reports in one interval: neither is drawn at once and the bar stays hidden until the
    // deferred draw.
    progress->ProgressChange(10, 100);
    progress->ProgressChange(37, 100);
    QCOMPARE(draws.count, 0);
    QVERIFY(bar->isHidden());
    // The single deferred draw shows the latest report, 37%, and only then shows the bar.
    QTRY_COMPARE(draws.count, 1);
    QCOMPARE(bar->toolTip(), QStringLiteral("37%"));
    QVERIFY(!bar->isHidden());
    // A second burst again yields one draw, of its last value, 80%.
    progress->ProgressChange(60, 100);
    progress->ProgressChange(80, 100);
    QCOMPARE(draws.count, 1);
    QTRY_COMPARE(draws.count, 2);
    QCOMPARE(bar->toolTip(), QStringLiteral("80%"));
    // With no new reports for two intervals, no further draw happens.
    QTest::qWait(2 * PageProgress::RedrawIntervalMs);
    QCOMPARE(draws.count, 2);
}

void tst_ShowProgress::loadWithinTheInterval_barStaysHidden()
{
    gui::PictureBox *bar = frmStatus::Current()->ProgressBar;
    PageProgress *progress = PageProgress::Current();
    QVERIFY(progress);
    bar->hide();
    const DrawCounter draws(bar);
    // A load that reaches 100% within one interval gets one draw, at 100%, and the bar is never
    // shown.
    progress->ProgressChange(10, 100);
    progress->ProgressChange(70, 100);
    progress->ProgressChange(100, 100);
    QTRY_COMPARE(draws.count, 1);
    QVERIFY(bar->isHidden());
    QCOMPARE(bar->toolTip(), QStringLiteral("100%"));
}

QTEST_MAIN(tst_ShowProgress)
#include "tst_showprogress.moc"
