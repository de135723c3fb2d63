// ShowProgress: the page-load progress on the status window's ProgressBar.
#include "tests/support/BrowserProgramValues.h"
#include "tests/support/LoadedForms.h"

#include "browser/shell/basPercent.h"
#include "browser/status/frmStatus.h"

#include "common/gui/PictureBox.h"

#include <QApplication>
#include <QTest>

using namespace browser;

class tst_ShowProgress : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { UnloadAllForms(); }
    void showProgress_data();
    void showProgress();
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

    QTest::newRow("37 of 100") << 37 << 100 << "37%" << true << 36;
    QTest::newRow("3 of 8, rounded") << 3 << 8 << "38%" << true << 37;
    QTest::newRow("beyond the maximum") << 150 << 100 << "100%" << true << -1;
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
    bar->setVisible(!visible);
    QString shown;
    basPercent::ShowProgress(bar, shown, progress, maximum);
    QCOMPARE(shown, text);
    QCOMPARE(!bar->isHidden(), visible);
    QCOMPARE(bar->toolTip(), text);
    const QImage &image = bar->Surface();
    QCOMPARE(image.size(), QSize(100, 15));
    // The browser's cover is white; the gradient starts light blue at the top.
    if (coverLeft >= 0) {
        QCOMPARE(QColor(image.pixel(coverLeft, 1)), QColor(Qt::white));
        QVERIFY(QColor(image.pixel(coverLeft - 1, 1)) != QColor(Qt::white));
    } else {
        QCOMPARE(QColor(image.pixel(98, 1)).blue(), 255);
        QVERIFY(QColor(image.pixel(98, 1)).red() < 200);
    }
}

QTEST_MAIN(tst_ShowProgress)
#include "tst_showprogress.moc"
