// GeoJSON object model: typed geometries, features and feature collections read from and written
// to nlohmann-json values, with their bounding rectangles. The model never sees JSON text: callers
// parse and dump it. Coordinates are kept as given (longitude, latitude in degrees by callers).
// Objects are plain values used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/value_types.h"

namespace Vantir::GeoJson {

using Json = nlohmann::json;
using Positions = std::vector<PointD>;
using PositionLists = std::vector<Positions>;
using PolygonList = std::vector<PositionLists>;

// Kind ids.
constexpr uint8_t kFeature = 1;
constexpr uint8_t kFeatureCollection = 2;
constexpr uint8_t kPoint = 3;
constexpr uint8_t kLineString = 4;
constexpr uint8_t kPolygon = 5;
constexpr uint8_t kMultiPoint = 6;
constexpr uint8_t kMultiLineString = 7;
constexpr uint8_t kMultiPolygon = 8;
constexpr uint8_t kGeometryCollection = 9;

// Geometry collections nested deeper than this inside one another are refused, so that a hostile
// document cannot exhaust the stack.
constexpr int kMaxCollectionDepth = 32;

// Properties key under which a feature's "id" is kept.
inline constexpr char kFeatureIdKey[] = "VANTIR_ID";

// Base of every object. Parse replaces the payload from a JSON value (false on any mismatch, no
// exception leaves it); Write replaces the target with a JSON object; Bounds is (smallest x,
// smallest y, largest x, largest y).
class BS {
 public:
  explicit BS(uint8_t kind) : kind_(kind) {}
  virtual ~BS() = default;
  virtual bool Parse(const Json& value) = 0;
  virtual void Write(Json& target) const = 0;
  virtual RectD Bounds() const = 0;

  uint8_t Kind() const { return kind_; }

 private:
  uint8_t kind_;
};

// Base of the seven geometries.
class GE : public BS {
 public:
  using BS::BS;
};

class PT : public GE {
 public:
  PT() : GE(kPoint) {}
  bool Parse(const Json& value) override;
  void Write(Json& target) const override;
  RectD Bounds() const override;
  PointD position;
};

// LineString and MultiPoint share their payload, parse and bounds.
class PositionListGeometry : public GE {
 public:
  using GE::GE;
  bool Parse(const Json& value) override;
  void Write(Json& target) const override;
  RectD Bounds() const override;
  Positions positions;
};

class LS : public PositionListGeometry {
 public:
  LS() : PositionListGeometry(kLineString) {}
};

class MPT : public PositionListGeometry {
 public:
  MPT() : PositionListGeometry(kMultiPoint) {}
};

// Polygon (rings) and MultiLineString (lines) share theirs.
class PositionListsGeometry : public GE {
 public:
  using GE::GE;
  bool Parse(const Json& value) override;
  void Write(Json& target) const override;
  RectD Bounds() const override;
  PositionLists lists;
};

class PG : public PositionListsGeometry {
 public:
  PG() : PositionListsGeometry(kPolygon) {}
};

class MLS : public PositionListsGeometry {
 public:
  MLS() : PositionListsGeometry(kMultiLineString) {}
};

class MPG : public GE {
 public:
  MPG() : GE(kMultiPolygon) {}
  bool Parse(const Json& value) override;
  void Write(Json& target) const override;
  RectD Bounds() const override;
  PolygonList polygons;
};

class GEC : public GE {
 public:
  GEC() : GE(kGeometryCollection) {}
  bool Parse(const Json& value) override;
  void Write(Json& target) const override;
  RectD Bounds() const override;
  std::vector<std::shared_ptr<GE>> geometries;
};

class FT : public BS {
 public:
  FT() : BS(kFeature) {}
  bool Parse(const Json& value) override;
  void Write(Json& target) const override;
  // The bounds of the geometry at the last successful parse; a geometry assigned directly keeps
  // the bounds the feature had.
  RectD Bounds() const override { return bounds; }
  std::shared_ptr<GE> geometry;
  RectD bounds;
  Json properties;  // null after construction
};

class FTC : public BS {
 public:
  FTC() : BS(kFeatureCollection) {}
  bool Parse(const Json& value) override;
  void Write(Json& target) const override;
  RectD Bounds() const override;
  std::vector<std::shared_ptr<BS>> features;  // each an FT
};

// Kind id of a "type" name (exact, case-sensitive); 0 for anything else.
uint8_t GeoJsonTypeOf(const std::string& name);
// A new empty object of kinds 1 to 9; null for any other id.
std::shared_ptr<BS> GeoJsonCreateGeometry(uint8_t kind);
// The object a JSON object describes, parsed; null when the value is not an object, has no string
// "type" naming a kind, or does not parse.
std::shared_ptr<BS> ParseGeoJsonObject(const Json& value);
// Empties the list, then: an object gives one element (false when it is refused); an array gives
// one element per accepted element, skipping the others (true); anything else gives false.
bool ParseGeometryList(std::vector<std::shared_ptr<BS>>& list, const Json& value);
// The member with that key, or value.end() when the value is not an object or lacks it.
Json::const_iterator FindJsonMember(const Json& value, const std::string& key);
// The JSON string "FeatureCollection".
Json MakeFeatureCollectionTag();

// Value copies of position lists (rings, lines), and their release.
inline void CopyPointLists(const PositionLists& from, PositionLists& to) { to = from; }
inline void FreePointLists(PositionLists& lists) { PositionLists().swap(lists); }

}  // namespace Vantir::GeoJson
