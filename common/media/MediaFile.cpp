/*
 * Opens a music file for playing by choosing a decoder from its lowercased extension, checking
 * that the file is there, then sending it down the MIDI path (read, check, measure, wrap in a
 * MidiSource) or to FfmpegSource. Each failure comes back through failed as an OpenedMedia with
 * only its error set; a success carries the source and its length.
 */
#include "common/media/MediaFile.h"

#include "common/media/FfmpegSource.h"
#include "common/media/MidiFile.h"
#include "common/media/MidiSource.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace media {

namespace {

enum class DeviceType { None, Sequencer, Decoder };

DeviceType deviceTypeOf(const QString &path)
{
    static const QSet<QString> midi {QStringLiteral("mid"), QStringLiteral("midi"), QStringLiteral("rmi"),
                                     QStringLiteral("kar")};
    static const QSet<QString> decoded {
        QStringLiteral("mp3"),  QStringLiteral("mp2"),  QStringLiteral("mp1"),  QStringLiteral("mpa"),
        QStringLiteral("wma"),  QStringLiteral("asf"),  QStringLiteral("wav"),  QStringLiteral("ogg"),
        QStringLiteral("oga"),  QStringLiteral("opus"), QStringLiteral("flac"), QStringLiteral("m4a"),
        QStringLiteral("aac"),  QStringLiteral("ac3"),  QStringLiteral("aif"),  QStringLiteral("aiff"),
        QStringLiteral("aifc"), QStringLiteral("au"),   QStringLiteral("snd"),  QStringLiteral("mka")};
    // suffix() is the text after the last dot, so "SONG.MID" and "song.mid" both match, and a name
    // without a dot gives an empty suffix and so None.
    const QString extension = QFileInfo(path).suffix().toLower();
    if (midi.contains(extension))
        return DeviceType::Sequencer;
    if (decoded.contains(extension))
        return DeviceType::Decoder;
    return DeviceType::None;
}

OpenedMedia failed(MCIERROR error)
{
    OpenedMedia media;
    media.error = error;
    return media;
}

OpenedMedia openMidi(const QString &path)
{
    // The sound font is checked before the file is opened, so a missing font gives MCIERR_INTERNAL
    // even for a file that could not be read.
    const QString soundFont = MidiSource::SoundFontPath();
    QFile file(path);
    if (soundFont.isEmpty())
        return failed(MCIERR_INTERNAL);
    // A file over MidiFileLimit is refused by its size before any read, and the read below is
    // capped at the same limit, so no more than that is ever held.
    if (file.size() > MidiFileLimit || !file.open(QIODevice::ReadOnly))
        return failed(MCIERR_INVALID_FILE);
    const QByteArray bytes = file.read(MidiFileLimit);
    const std::optional<MidiFileInfo> info = ReadMidiFile(bytes);
    if (!info)
        return failed(MCIERR_INVALID_FILE);
    OpenedMedia media;
    media.lengthMicroseconds = std::int64_t(info->lengthMicroseconds);
    // Only the song's own bytes go on: for RMID the data chunk at songOffset, for a plain file the
    // whole input from offset 0.
    media.source = std::make_unique<MidiSource>(bytes.mid(info->songOffset, info->songSize), media.lengthMicroseconds,
                                                soundFont);
    return media;
}

OpenedMedia openDecoded(const QString &path)
{
    std::unique_ptr<FfmpegSource> source = FfmpegSource::Open(path);
    if (!source)
        return failed(MCIERR_INVALID_FILE);
    OpenedMedia media;
    media.lengthMicroseconds = source->lengthMicroseconds();
    media.source = std::move(source);
    return media;
}

} // namespace

OpenedMedia OpenMediaFile(const QString &path)
{
    // The extension is judged first, so an unknown one gives MCIERR_EXTENSION_NOT_FOUND even when
    // the file is missing.
    const DeviceType type = deviceTypeOf(path);
    if (type == DeviceType::None)
        return failed(MCIERR_EXTENSION_NOT_FOUND);
    // isFile is false for a directory too, so a folder named "x.mp3" reads as not found.
    if (!QFileInfo(path).isFile())
        return failed(MCIERR_FILE_NOT_FOUND);
    return type == DeviceType::Sequencer ? openMidi(path) : openDecoded(path);
}

} // namespace media
