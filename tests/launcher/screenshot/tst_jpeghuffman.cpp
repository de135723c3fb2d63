// Huffman tables from symbol counts (T.81 Annex K.2), worked by hand, and their codes (Annex C).

#include "common/basic/RuntimeError.h"
#include "launcher/screenshot/jpeg/JpegHuffman.h"

#include <QTest>

using namespace launcher::jpeg;

namespace {

using Bits = QList<int>; // code counts for the lengths 1..16
using Values = QList<int>;

SymbolCounts CountsOf(const QList<QPair<int, uint32_t>> &counts)
{
    SymbolCounts table {};
    for (const auto &[symbol, count] : counts)
        table[size_t(symbol)] = count;
    return table;
}

Bits BitsOf(const HuffmanSpec &spec)
{
    Bits bits;
    for (int n = 1; n <= 16; ++n)
        bits.append(spec.bits[n]);
    return bits;
}

Values ValuesOf(const HuffmanSpec &spec)
{
    return Values(spec.values.begin(), spec.values.end());
}

Bits LengthCounts(std::initializer_list<QPair<int, int>> lengths)
{
    Bits bits(16, 0);
    for (const auto &[length, count] : lengths)
        bits[length - 1] = count;
    return bits;
}

bool RaisesBadHuffmanTable(const HuffmanSpec &spec, int maxSymbol)
{
    try {
        CheckHuffmanSpec(spec, maxSymbol);
    } catch (const basic::RuntimeError &error) {
        return error.number() == 1 && error.description() == QLatin1String("Bad Huffman Table");
    }
    return false;
}

} // namespace

class tst_JpegHuffman : public QObject
{
    Q_OBJECT

private slots:
    void buildFromCounts_matchesHandWorkedTable_data();
    void buildFromCounts_matchesHandWorkedTable();
    void codes_canonicalAndNeverAllOnes();
    void checkTable_refusesWhatCannotBeWritten_data();
    void checkTable_refusesWhatCannotBeWritten();
};

void tst_JpegHuffman::buildFromCounts_matchesHandWorkedTable_data()
{
    QTest::addColumn<SymbolCounts>("counts");
    QTest::addColumn<Bits>("bits");
    QTest::addColumn<Values>("values");

    // 0:5 1:2 2:1 3:1 and the reserved 1. Merges: reserved+3, 2+(reserved,3), 1+(2,...), 0 last.
    // Sizes 1, 2, 3, 4 and 4 for the reserved code, which then gives up its length-4 slot.
    QTest::newRow("small") << CountsOf({{0, 5}, {1, 2}, {2, 1}, {3, 1}})
                           << LengthCounts({{1, 1}, {2, 1}, {3, 1}, {4, 1}}) << Values {0, 1, 2, 3};

    // 0:2 1:2 2:1. Ties go to the larger symbol: the reserved code (256) merges with 2, then with 1,
    // giving sizes 0:1 1:2 2:3. Ties to the smaller symbol would give three codes of 2 bits.
    QTest::newRow("ties to the larger symbol")
        << CountsOf({{0, 2}, {1, 2}, {2, 1}}) << LengthCounts({{1, 1}, {2, 1}, {3, 1}}) << Values {0, 1, 2};

    // One symbol: it and the reserved code get 1 bit each; the reserved one is dropped.
    QTest::newRow("one symbol") << CountsOf({{0xF0, 9}}) << LengthCounts({{1, 1}}) << Values {0xF0};

    // Symbol k (0..19) counted 2^k: each merge takes the growing node and the next symbol, so the
    // sizes run 19:1, 18:2, ..., 1:19, 0:20, reserved:20, i.e. BITS 1..19 = 1 and BITS 20 = 2.
    // Figure K.3 then moves codes up from length 20 (I = 20 down to 17):
    //   I=20, J=18: BITS 20=0, 19=4, 18=0      I=19, J=17: BITS 19=2, 18=3, 17=0
    //   I=19, J=16: BITS 19=0, 18=4, 17=2, 16=0  I=18, J=15: BITS 18=2, 17=3, 16=2, 15=0
    //   I=18, J=16: BITS 18=0, 17=6, 16=1      I=17, J=14: BITS 17=4, 16=2, 15=2, 14=0
    //   I=17, J=15: BITS 17=2, 16=5, 15=1      I=17, J=15: BITS 17=0, 16=8, 15=0
    // leaving BITS 1..13 = 1 and BITS 16 = 8; the reserved code gives up one of length 16.
    SymbolCounts skewed {};
    for (int k = 0; k < 20; ++k)
        skewed[size_t(k)] = 1u << k;
    Bits limited = LengthCounts({{16, 7}});
    for (int n = 1; n <= 13; ++n)
        limited[n - 1] = 1;
    Values descending;
    for (int k = 19; k >= 0; --k)
        descending.append(k);
    QTest::newRow("skewed, limited to 16 bits") << skewed << limited << descending;
}

void tst_JpegHuffman::buildFromCounts_matchesHandWorkedTable()
{
    QFETCH(SymbolCounts, counts);
    QFETCH(Bits, bits);
    QFETCH(Values, values);

    const HuffmanSpec spec = BuildHuffmanSpec(counts);
    QCOMPARE(BitsOf(spec), bits);
    QCOMPARE(ValuesOf(spec), values);
    CheckHuffmanSpec(spec, MaxAcSymbol);
}

void tst_JpegHuffman::codes_canonicalAndNeverAllOnes()
{
    // The "small" table: lengths 1, 2, 3, 4 give 0, 10, 110, 1110; 1111 stays unused.
    const HuffmanSpec spec = BuildHuffmanSpec(CountsOf({{0, 5}, {1, 2}, {2, 1}, {3, 1}}));
    const HuffmanCodeTable table = DeriveHuffmanCodes(spec);
    const QList<QPair<int, int>> expected = {{0b0, 1}, {0b10, 2}, {0b110, 3}, {0b1110, 4}};
    for (int symbol = 0; symbol < 4; ++symbol) {
        QCOMPARE(table.code[size_t(symbol)], expected[symbol].first);
        QCOMPARE(table.length[size_t(symbol)], expected[symbol].second);
    }
    QCOMPARE(table.length[4], 0); // not in the table
}

void tst_JpegHuffman::checkTable_refusesWhatCannotBeWritten_data()
{
    QTest::addColumn<Bits>("bits");
    QTest::addColumn<Values>("values");
    QTest::addColumn<int>("maxSymbol");
    QTest::addColumn<bool>("refused");

    QTest::newRow("valid") << LengthCounts({{1, 1}, {2, 1}}) << Values {0, 1} << MaxDcSymbol << false;
    QTest::newRow("no symbol") << LengthCounts({}) << Values {} << MaxAcSymbol << true;
    QTest::newRow("DC symbol above 11") << LengthCounts({{1, 1}, {2, 1}}) << Values {0, 12} << MaxDcSymbol << true;
    QTest::newRow("symbol twice") << LengthCounts({{1, 1}, {2, 1}}) << Values {3, 3} << MaxAcSymbol << true;
    QTest::newRow("all-ones code used") << LengthCounts({{1, 2}}) << Values {0, 1} << MaxAcSymbol << true;
    QTest::newRow("too many of one length") << LengthCounts({{2, 5}}) << Values {0, 1, 2, 3, 4} << MaxAcSymbol << true;
    Values many;
    for (int k = 0; k < 257; ++k)
        many.append(k % 256);
    QTest::newRow("over 256 symbols") << LengthCounts({{9, 200}, {10, 57}}) << many << MaxAcSymbol << true;
}

void tst_JpegHuffman::checkTable_refusesWhatCannotBeWritten()
{
    QFETCH(Bits, bits);
    QFETCH(Values, values);
    QFETCH(int, maxSymbol);
    QFETCH(bool, refused);

    HuffmanSpec spec;
    for (int n = 1; n <= 16; ++n)
        spec.bits[n] = uint8_t(std::min(bits[n - 1], 255));
    for (const int value : values)
        spec.values.push_back(uint8_t(value));
    QCOMPARE(RaisesBadHuffmanTable(spec, maxSymbol), refused);
}

QTEST_GUILESS_MAIN(tst_JpegHuffman)
#include "tst_jpeghuffman.moc"
