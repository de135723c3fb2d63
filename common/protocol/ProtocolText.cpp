/*
 * Converts texts to and from the copy-data channel's little-endian UTF-16 bytes, keeps a copy-data
 * record together with its bytes, and joins and splits the two-field texts at ';'.
 */
#include "common/protocol/ProtocolText.h"

#include "common/basic/RuntimeError.h"
#include <QtEndian>

namespace protocol {

QByteArray EncodeCopyDataText(const QString &text)
{
    // Two bytes per code unit, so "Ab" takes 4 bytes.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

QString DecodeCopyDataText(const void *data, std::uint32_t byteCount)
{
    // An odd byte count loses its last byte: 5 bytes give 2 units.
    const qsizetype units = qsizetype(byteCount / 2);
    if (!data || units == 0)
        return {};
    QString text(units, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(data, units, text.data());
    return text;
}

QString DecodeCopyDataText(const platform::COPYDATASTRUCT &record)
{
    return DecodeCopyDataText(record.lpData, record.cbData);
}

CopyDataRecord::CopyDataRecord(const QString &text, std::int32_t dataKind) : m_bytes(EncodeCopyDataText(text))
{
    m_record.dwData = dataKind;
    m_record.cbData = std::uint32_t(m_bytes.size());
    m_record.lpData = m_bytes.constData();
}

QString JoinFields(const QString &first, const QString &second)
{
    return first + QLatin1Char(';') + second;
}

QStringList SplitFields(const QString &text)
{
    // QString::split would give one empty piece here, so FieldPiece("", 0) would return "" instead
    // of failing.
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char(';'));
}

QString FieldPiece(const QString &text, int index)
{
    const QStringList pieces = SplitFields(text);
    if (index < 0 || index >= pieces.size())
        throw basic::RuntimeError(basic::ErrSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return pieces.at(index);
}

} // namespace protocol
