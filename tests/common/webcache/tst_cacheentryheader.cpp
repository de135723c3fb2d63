// The entry header reader: which bytes give an address and which are turned away.
#include "tests/support/CacheEntryFiles.h"

#include "common/webcache/CacheEntryHeader.h"

#include <QtTest>

using cachefiles::EntryHeader;

namespace {

// The literal's bytes, zero bytes included.
template <qsizetype N>
QByteArray bytesOf(const char (&text)[N])
{
    // N - 1 drops only the literal's closing zero, so embedded zero bytes are kept.
    // QByteArray(const char*) would stop at the first zero byte.
    return QByteArray(text, N - 1);
}

} // namespace

class tst_CacheEntryHeader : public QObject
{
    Q_OBJECT

private slots:
    void readEntryAddress_data();
    void readEntryAddress();
};

void tst_CacheEntryHeader::readEntryAddress_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("address"); // empty: no address

    const QByteArray key = "1/0/http://127.0.0.1:8080/tqchar.asp";
    const QString address = QStringLiteral("http://127.0.0.1:8080/tqchar.asp");
    // Bytes after the key, zero and control bytes included, do not affect the address that is
    // read.
    const QByteArray body = bytesOf("HTTP/1.1 200 OK\0\0\x01\x02<html>");

    QTest::newRow("entry") << EntryHeader(key) << address;
    QTest::newRow("entry with its answer after the key") << EntryHeader(key) + body << address;
    QTest::newRow("https") << EntryHeader("1/0/https://www.example.com/a.asp?x=1")
                           << "https://www.example.com/a.asp?x=1";
    // Site parts separated by blanks precede the address, and the expected address is the final
    // part.
    QTest::newRow("key with site parts") << EntryHeader("1/0/_dk_http://example.com http://example.com "
                                                        "http://www.example.com/news.asp")
                                         << "http://www.example.com/news.asp";
    QTest::newRow("address within the query")
        << EntryHeader("1/0/http://a.com/go.asp?to=http://b.com/") << "http://a.com/go.asp?to=http://b.com/";
    QTest::newRow("key of one character") << EntryHeader("x") << QString();
    QTest::newRow("key without an address") << EntryHeader("1/0/ftp://example.com/file") << QString();
    QTest::newRow("address after other text") << EntryHeader("1/0/xhttp://example.com/") << QString();
    // A magic that differs from the accepted one is refused, and so is the accepted one with its
    // bytes swapped.
    QTest::newRow("wrong magic") << EntryHeader(key, quint32(key.size()), 5, 0xfcfb6d1ba7725c31ULL) << QString();
    QTest::newRow("magic of the other byte order")
        << EntryHeader(key, quint32(key.size()), 5, qbswap<quint64>(0xfcfb6d1ba7725c30ULL)) << QString();
    // Versions either side of 5 are refused.
    QTest::newRow("version 4") << EntryHeader(key, quint32(key.size()), 4) << QString();
    QTest::newRow("version 6") << EntryHeader(key, quint32(key.size()), 6) << QString();
    QTest::newRow("nothing") << QByteArray() << QString();
    // The fixed header is 24 bytes: 23 bytes is too short, and 24 bytes alone has no key.
    QTest::newRow("header cut at 23 bytes") << EntryHeader(key).left(23) << QString();
    QTest::newRow("header without its key") << EntryHeader(key).left(24) << QString();
    QTest::newRow("key cut short") << EntryHeader(key).chopped(1) << QString();
    QTest::newRow("key length one past the end") << EntryHeader(key, quint32(key.size() + 1)) << QString();
    // A zero key length is refused even when key bytes follow.
    QTest::newRow("key length 0") << EntryHeader(key, 0) + key << QString();
    // A key length of 0xffffffff must not wrap around in the bounds check.
    QTest::newRow("key length 0xffffffff") << EntryHeader(key, 0xffffffffU) << QString();

    // The bound holds even when the bytes are there.
    const QByteArray longKey = "1/0/http://example.com/" + QByteArray(64 * 1024 - 23, 'a');
    QTest::newRow("key of 64 KiB") << EntryHeader(longKey) << QString::fromLatin1(longKey.mid(4));
    QTest::newRow("key of 64 KiB and 1 byte") << EntryHeader(longKey + 'a') << QString();

    // Only printable ASCII is accepted in a key: a zero byte, a line end or a byte above 0x7e each
    // refuse it.
    QTest::newRow("key with a zero byte") << EntryHeader(bytesOf("1/0/http://a.com/\0.asp")) << QString();
    QTest::newRow("key with a line end") << EntryHeader("1/0/http://a.com/\n.asp") << QString();
    QTest::newRow("key with a byte above 0x7e") << EntryHeader("1/0/http://a.com/\xc3\xa9.asp") << QString();
}

void tst_CacheEntryHeader::readEntryAddress()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, address);

    const std::optional<QString> read = webcache::ReadEntryAddress(bytes);
    // An empty expected address means no address may be read; on failure, QVERIFY2 prints whatever
    // was wrongly read.
    if (address.isEmpty())
        QVERIFY2(!read, qPrintable(read.value_or(QString())));
    else
        QCOMPARE(read.value_or(QStringLiteral("<none>")), address);
}

QTEST_GUILESS_MAIN(tst_CacheEntryHeader)
#include "tst_cacheentryheader.moc"
