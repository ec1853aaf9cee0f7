// The mark record's hit test and its stored document.
#include "marks/user_mark.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "foundation/shape.h"

namespace Vantir {
namespace {

// An integer value between the limits (a value beyond int64 counts as out of range).
bool InIntRange(const nlohmann::json* v, int64_t low, int64_t high) {
  if (!v || !v->is_number_integer()) return false;
  // An unsigned value above INT64_MAX would turn negative in the signed read below and could then
  // pass the range test, so it is refused first.
  if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return false;
  const int64_t n = v->get<int64_t>();
  return n >= low && n <= high;
}

}  // namespace

bool UserMark::HitTest(PointI p, double tolerance) const {
  if (vertices.empty()) return false;
  if (kind == kMarkCircle) {
    if (radius <= 0 || tolerance < 0) return false;
    const double dx = static_cast<double>(p.x) - vertices[0].x;
    const double dy = static_cast<double>(p.y) - vertices[0].y;
    // A circle is picked anywhere in its disc, not just at the rim: radius 300 and tolerance 20
    // accept a point up to 320 from the centre. The coordinates are widened to double before
    // subtracting, so far-apart points cannot overflow.
    return std::hypot(dx, dy) <= radius + tolerance;
  }
  ShapeView shape;
  shape.kind = kind == kMarkPoint ? kShapePoint : kind == kMarkLine ? kShapeLine : kind == kMarkArea ? kShapeArea : 0;
  shape.pointCount = static_cast<int32_t>(vertices.size());
  shape.points = vertices.data();
  return shape.HitTest(p, tolerance);
}

std::string MarkDocument(const UserMark& mark) {
  nlohmann::json doc = nlohmann::json::object();
  doc["active"] = mark.active;
  doc["centertX"] = mark.centre.x;
  doc["centertY"] = mark.centre.y;
  doc["markName"] = mark.markName;
  doc["markType"] = mark.markType;
  doc["minScale"] = mark.minScale;
  doc["rad"] = mark.radius;
  doc["toDistance"] = mark.toDistance;
  // Invalid UTF-8 in a name is replaced rather than thrown about.
  return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool ReadMarkDocument(const std::string& text, UserMark* mark) {
  // With exceptions off, bad text comes back as a discarded value, and the return below leaves
  // before any field is written.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return false;
  // Valid JSON that is not an object, such as [1], is still accepted: each lookup then gives null,
  // every field read here takes its default and the result is true.
  const bool object = doc.is_object();
  auto member = [&](const char* key) -> const nlohmann::json* {
    if (!object) return nullptr;
    auto it = doc.find(key);
    return it == doc.end() ? nullptr : &*it;
  };
  const nlohmann::json* v = member("markName");
  mark->markName = v && v->is_string() ? v->get<std::string>() : std::string();
  v = member("markType");
  // InIntRange also rejects null, so v is dereferenced only when the key exists. A number stored
  // as 1.0 is not an integer and gives -1.
  mark->markType = InIntRange(v, INT32_MIN, INT32_MAX) ? static_cast<int32_t>(v->get<int64_t>()) : -1;
  v = member("toDistance");
  mark->toDistance = v && v->is_number() ? v->get<double>() : kDefaultWarningDistance;
  v = member("minScale");
  mark->minScale = InIntRange(v, 0, UINT32_MAX) ? static_cast<uint32_t>(v->get<int64_t>()) : 0;
  v = member("active");
  mark->active = v && v->is_boolean() ? v->get<bool>() : false;
  v = member("rad");
  mark->radius = v && v->is_number() ? v->get<double>() : 0;
  return true;
}

}  // namespace Vantir
