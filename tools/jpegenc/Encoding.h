#pragma once

#include "tools/jpegenc/CommandLine.h"

#include <functional>

namespace launcher {
class cJpeg;
}

// Encoding one picture with the options' settings, whichever way the picture was read.
namespace jpegenc {

// Samples the picture into the encoder: 0, or 1 as SampleHDC returns it, with `problem` set when
// the cause is known.
using Sampler = std::function<int(launcher::cJpeg &jpeg, QString &problem)>;

// Sets up the encoder from the options, samples and saves; the exit status. The encoder's run-time
// errors are thrown on.
int EncodeWith(const Options &options, const Sampler &sample);

} // namespace jpegenc
