// File and memory byte readers.
#include "foundation/reader.h"

#include <algorithm>
#include <cstring>

#include "foundation/byte_cursor.h"

namespace Vantir {

// Moves bytes between callers and a stdio stream or a memory block, reporting a short transfer by
// its count alone. The free functions at the end work through the abstract reader and accept a
// piece only when the full amount arrived, so end of data and a failed read look the same to their
// callers.
FileReader::~FileReader() {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
}

bool FileReader::Open(const std::string& path) { return OpenMode(path, "rb"); }

bool FileReader::OpenMode(const std::string& path, const char* mode) {
  Close();
  // An embedded NUL would silently open a different (truncated) name.
  if (!mode || path.empty() || path.find('\0') != std::string::npos) return false;
  stream_ = std::fopen(path.c_str(), mode);
  return stream_ != nullptr;
}

void FileReader::Close() {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
}

int32_t FileReader::Read(void* buffer, int32_t count) {
  if (!stream_ || !buffer || count <= 0) return 0;
  return static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(count), stream_));
}

int32_t FileReader::Write(const void* data, int32_t count) {
  if (!stream_ || !data || count <= 0) return 0;
  return static_cast<int32_t>(std::fwrite(data, 1, static_cast<size_t>(count), stream_));
}

bool MemReader::Open(const std::string&) { return false; }

int32_t MemReader::Read(void* buffer, int32_t count) {
  if (!buffer || count <= 0 || !data_) return 0;
  if (position_ < 0) position_ = 0;
  if (position_ >= size_) return 0;
  // Compare in the remaining room, not position + count, which could overflow int32.
  const int32_t left = size_ - position_;
  // A request past the end is cut to what remains: with size 10 and position 8, a count of 4
  // copies 2 bytes, and the next call returns 0.
  if (count > left) count = left;
  std::memcpy(buffer, data_ + position_, static_cast<size_t>(count));
  position_ += count;
  return count;
}

bool ReadInt32(IReader& reader, int32_t& v) {
  uint8_t b[4];
  // The length test runs first, so the uninitialised b is decoded only once all four bytes are
  // filled.
  return reader.Read(b, 4) == 4 && ByteCursor(b).I32(v);
}

bool ReadBlock(IReader& reader, int32_t length, std::vector<uint8_t>& out) {
  out.clear();
  if (length < 0) return false;
  constexpr size_t kStep = size_t{1} << 16;
  const size_t want = static_cast<size_t>(length);
  while (out.size() < want) {
    const size_t at = out.size();
    // A length of 70000 takes steps of 65536 and 4464 bytes; a length of 0 never enters the loop
    // and succeeds.
    const size_t step = std::min(kStep, want - at);
    out.resize(at + step);
    if (reader.Read(out.data() + at, static_cast<int32_t>(step)) != static_cast<int32_t>(step)) {
      out.clear();
      return false;
    }
  }
  return true;
}

}  // namespace Vantir
