// Form data to post bodies, and form values to their encoded form.
#include "tests/support/BoxRecorder.h"

#include "common/gui/MessageBox.h"
#include "common/webbrowser/PostData.h"

#include <QtTest>

// Each test function starts with an empty m_boxes, because QtTest calls init() before every test
// function; the checks on m_boxes therefore see only the boxes raised by that test.
class tst_PostData : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void buildPostData_convertsEachCharacter_data();
    void buildPostData_convertsEachCharacter();
    void buildPostData_emptyText_leavesBytesUntouched();
    void buildPostData_nonAscii_failsAtStep110WithBytesBefore();
    void buildPostData_lengthLimit_data();
    void buildPostData_lengthLimit();
    void buildPostData_givenReporter_getsTheBox();
    void formUrlEncode_encodesValue_data();
    void formUrlEncode_encodesValue();

private:
    // Collects the message boxes that BuildPostData shows when it is called without a reporter
    // callback; the reporter test below shows that a given callback takes the box instead.
    BoxRecorder m_boxes;
};

void tst_PostData::init()
{
    m_boxes.clear();
}

void tst_PostData::buildPostData_convertsEachCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // Each blank becomes '+' and every other ASCII character is copied byte for byte, so "a b"
    // turns into "a+b".
    QTest::newRow("blanks become plus") << QStringLiteral("name=John Smith&password=a b&Browser=QMB")
                                        << QByteArray("name=John+Smith&password=a+b&Browser=QMB");
    // Unlike FormUrlEncode, BuildPostData leaves '&', '=', '+', '%' and ';' as they are, so the
    // text must already be encoded.
    QTest::newRow("reserved characters kept") << QStringLiteral("a=&=+%;") << QByteArray("a=&=+%;");
    QTest::newRow("one character") << QStringLiteral(" ") << QByteArray("+");
}

void tst_PostData::buildPostData_convertsEachCharacter()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // The result starts non-empty so that the comparison proves the old contents are replaced
    // rather than appended to.
    QByteArray result = "old contents that get replaced";
    webbrowser::BuildPostData(result, text);
    QCOMPARE(result, bytes);
    QVERIFY(m_boxes.isEmpty());
}

void tst_PostData::buildPostData_emptyText_leavesBytesUntouched()
{
    QByteArray bytes = "kept";
    // An empty text neither clears nor resizes the target and raises no box.
    webbrowser::BuildPostData(bytes, QString());
    QCOMPARE(bytes, QByteArray("kept"));
    QVERIFY(m_boxes.isEmpty());
}

void tst_PostData::buildPostData_nonAscii_failsAtStep110WithBytesBefore()
{
    QByteArray bytes = "old";
    webbrowser::BuildPostData(bytes, QStringLiteral("pw=a b\u00e9cd"));
    // Worked case: the text has 9 characters. "pw=a b" converts to "pw=a+b", conversion stops at
    // the non-ASCII character, and the three remaining bytes of the 9-byte result stay zero.
    QCOMPARE(bytes, QByteArray("pw=a+b\0\0\0", 9));
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].title, QStringLiteral("Error in BuildPostData()"));
    // The style is the stop icon, which the reporter test sees as 16.
    QCOMPARE(m_boxes[0].style, int(gui::MB_ICONSTOP));
    QCOMPARE(m_boxes[0].prompt, QStringLiteral("Err - 6 at Line 110\r\nOverflow"));
}

void tst_PostData::buildPostData_lengthLimit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<bool>("converted");
    QTest::newRow("32767 characters") << 32767 << QString() << true;
    QTest::newRow("32768 characters") << 32768 << QStringLiteral("Err - 6 at Line 115\r\nOverflow") << true;
    QTest::newRow("32769 characters") << 32769 << QStringLiteral("Err - 6 at Line 25\r\nOverflow") << false;
}

void tst_PostData::buildPostData_lengthLimit()
{
    QFETCH(int, length);
    QFETCH(QString, prompt);
    QFETCH(bool, converted);
    // A text made only of blanks makes the expected converted result simply length copies of '+'.
    const QString text(length, QLatin1Char(' '));
    QByteArray bytes = "old";
    webbrowser::BuildPostData(bytes, text);
    QCOMPARE(bytes, converted ? QByteArray(length, '+') : QByteArray("old"));
    QCOMPARE(m_boxes.size(), prompt.isEmpty() ? 0 : 1);
    if (!prompt.isEmpty())
        QCOMPARE(m_boxes[0].prompt, prompt);
}

void tst_PostData::buildPostData_givenReporter_getsTheBox()
{
    QStringList reported;
    QByteArray bytes;
    // One non-ASCII character fails the same way as in the test above, but the prompt, style and
    // title go to the callback and nothing reaches m_boxes.
    webbrowser::BuildPostData(bytes, QStringLiteral("\u4e2d"),
                              [&](const QString &prompt, int style, const QString &title) {
                                  reported << prompt << QString::number(style) << title;
                              });
    QCOMPARE(reported, (QStringList {QStringLiteral("Err - 6 at Line 110\r\nOverflow"), QStringLiteral("16"),
                                     QStringLiteral("Error in BuildPostData()")}));
    QVERIFY(m_boxes.isEmpty());
}

void tst_PostData::formUrlEncode_encodesValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("plain") << QStringLiteral("Warrior_01") << QStringLiteral("Warrior_01");
    QTest::newRow("inner blank") << QStringLiteral("John Smith") << QStringLiteral("John+Smith");
    // Characters with meaning in form syntax are percent-encoded with upper-case hex digits.
    QTest::newRow("form syntax") << QStringLiteral("a&b=c+d%e;f") << QStringLiteral("a%26b%3Dc%2Bd%25e%3Bf");
    // Non-ASCII characters are encoded as their UTF-8 bytes, so é becomes %C3%A9.
    QTest::newRow("non-ASCII as UTF-8") << QStringLiteral("caf\u00e9") << QStringLiteral("caf%C3%A9");
    // These four punctuation marks pass through unencoded, while '@' in the next row does not.
    QTest::newRow("kept punctuation") << QStringLiteral("*-._") << QStringLiteral("*-._");
    QTest::newRow("e-mail") << QStringLiteral("ann@example.com") << QStringLiteral("ann%40example.com");
    QTest::newRow("empty") << QString() << QString();
}

void tst_PostData::formUrlEncode_encodesValue()
{
    QFETCH(QString, value);
    QFETCH(QString, encoded);
    QCOMPARE(webbrowser::FormUrlEncode(value), encoded);
}

QTEST_GUILESS_MAIN(tst_PostData)
#include "tst_postdata.moc"
