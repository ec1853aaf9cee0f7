// The process-wide current feature: the attributes (by numeric S-57 code) and the optional extra
// of one feature record, loaded by the drawing passes and read by the conditional procedures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chartdata/feature_extra.h"

namespace Vantir {

class CellFileHandle;

// Render-thread state without a lock. Buffers grow to the largest record seen and are reused;
// values are not copied until GetAttribute asks for one.
class FeatureRecord {
 public:
  static FeatureRecord& Current();

  // Makes the feature record at `offset` the current feature. Every count and length inside the
  // record is checked against the record; a record that overruns fails and leaves it empty.
  bool Load(CellFileHandle& file, uint32_t offset);
  // Loads a record from bytes already in memory (the length field first).
  bool LoadBytes(const uint8_t* data, size_t size);
  void Clear();

  bool GetAttribute(int32_t code, std::string* text) const;
  bool HasAttribute(int32_t code) const { return Find(code) != nullptr; }
  // Reads a list-valued attribute ("4,6", "1/2", " 3 ") into bit v of `flags` for each value
  // v in 0..31; false for code 0 or a missing attribute.
  bool ParseListAttribute(int32_t code, uint32_t* flags) const;
  const FeatureExtra* Extra() const { return extra_.get(); }
  int32_t BodyLength() const { return length_; }
  int32_t AttributeCount() const { return static_cast<int32_t>(attributes_.size()); }

 private:
  bool Parse();
  // Position of the value's uint16 length inside the buffer for `code` (the later one wins).
  const uint8_t* Find(int32_t code) const;

  std::vector<std::pair<int32_t, uint32_t>> attributes_;  // code -> position of the value length
  int32_t length_ = 0;
  std::vector<uint8_t> buffer_;  // the L bytes of the body
  std::unique_ptr<FeatureExtra> extra_;
};

// The list rule of ParseListAttribute on a plain text.
uint32_t ParseListValue(const std::string& value);

}  // namespace Vantir
