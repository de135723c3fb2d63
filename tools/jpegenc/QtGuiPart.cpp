/*
 * Reads a P6 PPM or PNG file through Qt's image readers, converts it to 32-bit RGB and hands the
 * whole picture to the shared EncodeWith path. The exported C entry wraps this, so any
 * basic::RuntimeError is printed and becomes ExitFailure instead of leaving the module.
 */
#include "tools/jpegenc/QtGuiPart.h"

#include "common/basic/RuntimeError.h"
#include "launcher/screenshot/jpeg/cJpeg.h"
#include "tools/jpegenc/Encoding.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

namespace jpegenc {
namespace {

// PPM of type P6 or PNG, read through Qt.
QImage ReadPicture(const QString &path, QString &problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot open ") + path + QStringLiteral(": ") + file.errorString();
        return {};
    }
    // peek leaves the read position at the start, so the image reader still sees the whole file.
    // Eight bytes is the length of the PNG signature.
    const QByteArray head = file.peek(8);
    const bool ppm = head.startsWith("P6");
    const bool png = head.startsWith("\x89PNG\r\n\x1a\n");
    if (!ppm && !png) {
        problem = path + QStringLiteral(" is neither a PPM (P6) nor a PNG file");
        return {};
    }
    // The format comes from the sniffed signature, not from the file's suffix.
    QImageReader reader(&file, ppm ? "ppm" : "png");
    QImage picture = reader.read();
    if (picture.isNull()) {
        problem = QStringLiteral("cannot read ") + path + QStringLiteral(": ") + reader.errorString();
        return {};
    }
    // Every input reaches SampleHDC in Format_RGB32, whatever format the reader produced, for
    // example an indexed PNG.
    return picture.convertToFormat(QImage::Format_RGB32);
}

int Encode(const Options &options)
{
    QString problem;
    const QImage picture = ReadPicture(options.input, problem);
    if (picture.isNull()) {
        PrintError(problem);
        return ExitFailure;
    }
    // The problem argument stays unused, because reading has already succeeded. The whole picture
    // is sampled from offset 0,0.
    return EncodeWith(options, [&](launcher::cJpeg &jpeg, QString &) {
        return jpeg.SampleHDC(picture, picture.width(), picture.height(), 0, 0);
    });
}

} // namespace
} // namespace jpegenc

// Errors are reported here: no exception crosses into the program, which has its own copy of the
// encoder's classes.
extern "C" Q_DECL_EXPORT int jpegenc_qtgui_encode(const jpegenc::Options *options)
{
    try {
        return jpegenc::Encode(*options);
    } catch (const basic::RuntimeError &error) {
        jpegenc::PrintError(basic::ErrText(error));
        return jpegenc::ExitFailure;
    }
}
