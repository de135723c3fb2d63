/*
 * Turns each of the encoder's error kinds into its message and throws it as a basic::RuntimeError
 * carrying JpegErrorNumber, so callers can tell the errors apart only by their text.
 */
#include "launcher/screenshot/jpeg/JpegErrors.h"

#include "common/basic/RuntimeError.h"

namespace launcher::jpeg {

void RaiseJpegError(JpegError error)
{
    const char *text = "";
    switch (error) {
    case JpegError::InvalidSamplingValue:
        text = "Invalid Sampling Value";
        break;
    case JpegError::IllegalCommentLength:
        text = "Illegal Comment Length";
        break;
    case JpegError::BadQuantizationTable:
        text = "Bad Quantization Table";
        break;
    case JpegError::IllegalQuantizationPrecision:
        // The misspelling is the encoder's own text.
        text = "Illegal precission in Quantization Table";
        break;
    case JpegError::BadHuffmanTable:
        text = "Bad Huffman Table";
        break;
    }
    // The texts are plain ASCII, so reading them as Latin-1 leaves them unchanged.
    throw basic::RuntimeError(JpegErrorNumber, QString::fromLatin1(text));
}

} // namespace launcher::jpeg
