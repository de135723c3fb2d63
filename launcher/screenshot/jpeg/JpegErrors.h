#pragma once

// The encoder's own run-time errors: all number 1, told apart by their texts.
namespace launcher::jpeg {

enum class JpegError {
    InvalidSamplingValue,
    IllegalCommentLength,
    BadQuantizationTable,
    IllegalQuantizationPrecision,
    BadHuffmanTable,
};

inline constexpr int JpegErrorNumber = 1;

// Throws basic::RuntimeError(1, text of the error).
[[noreturn]] void RaiseJpegError(JpegError error);

} // namespace launcher::jpeg
