// Stored form of the feature extras: builders bounded by the record, and writers.
#include "chartdata/feature_extra.h"

#include <cstring>

namespace Vantir {

namespace {

int32_t I32At(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
double F64At(const uint8_t* p) {
  double d;
  std::memcpy(&d, p, 8);  // stored little-endian, as the host
  return d;
}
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
  if (j < 0 || size_t(j / 2) >= codes.size()) return 0;
  uint8_t b = codes[size_t(j / 2)];
  return (j % 2 == 0) ? (b & 0x0F) : (b >> 4);
}

int32_t ExtraEdgeDepths::ValueCount(const uint8_t* codes, int32_t edgeCount) {
  int32_t k = 0;
  for (int32_t j = 0; j < edgeCount; ++j) {
    uint8_t c = (j % 2 == 0) ? (codes[j / 2] & 0x0F) : (codes[j / 2] >> 4);
    k += (c & 1) + ((c >> 1) & 1);
  }
  return k;
}

std::unique_ptr<FeatureExtra> ReadFeatureExtra(uint8_t kind, const uint8_t* b, size_t size) {
  switch (kind) {
    case 1: {
      if (size < 1) return nullptr;
      auto e = std::make_unique<ExtraByte>();
      e->value = b[0];
      return e;
    }
    case 2: {
      if (size < 4) return nullptr;
      int32_t n = I32At(b);
      auto e = std::make_unique<ExtraPairList>();
      if (n > 0) {
        if (uint64_t(n) * 16 > size - 4) return nullptr;
        e->pairs.resize(size_t(n));
        for (int32_t i = 0; i < n; ++i) e->pairs[size_t(i)] = {F64At(b + 4 + 16 * i), F64At(b + 12 + 16 * i)};
      }
      return e;
    }
    case 3: {
      if (size < 5) return nullptr;
      auto e = std::make_unique<ExtraDepthList>();
      e->flag = b[0];
      int32_t n = I32At(b + 1);
      if (n > 0) {
        if (uint64_t(n) * 8 > size - 5) return nullptr;
        e->depths.resize(size_t(n));
        for (int32_t i = 0; i < n; ++i) e->depths[size_t(i)] = F64At(b + 5 + 8 * i);
      }
      return e;
    }
    case 4: {
      if (size < 4) return nullptr;
      auto e = std::make_unique<ExtraEdgeDepths>();
      int32_t n = I32At(b);
      if (n > 0) {
        size_t c = size_t(n) / 2 + size_t(n % 2);
        if (c > size - 4) return nullptr;
        int32_t k = ExtraEdgeDepths::ValueCount(b + 4, n);
        if (uint64_t(k) * 8 > size - 4 - c) return nullptr;
        e->edgeCount = n;
        e->codes.assign(b + 4, b + 4 + c);
        e->values.resize(size_t(k));
        for (int32_t i = 0; i < k; ++i) e->values[size_t(i)] = F64At(b + 4 + c + 8 * size_t(i));
      }
      return e;
    }
    default:
      return nullptr;
  }
}

}  // namespace Vantir
