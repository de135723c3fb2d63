// The percent bar drawn into its picture box: gradient, cover, frame, text and system colours.
#include "common/gui/MessageBox.h"
#include "common/gui/PercentBar.h"
#include "common/gui/PictureBox.h"

#include <QApplication>
#include <QPalette>
#include <QTest>

using namespace gui;

namespace {

// The size of the picture box in every test: the frame takes columns 0 and W - 1 and rows 0 and H
// - 1, which leaves 98 columns inside.
constexpr int W = 100;
constexpr int H = 15;
constexpr ColourRef Top = 0xFF8080; // light blue (red 128, green 128, blue 255)
constexpr ColourRef Bottom = 0xFFFFFF; // white

// The gradient's colour on row y: from the top colour at 0 towards the bottom colour at y1.
QColor gradientAt(int y, int y1)
{
    // Interpolates one channel in fixed point with eight fraction bits, truncating both in the
    // division and in the final shift. For example, at y = 13 and y1 = 21 the red channel goes
    // from 32768 to 32768 + 32512 * 13 / 21 = 52894, and 52894 >> 8 = 206, so the colour is (206,
    // 206, 255).
    const auto channel = [&](int shift) {
        const int from = int(Top >> shift & 0xFF) << 8;
        const int to = int(Bottom >> shift & 0xFF) << 8;
        return (from + (to - from) * y / y1) >> 8;
    };
    // The shift of 0 gives red and the shift of 16 gives blue, so a ColourRef holds red in its low
    // byte and blue in its third byte.
    return QColor(channel(0), channel(8), channel(16));
}

} // namespace

class tst_PercentBar : public QObject
{
    Q_OBJECT

private slots:
    void showPercentBar_data();
    void showPercentBar();
    void launcherCopy_drawsOnWhatIsThereInBlackAndWhite();
    void translateSysColor_data();
    void translateSysColor();
    void missingBox_reportsThroughTheCopysRoutine();
};

void tst_PercentBar::showPercentBar_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("coverLeft"); // -1: no cover
    QTest::addColumn<int>("gradientY1");

    // At 0% the cover starts at column 0 and y1 equals H, so the gradient spans exactly the box's
    // own height.
    QTest::newRow("0%") << 0 << 0 << 15;
    QTest::newRow("37%") << 37 << 36 << 21; // (98 / 100) * 37 = 36.26; 15 + 5.55
    // From 100% on there is no cover, and y1 moves further below the box as the percent grows, so
    // the gradient changes more slowly.
    QTest::newRow("100%") << 100 << -1 << 30;
    QTest::newRow("150%, not clamped") << 150 << -1 << 38; // 15 + 22.5, halves to even
}

void tst_PercentBar::showPercentBar()
{
    QFETCH(int, percent);
    QFETCH(int, coverLeft);
    QFETCH(int, gradientY1);
    PictureBox box;
    box.resize(W, H);
    box.Surface().fill(Qt::green); // cleared first by the browser's copy
    const QString text = QString::number(percent) + QLatin1Char('%');
    ShowPercentBar(&box, percent, Top, Bottom, text, PercentBarLook::BlackOnWhite);
    const QImage &image = box.Surface();

    // The frame is dark grey and is checked at the four corners.
    const QColor frame(0x40, 0x40, 0x40);
    for (const QPoint corner : {QPoint(0, 0), QPoint(W - 1, 0), QPoint(0, H - 1), QPoint(W - 1, H - 1)})
        QCOMPARE(QColor(image.pixel(corner)), frame);
    // Inside the frame: the gradient left of the cover, white on the cover.
    const int bottomRow = H - 2;
    // Column 1 shows the gradient only when the cover starts to its right; at 0% that column is
    // already cover.
    if (coverLeft > 1)
        QCOMPARE(QColor(image.pixel(1, bottomRow)), gradientAt(bottomRow, gradientY1));
    if (coverLeft >= 0) {
        // Column 0 is frame, so at 0% the first cover pixel checked is in column 1.
        QCOMPARE(QColor(image.pixel(std::max(coverLeft, 1), bottomRow)), QColor(Qt::white));
        QCOMPARE(QColor(image.pixel(W - 2, 1)), QColor(Qt::white));
        if (coverLeft > 1)
            QCOMPARE(QColor(image.pixel(coverLeft - 1, bottomRow)), gradientAt(bottomRow, gradientY1));
    } else {
        // With no cover, the gradient reaches the last column inside the frame.
        QCOMPARE(QColor(image.pixel(W - 2, bottomRow)), gradientAt(bottomRow, gradientY1));
    }
    // At 0% the cover starts at x = 0: only the frame and the text remain on it.
    QCOMPARE(QColor(image.pixel(1, 1)), coverLeft == 0 ? QColor(Qt::white) : gradientAt(1, gradientY1));
    QCOMPARE(box.toolTip(), text);
    // The text is written in black somewhere in the middle.
    bool black = false;
    // Searches the middle third of the box for a dark pixel rather than pinning down where the
    // text lands.
    for (int y = 1; y < H - 1 && !black; ++y)
        for (int x = W / 3; x < 2 * W / 3 && !black; ++x)
            black = qGray(image.pixel(x, y)) < 80;
    QVERIFY(black);
}

// With WhiteOnBlack the cover is black instead of white, while the gradient matches the 37% row,
// whose y1 is 21.
void tst_PercentBar::launcherCopy_drawsOnWhatIsThereInBlackAndWhite()
{
    PictureBox box;
    box.resize(W, H);
    box.Surface().fill(Qt::green);
    ShowPercentBar(&box, 37, Top, Bottom, QStringLiteral("Track"), PercentBarLook::WhiteOnBlack);
    const QImage &image = box.Surface();
    QCOMPARE(QColor(image.pixel(W - 2, 1)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(1, 1)), gradientAt(1, 21));
    QCOMPARE(box.toolTip(), QStringLiteral("Track"));
}

void tst_PercentBar::translateSysColor_data()
{
    QTest::addColumn<uint>("colour");
    QTest::addColumn<int>("role"); // -1: the value itself; -2: 0

    QTest::newRow("plain colour") << uint(0x00336699) << -1;
    // Values with the top bit set carry a system colour index in the low byte; these rows map 5
    // and 15 to palette roles and expect 0 for an index the code does not know.
    QTest::newRow("window (5)") << uint(0x80000005) << int(QPalette::Base);
    QTest::newRow("button face (15)") << uint(0x8000000F) << int(QPalette::Button);
    QTest::newRow("unknown index") << uint(0x800000FF) << -2;
}

void tst_PercentBar::translateSysColor()
{
    QFETCH(uint, colour);
    QFETCH(int, role);
    const ColourRef translated = TranslateSysColor(colour);
    if (role == -1) {
        QCOMPARE(translated, colour);
    } else if (role == -2) {
        QCOMPARE(translated, ColourRef(0));
    } else {
        QCOMPARE(ColourFromRef(translated), QApplication::palette().color(QPalette::ColorRole(role)));
        // Accepted as gradient colours too.
        PictureBox box;
        box.resize(W, H);
        // Passing the untranslated value shows that FillGradient translates system colours itself;
        // equal start and end colours make every pixel that colour.
        FillGradient(&box, colour, colour, 0);
        QCOMPARE(QColor(box.Surface().pixel(5, 5)), ColourFromRef(translated));
    }
}

void tst_PercentBar::missingBox_reportsThroughTheCopysRoutine()
{
    QStringList reports;
    // Without a box, the error goes to the routine passed last, as a prompt, a style and a title.
    ShowPercentBar(nullptr, 10, Top, Bottom, QStringLiteral("10%"), PercentBarLook::BlackOnWhite,
                   [&reports](const QString &prompt, int style, const QString &title) {
                       reports << QStringLiteral("%1|%2|%3").arg(prompt).arg(style).arg(title);
                   });
    QCOMPARE(reports, QStringList {QStringLiteral("Err - 424Object required|16|Error in ShowPercentBar()")});
}

QTEST_MAIN(tst_PercentBar)
#include "tst_percentbar.moc"
