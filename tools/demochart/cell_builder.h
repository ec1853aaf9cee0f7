// Collects the features of one chart cell (styles, shared edges, lines, areas, points and
// soundings) and writes it with the cell writer. Features are gathered first because the cell's
// index records must be counted before any data is placed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/value_types.h"
#include "tools/fixtures/cell_writer.h"

namespace Vantir::DemoChart {

using TestSupport::Attributes;

// Display priority, category and viewing group with the S-52 instruction text of one style.
struct StyleSpec {
  uint8_t priority = 0;
  uint8_t category = 2;  // 1 base, 2 standard, 3 other
  int32_t viewingGroup = 0;
  std::string instructions;  // S-52 text form
};

// One edge of a geometry: the builder's edge number and its flags (reversed, not drawn...).
struct EdgeUse {
  int32_t edge = 0;
  uint8_t flags = 0;
};

class CellBuilder {
 public:
  // Edges are added in map metres and stored in hundredths of a metre.
  int32_t AddEdge(const std::vector<PointD>& metres);
  const std::vector<PointI>& EdgePoints(int32_t edge) const { return edges_[size_t(edge)]; }

  // Lines and areas name their object class by acronym and take one or two styles (the second for
  // the other table: plain boundaries or paper-chart points); rings hold edge counts per ring.
  void AddLine(const std::string& objectClass, const StyleSpec& style, const std::vector<EdgeUse>& edges,
               const Attributes& attributes, uint8_t featureFlags = 0, int32_t scaleMinimum = 0);
  void AddArea(const std::string& objectClass, const StyleSpec& symbolized, const StyleSpec& plain,
               const std::vector<std::vector<EdgeUse>>& rings, const Attributes& attributes,
               const std::vector<uint8_t>& extra = {}, uint8_t featureFlags = 0, int32_t scaleMinimum = 0);
  void AddPoint(const std::string& objectClass, const StyleSpec& simplified, const StyleSpec& paper, PointD at,
                const Attributes& attributes, const std::vector<uint8_t>& extra = {}, uint8_t flags = 0,
                int32_t scaleMinimum = 0);
  // Soundings of one multipoint feature: depths in metres.
  void AddSoundings(const StyleSpec& style, const std::vector<std::pair<PointD, double>>& soundings,
                    const Attributes& attributes, int32_t scaleMinimum = 0);

  // Writes the cell; `extent` in map metres.
  bool Write(const std::string& path, const RectD& extent) const;
  int32_t FeatureCount() const { return int32_t(features_.size()); }

 private:
  struct Feature {
    uint8_t primitive = 0;  // 1 point, 2 line, 3 area, 4 sounding group
    std::vector<std::vector<EdgeUse>> rings;
    PointI at{0, 0};
    std::vector<std::pair<PointI, int32_t>> soundings;  // position, depth in tenths of a metre
    Attributes attributes;
    std::vector<uint8_t> extra;
    uint8_t flags = 0;
  };
  using RecordKey = std::tuple<uint32_t, uint8_t, int32_t, int32_t, int32_t>;  // class, primitive, styles, SCAMIN

  int32_t StyleNumber(const StyleSpec& style);
  void AddFeature(const std::string& objectClass, uint8_t primitive, int32_t style1, int32_t style2,
                  int32_t scaleMinimum, Feature feature);

  std::vector<std::vector<PointI>> edges_;
  std::vector<StyleSpec> styles_;
  std::map<std::tuple<uint8_t, uint8_t, int32_t, std::string>, int32_t> styleNumbers_;
  std::map<RecordKey, std::vector<size_t>> records_;
  std::vector<Feature> features_;
};

// Map metres to stored hundredths, rounded half away from zero.
PointI ToStored(PointD metres);

}  // namespace Vantir::DemoChart
