/*
 * Checks how icons reach a window and its owners. ApplyWindowIcon uses the icon it is given, or
 * else the icon extracted from the file; with neither, it takes away the window's own icon, and
 * the window then shows its owner's icon or the program's. SetWindowIcon sets the window and its
 * top-most owner but leaves the owners between them alone. LoadIconSetting reads an icon path from
 * the program's settings and applies it the same way, returning the path only when it names a
 * usable file. Colours are read from the centre of each window's 16-pixel icon, and each fixture
 * is an icon of one colour.
 */
#include "common/gui/WindowIcon.h"
#include "common/platform/shell/Icons.h"
#include "common/platform/store/Settings.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The program name under which the settings are written and read.
const QString Application = QStringLiteral("Tarvel Explorer Standard");

QString fixture(const QString &name)
{
    return QStringLiteral(TARVEL_FIXTURES_DIR "/icons/") + name;
}

// The colour of a window's own icon; invalid when it has none.
QColor iconColour(const QWidget &window)
{
    // A window without an icon of its own still returns one from windowIcon, either inherited or
    // the program's, so this attribute decides whether the window has its own.
    if (!window.testAttribute(Qt::WA_SetWindowIcon))
        return {};
    return window.windowIcon().pixmap(16, 16).toImage().pixelColor(8, 8);
}

// A top-level window, a dialog it owns, and a window the dialog owns; each starts with a blue icon.
struct OwnerChain
{
    // Members are destroyed in reverse order, so bottom leaves middle and middle leaves top before
    // their parents go, and nothing is deleted twice.
    QWidget top;
    QDialog middle {&top};
    QWidget bottom {&middle, Qt::Window};

    OwnerChain()
    {
        const QIcon blue = platform::ExtractIcon(fixture("blue.ico"), 0);
        // The cast gives the braced list a single element type, since middle is a QDialog.
        for (QWidget *window : {&top, static_cast<QWidget *>(&middle), &bottom})
            window->setWindowIcon(blue);
    }
};

} // namespace

class tst_WindowIcon : public QObject
{
    Q_OBJECT

private slots:
    void applyWindowIcon_givenIcon_winsOverFile();
    void applyWindowIcon_nullIcon_takesFileIcon();
    void applyWindowIcon_nothingToExtract_removesOwnIcon();
    void applyWindowIcon_nothingToExtract_showsTheOwnersOrTheProgramsIcon();
    void setWindowIcon_setsWindowAndTopMostOwnerOnly();
    void setWindowIcon_windowWithoutOwner_setsItself();
    void loadIconSetting_existingFile_setsIconPathAndIcons();
    void loadIconSetting_existingFileWithoutWindow_setsIconPathOnly();
    void loadIconSetting_noUsableFile_leavesIconPathEmptyAndIcons_data();
    void loadIconSetting_noUsableFile_leavesIconPathEmptyAndIcons();
};

void tst_WindowIcon::applyWindowIcon_givenIcon_winsOverFile()
{
    QWidget window;
    const QIcon green = platform::ExtractIcon(fixture("green.png"), 0);
    const QIcon applied = gui::ApplyWindowIcon(&window, green, fixture("red.ico"), 0);
    QCOMPARE(iconColour(window), QColor(Qt::green));
    // The same cacheKey shows that the given icon itself is returned, not the one from the file.
    QCOMPARE(applied.cacheKey(), green.cacheKey());
}

void tst_WindowIcon::applyWindowIcon_nullIcon_takesFileIcon()
{
    QWidget window;
    gui::ApplyWindowIcon(&window, QIcon(), fixture("red.ico"), 0);
    QCOMPARE(iconColour(window), QColor(Qt::red));
}

void tst_WindowIcon::applyWindowIcon_nothingToExtract_removesOwnIcon()
{
    QWidget window;
    window.setWindowIcon(platform::ExtractIcon(fixture("blue.ico"), 0));
    // With no icon and no file the result is a null icon, and the window keeps no icon of its own.
    QVERIFY(gui::ApplyWindowIcon(&window, QIcon(), QString(), 0).isNull());
    QCOMPARE(iconColour(window), QColor());
}

void tst_WindowIcon::applyWindowIcon_nothingToExtract_showsTheOwnersOrTheProgramsIcon()
{
    // The program icon is restored before the checks, because a failing QCOMPARE returns at once
    // and would leave the icon green for later tests.
    const QIcon before = QGuiApplication::windowIcon();
    QGuiApplication::setWindowIcon(platform::ExtractIcon(fixture("green.png"), 0));
    OwnerChain chain;
    gui::ApplyWindowIcon(&chain.top, QIcon(), QString(), 0);
    gui::ApplyWindowIcon(&chain.bottom, QIcon(), QString(), 0);
    QGuiApplication::setWindowIcon(before);
    QCOMPARE(iconColour(chain.top), QColor(Qt::green));
    // Bottom ends up with its owner's blue icon, while top, which has no owner, gets the program's
    // green one.
    QCOMPARE(iconColour(chain.bottom), QColor(Qt::blue));
}

void tst_WindowIcon::setWindowIcon_setsWindowAndTopMostOwnerOnly()
{
    OwnerChain chain;
    // The top-most owner of bottom is top; middle, which sits between them, keeps its blue icon.
    gui::SetWindowIcon(&chain.bottom, fixture("red.ico"), 0);
    QCOMPARE(iconColour(chain.bottom), QColor(Qt::red));
    QCOMPARE(iconColour(chain.top), QColor(Qt::red));
    QCOMPARE(iconColour(chain.middle), QColor(Qt::blue));
}

void tst_WindowIcon::setWindowIcon_windowWithoutOwner_setsItself()
{
    OwnerChain chain;
    gui::SetWindowIcon(&chain.top, fixture("red.ico"), 0);
    QCOMPARE(iconColour(chain.top), QColor(Qt::red));
    QCOMPARE(iconColour(chain.middle), QColor(Qt::blue));
    QCOMPARE(iconColour(chain.bottom), QColor(Qt::blue));
}

void tst_WindowIcon::loadIconSetting_existingFile_setsIconPathAndIcons()
{
    const QString path = fixture("red.ico");
    platform::WriteSetting(Application, "Settings", "Icon", path);
    OwnerChain chain;
    // The returned value is the path that was read from the setting.
    QCOMPARE(gui::LoadIconSetting(&chain.middle, Application), path);
    QCOMPARE(iconColour(chain.middle), QColor(Qt::red));
    QCOMPARE(iconColour(chain.top), QColor(Qt::red));
    QCOMPARE(iconColour(chain.bottom), QColor(Qt::blue));
}

void tst_WindowIcon::loadIconSetting_existingFileWithoutWindow_setsIconPathOnly()
{
    const QString path = fixture("green.png");
    platform::WriteSetting(Application, "Settings", "Icon", path);
    // Without a window, only the path comes back.
    QCOMPARE(gui::LoadIconSetting(nullptr, Application), path);
}

void tst_WindowIcon::loadIconSetting_noUsableFile_leavesIconPathEmptyAndIcons_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("write"); // false: the setting does not exist

    QTest::newRow("no setting") << QString() << false;
    QTest::newRow("empty setting") << QString() << true;
    QTest::newRow("missing file") << fixture("missing.ico") << true;
    // The folder exists but is not an icon file, so it counts as unusable, just like a missing
    // file.
    QTest::newRow("folder") << QStringLiteral(TARVEL_FIXTURES_DIR "/icons") << true;
}

void tst_WindowIcon::loadIconSetting_noUsableFile_leavesIconPathEmptyAndIcons()
{
    QFETCH(QString, setting);
    QFETCH(bool, write);
    // A second program name keeps the setting that earlier tests wrote under the first name out of
    // these rows.
    const QString other = QStringLiteral("Tarvel Browser");
    // Removing its settings file first makes the no-setting row start with nothing stored.
    QFile::remove(platform::SettingsFilePath(other));
    if (write)
        platform::WriteSetting(other, "Settings", "Icon", setting);

    OwnerChain chain;
    // An empty path comes back, and neither the window nor its top-most owner changes.
    QCOMPARE(gui::LoadIconSetting(&chain.bottom, other), QString());
    QCOMPARE(iconColour(chain.bottom), QColor(Qt::blue));
    QCOMPARE(iconColour(chain.top), QColor(Qt::blue));
}

QTEST_MAIN(tst_WindowIcon)
#include "tst_windowicon.moc"
