// Screenshots in the real launcher as a player takes them on the test display: from the tray menu,
// whose menus are not in the picture, and with Ctrl+F12 while another program has the keyboard.
// The tray icon tells where each one went. The launcher runs from a copy in the test's folder (not
// installed): its screenshots go beside it.
#include "tests/launcher/screenshot/LibJpegDecoder.h"
#include "tests/support/DesktopInput.h"
#include "tests/support/NeededTools.h"
#include "tests/support/RecordedBoxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QKeyEvent>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QWidget>

namespace {

constexpr int LoadMs = 60000;
const QString ClassName = QStringLiteral("qellauncher");

QImage screenPicture()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

// The mean difference of the red, green and blue values of two pictures over the area.
double difference(const QImage &one, const QImage &other, const QRect &area)
{
    const QRect inside = area & one.rect() & other.rect();
    if (inside.isEmpty())
        return 255;
    double sum = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb a = one.pixel(x, y), b = other.pixel(x, y);
            sum += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
        }
    }
    return sum / (3.0 * inside.width() * inside.height());
}

QRect placeOf(const QString &window)
{
    static const QRegularExpression where(QStringLiteral("Position: (-?\\d+),(-?\\d+).*Geometry: (\\d+)x(\\d+)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = where.match(
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window}));
    return match.hasMatch() ? QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                                    match.captured(4).toInt())
                            : QRect();
}

// A window of another program (this test) that has the keyboard, and counts the Ctrl+F12 it gets.
class KeyWitness final : public QWidget
{
public:
    int keys = 0;
    int ctrlF12 = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        ++keys;
        if (event->key() == Qt::Key_F12 && (event->modifiers() & Qt::ControlModifier))
            ++ctrlF12;
        QWidget::keyPressEvent(event);
    }
};

} // namespace

class tst_ScreenshotProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fromTheTrayMenu_menuNotInThePicture_trayTellsWhere();
    void ctrlF12_whileAnotherProgramHasTheKeyboard();

private:
    // The notification messages of the tray icon so far.
    QList<QJsonObject> notifications() const { return readBoxes(m_notifications); }
    QString shot(int number) const { return m_folder + QStringLiteral("/screen%1.jpg").arg(number); }
    // Waits for the message that tells the screenshot's path, then for the file.
    bool told(int number, int before);

    QString m_folder;
    QString m_notifications;
    QProcess m_launcher;
    QString m_window; // the launcher window
    QString m_icon;
};

void tst_ScreenshotProcess::initTestCase()
{
    SKIP_WITHOUT_TOOLS("xdotool");
    m_folder = QDir::current().filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(m_folder));
    QVERIFY(QFile::copy(QStringLiteral(TARVEL_BIN_DIR "/qellauncher"), m_folder + QStringLiteral("/qellauncher")));
    m_notifications = QDir::current().filePath(QStringLiteral("notifications.jsonl"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVEL_TEST_BOXES"), QDir::current().filePath(QStringLiteral("boxes.jsonl")));
    env.insert(QStringLiteral("TARVEL_TEST_NOTIFICATIONS"), m_notifications);
    m_launcher.setProcessEnvironment(env);
    m_launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_launcher.setStandardOutputFile(QProcess::nullDevice());
    m_launcher.start(m_folder + QStringLiteral("/qellauncher"), {});
    QVERIFY(m_launcher.waitForStarted());
    const QString pid = QString::number(m_launcher.processId());
    QVERIFY(desktop::waitSteadily(
        [&] {
            m_window =
                desktop::searchWindows({"--all", "--onlyvisible", "--pid", pid, "--name", "^Emberhold$"}).value(0);
            return !m_window.isEmpty();
        },
        LoadMs));
    m_icon = desktop::trayIcon(ClassName);
    QVERIFY(!m_icon.isEmpty());
}

void tst_ScreenshotProcess::cleanupTestCase()
{
    m_launcher.kill();
    m_launcher.waitForFinished(10000);
}

bool tst_ScreenshotProcess::told(int number, int before)
{
    const QString path = shot(number);
    const bool said = QTest::qWaitFor(
        [&] {
            const QList<QJsonObject> all = notifications();
            return all.size() > before && all.last().value(QLatin1String("text")).toString() == path;
        },
        LoadMs);
    if (!said) {
        qWarning("no message told %s; messages: %d", qPrintable(path), int(notifications().size()));
        return false;
    }
    return QFileInfo(path).isFile();
}

void tst_ScreenshotProcess::fromTheTrayMenu_menuNotInThePicture_trayTellsWhere()
{
    QVERIFY(!QFileInfo::exists(shot(1)));
    // The launcher's own window under the menus: nothing but the launcher can draw it again once
    // they are gone.
    desktop::run(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"), m_window,
                                             QStringLiteral("0"), QStringLiteral("40")});
    QImage unmenued;
    QVERIFY(desktop::waitSteadily(
        [&] {
            const QImage now = screenPicture();
            const bool same = !now.isNull() && now == unmenued;
            unmenued = now;
            return same;
        },
        LoadMs));
    const QStringList shown = desktop::visibleWindows(ClassName);
    const QSet<QString> before(shown.cbegin(), shown.cend());
    QVERIFY(desktop::openTrayMenu(ClassName, m_icon));
    // Utilities, and into it: "Take Screenshot" is its first item.
    QVERIFY(desktop::openSubmenu(ClassName, {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Right")}));
    QRect menus;
    for (const QString &window : desktop::visibleWindows(ClassName)) {
        if (!before.contains(window))
            menus |= placeOf(window);
    }
    QVERIFY(!menus.isEmpty());
    const QImage menued = screenPicture();
    // The menus show on the screen: they differ from what was there before.
    QVERIFY2(difference(unmenued, menued, menus) > 8, qPrintable(QString::number(difference(unmenued, menued, menus))));

    const int messages = int(notifications().size());
    desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY(told(1, messages));
    QCOMPARE(notifications().last().value(QLatin1String("title")).toString(), QStringLiteral("Screenshot saved"));
    QFile file(shot(1));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const jpegcheck::DecodedJpeg decoded = jpegcheck::DecodeJpeg(file.readAll());
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    const QImage picture = decoded.picture.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.size(), unmenued.size());
    // Where the menus were, the picture shows what is under them (quality 50 blurs a little).
    const double underneath = difference(unmenued, picture, menus);
    const double menu = difference(menued, picture, menus);
    if (!(underneath < 6 && underneath < menu / 2)) {
        unmenued.copy(menus).save(QStringLiteral("without-menus.png"));
        menued.copy(menus).save(QStringLiteral("with-menus.png"));
        picture.copy(menus).save(QStringLiteral("screenshot.png"));
        QFAIL(qPrintable(QStringLiteral("the screenshot differs from the screen without menus by %1, with them by %2 "
                                        "(pictures of the menus' place saved in %3)")
                             .arg(underneath)
                             .arg(menu)
                             .arg(QDir::currentPath())));
    }
    // The message shows by the icon.
    QVERIFY(desktop::waitSteadily([&] { return desktop::visibleWindows(ClassName).size() > before.size(); }, LoadMs));
}

void tst_ScreenshotProcess::ctrlF12_whileAnotherProgramHasTheKeyboard()
{
    QVERIFY(QFileInfo::exists(shot(1)));
    KeyWitness witness;
    witness.setWindowTitle(QStringLiteral("Another program"));
    witness.setGeometry(100, 600, 300, 200);
    witness.show();
    QVERIFY(QTest::qWaitForWindowExposed(&witness));
    const QString window = QString::number(witness.winId());
    desktop::run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QTRY_VERIFY_WITH_TIMEOUT(witness.hasFocus() || QGuiApplication::focusWindow() == witness.windowHandle(), LoadMs);
    // The window gets the keys: another combination reaches it.
    desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+F11")});
    QTRY_VERIFY_WITH_TIMEOUT(witness.keys > 0, LoadMs);
    const int messages = int(notifications().size());
    desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+F12")});
    QVERIFY(told(2, messages));
    // The launcher took the key: the window with the keyboard never saw it.
    QCOMPARE(witness.ctrlF12, 0);
}

QTEST_MAIN(tst_ScreenshotProcess)
#include "tst_screenshot_process.moc"
