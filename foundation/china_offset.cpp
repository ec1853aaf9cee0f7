// The offset exclusion list and its JSON loader.
#include "foundation/china_offset.h"

#include <nlohmann/json.hpp>

namespace Vantir {

namespace {

std::vector<RectD>& MutableRects() {
  static std::vector<RectD> rects;
  return rects;
}

// Parses the document into `out`; false for any malformed part.
bool ParseRects(const std::string& json, std::vector<RectD>& out) {
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  auto it = doc.find("exclude");
  if (it == doc.end() || !it->is_array()) return false;
  out.reserve(it->size());
  for (const nlohmann::json& entry : *it) {
    if (!entry.is_array() || entry.size() != 4) return false;
    double v[4];
    for (size_t i = 0; i < 4; ++i) {
      if (!entry[i].is_number()) return false;
      v[i] = entry[i].get<double>();
    }
    out.push_back(RectD::FromLtrb(v[0], v[1], v[2], v[3]));
  }
  return true;
}

}  // namespace

const std::vector<RectD>& OffsetExcludeRects() { return MutableRects(); }

void LoadOffsetExcludeRects(const std::string& json) {
  std::vector<RectD> rects;
  if (!ParseRects(json, rects)) rects.clear();
  MutableRects() = std::move(rects);
}

bool IsOffsetExcluded(double lon, double lat) {
  for (const RectD& r : MutableRects())
    if (r.Contains(lon, lat)) return true;
  return false;
}

}  // namespace Vantir
