// The checked MessagePack reader.
#include "foundation/msgpack_reader.h"

#include <cstring>

namespace Vantir {

// Decodes MessagePack values by moving one cursor forward through a block of bytes that the reader
// does not own. Single tag bytes are read after an end check, and longer steps go through Take,
// which compares the length with the bytes left before it moves. ReadInteger and TakeText decode
// the headers, and the typed readers narrow what these return. An integer, number or text read
// that fails puts the cursor back on the tag, so the caller can try another type there; a failed
// Skip may leave it inside the value.
bool MsgReader::Take(size_t n, const uint8_t** at) {
  if (Remaining() < n) return false;
  *at = p_;
  p_ += n;
  return true;
}

// Folds the bytes most significant first, so 01 02 gives 258. The callers pass 1, 2, 4 or 8 bytes,
// which is the most the result can hold.
bool MsgReader::ReadBigEndian(size_t n, uint64_t* out) {
  const uint8_t* at = nullptr;
  if (!Take(n, &at)) return false;
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | at[i];
  *out = v;
  return true;
}

bool MsgReader::ReadArray(uint32_t* count) {
  if (AtEnd()) return false;
  const uint8_t tag = *p_;
  uint64_t n = 0;
  if ((tag & 0xF0) == 0x90) {
    ++p_;
    n = tag & 0x0F;
  } else if (tag == 0xDC || tag == 0xDD) {
    const uint8_t* saved = p_++;
    if (!ReadBigEndian(tag == 0xDC ? 2 : 4, &n)) {
      p_ = saved;
      return false;
    }
  } else {
    return false;
  }
  if (n > Remaining()) return false;
  *count = uint32_t(n);
  return true;
}

// Sets `magnitude` or `signedValue`, never both, and `negative` tells which. A signed encoding of
// a value >= 0 is reported as a magnitude, so 05 and D0 05 look the same to the callers.
bool MsgReader::ReadInteger(bool* negative, uint64_t* magnitude, int64_t* signedValue) {
  if (AtEnd()) return false;
  const uint8_t* saved = p_;
  const uint8_t tag = *p_++;
  uint64_t raw = 0;
  *negative = false;
  if (tag <= 0x7F) {
    *magnitude = tag;
    return true;
  }
  // The tag byte is itself the two's complement value: FF is -1 and E0 is -32.
  if (tag >= 0xE0) {
    *negative = true;
    *signedValue = int8_t(tag);
    return true;
  }
  size_t width = 0;
  bool isSigned = false;
  switch (tag) {
    case 0xCC: width = 1; break;
    case 0xCD: width = 2; break;
    case 0xCE: width = 4; break;
    case 0xCF: width = 8; break;
    case 0xD0: width = 1; isSigned = true; break;
    case 0xD1: width = 2; isSigned = true; break;
    case 0xD2: width = 4; isSigned = true; break;
    case 0xD3: width = 8; isSigned = true; break;
    default: p_ = saved; return false;
  }
  if (!ReadBigEndian(width, &raw)) {
    p_ = saved;
    return false;
  }
  if (!isSigned) {
    *magnitude = raw;
    return true;
  }
  // Sign-extend the big-endian two's complement value of `width` bytes.
  const unsigned shift = unsigned(64 - 8 * width);
  // For width 1 and raw FE the shift is 56: the sign bit lands in bit 63 and the arithmetic shift
  // back gives -2.
  const int64_t v = int64_t(raw << shift) >> shift;
  if (v >= 0) {
    *magnitude = uint64_t(v);
  } else {
    *negative = true;
    *signedValue = v;
  }
  return true;
}

bool MsgReader::ReadInt(int64_t lo, int64_t hi, int64_t* out) {
  const uint8_t* saved = p_;
  bool negative = false;
  uint64_t magnitude = 0;
  int64_t value = 0;
  if (!ReadInteger(&negative, &magnitude, &value)) return false;
  if (!negative) {
    // Checked before the conversion, because a larger magnitude would turn negative and could then
    // pass the range test: eight FF bytes would read as -1.
    if (magnitude > uint64_t(INT64_MAX)) {
      p_ = saved;
      return false;
    }
    value = int64_t(magnitude);
  }
  if (value < lo || value > hi) {
    p_ = saved;
    return false;
  }
  *out = value;
  return true;
}

bool MsgReader::ReadUInt(uint64_t hi, uint64_t* out) {
  const uint8_t* saved = p_;
  bool negative = false;
  uint64_t magnitude = 0;
  int64_t value = 0;
  if (!ReadInteger(&negative, &magnitude, &value) || negative || magnitude > hi) {
    p_ = saved;
    return false;
  }
  *out = magnitude;
  return true;
}

bool MsgReader::ReadNumber(double* out) {
  if (AtEnd()) return false;
  const uint8_t tag = *p_;
  if (tag == 0xCA || tag == 0xCB) {
    const uint8_t* saved = p_++;
    uint64_t raw = 0;
    if (!ReadBigEndian(tag == 0xCA ? 4 : 8, &raw)) {
      p_ = saved;
      return false;
    }
    if (tag == 0xCA) {
      const uint32_t bits = uint32_t(raw);
      float f;
      std::memcpy(&f, &bits, 4);
      *out = f;
    } else {
      std::memcpy(out, &raw, 8);
    }
    return true;
  }
  bool negative = false;
  uint64_t magnitude = 0;
  int64_t value = 0;
  // Integers beyond 2^53 in magnitude may be rounded here, as a double cannot hold them all.
  if (!ReadInteger(&negative, &magnitude, &value)) return false;
  *out = negative ? double(value) : double(magnitude);
  return true;
}

// Hands out a pointer into the input block, not a copy, so it is valid only as long as that block.
bool MsgReader::TakeText(const uint8_t** at, size_t* size) {
  if (AtEnd()) return false;
  const uint8_t* saved = p_;
  const uint8_t tag = *p_++;
  uint64_t n = 0;
  bool ok = true;
  if ((tag & 0xE0) == 0xA0) {
    n = tag & 0x1F;
  } else if (tag == 0xD9 || tag == 0xC4) {
    ok = ReadBigEndian(1, &n);
  } else if (tag == 0xDA || tag == 0xC5) {
    ok = ReadBigEndian(2, &n);
  } else if (tag == 0xDB || tag == 0xC6) {
    ok = ReadBigEndian(4, &n);
  } else {
    ok = false;
  }
  if (!ok || !Take(size_t(n), at)) {
    p_ = saved;
    return false;
  }
  *size = size_t(n);
  return true;
}

bool MsgReader::ReadText(std::string* out) {
  const uint8_t* at = nullptr;
  size_t n = 0;
  if (!TakeText(&at, &n)) return false;
  out->assign(reinterpret_cast<const char*>(at), n);
  return true;
}

bool MsgReader::Skip() { return SkipDepth(0); }

// The depth limit bounds the recursion: without it a run of 91 bytes, each an array of one
// element, would use one stack frame per byte.
bool MsgReader::SkipDepth(int depth) {
  if (AtEnd() || depth > kMaxDepth) return false;
  const uint8_t tag = *p_;
  if (tag <= 0x7F || tag >= 0xE0 || tag == 0xC0 || tag == 0xC2 || tag == 0xC3) {
    ++p_;
    return true;
  }
  if ((tag & 0xE0) == 0xA0 || tag == 0xD9 || tag == 0xDA || tag == 0xDB || tag == 0xC4 || tag == 0xC5 ||
      tag == 0xC6) {
    const uint8_t* at = nullptr;
    size_t n = 0;
    return TakeText(&at, &n);  // skipped in place: a long text is not copied only to be dropped
  }
  if (tag == 0xCA || tag == 0xCB) {
    double ignored;
    return ReadNumber(&ignored);
  }
  if ((tag >= 0xCC && tag <= 0xD3)) {
    bool negative;
    uint64_t magnitude;
    int64_t value;
    return ReadInteger(&negative, &magnitude, &value);
  }
  uint64_t n = 0;
  bool isMap = false;
  if ((tag & 0xF0) == 0x90 || (tag & 0xF0) == 0x80) {
    isMap = (tag & 0xF0) == 0x80;
    ++p_;
    n = tag & 0x0F;
  } else if (tag == 0xDC || tag == 0xDD || tag == 0xDE || tag == 0xDF) {
    isMap = tag == 0xDE || tag == 0xDF;
    ++p_;
    if (!ReadBigEndian(tag == 0xDC || tag == 0xDE ? 2 : 4, &n)) return false;
  } else {
    // Extension types: fixext 1..16 and ext 8/16/32.
    size_t size = 0;
    ++p_;
    switch (tag) {
      case 0xD4: size = 1; break;
      case 0xD5: size = 2; break;
      case 0xD6: size = 4; break;
      case 0xD7: size = 8; break;
      case 0xD8: size = 16; break;
      case 0xC7: case 0xC8: case 0xC9: {
        uint64_t len = 0;
        if (!ReadBigEndian(tag == 0xC7 ? 1 : tag == 0xC8 ? 2 : 4, &len)) return false;
        size = size_t(len);
        break;
      }
      default: return false;  // 0xC1 is never used
    }
    const uint8_t* at = nullptr;
    // The extra byte is the extension's type, which stands before the payload: D6 is followed by 1
    // + 4 bytes.
    return Take(size + 1, &at);
  }
  // A map entry is a key and a value, each skipped as a value of its own. The count came from at
  // most 32 bits, so doubling it cannot overflow.
  if (isMap) n *= 2;
  if (n > Remaining()) return false;
  for (uint64_t i = 0; i < n; ++i)
    if (!SkipDepth(depth + 1)) return false;
  return true;
}

}  // namespace Vantir
