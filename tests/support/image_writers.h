// Writers of small PNG and JPEG images for tests and benchmarks (the fixtures of the image
// decoders), and a few ways to damage them.
#pragma once

#include <cstdint>
#include <vector>

namespace Vantir::TestSupport {

// PNG of width x height pixels from straight (not premultiplied) RGBA bytes, 4 per pixel.
std::vector<uint8_t> WritePngRgba(int width, int height, const std::vector<uint8_t>& rgba);
// Baseline JPEG of width x height pixels from RGB bytes, 3 per pixel.
std::vector<uint8_t> WriteJpegRgb(int width, int height, const std::vector<uint8_t>& rgb, int quality = 95);

// Overwrites the width and height fields of a PNG's IHDR chunk and recomputes its CRC, so that
// the header claims a size the data does not hold.
void SetPngHeaderSize(std::vector<uint8_t>& png, uint32_t width, uint32_t height);
// Overwrites the frame size of a JPEG's first SOF marker.
void SetJpegFrameSize(std::vector<uint8_t>& jpeg, uint16_t width, uint16_t height);

}  // namespace Vantir::TestSupport
