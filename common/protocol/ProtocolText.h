#pragma once

#include "common/protocol/Protocol.h"

#include "common/platform/windows/WindowTypes.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

// The texts of the copy-data channel: UTF-16 little endian, byte count = 2 x code units, no NUL,
// empty allowed; and the two-field texts joined by ";".
namespace protocol {

// The bytes of a text as they travel.
QByteArray EncodeCopyDataText(const QString &text);

// The text of byte count / 2 code units at the data address, unchanged (no unit is checked or
// replaced: what was sent arrives). A null address with a byte count reads as empty.
QString DecodeCopyDataText(const void *data, std::uint32_t byteCount);
QString DecodeCopyDataText(const platform::COPYDATASTRUCT &record);

// A copy-data record and the bytes it points to, kept together for the duration of a send.
class CopyDataRecord final
{
public:
    explicit CopyDataRecord(const QString &text, std::int32_t dataKind = CopyDataKind);
    CopyDataRecord(const CopyDataRecord &) = delete;
    CopyDataRecord &operator=(const CopyDataRecord &) = delete;

    const platform::COPYDATASTRUCT &record() const { return m_record; }
    // The message parameter: the record's address.
    platform::LPARAM lParam() const { return reinterpret_cast<platform::LPARAM>(&m_record); }

private:
    QByteArray m_bytes;
    platform::COPYDATASTRUCT m_record;
};

// Two fields joined by one ";". No escaping exists: a ";" inside a field splits it again.
QString JoinFields(const QString &first, const QString &second);

// The pieces of a text split at every ";". An empty text has no pieces at all.
QStringList SplitFields(const QString &text);

// Piece `index` of the split text; a missing piece (no ";", an empty text) is run-time error 9,
// "Subscript out of range", for the caller to report.
QString FieldPiece(const QString &text, int index);

} // namespace protocol
