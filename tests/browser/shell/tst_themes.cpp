// The themes menu: choosing a theme checks it alone, applies it at once and stores it.
#include "tests/support/BoxRecorder.h"
#include "tests/support/BrowserProgramValues.h"
#include "tests/support/LoadedForms.h"
#include "tests/support/SettingsReset.h"

#include "browser/base/Themes.h"
#include "browser/shell/StandardToolbar.h"
#include "browser/shell/frmBrowser.h"

#include "common/commandbars/CommandBarControl.h"
#include "common/commandbars/CommandBars.h"
#include "common/platform/store/Settings.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace browser;
using commandbars::CommandBarControl;

namespace {

// Application and section under which the chosen theme is stored as "ActualStyle".
const QString Shared = QStringLiteral("Qel Shared");
const QString Section = QStringLiteral("Settings");

CommandBarControl *item(frmBrowser *frame, int id)
{
    return frame->CommandBars->FindControl(commandbars::xtpControlButton, id);
}

// The theme items' checks once the bars have been updated (the menu raises it when it opens).
QList<bool> checks(frmBrowser *frame)
{
    // The returned list follows Blue, Black, Aqua; the tests pair Black with ActualStyle 2 and
    // Aqua with 3.
    frame->CommandBars->raiseUpdates(item(frame, ControlId::ThemeBlue)->Parent());
    QList<bool> list;
    for (const int id : {ControlId::ThemeBlue, ControlId::ThemeBlack, ControlId::ThemeAqua})
        list << item(frame, id)->action()->isChecked();
    return list;
}

QString fileText(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty string, so the comparison with the sheet in effect fails.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool showsBuiltInLook(frmBrowser *frame)
{
    // The built-in look is recognised by the "Office 2007 Blue" text in the sheet in effect.
    return frame->CommandBars->StyleSheetInEffect().contains(QLatin1String("Office 2007 Blue"));
}

} // namespace

class tst_Themes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void choosingBlack_checksItAlone_appliesAtOnce_stores2();
    void storedThemeOutOfRange_checksNone_data();
    void storedThemeOutOfRange_checksNone();
    void missingStyleFile_leavesBuiltInLook_reportsNothing();
};

void tst_Themes::init()
{
    // Cleared settings and program values make Blue the checked default at the first Load.
    RemoveAllSettings();
    ResetProgramValues();
    SetStylesFolder(QStringLiteral(TARVEL_BIN_DIR "/Styles"));
}

void tst_Themes::cleanup()
{
    UnloadAllForms();
    // The resource file and styles folder are reset after the forms are unloaded, so the next test
    // starts without them.
    commandbars::CommandBars::SetGlobalResourceFile({});
    SetStylesFolder({});
}

void tst_Themes::choosingBlack_checksItAlone_appliesAtOnce_stores2()
{
    BoxRecorder boxes;
    frmBrowser *frame = frmBrowser::Load();
    QVERIFY(showsBuiltInLook(frame));
    QCOMPARE(checks(frame), (QList<bool> {true, false, false}));

    // Triggering the action runs the same path as picking the menu item.
    item(frame, ControlId::ThemeBlack)->action()->trigger();
    QCOMPARE(basExplorer::ActualStyle, 2);
    QCOMPARE(frame->CommandBars->StyleSheetInEffect(),
             fileText(QStringLiteral(TARVEL_BIN_DIR "/Styles/Office2007Black.qss")));
    QVERIFY(frame->CommandBars->StyleSheetInEffect().contains(QLatin1String("Office 2007 Black")));
    QCOMPARE(platform::ReadSetting(Shared, Section, QStringLiteral("ActualStyle")), QStringLiteral("2"));
    QCOMPARE(checks(frame), (QList<bool> {false, true, false}));
    // Applying a theme must not raise any message box.
    QVERIFY(boxes.isEmpty());
}

void tst_Themes::storedThemeOutOfRange_checksNone_data()
{
    QTest::addColumn<int>("actualStyle");
    QTest::newRow("0") << 0;
    QTest::newRow("negative") << -3;
}

void tst_Themes::storedThemeOutOfRange_checksNone()
{
    QFETCH(int, actualStyle);
    // Set before Load, so the new frame reads this value when it is created.
    basExplorer::ActualStyle = actualStyle;
    frmBrowser *frame = frmBrowser::Load();
    // It looks like "Blue", but no item is checked.
    QVERIFY(showsBuiltInLook(frame));
    QCOMPARE(checks(frame), (QList<bool> {false, false, false}));
}

void tst_Themes::missingStyleFile_leavesBuiltInLook_reportsNothing()
{
    QTemporaryDir empty;
    // An empty temporary folder holds no .qss file: the choice is still stored and checked, but
    // the look stays Blue and no box is shown.
    SetStylesFolder(empty.path());
    BoxRecorder boxes;
    frmBrowser *frame = frmBrowser::Load();
    item(frame, ControlId::ThemeAqua)->action()->trigger();
    QCOMPARE(basExplorer::ActualStyle, 3);
    QVERIFY(showsBuiltInLook(frame));
    QCOMPARE(checks(frame), (QList<bool> {false, false, true}));
    QVERIFY(boxes.isEmpty());
}

QTEST_MAIN(tst_Themes)
#include "tst_themes.moc"
