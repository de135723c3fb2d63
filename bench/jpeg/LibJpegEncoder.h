#pragma once

#include <QByteArray>
#include <QImage>
#include <array>

// libjpeg-turbo as the benchmark's anchor: an RGB32 picture in memory to a JPEG file in memory,
// 1 x 1 sampling for all three components and optimized Huffman tables.
enum class LibJpegDct { Float, IntegerSlow };

// With tables (luminance and chrominance, 64 entries each in row-major order) the anchor quantizes
// with those instead of its own tables for the quality.
using NaturalTables = std::array<std::array<unsigned int, 64>, 2>;
QByteArray EncodeWithLibJpeg(const QImage &picture, int quality, LibJpegDct dct, const NaturalTables *tables = nullptr);

// The anchor's version, e.g. "2.1.5".
const char *LibJpegVersion();
