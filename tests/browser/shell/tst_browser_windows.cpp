// Every window of the game browser shows each of its controls whole with the fonts in use and lies
// in the screen's free area: the frame in each theme (a page in its tab, the load's progress and
// the find bar shown), a popup, and the message boxes. CTest runs it at scale 1 and again under
// QT_SCALE_FACTOR=2.
#include "tests/support/BrowserProgramValues.h"
#include "tests/support/EngineTestMain.h"
#include "tests/support/LoadedForms.h"
#include "tests/support/SettingsReset.h"
#include "tests/support/WholeControls.h"

#include "browser/base/PageProgress.h"
#include "browser/base/Themes.h"
#include "browser/pages/fpopBrowser.h"
#include "browser/pages/frmTarvelBrowser.h"
#include "browser/shell/FindBar.h"
#include "browser/shell/frmBrowser.h"
#include "browser/status/frmStatus.h"

#include "common/commandbars/CommandBars.h"
#include "common/gui/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace browser;

namespace {

// What the check finds in the window once it is on the screen; a window with texts in which it
// measured none counts as one it could not look at.
QStringList problemsOnceShown(QWidget *window, bool hasTexts = true)
{
    if (!QTest::qWaitForWindowExposed(window))
        return {QStringLiteral("%1 was not shown").arg(window->objectName())};
    int checked = 0;
    QStringList problems = wholecontrols::problemsOf(window, &checked);
    if (hasTexts && checked == 0)
        problems << QStringLiteral("%1: no text measured").arg(window->objectName());
    return problems;
}

} // namespace

class tst_BrowserWindows : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        RemoveAllSettings();
        // Wait mode: the status window (which holds the progress bar) without a tray icon.
        ResetProgramValues(QStringLiteral("-wait"));
        basExplorer::WaitMode = true;
        SetStylesFolder(QStringLiteral(TARVEL_BIN_DIR "/Styles"));
        frmStatus::Load();
    }

    void cleanup()
    {
        UnloadAllForms();
        commandbars::CommandBars::SetGlobalResourceFile({});
        SetStylesFolder({});
    }

    void frame_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("Blue") << int(ThemeBlue);
        QTest::newRow("Black") << int(ThemeBlack);
        QTest::newRow("Aqua") << int(ThemeAqua);
    }

    void frame()
    {
        QFETCH(int, theme);
        basExplorer::ActualStyle = theme;
        frmBrowser::Load()->NewPage(QString());
        frmBrowser *frame = frmBrowser::Existing();
        QVERIFY(frame);
        PageProgress::Current()->ProgressChange(40, 100);
        auto *findBar = frame->findChild<FindBar *>();
        QVERIFY(findBar);
        findBar->Open();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        QTRY_VERIFY(findBar->isVisible());
        QApplication::processEvents(); // the bars lay themselves out again
        const QStringList problems = problemsOnceShown(frame);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void popup_data()
    {
        QTest::addColumn<QSize>("asked");
        QTest::newRow("a small window") << QSize(300, 200);
        QTest::newRow("larger than the screen") << QSize(5000, 4000);
    }

    void popup()
    {
        QFETCH(QSize, asked);
        fpopBrowser *popup = frmBrowser::Load()->NewPopup();
        popup->SetWH(asked.width(), asked.height(), 40, 40);
        // The page fills it: no text of its own.
        const QStringList problems = problemsOnceShown(popup, false);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void messageBoxes_data()
    {
        QTest::addColumn<bool>("allTabsClosed");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("title");
        // The frame's own question, asked as it asks it.
        QTest::newRow("all tabs closed") << true << QString() << 0 << QString();
        QTest::newRow("an error") << false << QStringLiteral("Err - 53File not found") << int(gui::MB_ICONSTOP)
                                  << QStringLiteral("Error in ApplyStyle()");
    }

    void messageBoxes()
    {
        QFETCH(bool, allTabsClosed);
        QFETCH(QString, prompt);
        QFETCH(int, style);
        QFETCH(QString, title);
        QStringList problems;
        bool seen = false;
        // The box runs its own loop: it is looked at from inside it, then answered.
        QTimer look;
        look.setInterval(20);
        connect(&look, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || seen)
                return;
            seen = true;
            look.stop();
            problems = problemsOnceShown(box);
            box->buttons().constFirst()->click();
        });
        look.start();
        if (allTabsClosed)
            frmBrowser::Load()->CheckForms();
        else
            gui::ShowMessageBox(prompt, style, title);
        QVERIFY(seen);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

TARVEL_ENGINE_TEST_MAIN(tst_BrowserWindows, "tvb")
#include "tst_browser_windows.moc"
