#include "tools/jpegenc/PpmStream.h"

#include <QByteArray>
#include <algorithm>

namespace jpegenc {
namespace {

// Qt's image readers refuse pictures of more than 128 MiB as RGB32, unless QT_IMAGEIO_MAXALLOC
// sets another limit.
constexpr qint64 QtAllocationLimit = qint64(128) << 20;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A number 1..65535 without leading zeros at `at`, which moves past it; 0 when there is none.
int ReadNumber(const QByteArray &head, qsizetype &at)
{
    int value = 0;
    int digits = 0;
    while (at < head.size() && head[at] >= '0' && head[at] <= '9') {
        if ((digits == 0 && head[at] == '0') || ++digits > 5)
            return 0;
        value = value * 10 + (head[at] - '0');
        ++at;
    }
    return value <= 65535 ? value : 0;
}

// One or more whitespace characters at `at`, which moves past them.
bool SkipSpaces(const QByteArray &head, qsizetype &at)
{
    const qsizetype start = at;
    while (at < head.size() && IsSpace(head[at]))
        ++at;
    return at > start;
}

} // namespace

PpmStream::PpmStream(QFile &file) : m_file(file)
{
    m_plain = ReadHeader();
}

bool PpmStream::ReadHeader()
{
    if (m_file.isSequential() || qEnvironmentVariableIsSet("QT_IMAGEIO_MAXALLOC"))
        return false;
    const QByteArray head = m_file.peek(64);
    qsizetype at = 2;
    if (!head.startsWith("P6") || !SkipSpaces(head, at))
        return false;
    m_width = ReadNumber(head, at);
    if (m_width == 0 || !SkipSpaces(head, at))
        return false;
    m_height = ReadNumber(head, at);
    if (m_height == 0 || !SkipSpaces(head, at))
        return false;
    if (ReadNumber(head, at) != 255 || at >= head.size() || !IsSpace(head[at]))
        return false;
    ++at; // the one whitespace character before the rows

    const qint64 rowBytes = qint64(m_width) * 3;
    if (qint64(m_width) * m_height * 4 > QtAllocationLimit || m_file.size() - at < rowBytes * m_height)
        return false;
    return m_file.seek(at);
}

bool PpmStream::ReadRows(uint32_t *to, qsizetype stride, int count)
{
    const qsizetype rowBytes = qsizetype(m_width) * 3;
    m_bytes.resize(std::max(m_bytes.size(), size_t(rowBytes) * size_t(count)));
    const qint64 wanted = qint64(rowBytes) * count;
    const qint64 read = m_file.read(reinterpret_cast<char *>(m_bytes.data()), wanted);
    if (read != wanted) {
        m_problem = read < 0 ? m_file.errorString() : QStringLiteral("the file ended before its last row");
        return false;
    }
    for (int y = 0; y < count; ++y)
        launcher::jpeg::ConvertRgb24Row(m_bytes.data() + y * rowBytes, to + y * stride, m_width);
    return true;
}

} // namespace jpegenc
