// The form data of the login and new-account requests, their post bodies and the debug log entry.
#include "common/webbrowser/PostData.h"
#include "launcher/access/GameRequests.h"
#include "launcher/access/PageOpening.h"

#include <QRegularExpression>
#include <QtTest>

using namespace launcher;

// Each `_data` slot fills a table with QTest::newRow. Qt Test then runs the paired slot of the
// same name once per row, and that slot reads the columns back with QFETCH.
class tst_GameRequests : public QObject
{
    Q_OBJECT

private slots:
    void loginFormData_trimsAndEncodesValues_data();
    void loginFormData_trimsAndEncodesValues();
    void accountFormData_keepsKeysAndOrder_data();
    void accountFormData_keepsKeysAndOrder();
    void postBody_isTheFormDataBytes();
    void maskPasswords_hidesOnlyPasswordValues_data();
    void maskPasswords_hidesOnlyPasswordValues();
    void logEntry_hasThreeLines();
};

void tst_GameRequests::loginFormData_trimsAndEncodesValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("formData");
    // Only the outer spaces are trimmed. The inner space becomes "+", and "&Browser=QMB" always
    // comes last, after the name and password pairs.
    QTest::newRow("blanks around and inside") << QStringLiteral("  John Smith ") << QStringLiteral(" pass word  ")
                                              << QStringLiteral("name=John+Smith&password=pass+word&Browser=QMB");
    QTest::newRow("all empty") << QString() << QString() << QStringLiteral("name=&password=&Browser=QMB");
    // Values made only of spaces trim to nothing, giving the same text as the "all empty" row.
    QTest::newRow("only blanks") << QStringLiteral("   ") << QStringLiteral(" ")
                                 << QStringLiteral("name=&password=&Browser=QMB");
    // Every character that has meaning in form syntax is percent-encoded, so a value cannot end
    // itself or start a new key: & → %26, = → %3D, + → %2B, % → %25, ; → %3B.
    QTest::newRow("form syntax in password") << QStringLiteral("Ann") << QStringLiteral("a&b=c+d%e;f")
                                             << QStringLiteral("name=Ann&password=a%26b%3Dc%2Bd%25e%3Bf&Browser=QMB");
    // Non-ASCII text is encoded from its UTF-8 bytes: ä (U+00E4) gives C3 A4, and € (U+20AC) gives
    // E2 82 AC.
    QTest::newRow("non-ASCII password") << QStringLiteral("Ann") << QStringLiteral("p\u00e4ss\u20ac")
                                        << QStringLiteral("name=Ann&password=p%C3%A4ss%E2%82%AC&Browser=QMB");
    // Trimming removes only spaces here. The leading tab survives and is encoded as %09.
    QTest::newRow("tabs are not blanks") << QStringLiteral("\tAnn") << QStringLiteral("x")
                                         << QStringLiteral("name=%09Ann&password=x&Browser=QMB");
}

void tst_GameRequests::loginFormData_trimsAndEncodesValues()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, formData);
    QCOMPARE(GameRequests::LoginFormData(name, password), formData);
}

void tst_GameRequests::accountFormData_keepsKeysAndOrder_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("formData");
    // The four keys keep a fixed order. The name is trimmed, ";" and "@" are percent-encoded, and
    // an empty referrer still yields a bare "Ref=".
    QTest::newRow("referrer empty")
        << QStringList {QStringLiteral(" New Hero "), QStringLiteral("s;cret"), QStringLiteral("hero@example.com"),
                        QString()}
        << QStringLiteral("AccountName=New+Hero&AccountPassword=s%3Bcret&AccountEmail=hero%40example.com&Ref="
                          "&Browser=QMB");
    QTest::newRow("all empty") << QStringList {QString(), QString(), QString(), QString()}
                               << QStringLiteral("AccountName=&AccountPassword=&AccountEmail=&Ref=&Browser=QMB");
    // The referrer is encoded like any other value, so its inner space becomes "+".
    QTest::newRow("pasted referrer") << QStringList {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                                     QStringLiteral("12ab 3")}
                                     << QStringLiteral("AccountName=A&AccountPassword=B&AccountEmail=C&Ref=12ab+3"
                                                       "&Browser=QMB");
}

void tst_GameRequests::accountFormData_keepsKeysAndOrder()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, formData);
    // The positional order of the arguments is name, password, email, referrer. It matches the
    // order of the keys in the expected text.
    QCOMPARE(GameRequests::AccountFormData(fields[0], fields[1], fields[2], fields[3]), formData);
}

void tst_GameRequests::postBody_isTheFormDataBytes()
{
    // Encoded form data is ASCII without blanks: the body is the same text, byte for byte, and
    // splitting the text at ";" (as the browser does) cannot cut a value.
    const QString formData = GameRequests::LoginFormData(QStringLiteral(" J S "), QStringLiteral("p;w &=+%\u00e9"));
    // This confirms that the ";" in the password was encoded. The byte comparison below depends on
    // that.
    QVERIFY(!formData.contains(QLatin1Char(';')));
    QByteArray body;
    webbrowser::BuildPostData(body, formData);
    // " J S " trims to "J S" and encodes as "J+S". In the password, é becomes %C3%A9, and each
    // separator character becomes its %XX form.
    QCOMPARE(body, QByteArray("name=J+S&password=p%3Bw+%26%3D%2B%25%C3%A9&Browser=QMB"));
}

void tst_GameRequests::maskPasswords_hidesOnlyPasswordValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    // The encoded value is replaced by exactly eight stars. Here "s%26cret" is ten characters, so
    // the mask length does not follow the password.
    QTest::newRow("login") << QStringLiteral("name=Ann&password=s%26cret&Browser=QMB")
                           << QStringLiteral("name=Ann&password=********&Browser=QMB");
    // An empty password is also shown as eight stars, so the log does not reveal that none was
    // given.
    QTest::newRow("empty password") << QStringLiteral("name=Ann&password=&Browser=QMB")
                                    << QStringLiteral("name=Ann&password=********&Browser=QMB");
    // AccountPassword is masked in the same way, while every other key, including the empty Ref,
    // stays as written.
    QTest::newRow("account") << QStringLiteral("AccountName=A&AccountPassword=x+y&AccountEmail=e&Ref=&Browser=QMB")
                             << QStringLiteral(
                                    "AccountName=A&AccountPassword=********&AccountEmail=e&Ref=&Browser=QMB");
    // Text with no key=value pairs passes through unchanged.
    QTest::newRow("address") << QStringLiteral("http://127.0.0.1:8080/tqchar.asp")
                             << QStringLiteral("http://127.0.0.1:8080/tqchar.asp");
    // Keys must match exactly and with the same case. "passwords" and "Password" are left alone.
    QTest::newRow("similar keys stay") << QStringLiteral("passwords=1&Password=2")
                                       << QStringLiteral("passwords=1&Password=2");
}

void tst_GameRequests::maskPasswords_hidesOnlyPasswordValues()
{
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QCOMPARE(GameRequests::MaskPasswords(text), masked);
}

void tst_GameRequests::logEntry_hasThreeLines()
{
    const QString entry = basExplorer::LogEntry(QStringLiteral("name=Ann&password=pw&Browser=QMB"));
    QVERIFY(entry.endsWith(QStringLiteral("\r\n")));
    // chopped(2) removes the final "\r\n", so splitting on CRLF yields the three lines with no
    // empty fourth part.
    const QStringList lines = entry.chopped(2).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 3);
    // The first line only needs to hold a time of day as h:mm:ss or hh:mm:ss somewhere within it.
    QVERIFY(lines[0].contains(QRegularExpression(QStringLiteral("\\d{1,2}:\\d{2}:\\d{2}"))));
    // The second line is a separator of exactly 75 dashes.
    QCOMPARE(lines[1], QString(75, QLatin1Char('-')));
    // The third line is the request text with its password value masked.
    QCOMPARE(lines[2], QStringLiteral("name=Ann&password=********&Browser=QMB"));
}

// QTEST_GUILESS_MAIN creates only a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(tst_GameRequests)
#include "tst_gamerequests.moc"
