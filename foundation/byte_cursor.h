// The one decoder of little-endian bytes: a cursor over a byte span that every reader of the
// program's binary files, records and network frames uses. It never reads past the end it was
// given: a read that does not fit answers false, leaves its output and the position untouched,
// and marks the cursor failed, so a reader may either test every read or test Ok() once after a
// run of reads.
//
// The cursor does not own the bytes; they must outlive it. One thread at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

namespace Vantir {

class ByteCursor {
 public:
  ByteCursor() = default;
  // Over `size` bytes at `data`, starting at `position`. A start beyond the end leaves the
  // cursor at the end, failed.
  ByteCursor(const uint8_t* data, size_t size, size_t position = 0)
      : begin_(data), at_(data), end_(data ? data + size : data) {
    if (position > Size()) [[unlikely]] {
      at_ = end_;
      ok_ = false;
    } else {
      at_ += position;
    }
  }
  // Over the whole of a byte container or array (std::vector<uint8_t>, uint8_t[N], std::span),
  // from its start. (An array with a size is the pointer form above.)
  template <typename Bytes>
    requires requires(const Bytes& b) { std::size(b); }
  explicit ByteCursor(const Bytes& bytes) : ByteCursor(std::data(bytes), std::size(bytes)) {}

  size_t Position() const { return static_cast<size_t>(at_ - begin_); }
  size_t Size() const { return static_cast<size_t>(end_ - begin_); }
  size_t Left() const { return static_cast<size_t>(end_ - at_); }
  bool AtEnd() const { return at_ == end_; }
  // No read, seek or skip has failed so far.
  bool Ok() const { return ok_; }
  // The next unread byte (the end when none is left).
  const uint8_t* Here() const { return at_; }

  // Moves to an absolute position / forward by n bytes; false (and no move) beyond the end.
  bool Seek(size_t position) {
    if (position > Size()) [[unlikely]] return Fail();
    at_ = begin_ + position;
    return true;
  }
  bool Skip(size_t n) {
    if (n > Left()) [[unlikely]] return Fail();
    at_ += n;
    return true;
  }

  bool U8(uint8_t& v) {
    if (at_ == end_) [[unlikely]] return Fail();
    v = *at_++;
    return true;
  }
  bool I8(int8_t& v) { return Signed<uint8_t>(v); }
  bool U16(uint16_t& v) { return Unsigned(v); }
  bool I16(int16_t& v) { return Signed<uint16_t>(v); }
  bool U32(uint32_t& v) { return Unsigned(v); }
  bool I32(int32_t& v) { return Signed<uint32_t>(v); }
  bool U64(uint64_t& v) { return Unsigned(v); }
  bool I64(int64_t& v) { return Signed<uint64_t>(v); }
  // IEEE 754 values stored little-endian.
  bool F32(float& v) { return Float<uint32_t>(v); }
  bool F64(double& v) { return Float<uint64_t>(v); }

  // n int32 values into out[0 .. n-1], all or none.
  bool I32s(int32_t* out, size_t n) {
    if (n > Left() / 4) [[unlikely]] return Fail();
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(out, at_, 4 * n);
      at_ += 4 * n;
    } else {
      for (size_t i = 0; i < n; ++i) I32(out[i]);
    }
    return true;
  }

  // The next n bytes as a cursor of their own (a record inside a block), which this cursor then
  // passes. A record of a fixed size is checked once here instead of field by field.
  bool Sub(size_t n, ByteCursor& record) {
    if (n > Left()) [[unlikely]] return Fail();
    record = ByteCursor(at_, n);
    at_ += n;
    return true;
  }

  // A view of the next n bytes, which the cursor then passes.
  bool Bytes(size_t n, const uint8_t** at) {
    if (n > Left()) [[unlikely]] return Fail();
    *at = at_;
    at_ += n;
    return true;
  }
  // The next n bytes as text.
  bool Text(size_t n, std::string& out) {
    const uint8_t* bytes;
    if (!Bytes(n, &bytes)) return false;
    out.assign(reinterpret_cast<const char*>(bytes), n);
    return true;
  }
  // A short string: a uint16 byte count, then that many bytes. When the bytes are not all there,
  // the position goes back to the count (the reader may then report where the damage starts).
  bool ShortString(std::string& out) {
    const uint8_t* start = at_;
    uint16_t n;
    if (!U16(n)) return false;
    if (!Text(n, out)) {
      at_ = start;
      return false;
    }
    return true;
  }

 private:
  bool Fail() {
    ok_ = false;
    return false;
  }
  template <typename U>
  bool Unsigned(U& v) {
    if (Left() < sizeof(U)) [[unlikely]] return Fail();
    U u = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&u, at_, sizeof u);  // one load on the hosts we build for
    } else {
      for (size_t i = 0; i < sizeof(U); ++i) u = static_cast<U>(u | U{at_[i]} << (8 * i));
    }
    at_ += sizeof(U);
    v = u;
    return true;
  }
  template <typename U, typename S>
  bool Signed(S& v) {
    U u;
    if (!Unsigned(u)) return false;
    v = static_cast<S>(u);
    return true;
  }
  template <typename U, typename F>
  bool Float(F& v) {
    static_assert(sizeof(U) == sizeof(F));
    U u;
    if (!Unsigned(u)) return false;
    std::memcpy(&v, &u, sizeof v);
    return true;
  }

  const uint8_t* begin_ = nullptr;
  const uint8_t* at_ = nullptr;
  const uint8_t* end_ = nullptr;
  bool ok_ = true;
};

}  // namespace Vantir
