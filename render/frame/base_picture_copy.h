// A kept base-map picture copied into a frame's pixels laid over the chart background: what
// clearing the pixels to the background and drawing the picture over them gives, in one pass
// that reads the picture once and writes each pixel once.
//
// Any thread; the pictures are the caller's.
#pragma once

#include <cstdint>

#include "foundation/value_types.h"
#include "render/canvas/canvas.h"
#include "render/canvas/wrapped_picture.h"

namespace Vantir {

// Writes the pixels of the screen rectangle `part` (clipped to both) of `picture` into `to`, each
// laid over the opaque pixel value `background` as drawing the picture over a canvas cleared to
// it would lay it. False (nothing written) when the picture's pixels cannot be read.
bool CopyPictureOverBackground(WrappedPicture& picture, uint32_t background, const RectI& part,
                               const Canvas::PixelWrites& to);

}  // namespace Vantir
