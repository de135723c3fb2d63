#pragma once

#include <QImage>
#include <QSize>

// A picture that looks like a desktop screenshot: window frames and flat panels, lines of text,
// gradients and a photo-like region. The same for the same size on every run.
QImage MakeScreenshotPicture(QSize size);
