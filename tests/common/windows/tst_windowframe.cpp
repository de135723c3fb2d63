// The wire format of window messages: what the decoder accepts, refuses and waits for.
#include "tests/support/WireClient.h"

#include "common/platform/windows/WindowFrame.h"
#include "common/platform/windows/WindowMessages.h"
#include <QTest>

using namespace platform;

class tst_WindowFrame : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives raw bytes and the expected state and size. Once the header is readable, size
    // is the whole frame's length, so a frame still missing bytes reports how many to wait for.
    // Rows that cannot yet tell, or are refused, expect 0.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("size");

        const int complete = int(FrameState::Complete);
        const int incomplete = int(FrameState::Incomplete);
        const int malformed = int(FrameState::Malformed);
        // A message id inside the registered range with no text bytes, so its header alone is a
        // whole 20-byte frame.
        const QByteArray registered = wire::header(0xC123, 400, 0, 0);
        // A copy-data frame with 4 text bytes: 20 header bytes plus 4 gives the 24 expected below.
        const QByteArray copyData = wire::header(WM_COPYDATA, 12, 100, 4) + QByteArray("a\0b\0", 4);

        QTest::newRow("registered message: whole") << registered << complete << 20;
        QTest::newRow("registered message: last id 0xFFFF") << wire::header(0xFFFF, 1, 2, 0) << complete << 20;
        QTest::newRow("copy-data: whole") << copyData << complete << 24;
        QTest::newRow("copy-data: empty text") << wire::header(WM_COPYDATA, 5, 100, 0) << complete << 20;
        // Announcing exactly 1 MiB is still allowed, so the parser waits for 20 + 1048576 bytes
        // instead of refusing, unlike the row that announces 2 bytes more.
        QTest::newRow("copy-data: exactly 1 MiB announced, header only")
            << wire::header(WM_COPYDATA, 5, 100, 1024 * 1024) << incomplete << 20 + 1024 * 1024;
        // With 22 of 24 bytes the header is whole, so the size of 24 is known while the state
        // stays incomplete.
        QTest::newRow("copy-data: text cut short") << copyData.left(22) << incomplete << 24;
        QTest::newRow("nothing yet") << QByteArray() << incomplete << 0;
        // With only 10 of the 20 header bytes the size is not known yet, so it stays 0.
        QTest::newRow("half a header") << registered.left(10) << incomplete << 0;
        // The parser measures only its own frame and leaves whatever follows in the buffer for the
        // next call.
        QTest::newRow("trailing bytes are not part of the frame") << registered + "xyz" << complete << 20;

        QTest::newRow("wrong magic") << wire::header(0xC123, 1, 0, 0, "TWM2") << malformed << 0;
        // A single byte that cannot begin the magic is refused at once instead of waiting for the
        // rest of the header.
        QTest::newRow("wrong magic, first byte alone") << QByteArray("X") << malformed << 0;
        // Text byte counts must be even: 3 is refused even though all 3 bytes are present.
        QTest::newRow("odd byte count") << wire::header(WM_COPYDATA, 12, 100, 3) + "abc" << malformed << 0;
        QTest::newRow("byte count over 1 MiB") << wire::header(WM_COPYDATA, 12, 100, 1024 * 1024 + 2) << malformed << 0;
        QTest::newRow("byte count 0xFFFFFFFE") << wire::header(WM_COPYDATA, 12, 100, 0xFFFFFFFE) << malformed << 0;
        QTest::newRow("registered message with bytes") << wire::header(0xC123, 1, 0, 2) + "ab" << malformed << 0;
        // Ids from 0xBFFF down and from 0x10000 up are refused, so accepted registered ids run
        // from 0xC000 to 0xFFFF.
        QTest::newRow("message below the registered range") << wire::header(0xBFFF, 1, 0, 0) << malformed << 0;
        QTest::newRow("message above the registered range") << wire::header(0x10000, 1, 0, 0) << malformed << 0;
        // Only the first 8 header bytes are given, yet the frame is already refused, so a message
        // that does not travel is caught before its header is whole.
        QTest::newRow("mouse move does not travel") << wire::header(WM_MOUSEMOVE, 0, 515, 0).left(8) << malformed << 0;
    }

    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, state);
        QFETCH(int, size);
        // The parser takes a pointer and a length, so the empty row passes a length of zero.
        const FrameParse parse = ParseWindowFrame(bytes.constData(), std::size_t(bytes.size()));
        QCOMPARE(int(parse.state), state);
        QCOMPARE(int(parse.size), size);
    }

    void parse_completeFrame_givesItsFields()
    {
        // wParam is carried signed, so -7 must come back as -7 and not as a large unsigned value.
        const QByteArray bytes = wire::header(WM_COPYDATA, -7, 100, 4) + QByteArray("\x3d\xd8\x00\xde", 4);
        const FrameParse parse = ParseWindowFrame(bytes.constData(), std::size_t(bytes.size()));
        QCOMPARE(int(parse.state), int(FrameState::Complete));
        QCOMPARE(parse.frame.message, WM_COPYDATA);
        QCOMPARE(parse.frame.wParam, -7);
        QCOMPARE(parse.frame.lParam, 100);
        QCOMPARE(parse.frame.data, QByteArray("\x3d\xd8\x00\xde", 4));
    }

    void encode_roundTripsThroughParse()
    {
        WindowFrame frame;
        frame.message = WM_COPYDATA;
        frame.wParam = 400;
        frame.lParam = 100;
        frame.data = QByteArray("W\0o\0o\0t\0", 8);
        const QByteArray bytes = EncodeWindowFrame(frame);
        // The encoder writes the same header the test helper builds, followed by the text bytes
        // unchanged.
        QCOMPARE(bytes, wire::header(WM_COPYDATA, 400, 100, 8) + frame.data);
        const FrameParse parse = ParseWindowFrame(bytes.constData(), std::size_t(bytes.size()));
        QCOMPARE(parse.frame.data, frame.data);
        QCOMPARE(parse.frame.wParam, 400);
    }

    // Each row is a case the parser refuses; the encoder must refuse the same cases by giving an
    // empty array, not bytes that would fail to parse.
    void encode_refusesWhatCannotTravel_data()
    {
        QTest::addColumn<uint>("message");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("mouse move") << uint(WM_MOUSEMOVE) << QByteArray();
        QTest::newRow("odd text bytes") << uint(WM_COPYDATA) << QByteArray("abc");
        QTest::newRow("over 1 MiB") << uint(WM_COPYDATA) << QByteArray(1024 * 1024 + 2, 'a');
        QTest::newRow("registered message with bytes") << 0xC123u << QByteArray("ab");
    }

    void encode_refusesWhatCannotTravel()
    {
        QFETCH(uint, message);
        QFETCH(QByteArray, data);
        WindowFrame frame;
        frame.message = message;
        frame.data = data;
        QVERIFY(EncodeWindowFrame(frame).isEmpty());
    }

    void reply_isFourSignedBytes()
    {
        // The reply is the value as four little-endian two's-complement bytes: -2 is 0xFFFFFFFE,
        // written low byte first.
        QCOMPARE(EncodeFrameReply(-2), QByteArray("\xfe\xff\xff\xff", 4));
        const QByteArray reply = EncodeFrameReply(401);
        QCOMPARE(ParseFrameReply(reply.constData(), 4), std::optional<std::int32_t>(401));
        // Fewer than four bytes gives no value at all rather than a partial one.
        QCOMPARE(ParseFrameReply(reply.constData(), 3), std::nullopt);
    }

    void registerWindowMessage_isFnv1aInTheRegisteredRange_data()
    {
        QTest::addColumn<QString>("name");
        // An id is 0xC000 plus the hash modulo 0x4000. 0xE40C292C mod 0x4000 is 0x292C, so "a"
        // registers as 0xE92C, and every id lands in 0xC000 to 0xFFFF.
        QTest::addColumn<uint>("id");
        // FNV-1a 32 of "a" is 0xE40C292C; of "" the offset basis, but an empty name registers nothing.
        QTest::newRow("a") << QStringLiteral("a") << 0xC000u + (0xE40C292Cu % 0x4000u);
        QTest::newRow("MSG_TESTMESSAGE") << QStringLiteral("MSG_TESTMESSAGE") << 0xFF5Au;
        // An empty name gives 0, which lies outside the registered range.
        QTest::newRow("empty") << QString() << 0u;
    }

    void registerWindowMessage_isFnv1aInTheRegisteredRange()
    {
        QFETCH(QString, name);
        QFETCH(uint, id);
        QCOMPARE(RegisterWindowMessage(name), id);
    }
};

QTEST_GUILESS_MAIN(tst_WindowFrame)
#include "tst_windowframe.moc"
