/*
 * Sets up a launcher::cJpeg from Options, runs the Sampler to load the picture into it, and saves
 * it to the output path. Only settings the command line gave are applied; the others stay at the
 * encoder's own values. Saving happens only after sampling returns 0, and each SaveFile result
 * code gets its own message and the exit status.
 */
#include "tools/jpegenc/Encoding.h"

#include "launcher/screenshot/jpeg/cJpeg.h"

namespace jpegenc {

int EncodeWith(const Options &options, const Sampler &sample)
{
    launcher::cJpeg jpeg;
    if (options.hasQuality) {
        if (options.quality < 1 || options.quality > 100)
            PrintError(QStringLiteral("quality %1 is outside 1..100 and is ignored").arg(options.quality));
        jpeg.SetQuality(options.quality);
    }
    if (options.hasSampling) {
        const int *f = options.sampling;
        jpeg.SetSamplingFrequencies(f[0], f[1], f[2], f[3], f[4], f[5]);
    }
    if (options.hasComment)
        jpeg.SetComment(options.comment);

    QString problem;
    // A non-zero result prints the sampler's own problem when it set one, else the text for
    // SampleHDC's failure.
    if (sample(jpeg, problem) != 0) {
        PrintError(problem.isEmpty() ? QStringLiteral("SampleHDC returned 1: the working bitmap cannot be made")
                                     : problem);
        return ExitFailure;
    }
    // 0 is success, 1 and 2 have their own causes, and any other code gets a general message.
    switch (jpeg.SaveFile(options.output)) {
    case 0:
        return 0;
    case 1:
        PrintError(QStringLiteral("SaveFile returned 1: the file name is empty"));
        return ExitFailure;
    case 2:
        PrintError(QStringLiteral("SaveFile returned 2: ") + options.output + QStringLiteral(" already exists"));
        return ExitFailure;
    default:
        PrintError(QStringLiteral("SaveFile failed"));
        return ExitFailure;
    }
}

} // namespace jpegenc
