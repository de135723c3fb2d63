// The play-list file reader: any bytes as a play list. No entry holds a line end or trailing blank,
// and what is written back from the entries reads as the same entries.
#include "launcher/music/PlayListFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace launcher::PlayListFile;
    const QString appPath = QStringLiteral("/opt/tarvel/");
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList entries = ParseEntries(bytes, appPath);
    for (const QString &entry : entries) {
        if (entry.contains(QLatin1Char('\r')) || entry.contains(QLatin1Char('\n')) || entry.endsWith(QLatin1Char(' ')))
            std::abort();
    }
    if (entries.size() > bytes.size())
        std::abort();
    if (ParseEntries(FormatEntries(entries, appPath), appPath) != entries)
        std::abort();
    return 0;
}
