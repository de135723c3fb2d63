// The address box's suggestions out of the browser's visited-pages history: the visited addresses
// that hold the typed text, as a wildcard pattern, without the game site's, pictures or archives,
// or entries of other kinds.
#include "browser/base/VisitedPages.h"
#include "browser/shell/AddressSuggestions.h"

#include "common/commandbars/CommandBar.h"
#include "common/commandbars/CommandBarControl.h"
#include "common/commandbars/CommandBars.h"
#include "common/history/VisitedHistory.h"
#include "common/platform/store/Sites.h"

#include <QMainWindow>
#include <QTest>

using namespace browser;
using namespace commandbars;

// Each row runs SuggestAddresses against one history, recorded once in initTestCase, with a fresh
// window and combo box per test; the rows show what the box must list and whether it ends up
// checked.
class tst_Suggestions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void suggest_data();
    void suggest();
    void emptyTyping_leavesTheList();

private:
    QStringList listOf(CommandBarControl *box) const;

    QMainWindow *m_window = nullptr;
    CommandBarControl *m_box = nullptr;
};

void tst_Suggestions::initTestCase()
{
    // tests/isolated-run names the game site's domain.
    QCOMPARE(platform::Sites::current().gameDomain, QStringLiteral("127.0.0.1"));
    const QStringList visited {
        QStringLiteral("http://news.example/word-of-the-day"),
        QStringLiteral("http://127.0.0.1:9/word"),
        QStringLiteral("http://pics.example/word.gif"),
        QStringLiteral("http://pics.example/word.jpg"),
        QStringLiteral("http://files.example/word.zip"),
        QStringLiteral("ftp://files.example/word"),
        QStringLiteral("http://other.example/nothing"),
        QStringLiteral("http://shop.example/a1b"),
        QStringLiteral("http://shop.example/axb"),
        QStringLiteral("http://shop.example/a*b"),
        QStringLiteral("https://secure.example/wordpress"),
    };
    // init does not clear the history, so every data row and test below sees these same entries.
    for (const QString &address : visited)
        QVERIFY(VisitedPages().RecordVisit(address));
    // Another kind of entry, with the word in it.
    QVERIFY(VisitedPages().Record(history::VisitedHistory::VisitName(QStringLiteral("http://typed.example/word")),
                                  history::VisitedHistory::NormalHistoryEntry + 1));
}

void tst_Suggestions::init()
{
    m_window = new QMainWindow;
    auto *bars = new CommandBars(m_window);
    CommandBar *standard = bars->Add(QStringLiteral("Standard"), xtpBarTop);
    m_box = standard->Add(xtpControlComboBox, 701, QStringLiteral("&Links"));
    m_box->SetDropDownListStyle(true);
    // The suggest rows never expect this stale item, so SuggestAddresses has to replace the list;
    // the empty-typing test expects it kept.
    m_box->AddItem(QStringLiteral("http://stale.example/"));
}

void tst_Suggestions::cleanup()
{
    // Both pointers are cleared once the window is gone, so that no later step reaches a box from
    // an earlier test.
    delete m_window;
    m_window = nullptr;
    m_box = nullptr;
}

// Reads items 0 to ListCount()-1 in order; a box with no items gives an empty list.
QStringList tst_Suggestions::listOf(CommandBarControl *box) const
{
    QStringList items;
    for (int i = 0; i < box->ListCount(); ++i)
        items << box->List(i);
    return items;
}

void tst_Suggestions::suggest_data()
{
    QTest::addColumn<QString>("typed");
    // The box's check state before the call and the one expected after it; across the rows the
    // check is set when something matched and is never cleared.
    QTest::addColumn<bool>("checkedBefore");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("checkedAfter");
    // The latest visit first; https passes, and so does an address whose word is its whole page.
    const QStringList word {QStringLiteral("https://secure.example/wordpress"),
                            QStringLiteral("http://news.example/word-of-the-day")};
    // "word" also matches the game-site, picture, archive, ftp and other-kind entries, and all are
    // dropped, which leaves two addresses.
    QTest::newRow("a word") << QStringLiteral("word") << false << word << true;
    QTest::newRow("a word, already checked") << QStringLiteral("word") << true << word << true;
    QTest::newRow("case-sensitive") << QStringLiteral("WORD") << false << QStringList() << false;
    // "#" takes only a digit, so the 1 in a1b matches while the x and * in the other shop
    // addresses do not.
    QTest::newRow("# a digit") << QStringLiteral("a#b") << false
                               << QStringList {QStringLiteral("http://shop.example/a1b")} << true;
    // "?" takes any single character, the literal "*" included, so all three shop addresses match,
    // newest first.
    QTest::newRow("? any one character") << QStringLiteral("shop.example/a?b") << false
                                         << QStringList {QStringLiteral("http://shop.example/a*b"),
                                                         QStringLiteral("http://shop.example/axb"),
                                                         QStringLiteral("http://shop.example/a1b")}
                                         << true;
    QTest::newRow("* any run") << QStringLiteral("news*day") << false
                               << QStringList {QStringLiteral("http://news.example/word-of-the-day")} << true;
    // Inside brackets the star is literal, so only a*b matches and axb and a1b do not.
    QTest::newRow("[*] a star") << QStringLiteral("a[*]b") << false
                                << QStringList {QStringLiteral("http://shop.example/a*b")} << true;
    // Found, but every one left out: the list is empty and yet the box is checked.
    QTest::newRow("only pictures found") << QStringLiteral("word.?i?") << false << QStringList() << true;
    QTest::newRow("nothing found") << QStringLiteral("zebra") << false << QStringList() << false;
    QTest::newRow("nothing found, checked stays") << QStringLiteral("zebra") << true << QStringList() << true;
    // Unlike the picture row, the game-site match leaves the box unchecked: it counts as not found
    // at all.
    QTest::newRow("the game site is never found") << QStringLiteral("127.0.0.1") << false << QStringList() << false;
}

void tst_Suggestions::suggest()
{
    QFETCH(QString, typed);
    QFETCH(bool, checkedBefore);
    QFETCH(QStringList, expected);
    QFETCH(bool, checkedAfter);
    m_box->SetChecked(checkedBefore);
    SuggestAddresses(typed, m_box);
    QCOMPARE(listOf(m_box), expected);
    QCOMPARE(m_box->Checked(), checkedAfter);
    // The typed text stays in the box's edit part after the list is rebuilt.
    QCOMPARE(m_box->Text(), typed);
}

void tst_Suggestions::emptyTyping_leavesTheList()
{
    m_box->SetText(QStringLiteral("keep"));
    // An empty text changes nothing: the old list, the old text and the unchecked state all stay.
    SuggestAddresses(QString(), m_box);
    QCOMPARE(listOf(m_box), QStringList {QStringLiteral("http://stale.example/")});
    QCOMPARE(m_box->Text(), QStringLiteral("keep"));
    QVERIFY(!m_box->Checked());
}

QTEST_MAIN(tst_Suggestions)
#include "tst_suggestions.moc"
