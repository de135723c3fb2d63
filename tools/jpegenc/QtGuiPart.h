#pragma once

#include "tools/jpegenc/CommandLine.h"

// The part of jpegenc that needs QtGui, built as a module of its own that jpegenc loads only for
// the pictures that need it: PNG files, PPM files of other forms than the plain one, and sampling
// factors that make components smaller than the picture (drawn with Qt's smooth scaling).
namespace jpegenc {

// The module's entry: reads the input through Qt's image readers, encodes it as the options say
// and reports problems itself; the exit status. Needs a QCoreApplication.
using QtGuiEncode = int (*)(const Options *options);
inline constexpr char QtGuiEncodeName[] = "jpegenc_qtgui_encode";

} // namespace jpegenc
