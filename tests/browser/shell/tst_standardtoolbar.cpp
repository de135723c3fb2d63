// The toolbar "Standard" as it is drawn at the frame's design size, in each theme: every control on
// the bar itself (the page-load progress bar included, none in the overflow), and the themes menu's
// arrow beside its caption, not over it.
#include "tests/support/BrowserProgramValues.h"
#include "tests/support/LoadedForms.h"
#include "tests/support/SettingsReset.h"

#include "browser/base/PageProgress.h"
#include "browser/base/Themes.h"
#include "browser/shell/StandardToolbar.h"
#include "browser/shell/frmBrowser.h"
#include "browser/status/frmStatus.h"

#include "common/commandbars/CommandBar.h"
#include "common/commandbars/CommandBarControl.h"
#include "common/commandbars/CommandBars.h"
#include "common/gui/PictureBox.h"

#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace browser;

namespace {

QToolBar *standard(frmBrowser *frame)
{
    return frame->findChild<QToolBar *>(QStringLiteral("Standard"));
}

// The columns of the image where it differs from the other one (same size), in ascending order.
QList<int> differingColumns(const QImage &one, const QImage &other)
{
    QList<int> columns;
    for (int x = 0; x < one.width(); ++x) {
        for (int y = 0; y < one.height(); ++y) {
            if (one.pixel(x, y) != other.pixel(x, y)) {
                columns << x;
                break;
            }
        }
    }
    return columns;
}

QImage grabbedWith(QToolButton *button, const QString &sheet)
{
    button->setStyleSheet(sheet);
    const QImage image = button->grab().toImage();
    button->setStyleSheet({});
    return image;
}

} // namespace

class tst_StandardToolbar : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void designSize_everyControlOnTheBar_data();
    void designSize_everyControlOnTheBar();
    void themesArrow_besideTheCaption_data() { designSize_everyControlOnTheBar_data(); }
    void themesArrow_besideTheCaption();

private:
    frmBrowser *openFrame();
};

void tst_StandardToolbar::init()
{
    RemoveAllSettings();
    // Wait mode: the status window (which holds the progress bar) without a tray icon.
    ResetProgramValues(QStringLiteral("-wait"));
    basExplorer::WaitMode = true;
    SetStylesFolder(QStringLiteral(TARVEL_BIN_DIR "/Styles"));
    frmStatus::Load();
}

void tst_StandardToolbar::cleanup()
{
    UnloadAllForms();
    commandbars::CommandBars::SetGlobalResourceFile({});
    SetStylesFolder({});
}

void tst_StandardToolbar::designSize_everyControlOnTheBar_data()
{
    QTest::addColumn<int>("theme");
    QTest::newRow("Blue") << int(ThemeBlue);
    QTest::newRow("Black") << int(ThemeBlack);
    QTest::newRow("Aqua") << int(ThemeAqua);
}

frmBrowser *tst_StandardToolbar::openFrame()
{
    QFETCH(int, theme);
    basExplorer::ActualStyle = theme;
    frmBrowser *frame = frmBrowser::Load();
    if (!QTest::qWaitForWindowExposed(frame))
        qWarning("frame not exposed");
    return frame;
}

void tst_StandardToolbar::designSize_everyControlOnTheBar()
{
    frmBrowser *frame = openFrame();
    QCOMPARE(frame->frameGeometry().size(), QSize(836, 658));
    PageProgress::Current()->ProgressChange(40, 100);
    QToolBar *bar = standard(frame);
    QVERIFY(bar);
    QTRY_VERIFY(!PageProgress::Current()->Bar()->isHidden());
    QApplication::processEvents(); // the bar lays itself out again
    auto *overflow = bar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"));
    QVERIFY(!overflow || !overflow->isVisible());
    for (const commandbars::CommandBarControl *control : frame->CommandBars->Item(2)->Controls()) {
        QWidget *shown = bar->widgetForAction(control->action());
        QVERIFY2(shown && shown->isVisible(), qPrintable(control->Caption()));
        QVERIFY2(bar->contentsRect().contains(shown->geometry()), qPrintable(control->Caption()));
    }
    gui::PictureBox *progress = PageProgress::Current()->Bar();
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->visibleRegion().boundingRect(), progress->rect());
}

void tst_StandardToolbar::themesArrow_besideTheCaption()
{
    frmBrowser *frame = openFrame();
    auto *themes = qobject_cast<QToolButton *>(standard(frame)->widgetForAction(
        frame->CommandBars->FindControl(commandbars::xtpControlPopup, ControlId::Themes)->action()));
    QVERIFY(themes);
    // What the arrow paints: the button as drawn against the button without its arrow; what the
    // caption paints: the button without its arrow against the button without arrow and caption.
    const QImage drawn = themes->grab().toImage();
    const QString noArrow = QStringLiteral("QToolButton::menu-indicator { image: none; }");
    const QImage withoutArrow = grabbedWith(themes, noArrow);
    const QImage empty = grabbedWith(themes, noArrow + QStringLiteral(" QToolButton { color: transparent; }"));
    const QList<int> caption = differingColumns(withoutArrow, empty);
    const QList<int> arrow = differingColumns(drawn, withoutArrow);
    QVERIFY(!caption.isEmpty());
    QVERIFY(!arrow.isEmpty());
    QVERIFY2(caption.last() < arrow.first(),
             qPrintable(QStringLiteral("caption up to x %1, arrow from x %2").arg(caption.last()).arg(arrow.first())));
}

QTEST_MAIN(tst_StandardToolbar)
#include "tst_standardtoolbar.moc"
