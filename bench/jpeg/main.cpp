// Benchmark of the launcher's JPEG encoder against libjpeg-turbo on screenshot-like pictures, with
// the screenshot settings (quality 50, 1 x 1 sampling), all in memory; then the whole screenshot
// (capture, encode, write) when a display is there.
//
//   bench_jpeg [RUNS]          (under xvfb-run -a -s "-screen 0 1920x1080x24" for the screenshot)

#include "bench/jpeg/LibJpegEncoder.h"
#include "bench/jpeg/ScreenshotPicture.h"
#include "bench/support/BenchReport.h"
#include "common/gui/MessageBox.h"
#include "launcher/base/basExplorer.h"
#include "launcher/screenshot/basScreenshot.h"
#include "launcher/screenshot/jpeg/JpegQuantization.h"
#include "launcher/screenshot/jpeg/cJpeg.h"
#include "tests/launcher/screenshot/LibJpegDecoder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Divides nanoseconds by 1e6, so times under a millisecond keep their fractions.
double Milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Sorts a copy and takes the element at size/2, so an even count gives the upper middle value:
// times of 3, 5, 7 and 9 ms give 7. Callers always pass at least one value, since main keeps runs
// at 1 or more.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The untimed first call means each of the runs timed calls meets caches and allocations already
// in place.
double MedianMs(int runs, const std::function<void()> &work)
{
    work(); // warm the caches and the page tables
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(Milliseconds(work));
    return Median(times);
}

// Samples the picture into the encoder first, then EncodeFile turns the sampled data into the JPEG
// bytes.
QByteArray EncodeScreenshotSettings(const QImage &picture)
{
    // A new encoder for each picture, as a screenshot has.
    launcher::cJpeg jpeg;
    jpeg.SetQuality(50);
    jpeg.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
    jpeg.SampleHDC(picture, picture.width(), picture.height(), 0, 0);
    return jpeg.EncodeFile();
}

// Scales the launcher's base tables to quality 50 and moves them from zig-zag order into natural
// row order, which libjpeg-turbo takes. Index 0 holds luminance and index 1 chrominance. A zig-zag
// entry k is stored at position ZigZagToNatural[k].
NaturalTables OurTablesForQuality50()
{
    using namespace launcher::jpeg;
    const QuantizationTable zigZag[2] = {ScaleQuantizationTable(BaseLuminanceTable(), 50),
                                         ScaleQuantizationTable(BaseChrominanceTable(), 50)};
    NaturalTables natural {};
    for (size_t t = 0; t < 2; ++t) {
        for (size_t k = 0; k < 64; ++k)
            natural[t][ZigZagToNatural[k]] = zigZag[t][k];
    }
    return natural;
}

// Holds one encoder's timings, one per run, along with its last output file and that file's PSNR,
// which Compare fills in after the runs.
struct Contender
{
    const char *name;
    std::function<QByteArray()> encode;
    std::vector<double> times;
    QByteArray file;
    double psnr = 0;
};

void Compare(const QSize &size, int runs)
{
    const QImage picture = MakeScreenshotPicture(size);
    // The quality rules differ (ours rounds half to even where the anchor truncates), so the
    // encoders are also compared with the same tables.
    const NaturalTables ourTables = OurTablesForQuality50();
    // Order matters below: the front entry is ours and is the reference for every ratio, entry 1
    // is the anchor in the summary, and entry 2 is left out of the size and PSNR comparison.
    std::vector<Contender> contenders = {
        {"cJpeg (ours)", [&] { return EncodeScreenshotSettings(picture); }, {}, {}},
        {"libjpeg-turbo float, optimized", [&] { return EncodeWithLibJpeg(picture, 50, LibJpegDct::Float); }, {}, {}},
        {"libjpeg-turbo islow, optimized",
         [&] { return EncodeWithLibJpeg(picture, 50, LibJpegDct::IntegerSlow); },
         {},
         {}},
        {"libjpeg-turbo float, our tables",
         [&] { return EncodeWithLibJpeg(picture, 50, LibJpegDct::Float, &ourTables); },
         {},
         {}},
    };
    // Taking turns run by run spreads the load of a shared machine evenly over the contenders.
    for (Contender &c : contenders)
        c.file = c.encode();
    // Each run times every contender once before the next run starts, so each contender's times
    // are spread over the same span.
    for (int run = 0; run < runs; ++run) {
        for (Contender &c : contenders)
            c.times.push_back(Milliseconds([&] { c.file = c.encode(); }));
    }

    // A separate encoder with the same settings times the two steps on their own. Sampling runs
    // first, so the EncodeFile timings encode the picture sampled last.
    launcher::cJpeg parts;
    parts.SetQuality(50);
    parts.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
    const double sampleMs = MedianMs(runs, [&] { parts.SampleHDC(picture, picture.width(), picture.height(), 0, 0); });
    const double fileMs = MedianMs(runs, [&] { parts.EncodeFile(); });

    std::printf("\n%dx%d screenshot-like picture, quality 50, 1x1 sampling, median of %d runs\n", size.width(),
                size.height(), runs);
    std::printf("  %-32s %10s %11s %10s %9s\n", "encoder", "median ms", "ours/this", "bytes", "PSNR dB");
    const Contender &ours = contenders.front();
    const double oursMs = Median(ours.times);
    for (Contender &c : contenders) {
        // A file that fails to decode gets a PSNR of 0, so it still prints a row.
        const jpegcheck::DecodedJpeg decoded = jpegcheck::DecodeJpeg(c.file);
        c.psnr = decoded.ok() ? jpegcheck::Psnr(picture, decoded.picture) : 0.0;
        const double ms = Median(c.times);
        // The ours/this column is our median divided by this encoder's median. At 12 ms for ours
        // and 8 ms for this encoder it reads 1.500, so values above 1 mean ours is slower.
        std::printf("  %-32s %10.2f %11.3f %10lld %9.3f\n", c.name, ms, oursMs / ms,
                    static_cast<long long>(c.file.size()), c.psnr);
    }
    std::printf("  ours in parts: SampleHDC %.2f ms, EncodeFile %.2f ms\n", sampleMs, fileMs);
    const std::string what = "cJpeg " + std::to_string(size.width()) + "x" + std::to_string(size.height())
                             + " vs libjpeg-turbo (float DCT, optimized)";
    // Sets our median against entry 1's median, the float-DCT libjpeg-turbo encoder with its own
    // tables.
    bench::PrintSummary(what.c_str(), oursMs, Median(contenders[1].times), "ms", {1.0, 0});
    for (size_t i = 1; i < contenders.size(); ++i) {
        if (i == 2)
            continue; // the integer DCT is there for its time
        const Contender &c = contenders[i];
        // Size is relative to the other encoder's file: 110000 bytes for ours against 100000
        // prints +10.00%. A positive PSNR difference means our file is closer to the picture.
        std::printf("  ours vs %s: size %+.2f%%, PSNR %+.3f dB\n", c.name,
                    100.0 * (double(ours.file.size()) / double(c.file.size()) - 1.0), ours.psnr - c.psnr);
    }
}

// Skips on any other platform, including the offscreen one main falls back to without a display.
void WholeScreenshot(int runs)
{
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && platform != QLatin1String("wayland")) {
        std::printf("\nwhole screenshot: skipped (platform %s has no screen to capture)\n", qPrintable(platform));
        return;
    }
    QTemporaryDir folder;
    // Screenshots go under this temporary folder, and the message box presenter prints each box
    // and answers OK, so no dialog waits for a click during the timed runs.
    launcher::basExplorer::InstallPath = folder.path();
    gui::SetMessageBoxPresenter([](const gui::MessageBoxRequest &request) {
        std::fprintf(stderr, "box: %s: %s\n", qPrintable(request.title), qPrintable(request.prompt));
        return gui::IDOK;
    });
    QImage picScreenshot;
    const QString path = launcher::basScreenshot::ScreenshotPath(1);
    const double ms = MedianMs(runs, [&] {
        // The file is removed inside each timed call, so every run writes the screenshot anew at
        // the same path.
        QFile::remove(path);
        launcher::basScreenshot::TakeScreenshot(picScreenshot);
    });
    // The byte count is read from the file the last run wrote.
    std::printf("\nwhole screenshot (capture, encode, write) of the %dx%d primary screen: median %.2f ms, %lld bytes\n",
                picScreenshot.width(), picScreenshot.height(), ms, static_cast<long long>(QFile(path).size()));
}

} // namespace

int main(int argc, char *argv[])
{
    bench::AnswerHelp(argc, argv,
                      "usage: bench_jpeg [RUNS]\n"
                      "The screenshot encoder (cJpeg) on 1920x1080 and 3840x2160 screenshot-like pictures in\n"
                      "memory, beside libjpeg-turbo with the same settings (the anchor), RUNS (15), medians; and\n"
                      "a whole screenshot of the screen when there is one.\n");
    // With no display variables set, the offscreen platform lets QApplication start anyway, and
    // only the in-memory comparison runs.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A non-numeric argument gives 0 from atoi and is raised to 1; without an argument 15 runs are
    // made.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;

    std::printf("JPEG encoder benchmark: cJpeg against libjpeg-turbo %s (the anchor)\n", LibJpegVersion());
    Compare(QSize(1920, 1080), runs);
    Compare(QSize(3840, 2160), runs);
    WholeScreenshot(runs);
    return 0;
}
