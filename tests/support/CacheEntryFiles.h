#pragma once

// Writes entries of the HTML engine's disk cache in its own file layout: files named after the first
// 8 bytes of the key's SHA-1 read as a little-endian number, the first file starting with the entry
// header and the key, then the answer.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtEndian>

namespace cachefiles {

// The header and key as the engine writes them; keyLength overrides the length written.
inline QByteArray EntryHeader(const QByteArray &key, quint32 keyLength, quint32 version = 5,
                              quint64 magic = 0xfcfb6d1ba7725c30ULL)
{
    QByteArray bytes(24, '\0');
    qToLittleEndian<quint64>(magic, bytes.data());
    qToLittleEndian<quint32>(version, bytes.data() + 8);
    qToLittleEndian<quint32>(keyLength, bytes.data() + 12);
    qToLittleEndian<quint32>(quint32(qHash(key)), bytes.data() + 16);
    return bytes + key;
}

inline QByteArray EntryHeader(const QByteArray &key)
{
    return EntryHeader(key, quint32(key.size()));
}

// A whole first file: header, key and a small answer body.
inline QByteArray EntryFile(const QByteArray &key)
{
    return EntryHeader(key) + QByteArrayLiteral("<!DOCTYPE html>\n<html><body>cached</body></html>\n");
}

// The 16 hex digits that the engine names an entry's files with.
inline QString EntryHash(const QByteArray &key)
{
    const QByteArray sha = QCryptographicHash::hash(key, QCryptographicHash::Sha1);
    return QString::number(qFromLittleEndian<quint64>(sha.constData()), 16).rightJustified(16, QLatin1Char('0'));
}

inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Writes an entry for the key into the folder: its "_0" file, and "_1" and "_s" files for each of
// those letters in kinds. Returns the paths written ("_0" first), empty when a write failed.
inline QStringList WriteEntry(const QString &folder, const QByteArray &key, const QString &kinds = QStringLiteral("0"))
{
    QDir().mkpath(folder);
    const QString stem = folder + QLatin1Char('/') + EntryHash(key) + QLatin1Char('_');
    QStringList paths;
    for (const QChar kind : kinds) {
        const QString path = stem + kind;
        const QByteArray bytes = kind == QLatin1Char('0')   ? EntryFile(key)
                                 : kind == QLatin1Char('1') ? EntryHeader(key) + QByteArrayLiteral("code")
                                                            : QByteArrayLiteral("sparse");
        if (!WriteFile(path, bytes))
            return {};
        paths << path;
    }
    return paths;
}

// The key the engine gives an address.
inline QByteArray KeyOf(const QString &address)
{
    return QByteArrayLiteral("1/0/") + address.toLatin1();
}

} // namespace cachefiles
