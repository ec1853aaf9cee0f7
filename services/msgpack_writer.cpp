// The MessagePack request writer.
#include "services/msgpack_writer.h"

#include <cstring>

namespace Vantir {

// Appends MessagePack values to one growing byte string, each a type byte (small values fold into
// it) followed by its payload. Array writes just a header, so the caller must follow it with
// exactly that many values. BigEndian emits the low bytes of a value, highest first, as the format
// requires: 0x1234 in 2 bytes becomes 12 34.
void MsgWriter::BigEndian(uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out_ += char((v >> (8 * i)) & 0xFF);
}

void MsgWriter::Array(uint32_t count) {
  if (count < 16) {
    out_ += char(0x90 | count);
  } else if (count <= 0xFFFF) {
    out_ += char(0xDC);
    BigEndian(count, 2);
  } else {
    out_ += char(0xDD);
    BigEndian(count, 4);
  }
}

void MsgWriter::Int(int64_t v) {
  if (v >= 0 && v < 128) {
    out_ += char(v);
  } else if (v < 0 && v >= -32) {
    out_ += char(uint8_t(int8_t(v)));
  } else if (v >= 0) {
    const uint64_t u = uint64_t(v);
    if (u <= 0xFF) { out_ += char(0xCC); BigEndian(u, 1); }
    else if (u <= 0xFFFF) { out_ += char(0xCD); BigEndian(u, 2); }
    else if (u <= 0xFFFFFFFF) { out_ += char(0xCE); BigEndian(u, 4); }
    else { out_ += char(0xCF); BigEndian(u, 8); }
  } else {
    // Converting to unsigned keeps the two's complement pattern, so the low bytes still carry the
    // sign: -200 is too small for one byte and goes out as D1 FF 38.
    if (v >= -128) { out_ += char(0xD0); BigEndian(uint64_t(v), 1); }
    else if (v >= -32768) { out_ += char(0xD1); BigEndian(uint64_t(v), 2); }
    else if (v >= INT32_MIN) { out_ += char(0xD2); BigEndian(uint64_t(v), 4); }
    else { out_ += char(0xD3); BigEndian(uint64_t(v), 8); }
  }
}

void MsgWriter::Float64(double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, 8);
  out_ += char(0xCB);
  BigEndian(bits, 8);
}

void MsgWriter::Text(const std::string& s) {
  const uint64_t n = s.size();
  if (n < 32) {
    out_ += char(0xA0 | n);
  } else if (n <= 0xFF) {
    out_ += char(0xD9);
    BigEndian(n, 1);
  } else if (n <= 0xFFFF) {
    out_ += char(0xDA);
    BigEndian(n, 2);
  } else {
    out_ += char(0xDB);
    BigEndian(n, 4);
  }
  out_ += s;
}

}  // namespace Vantir
