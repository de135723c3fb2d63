// Texts of the copy-data channel and the two-field split.
#include "common/basic/BasicText.h"
#include "common/basic/RuntimeError.h"
#include "common/protocol/ProtocolText.h"
#include <QTest>

using namespace protocol;

// Checks the copy-data text codec (UTF-16 little-endian bytes, two per QChar), the CopyDataRecord
// that carries such text, and the ';'-separated field helpers.
class tst_ProtocolText : public QObject
{
    Q_OBJECT

private slots:
    void encode_thenDecode_givesTheTextUnchanged_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii") << QStringLiteral("Woot");
        QTest::newRow("surrogate pairs") << QString::fromUtf8("\xF0\x9F\x98\x80 ember \xF0\x90\x8D\x88");
        // A lone high surrogate is not valid UTF-16 text, yet it must come back unchanged, so the
        // codec has to pass code units through as they are.
        QTest::newRow("lone surrogate kept") << QString(QChar(0xD800)) + QStringLiteral("x");
        QTest::newRow("blanks kept") << QStringLiteral("  a b  ");
        QTest::newRow("100,000 characters") << QString(100000, QChar(0x00E9));
        QTest::newRow("semicolons in each field") << QStringLiteral("Cap;tion;C:/icons/a;b.ico");
    }

    void encode_thenDecode_givesTheTextUnchanged()
    {
        QFETCH(QString, text);
        const QByteArray bytes = EncodeCopyDataText(text);
        // Two bytes per QChar and no terminator, so a 100000-character text gives 200000 bytes.
        QCOMPARE(bytes.size(), text.size() * 2);
        QCOMPARE(DecodeCopyDataText(bytes.constData(), std::uint32_t(bytes.size())), text);
    }

    void encode_isUtf16LittleEndianWithoutNul()
    {
        QCOMPARE(EncodeCopyDataText(QStringLiteral("Wo")), QByteArray("W\0o\0", 4));
        // A character outside the basic plane is two UTF-16 units, each written low byte first.
        QCOMPARE(EncodeCopyDataText(QString::fromUtf8("\xF0\x9F\x98\x80")), QByteArray("\x3d\xd8\x00\xde", 4));
    }

    void record_pointsAtTheTextWithKind100AndTwiceTheUnits()
    {
        // "Restore" has seven units, so cbData is 14. dwData carries the kind 100, and lParam
        // points at the COPYDATASTRUCT itself.
        const CopyDataRecord record(QStringLiteral("Restore"));
        QCOMPARE(record.record().dwData, 100);
        QCOMPARE(record.record().cbData, 14u);
        QCOMPARE(DecodeCopyDataText(*reinterpret_cast<const platform::COPYDATASTRUCT *>(record.lParam())),
                 QStringLiteral("Restore"));
        const CopyDataRecord empty {QString()};
        QCOMPARE(empty.record().cbData, 0u);
    }

    // Three bytes hold one whole unit, "a", and a half unit that is dropped.
    void decode_oddByteCount_dropsTheHalfUnit() { QCOMPARE(DecodeCopyDataText("a\0b", 3), QStringLiteral("a")); }

    // FieldPiece splits on every ';' and returns the piece at index, or raises
    // ErrSubscriptOutOfRange when there is no such piece.
    void fieldPiece_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("piece");
        QTest::addColumn<bool>("raises");
        QTest::newRow("caption and icon: piece 0") << "Tarvel;C:/a.ico" << 0 << "Tarvel" << false;
        QTest::newRow("caption and icon: piece 1") << "Tarvel;C:/a.ico" << 1 << "C:/a.ico" << false;
        QTest::newRow("empty icon path") << "Tarvel;" << 1 << "" << false;
        QTest::newRow("icon path with ';' is cut") << "Tarvel;C:/a;b.ico" << 1 << "C:/a" << false;
        // A ';' inside a field is read as a separator, so piece 0 of this address ends at "a".
        QTest::newRow("address with ';' splits wrongly") << "http://h/a;b;name=x" << 0 << "http://h/a" << false;
        QTest::newRow("no ';': piece 1 missing") << "Tarvel" << 1 << "" << true;
        QTest::newRow("no ';': piece 0 there") << "Tarvel" << 0 << "Tarvel" << false;
        // An empty text holds no pieces at all, while ";" holds two empty ones.
        QTest::newRow("empty text: piece 0 missing") << "" << 0 << "" << true;
        QTest::newRow("just ';'") << ";" << 1 << "" << false;
    }

    void fieldPiece()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(QString, piece);
        QFETCH(bool, raises);
        try {
            const QString got = FieldPiece(text, index);
            QVERIFY(!raises);
            QCOMPARE(got, piece);
        } catch (const basic::RuntimeError &error) {
            QVERIFY(raises);
            // The error number, not only the exception type, is what marks a missing piece.
            QCOMPARE(error.number(), int(basic::ErrSubscriptOutOfRange));
        }
    }

    void joinFields_thenSplit_givesBothFields()
    {
        QCOMPARE(SplitFields(JoinFields(QStringLiteral("a"), QStringLiteral("b"))), QStringList({"a", "b"}));
        QCOMPARE(SplitFields(QString()), QStringList());
    }

    void trimBlanks_removesOnlyBlanksAtTheEnds()
    {
        // Only spaces count as blanks: tabs at the ends survive, and runs of spaces inside the
        // text are kept.
        QCOMPARE(basic::TrimBlanks(QStringLiteral("  Restore ")), QStringLiteral("Restore"));
        QCOMPARE(basic::TrimBlanks(QStringLiteral("\tRestore\t")), QStringLiteral("\tRestore\t"));
        QCOMPARE(basic::TrimBlanks(QStringLiteral("   ")), QString());
        QCOMPARE(basic::TrimBlanks(QStringLiteral("a  b")), QStringLiteral("a  b"));
    }
};

QTEST_GUILESS_MAIN(tst_ProtocolText)
#include "tst_protocoltext.moc"
