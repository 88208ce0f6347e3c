// The built-in input picture, used when no input is given: colour bars, a grey ramp, a grid,
// circles, coloured corner discs that show the picture's orientation, and one-pixel stripes
// along the borders that reveal any resampling or edge handling at a glance.
#pragma once

#include "host/image.h"

namespace knt {

// Draws the test card at width x height (premultiplied RGBA8, opaque). With
// transparentBorder > 0, the card is drawn inside a transparent black frame that many pixels
// wide.
// A size below 1 on either side gives an empty picture. Same arguments, same pixels.
Image makeTestCard(int width, int height, int transparentBorder = 0);

}  // namespace knt
