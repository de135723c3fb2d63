// jpegenc: encodes a PPM (P6) or PNG picture with the launcher's JPEG encoder, for checks and
// benchmarks. See README.md beside this file.
//
// The program itself needs QtCore only: it streams plain PPM files through the encoder row band by
// row band. Pictures that need QtGui go to the jpegenc_qtgui module (QtGuiPart.h), loaded then.

#include "common/basic/ProgramUsage.h"
#include "common/basic/RuntimeError.h"
#include "launcher/screenshot/jpeg/cJpeg.h"
#include "tools/jpegenc/CommandLine.h"
#include "tools/jpegenc/Encoding.h"
#include "tools/jpegenc/PpmStream.h"
#include "tools/jpegenc/QtGuiPart.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibrary>

namespace jpegenc {
namespace {

// Whether the sampling factors make components smaller than the picture. Factors the encoder
// refuses need nothing: it raises the same error when they are set for the encoding.
bool NeedsDrawnPlanes(const Options &options, int width, int height)
{
    launcher::cJpeg probe;
    if (options.hasSampling) {
        const int *f = options.sampling;
        try {
            probe.SetSamplingFrequencies(f[0], f[1], f[2], f[3], f[4], f[5]);
        } catch (const basic::RuntimeError &) {
            return false;
        }
    }
    return probe.NeedsDrawnPlanes(width, height);
}

int EncodeWithQtGui(int argc, char *argv[], const Options &options)
{
    QCoreApplication app(argc, argv); // Qt's image readers find their plug-ins through it
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/" JPEGENC_QTGUI_MODULE);
    QLibrary module(path);
    const auto encode = reinterpret_cast<QtGuiEncode>(module.resolve(QtGuiEncodeName));
    if (!encode) {
        PrintError(QStringLiteral("cannot load ") + path + QStringLiteral(": ") + module.errorString());
        return ExitFailure;
    }
    return encode(&options);
}

int Encode(int argc, char *argv[], const Options &options)
{
    QFile file(options.input);
    if (!file.open(QIODevice::ReadOnly)) {
        PrintError(QStringLiteral("cannot open ") + options.input + QStringLiteral(": ") + file.errorString());
        return ExitFailure;
    }
    const QByteArray head = file.peek(8);
    if (!head.startsWith("P6") && !head.startsWith("\x89PNG\r\n\x1a\n")) {
        PrintError(options.input + QStringLiteral(" is neither a PPM (P6) nor a PNG file"));
        return ExitFailure;
    }
    if (head.startsWith("P6")) {
        PpmStream picture(file);
        if (picture.isPlain() && !NeedsDrawnPlanes(options, picture.width(), picture.height())) {
            return EncodeWith(options, [&](launcher::cJpeg &jpeg, QString &problem) {
                const int result = jpeg.SamplePicture(picture);
                if (result != 0 && !picture.problem().isEmpty())
                    problem = QStringLiteral("cannot read ") + options.input + QStringLiteral(": ") + picture.problem();
                return result;
            });
        }
    }
    file.close();
    return EncodeWithQtGui(argc, argv, options);
}

} // namespace
} // namespace jpegenc

int main(int argc, char *argv[])
{
    if (basic::AnswerUsageOptions(argc, argv, jpegenc::UsageText))
        return 0;
    // No QCoreApplication unless QtGui is needed: the arguments are decoded as it would.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    jpegenc::Options options;
    const QString problem = jpegenc::ParseArguments(arguments, options);
    if (!problem.isEmpty())
        return jpegenc::Usage(problem);
    try {
        return jpegenc::Encode(argc, argv, options);
    } catch (const basic::RuntimeError &error) {
        jpegenc::PrintError(basic::ErrText(error));
        return jpegenc::ExitFailure;
    }
}
