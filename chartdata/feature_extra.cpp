// Stored form of the feature extras: builders bounded by the record, and writers.
#include "chartdata/feature_extra.h"

#include <cstring>

#include "foundation/byte_cursor.h"

namespace Vantir {

namespace {

// Shifting the unsigned value emits the low byte first on any host: 258 is stored as 02 01 00 00.
void PutI32(std::vector<uint8_t>* out, int32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(uint32_t(v) >> (8 * i)));
}
void PutF64(std::vector<uint8_t>* out, double v) {
  uint8_t b[8];
  std::memcpy(b, &v, 8);
  out->insert(out->end(), b, b + 8);
}

}  // namespace

void ExtraByte::WriteTo(std::vector<uint8_t>* out) const {
  out->push_back(kind);
  out->push_back(value);
}

// Two pairs take 1 + 4 + 2 * 16 = 37 bytes, the figure SerializedSize gives; a change to this
// layout must be made there and in ReadFeatureExtra too.
void ExtraPairList::WriteTo(std::vector<uint8_t>* out) const {
  out->push_back(kind);
  PutI32(out, Count());
  for (const auto& [a, b] : pairs) {
    PutF64(out, a);
    PutF64(out, b);
  }
}

void ExtraDepthList::WriteTo(std::vector<uint8_t>* out) const {
  out->push_back(kind);
  out->push_back(flag);
  PutI32(out, Count());
  for (double d : depths) PutF64(out, d);
}

void ExtraEdgeDepths::WriteTo(std::vector<uint8_t>* out) const {
  out->push_back(kind);
  PutI32(out, edgeCount);
  out->insert(out->end(), codes.begin(), codes.end());
  for (double v : values) PutF64(out, v);
}

uint8_t ExtraEdgeDepths::EdgeCode(int32_t j) const {
  // The sign test is needed beside the size test: -1 / 2 is 0 in C++, so j = -1 would otherwise
  // pass as byte 0.
  if (j < 0 || size_t(j / 2) >= codes.size()) return 0;
  uint8_t b = codes[size_t(j / 2)];
  return (j % 2 == 0) ? (b & 0x0F) : (b >> 4);
}

// Codes 0x31 0x02 with three edges give the edge codes 1, 3 and 2, so 1 + 2 + 1 = 4 values. The
// array is not bounds-checked here: the caller must supply a byte for every two edges, rounded up.
int32_t ExtraEdgeDepths::ValueCount(const uint8_t* codes, int32_t edgeCount) {
  int32_t k = 0;
  for (int32_t j = 0; j < edgeCount; ++j) {
    uint8_t c = (j % 2 == 0) ? (codes[j / 2] & 0x0F) : (codes[j / 2] >> 4);
    k += (c & 1) + ((c >> 1) & 1);
  }
  return k;
}

std::unique_ptr<FeatureExtra> ReadFeatureExtra(uint8_t kind, const uint8_t* b, size_t size) {
  ByteCursor in(b, size);
  switch (kind) {
    case 1: {
      auto e = std::make_unique<ExtraByte>();
      if (!in.U8(e->value)) return nullptr;
      return e;
    }
    case 2: {
      int32_t n = 0;
      if (!in.I32(n)) return nullptr;
      auto e = std::make_unique<ExtraPairList>();
      if (n > 0) {
        // The count is checked in 64 bits before the resize, so a damaged one can neither wrap the
        // product nor cause a huge allocation.
        if (uint64_t(n) * 16 > in.Left()) return nullptr;
        e->pairs.resize(size_t(n));
        for (auto& [first, second] : e->pairs) {
          if (!in.F64(first) || !in.F64(second)) return nullptr;
        }
      }
      return e;
    }
    case 3: {
      auto e = std::make_unique<ExtraDepthList>();
      int32_t n = 0;
      if (!in.U8(e->flag) || !in.I32(n)) return nullptr;
      if (n > 0) {
        if (uint64_t(n) * 8 > in.Left()) return nullptr;
        e->depths.resize(size_t(n));
        for (double& d : e->depths) {
          if (!in.F64(d)) return nullptr;
        }
      }
      return e;
    }
    case 4: {
      auto e = std::make_unique<ExtraEdgeDepths>();
      int32_t n = 0;
      if (!in.I32(n)) return nullptr;
      if (n > 0) {
        // Half of n rounded up, without forming n + 1: three edges need two code bytes.
        size_t c = size_t(n) / 2 + size_t(n % 2);
        const uint8_t* codes = nullptr;
        if (!in.Bytes(c, &codes)) return nullptr;
        // The number of values is not stored; it follows from the codes, which therefore have to
        // be read first.
        int32_t k = ExtraEdgeDepths::ValueCount(codes, n);
        if (uint64_t(k) * 8 > in.Left()) return nullptr;
        e->edgeCount = n;
        e->codes.assign(codes, codes + c);
        e->values.resize(size_t(k));
        for (double& v : e->values) {
          if (!in.F64(v)) return nullptr;
        }
      }
      return e;
    }
    default:
      return nullptr;
  }
}

}  // namespace Vantir
