// Pattern records: the symbol record followed by fill type, spacing type and the four distances.
#include "presentation/area_patterns.h"

#include "foundation/byte_cursor.h"
#include "presentation/byte_io.h"

namespace Vantir {

void Pattern::Clear() {
  fillType = spaceType = 0;
  horzMin = horzMax = vertMin = vertMax = 0;
  Symbol::Clear();
}

bool Pattern::ReadBinary(const uint8_t* data, size_t size, size_t& pos) {
  fillType = spaceType = 0;
  horzMin = horzMax = vertMin = vertMax = 0;
  size_t at = pos;
  if (!Symbol::ReadBinary(data, size, at)) return false;
  ByteCursor c(data, size, at);
  // A record that ends before its pattern fields is damaged: it fails rather than being read past.
  if (!c.U8(fillType) || !c.U8(spaceType) || !c.I16(horzMin) || !c.I16(horzMax) || !c.I16(vertMin) ||
      !c.I16(vertMax)) {
    Clear();
    return false;
  }
  pos = c.Position();
  return true;
}

void Pattern::WriteBinary(std::vector<uint8_t>& out) const {
  Symbol::WriteBinary(out);
  PslBytes::PutU8(out, fillType);
  PslBytes::PutU8(out, spaceType);
  PslBytes::PutI16(out, horzMin);
  PslBytes::PutI16(out, horzMax);
  PslBytes::PutI16(out, vertMin);
  PslBytes::PutI16(out, vertMax);
}

}  // namespace Vantir
