// One user mark (plot): a point, line, area or circle the operator put on the chart, with the
// name of its display style, its own name, its type (free or warning) and warning distance, and
// its vertices in world centimetres. Also the mark document stored with it ("Json" column).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir {

// Geometry kinds of a mark (also its "PRIM" column).
inline constexpr uint8_t kMarkPoint = 1;
inline constexpr uint8_t kMarkLine = 2;
inline constexpr uint8_t kMarkArea = 3;
inline constexpr uint8_t kMarkCircle = 4;

// Mark types.
inline constexpr int32_t kMarkTypeFree = 0;
inline constexpr int32_t kMarkTypeWarning = 1;

inline constexpr double kDefaultWarningDistance = 500.0;

// A plain, copyable record. Marks held by UserMarkStore are owned by it.
class UserMark {
 public:
  virtual ~UserMark() = default;

  // Whether the world point `p` (centimetres) picks this mark within `tolerance` centimetres: near
  // the vertex of a point, a segment of a line, an edge of an area or inside it, or inside the
  // disc of a circle (or within the tolerance of its rim). False without vertices, and for a
  // circle whose radius is not set yet.
  bool HitTest(PointI p, double tolerance) const;

  int32_t id = -1;            // row id in the database; -1 while not stored
  int32_t groupOrdinal = 0;   // position among the marks of its type, set by the plot list
  uint8_t kind = 0;           // kMarkPoint .. kMarkCircle
  std::string style;          // style name in the catalogue of its kind
  std::string markName;
  int32_t markType = 0;       // kMarkTypeFree, kMarkTypeWarning; -1 when the document has none
  double toDistance = kDefaultWarningDistance;  // warning distance in metres
  RectI bounds;               // (min x, min y, max x, max y) of the vertices; zero without vertices
  std::vector<PointI> vertices;  // world centimetres; a circle keeps its centre only
  uint32_t minScale = 0;
  int64_t last = 0;           // seconds since 1970 of the last write
  bool isGroupHeader = false; // only on the plot list's own header rows
  bool active = false;
  PointI centre;              // written to the document, never read back
  double radius = 0;          // circle radius in centimetres; 0 for other kinds
};

// The mark document: a compact JSON object with the keys in ascending order ("active",
// "centertX", "centertY", "markName", "markType", "minScale", "rad", "toDistance").
std::string MarkDocument(const UserMark& mark);

// Fills markName, markType, toDistance, minScale, active and radius from a parsed document;
// missing or mistyped keys give -1 for markType, 500 for toDistance, and 0, false or empty
// otherwise. False (mark untouched) when the text is not JSON.
bool ReadMarkDocument(const std::string& text, UserMark* mark);

}  // namespace Vantir
