// Scaling pictures for the tool: input stills to the render size, frames to contact-sheet
// thumbnails. Premultiplied RGBA8 in and out.
#pragma once

#include "host/image.h"

namespace knt {

// `source` scaled to width x height. Shrinking averages the source pixels each output pixel
// covers; enlarging interpolates linearly. An empty source or size gives an empty picture.
Image resize(const Image& source, int width, int height);

// `source` scaled to fill width x height with its aspect kept: the centre is kept and what
// overflows on one side is cropped. A source of exactly that size comes back unchanged.
Image fillTo(const Image& source, int width, int height);

}  // namespace knt
