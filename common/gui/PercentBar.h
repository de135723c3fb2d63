#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QColor;

namespace gui {

class PictureBox;

// Colours are 0x00BBGGRR; a value with the top bit set names a system colour by its index.
using ColourRef = std::uint32_t;
constexpr ColourRef SystemColourFlag = 0x80000000u;

QColor ColourFromRef(ColourRef colour);

// A colour without the top bit unchanged; else the system colour of that index, 0 for an index
// the system does not know.
ColourRef TranslateSysColor(ColourRef colour);

// The vertical gradient of the percent bar: from the top colour at the top edge towards the bottom
// colour at y = H + percent * H / 100 (beyond the box for any percentage above 0).
void FillGradient(PictureBox *box, ColourRef topColour, ColourRef bottomColour, int percent);

// The two looks of the bar: WhiteOnBlack draws over what the box shows, covers the part beyond the
// percentage in black and writes in white there (in black where the gradient shows, whose top is
// white); BlackOnWhite clears the box first, covers in white and writes in black.
enum class PercentBarLook { WhiteOnBlack, BlackOnWhite };

// How the caller reports the drawing's failures (prompt, style, title); empty: a plain message box.
using ErrorReporter = std::function<void(const QString &prompt, int style, const QString &title)>;

// Draws the bar: gradient, the cover beyond the percentage (below 100 only), the frame in 0x404040,
// the text centred on the width of the percentage's digits; the text becomes the box's tip.
void ShowPercentBar(PictureBox *box, int percent, ColourRef topColour, ColourRef bottomColour, const QString &text,
                    PercentBarLook look, const ErrorReporter &report = {});

} // namespace gui
