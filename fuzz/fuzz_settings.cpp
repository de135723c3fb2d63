// Settings files and values as the programs read them: any bytes must parse, rewrite and read back
// without a crash, a value written must read back as written, and the bytes that a write does not
// change stay as they were.
#include "common/basic/RuntimeError.h"
#include "common/platform/store/IniDocument.h"
#include "common/platform/store/Settings.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    platform::IniDocument doc = platform::IniDocument::parse(bytes);
    const QString text = QString::fromUtf8(bytes);
    if (doc.serialize() != bytes)
        std::abort();

    // A key of a section the file does not have: everything the file held comes first, unchanged.
    if (!text.contains(QStringLiteral("fuzzsection"), Qt::CaseInsensitive)) {
        platform::IniDocument added = doc;
        added.setValue(QStringLiteral("FuzzSection"), QStringLiteral("Key"), QStringLiteral("v"));
        if (!added.serialize().startsWith(bytes))
            std::abort();
    }

    (void)doc.value(QStringLiteral("Settings"), QStringLiteral("Caption"));
    (void)platform::ReadAsNumber(text);
    try {
        (void)platform::ReadAsTruthValue(text);
    } catch (const basic::RuntimeError &) {
    }

    // The input as a value: stored in the document and read back whole.
    doc.setValue(QStringLiteral("Settings"), QStringLiteral("Fuzz"), text);
    const platform::IniDocument again = platform::IniDocument::parse(doc.serialize());
    if (again.value(QStringLiteral("Settings"), QStringLiteral("Fuzz")) != text)
        std::abort();
    return 0;
}
