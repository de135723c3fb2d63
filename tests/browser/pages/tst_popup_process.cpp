// Pages that open windows, in the real tvb under a window manager, clicked as a player clicks: a
// script's sized window becomes a popup of exactly that client size at its computed place, named
// links share one window, closing the frame takes the popups with it. What the browser has loaded
// is read from its windows record (TARVEL_TEST_FORMS).
#include "tests/support/DesktopInput.h"
#include "tests/support/ProcessDesktop.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/ScreenColour.h"
#include "tests/support/SettingsReset.h"
#include "tests/support/StandaloneBrowser.h"
#include "tests/support/WindowManager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cmath>

namespace {

const QString FrameTitle = StandaloneBrowser::FrameTitle;
const QString PopupTitle = QStringLiteral("Popup Page");
constexpr int LoadMs = 60000;
// How long a state that must not change is watched.
constexpr int SteadyMs = 1500;
// The tab strip under the toolbar, in the frame's client area.
const QPoint FirstTab(40, 36);
// The colour of the pages' buttons and links, to see when they are on the screen.
constexpr QRgb ButtonColour = qRgb(0x20, 0x80, 0xd0);
constexpr QRgb OtherLinkColour = qRgb(0xd0, 0x80, 0x20);

// A page that is one big button running the script when clicked.
QByteArray buttonPage(const QByteArray &script)
{
    return "<!DOCTYPE html><html><head><title>Home</title></head><body style='margin:0'>"
           "<button style='position:fixed;left:0;top:0;width:100%;height:100%;border:0;background:#2080d0' "
           "onclick=\""
           + script + "\">Open</button></body></html>";
}

void xdotool(const QStringList &arguments)
{
    desktop::run(QStringLiteral("xdotool"), arguments);
}

int halvesToEven(double value)
{
    return int(std::nearbyint(value));
}

} // namespace

class tst_PopupProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void scriptWindow_data();
    void scriptWindow();
    void namedLinks_shareOneWindow();
    void closingTheFrame_closesThePopups();
    void emptyPopupTitle_showsBobEachTime();

private:
    // Starts tvb on the home page and returns its frame's window once that page has loaded.
    QString startBrowser();
    // Clicks into the middle of the active tab's page.
    void clickPage();
    QStringList loadedForms() const;
    int loaded(const QString &formName) const { return int(loadedForms().count(formName)); }
    QStringList popups() const { return WindowManager::windowsTitled(m_browser.pid(), PopupTitle); }

    ProcessDesktop<> m_desktop;
    QString m_forms;
    StandaloneBrowser m_browser;
    QString m_frame;
};

void tst_PopupProcess::initTestCase()
{
    SKIP_WITHOUT_TOOLS("xdotool", "xwininfo");
    // The pages are not the game site's: the frame's Back and Forward and address box follow them.
    VERIFY_STARTED(m_desktop.start(QStringLiteral("game.example")));
    m_desktop.site.setPage("/popup",
                           "<!DOCTYPE html><html><head><title>Popup Page</title></head><body>Popup</body></html>");
    // A copy of its own: the message log lands beside it.
    QVERIFY(m_browser.install(QDir::currentPath()));
    m_forms = QDir::current().filePath(QStringLiteral("forms.txt"));
    m_browser.setEnvironment(QStringLiteral("TARVEL_TEST_FORMS"), m_forms);
}

void tst_PopupProcess::init()
{
    RemoveAllSettings();
    QFile::remove(m_browser.boxes());
    QFile::remove(m_forms);
    QFile::remove(QDir::current().filePath(QStringLiteral("messages.log")));
}

void tst_PopupProcess::cleanup()
{
    m_browser.kill();
    m_frame.clear();
}

void tst_PopupProcess::cleanupTestCase()
{
    m_desktop.windowManager.stop();
}

QString tst_PopupProcess::startBrowser()
{
    const QString frame = m_browser.start(LoadMs);
    if (frame.isEmpty())
        return {};
    if (!QTest::qWaitFor([this] { return m_desktop.site.requested("/"); }, LoadMs))
        return {};
    // The page is on the screen where the player clicks.
    const QRect client = WindowManager::clientGeometry(frame);
    if (!screen::waitForColour(frame, QPoint(client.width() / 4, client.height() / 2), ButtonColour, LoadMs)) {
        qWarning("tvb did not draw its home page");
        return {};
    }
    m_frame = frame;
    return m_frame;
}

void tst_PopupProcess::clickPage()
{
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_frame});
    const QRect client = WindowManager::clientGeometry(m_frame);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_frame, QString::number(client.width() / 2),
             QString::number(client.height() / 2), QStringLiteral("click"), QStringLiteral("1")});
}

QStringList tst_PopupProcess::loadedForms() const
{
    QFile file(m_forms);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void tst_PopupProcess::scriptWindow_data()
{
    QTest::addColumn<QByteArray>("features");
    QTest::addColumn<bool>("popup");
    QTest::addColumn<QSize>("client");

    QTest::newRow("width and height: a popup of that client size")
        << QByteArray("width=400,height=300") << true << QSize(400, 300);
    QTest::newRow("odd difference: halves to even") << QByteArray("width=401,height=301") << true << QSize(401, 301);
    QTest::newRow("only a width: a popup with no client height") << QByteArray("width=400") << true << QSize(400, 0);
    QTest::newRow("only a height: a tab") << QByteArray("height=300") << false << QSize();
}

void tst_PopupProcess::scriptWindow()
{
    QFETCH(QByteArray, features);
    QFETCH(bool, popup);
    QFETCH(QSize, client);
    m_desktop.site.setPage("/", buttonPage("window.open('/popup', '', '" + features + "')"));
    QVERIFY(!startBrowser().isEmpty());
    const QRect frameClient = WindowManager::clientGeometry(m_frame);
    QVERIFY(!frameClient.isNull());
    const qsizetype popupRequests = m_desktop.site.targets().count("/popup");

    clickPage();
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop.site.targets().count("/popup") > popupRequests, LoadMs);
    if (!popup) {
        QTRY_COMPARE_WITH_TIMEOUT(loaded("frmTarvelBrowser"), 2, LoadMs);
        QTest::qWait(SteadyMs);
        QVERIFY(popups().isEmpty());
        QCOMPARE(loaded("fpopBrowser"), 0);
        return;
    }
    QVERIFY(desktop::waitSteadily([this] { return popups().size() == 1; }, LoadMs));
    const QString window = popups().first();
    // X has no windows without an area: no client height is the one pixel it needs.
    QCOMPARE(WindowManager::clientGeometry(window).size(), client.expandedTo(QSize(1, 1)));
    // The outer corner, from the screen's top-left corner, centred by the frame's client size.
    const QPoint corner(halvesToEven((frameClient.width() - client.width()) / 2.0),
                        halvesToEven((frameClient.height() - client.height()) / 2.0));
    QCOMPARE(WindowManager::outerGeometry(window).topLeft(), corner);
    // The hidden page window that handed it over is gone: one tab, one popup.
    QCOMPARE(loaded("frmTarvelBrowser"), 1);
    QCOMPARE(loaded("fpopBrowser"), 1);
    // The page was asked for once, by the popup.
    QCOMPARE(m_desktop.site.targets().count("/popup"), popupRequests + 1);
}

void tst_PopupProcess::namedLinks_shareOneWindow()
{
    m_desktop.site.setPage("/",
                           "<!DOCTYPE html><html><head><title>Home</title></head><body style='margin:0'>"
                           "<a href='/first' target='game' style='position:fixed;left:0;top:0;width:50%;height:100%;"
                           "display:block;background:#2080d0'>First</a>"
                           "<a href='/second' target='game' style='position:fixed;left:50%;top:0;width:50%;height:100%;"
                           "display:block;background:#d08020'>Second</a></body></html>");
    QVERIFY(!startBrowser().isEmpty());
    const QRect client = WindowManager::clientGeometry(m_frame);
    const QPoint first(client.width() / 4, client.height() / 2);
    const QPoint second(client.width() * 3 / 4, client.height() / 2);
    const auto clickAt = [this](QPoint point) {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_frame});
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_frame, QString::number(point.x()),
                 QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
    };
    clickAt(first);
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop.site.requested("/first"), LoadMs);
    QTRY_COMPARE_WITH_TIMEOUT(loaded("frmTarvelBrowser"), 2, LoadMs);
    // The new tab is shown.
    QVERIFY(QTest::qWaitFor([&] { return screen::colourAt(m_frame, second) != OtherLinkColour; }, LoadMs));

    // Back on the first tab, the other link into the same name: the window of that name goes.
    clickAt(FirstTab);
    QVERIFY(screen::waitForColour(m_frame, second, OtherLinkColour, LoadMs));
    clickAt(second);
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop.site.requested("/second"), LoadMs);
    QTest::qWait(SteadyMs);
    QCOMPARE(loaded("frmTarvelBrowser"), 2);
}

void tst_PopupProcess::closingTheFrame_closesThePopups()
{
    m_desktop.site.setPage("/", buttonPage("window.open('/popup', '', 'width=300,height=200')"));
    QVERIFY(!startBrowser().isEmpty());
    clickPage();
    QVERIFY(desktop::waitSteadily([this] { return popups().size() == 1; }, LoadMs));

    // The frame's close box, through the window manager.
    desktop::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), m_frame});
    QVERIFY(desktop::waitSteadily([this] { return popups().isEmpty(); }, LoadMs));
    QCOMPARE(loaded("fpopBrowser"), 0);
    QCOMPARE(loaded("frmBrowser"), 0);
}

void tst_PopupProcess::emptyPopupTitle_showsBobEachTime()
{
    m_desktop.site.setPage("/untitled", "<!DOCTYPE html><html><head><title>Popup Page</title></head><body><script>"
                                        "setTimeout(function () { document.title = ''; }, 300);"
                                        "setTimeout(function () { document.title = 'Again'; }, 600);"
                                        "setTimeout(function () { document.title = ''; }, 900);"
                                        "</script></body></html>");
    m_desktop.site.setPage("/", buttonPage("window.open('/untitled', '', 'width=300,height=200')"));
    QVERIFY(!startBrowser().isEmpty());
    clickPage();
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop.site.requested("/untitled"), LoadMs);
    QTRY_COMPARE_WITH_TIMEOUT(readBoxes(m_browser.boxes()).size(), 2, LoadMs);
    QTest::qWait(SteadyMs);
    const QList<QJsonObject> boxes = readBoxes(m_browser.boxes());
    QCOMPARE(boxes.size(), 2);
    for (const QJsonObject &box : boxes) {
        QCOMPARE(box[QLatin1String("prompt")].toString(), QStringLiteral("bob"));
        QCOMPARE(box[QLatin1String("title")].toString(), QStringLiteral("Message"));
        QCOMPARE(box[QLatin1String("style")].toInt(), 0);
    }
    QFile log(QDir::current().filePath(QStringLiteral("messages.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll().count("bob Message"), 2);
}

QTEST_MAIN(tst_PopupProcess)
#include "tst_popup_process.moc"
