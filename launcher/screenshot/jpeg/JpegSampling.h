#pragma once

#include "launcher/screenshot/jpeg/JpegPicture.h"
#include "launcher/screenshot/jpeg/JpegTransform.h"

// Sampling a plane (the picture at a component's size) into the blocks of its components.
namespace launcher::jpeg {

// Reads the plane a row of blocks (8 rows) at a time, pads it to whole blocks by repeating the last
// column to the right and the last row downwards, and quantizes each band for every target (at most
// three). False when the plane's rows cannot be read. Throws std::bad_alloc when the memory cannot
// be had.
bool SamplePlane(PictureSource &plane, const BlockTarget *targets, int targetCount);

} // namespace launcher::jpeg
