// Precomputed symbology data stored after a feature record (topmark base, light sectors,
// surrounding depths, the edge depth table of a depth area).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Vantir {

// A depth or value that is not given is stored as this and compared within 1e-6.
constexpr double kValueNotGiven = 1.7e308;

class FeatureExtra {
 public:
  explicit FeatureExtra(uint8_t kind) : kind(kind) {}
  virtual ~FeatureExtra() = default;
  // Appends the kind byte and the kind's data in stored form.
  virtual void WriteTo(std::vector<uint8_t>* out) const = 0;
  virtual size_t SerializedSize() const = 0;

  uint8_t kind;
};

// Kind 1: one byte (TOPMAR: non-zero when the topmark stands on a floating structure).
class ExtraByte : public FeatureExtra {
 public:
  ExtraByte() : FeatureExtra(1) {}
  void WriteTo(std::vector<uint8_t>* out) const override;
  size_t SerializedSize() const override { return 2; }
  uint8_t value = 0;
};

// Kind 2: pairs of doubles (LIGHTS).
class ExtraPairList : public FeatureExtra {
 public:
  ExtraPairList() : FeatureExtra(2) {}
  void WriteTo(std::vector<uint8_t>* out) const override;
  size_t SerializedSize() const override { return 16 * pairs.size() + 5; }
  int32_t Count() const { return static_cast<int32_t>(pairs.size()); }
  std::vector<std::pair<double, double>> pairs;
};

// Kind 3: a flag and a list of depths (DEPVAL, UDWHAZ: the DRVAL1 values around the object).
class ExtraDepthList : public FeatureExtra {
 public:
  ExtraDepthList() : FeatureExtra(3) {}
  void WriteTo(std::vector<uint8_t>* out) const override;
  size_t SerializedSize() const override { return 8 * depths.size() + 6; }
  int32_t Count() const { return static_cast<int32_t>(depths.size()); }
  uint8_t flag = 0;
  std::vector<double> depths;
};

// Kind 4: a 4-bit code per edge and the values the codes call for (DEPARE edge depths).
class ExtraEdgeDepths : public FeatureExtra {
 public:
  ExtraEdgeDepths() : FeatureExtra(4) {}
  void WriteTo(std::vector<uint8_t>* out) const override;
  size_t SerializedSize() const override { return codes.size() + 8 * values.size() + 5; }
  // Code of edge j: low nibble of byte j / 2 for even j, high nibble for odd j; 0 past the end.
  uint8_t EdgeCode(int32_t j) const;
  // Number of values a code list calls for: bit 0 plus bit 1 of every edge's code.
  static int32_t ValueCount(const uint8_t* codes, int32_t edgeCount);
  int32_t edgeCount = 0;
  std::vector<uint8_t> codes;
  std::vector<double> values;
};

// Builds the extra of `kind` from the bytes after the kind byte. Null for an unknown kind and for
// data that runs past `size` (the extra is then dropped; the feature record itself stays good).
std::unique_ptr<FeatureExtra> ReadFeatureExtra(uint8_t kind, const uint8_t* data, size_t size);

}  // namespace Vantir
