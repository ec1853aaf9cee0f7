// Byte sources that every loader of a binary format reads through: the abstract IReader, a
// reader over a file (which can also write) and a reader over a block of memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Vantir {

// A byte source. Loaders call IsOpen first, then read fixed-size pieces and treat any short
// read as failure of the whole load. A reader is used by one thread at a time.
class IReader {
 public:
  virtual ~IReader() = default;
  // Opens the source named by a UTF-8 path; true when the source is open afterwards.
  virtual bool Open(const std::string& path) = 0;
  virtual void Close() = 0;
  // Copies at most `count` bytes into `buffer` and returns how many were copied. A null buffer,
  // a count of zero or less, or a closed source give 0 and change nothing.
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual bool IsOpen() const = 0;
};

// Reads (and writes) a file named by a UTF-8 path. Owns its stream; closed by Close, by the next
// OpenMode (before it tries the new file) and by the destructor.
class FileReader : public IReader {
 public:
  FileReader() = default;
  ~FileReader() override;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Same as OpenMode(path, "rb").
  bool Open(const std::string& path) override;
  // Closes any open file first (even when the new open then fails), then opens `path` with the
  // C stdio `mode` ("rb", "wb", ...). Linux paths are bytes, so the UTF-8 path is used as it is.
  bool OpenMode(const std::string& path, const char* mode);
  void Close() override;
  int32_t Read(void* buffer, int32_t count) override;
  // Writes `count` bytes; the number written, 0 when no file, no data or count <= 0.
  int32_t Write(const void* data, int32_t count);
  bool IsOpen() const override { return stream_ != nullptr; }

 private:
  FILE* stream_ = nullptr;
};

// Reads a memory block it does not own (typically an embedded resource). Open from construction
// while the block is non-empty; Close leaves it attached. There is no seek.
class MemReader : public IReader {
 public:
  MemReader(const void* data, int32_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}

  // A memory block cannot be opened by name: always false.
  bool Open(const std::string& path) override;
  void Close() override {}
  int32_t Read(void* buffer, int32_t count) override;
  bool IsOpen() const override { return data_ != nullptr && size_ > 0; }

 private:
  const uint8_t* data_;
  int32_t size_;
  int32_t position_ = 0;
};

// Reads exactly 4 bytes as a little-endian int32; false on a short read.
bool ReadInt32(IReader& reader, int32_t& v);

// Reads exactly `length` bytes into `out`, replacing its content; false, with `out` emptied, on a
// short read or a negative length. The buffer grows with the bytes that really arrive, so a length
// field that claims more than the source holds costs one step of 64 KiB at most, not the claim.
bool ReadBlock(IReader& reader, int32_t length, std::vector<uint8_t>& out);

}  // namespace Vantir
