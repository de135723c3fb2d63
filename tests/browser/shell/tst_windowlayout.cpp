// The frame's layout in the settings: saved on every change and at close, restored at creation.
#include "tests/support/BrowserProgramValues.h"
#include "tests/support/LoadedForms.h"
#include "tests/support/SettingsReset.h"

#include "browser/shell/WindowLayout.h"
#include "browser/shell/frmBrowser.h"

#include "common/platform/store/Settings.h"

#include <QApplication>
#include <QTest>

using namespace browser;

namespace {

QString stored(const char *key)
{
    return platform::ReadSetting(QStringLiteral("Tarvel Browser"), QStringLiteral("Settings"), QLatin1String(key),
                                 QStringLiteral("<none>"));
}

frmBrowser *openFrame()
{
    frmBrowser *frame = frmBrowser::Load();
    // Only a warning, so the test goes on and fails on its own comparisons.
    if (!QTest::qWaitForWindowExposed(frame))
        qWarning("frame not exposed");
    return frame;
}

void placeNormal(frmBrowser *frame, const QRect &geometry)
{
    // The state is cleared before the geometry is set, because a maximised or minimised frame
    // would not take it; QTRY then waits for the window manager.
    frame->setWindowState(Qt::WindowNoState);
    frame->setGeometry(geometry);
    QTRY_COMPARE(frame->geometry(), geometry);
}

} // namespace

class tst_WindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { UnloadAllForms(); }
    void noStoredLayout_opensAtTheDesignSize();
    void maximisedAtClose_stores2_keepsLastNormalPlace_nextOpensMaximised();
    void minimisedAtClose_stores1_nextOpensNormalAtLastPlace();
    void minimisedInWaitMode_hidesTheFrame_data();
    void minimisedInWaitMode_hidesTheFrame();
};

void tst_WindowLayout::init()
{
    RemoveAllSettings();
    ResetProgramValues();
}

void tst_WindowLayout::noStoredLayout_opensAtTheDesignSize()
{
    frmBrowser *frame = openFrame();
    // At 15 twips per pixel: 12540/15 = 836 and 9870/15 = 658.
    QCOMPARE(frame->frameGeometry().size(), QSize(836, 658)); // 12540 x 9870 twips
    QCOMPARE(frame->windowState(), Qt::WindowNoState);
}

void tst_WindowLayout::maximisedAtClose_stores2_keepsLastNormalPlace_nextOpensMaximised()
{
    frmBrowser *frame = openFrame();
    placeNormal(frame, QRect(120, 90, 700, 500));
    // The width is stored as soon as the frame changes: 700 px × 15 = 10500 twips, before any
    // close.
    QCOMPARE(stored("Width"), QStringLiteral("10500"));
    frame->showMaximized();
    QTRY_VERIFY(frame->windowState() & Qt::WindowMaximized);
    frame->Unload();
    // The state 2 is stored, yet the place stays the last normal one: 120×15 = 1800, 90×15 = 1350,
    // 500×15 = 7500.
    QCOMPARE(stored("WindowState"), QStringLiteral("2"));
    QCOMPARE(stored("Left"), QStringLiteral("1800"));
    QCOMPARE(stored("Top"), QStringLiteral("1350"));
    QCOMPARE(stored("Width"), QStringLiteral("10500"));
    QCOMPARE(stored("Height"), QStringLiteral("7500"));
    // The old frame is unloaded so that openFrame builds a new one, which reads the stored layout.
    UnloadAllForms();

    QVERIFY(openFrame()->windowState() & Qt::WindowMaximized);
}

void tst_WindowLayout::minimisedAtClose_stores1_nextOpensNormalAtLastPlace()
{
    frmBrowser *frame = openFrame();
    placeNormal(frame, QRect(150, 100, 640, 480));
    frame->showMinimized();
    QTRY_VERIFY(frame->windowState() & Qt::WindowMinimized);
    frame->Unload();
    QCOMPARE(stored("WindowState"), QStringLiteral("1"));
    // 150 px × 15 = 2250 twips; a stored minimised state reopens as normal at that place.
    QCOMPARE(stored("Left"), QStringLiteral("2250"));
    UnloadAllForms();

    frame = openFrame();
    QCOMPARE(frame->windowState(), Qt::WindowNoState);
    QTRY_COMPARE(frame->frameGeometry(), QRect(150, 100, 640, 480));
}

void tst_WindowLayout::minimisedInWaitMode_hidesTheFrame_data()
{
    QTest::addColumn<bool>("waitMode");
    QTest::newRow("wait mode: hidden") << true;
    QTest::newRow("standalone: stays minimised") << false;
}

void tst_WindowLayout::minimisedInWaitMode_hidesTheFrame()
{
    QFETCH(bool, waitMode);
    // Set before the frame is opened, so it is in effect when the frame is minimised.
    basExplorer::WaitMode = waitMode;
    frmBrowser *frame = openFrame();
    frame->showMinimized();
    QTRY_VERIFY(frame->windowState() & Qt::WindowMinimized);
    if (waitMode) {
        QTRY_VERIFY(frame->isHidden());
    } else {
        // A short pause gives time for a hide that must not happen, before the frame is checked as
        // still shown.
        QTest::qWait(100);
        QVERIFY(!frame->isHidden());
    }
}

QTEST_MAIN(tst_WindowLayout)
#include "tst_windowlayout.moc"
