// A checked MessagePack reader over a byte block: every header, length and count is checked against
// the bytes that remain before it is used, numbers are converted only into a type that holds them,
// and nothing is allocated from a declared count that the input cannot back. Server replies (the
// history service's records, the tile server's ship blocks) are read with it record by record,
// without building an object tree first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Vantir {

class MsgReader {
 public:
  MsgReader(const void* data, size_t size)
      : p_(static_cast<const uint8_t*>(data)), end_(static_cast<const uint8_t*>(data) + size) {}

  size_t Remaining() const { return size_t(end_ - p_); }
  bool AtEnd() const { return p_ == end_; }

  // An array header; `count` is at most the bytes left (each element takes at least one).
  bool ReadArray(uint32_t* count);
  // An integer of any encoding within [lo, hi].
  bool ReadInt(int64_t lo, int64_t hi, int64_t* out);
  bool ReadUInt(uint64_t hi, uint64_t* out);
  // float64, float32 or any integer, as a double.
  bool ReadNumber(double* out);
  // str or bin.
  bool ReadText(std::string* out);
  // Skips one value of any type (nesting limited to kMaxDepth).
  bool Skip();

  static constexpr int kMaxDepth = 32;

 private:
  bool Take(size_t n, const uint8_t** at);
  // A str or bin value: where its bytes start and how many there are.
  bool TakeText(const uint8_t** at, size_t* size);
  bool ReadBigEndian(size_t n, uint64_t* out);
  // Reads an integer header into either a signed or an unsigned value.
  bool ReadInteger(bool* negative, uint64_t* magnitude, int64_t* signedValue);
  bool SkipDepth(int depth);

  const uint8_t* p_;
  const uint8_t* end_;
};

}  // namespace Vantir
