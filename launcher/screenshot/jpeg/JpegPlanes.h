#pragma once

#include <QImage>

// The pixels the encoder samples: the picture cut from the device context, and each component's
// plane, drawn at the component's size and padded to whole 8 x 8 blocks.
namespace launcher::jpeg {

// The width x height picture at (left, top) of the device context as RGB32; parts outside the
// device context are black. Shares the device context's pixels when it is the whole of it.
// A null image when the memory cannot be had.
QImage TakePicture(const QImage &hdc, int width, int height, int left, int top);

// The picture at width x height (a plain copy at its own size, a smooth stretch otherwise), padded
// to paddedWidth x paddedHeight by repeating the last column to the right and the last row
// downwards. A null image when the memory cannot be had.
QImage MakePlane(const QImage &picture, int width, int height, int paddedWidth, int paddedHeight);

} // namespace launcher::jpeg
