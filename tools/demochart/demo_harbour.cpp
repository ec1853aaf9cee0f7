// The demo harbour chart. Everything is placed in metres around the island's centre, on the open
// sea at 124.5 E, 29.0 N where no real land is near. The depth bands are rings around the island
// that share their edges with the depth contours and the coastline, as compiled charts do; each
// cell repeats the geography with its own level of detail and extent.
#include "tools/demochart/demo_harbour.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "chartdata/feature_extra.h"
#include "chartdata/mercator.h"
#include "chartdata/s57_catalogue.h"
#include "tools/demochart/cell_builder.h"

namespace Vantir::DemoChart {

namespace {

// Builds three cells of one invented island, each from its own row of the cell table.
// WriteDemoHarbour projects the origin once and runs a fresh DemoCell per row; its Build adds
// rings, depth areas, sea areas, names and soundings, then either the harbour detail or a single
// light, and has CellBuilder write the result. Shape, the radii and the contour depths serve both
// the drawn rings and DepthAt, so soundings and the depths around dangers follow the contours.
// AddRings has to run first, because later steps reuse its edge numbers.
constexpr double kPi = 3.14159265358979323846;
constexpr double kOriginLon = 124.5;
constexpr double kOriginLat = 29.0;

// Radii of the coastline and the 0, 5, 10 and 20 m contours (before the shape factor).
constexpr double kRadii[5] = {900, 1150, 1700, 2700, 4300};
// Runs parallel to kRadii, with -2 m at the coastline. AddDepthAreas repeats these values in its
// depth ranges, so a change here must be made there too.
constexpr double kContourDepths[5] = {-2, 0, 5, 10, 20};

// Aids to navigation and dangers are left out at scales smaller than this (SCAMIN), as on
// compiled charts.
constexpr int32_t kDetailScaleMinimum = 89999;

// Scales all radii at a given angle by the same factor, so the rings never cross. The factor stays
// between 0.77 and 1.23, hence above zero for the division in DepthAt, and the whole multiples of
// theta make the curve close after a full turn.
double Shape(double theta) { return 1.0 + 0.16 * std::sin(3 * theta + 0.4) + 0.07 * std::cos(5 * theta + 1.3); }

int32_t Code(const char* acronym) {
  const AttributeDef* def = S57Catalogue::Instance().FindAttribute(acronym);
  // A missing attribute is reported but does not stop the run; its value is then filed under code
  // 0.
  if (!def) std::fprintf(stderr, "demo chart: attribute %s missing from the catalogue\n", acronym);
  return def ? def->code : 0;
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// Deterministic jitter in [-1, 1) from two integers.
double Jitter(int64_t a, int64_t b) {
  // Unsigned arithmetic wraps on overflow in a defined way, so negative grid numbers work too and
  // a rerun gives the same chart.
  uint64_t h = uint64_t(a) * 0x9E3779B97F4A7C15ull ^ (uint64_t(b) + 0x632BE59BD9B4E019ull);
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  // The remainder, 0 to 19999, maps to -1.0 to 0.9999 in steps of 0.0001.
  return double(h % 20000) / 10000.0 - 1.0;
}

std::vector<uint8_t> Bytes(const FeatureExtra& extra) {
  std::vector<uint8_t> out;
  extra.WriteTo(&out);
  return out;
}

// The S-52 styles of the chart's object classes (display priority, category, viewing group and
// instructions as the presentation library's lookup tables give them).
const StyleSpec kLand{1, 1, 12010, "AC(LANDA);TX(OBJNAM,1,2,3,'15118',-1,-1,CHBLK,26)"};
const StyleSpec kCoast{7, 1, 12410, "CS(QUAPOS01)"};
const StyleSpec kDepthArea{1, 1, 13030, "CS(DEPARE01)"};
const StyleSpec kContour{5, 3, 33020, "CS(DEPCNT02)"};
const StyleSpec kPier{7, 1, 12410, "CS(SLCONS03)"};
const StyleSpec kFairwaySym{4, 2, 26050, "LC(NAVARE51);CS(RESTRN01)"};
const StyleSpec kFairwayPlain{4, 2, 26050, "LS(DASH,1,CHGRD);CS(RESTRN01)"};
const StyleSpec kAnchorage{3, 2, 26220, "SY(ACHARE51);CS(RESARE02)"};
const StyleSpec kRestricted{5, 2, 26010, "CS(RESARE02)"};
// Supplies only priority, category and viewing group; AddDepthAreas puts in instructions chosen by
// catzoc.
const StyleSpec kQualitySym{4, 3, 31010, "AP(DQUALB01);LS(DASH,2,CHGRD)"};
const StyleSpec kCoverage{1, 3, 31040, "CS(DATCVR01)"};
const StyleSpec kFoulArea{4, 3, 34050, "CS(OBSTRN04);AP(FOULAR01);LS(DOTT,2,CHBLK)"};
const StyleSpec kSeaName{3, 2, 21060, "TX(OBJNAM,1,2,3,'15110',0,0,CHBLK,26)"};
const StyleSpec kSeaNamePaper{3, 2, 21060, "TX(OBJNAM,1,2,3,'15120',0,0,CHGRD,26)"};
const StyleSpec kRegionName{4, 2, 21060, "SY(POSGEN04);TX(OBJNAM,1,2,2,'15120',0,-1,CHBLK,26)"};
const StyleSpec kNotice{9, 1, 21060, "TX(OBJNAM,1,2,3,'15110',0,0,CHMGD,11)"};
const StyleSpec kSounding{6, 3, 33010, "CS(SOUNDG02)"};
const StyleSpec kLight{8, 2, 27070, "CS(LIGHTS05)"};
const StyleSpec kTopmark{4, 2, 22220, "CS(TOPMAR01)"};
const StyleSpec kDanger{4, 3, 34050, "CS(OBSTRN04)"};
const StyleSpec kWreck{4, 3, 34050, "CS(WRECKS02)"};
const StyleSpec kPortBuoy{8, 2, 17010, "SY(BOYLAT24);TE('%s','OBJNAM',2,1,2,'15110',-1,-1,CHBLK,21)"};
const StyleSpec kPortBuoyPaper{8, 2, 17010, "SY(BOYCAN01);TE('%s','OBJNAM',2,1,2,'15110',-1,-1,CHBLK,21)"};
const StyleSpec kStbdBuoy{8, 2, 17010, "SY(BOYLAT13);TE('%s','OBJNAM',2,1,2,'15110',-1,-1,CHBLK,21)"};
const StyleSpec kStbdBuoyPaper{8, 2, 17010, "SY(BOYCON01);TE('%s','OBJNAM',2,1,2,'15110',-1,-1,CHBLK,21)"};
const StyleSpec kNorthBuoy{8, 2, 17010, "SY(BOYCAR01);TE('%s','OBJNAM',2,1,2,'15110',-1,-1,CHBLK,21)"};
const StyleSpec kNorthBuoyPaper{8, 2, 17010, "SY(BOYPIL01);TE('%s','OBJNAM',2,1,2,'15110',-1,-1,CHBLK,21)"};
const StyleSpec kSouthBeacon{8, 2, 17020, "SY(BCNCAR03);TE('%s','OBJNAM',2,1,2,'15110',-1,-1,CHBLK,21)"};
const StyleSpec kSouthBeaconPaper{8, 2, 17020, "SY(BCNGEN03);TE('%s','OBJNAM',2,1,2,'15110',-1,-1,CHBLK,21)"};
const StyleSpec kPortBeacon{8, 2, 17020, "SY(BCNLAT15);TE('%s','OBJNAM',2,1,2,'15110',-1,-1,CHBLK,21)"};
const StyleSpec kPortBeaconPaper{8, 2, 17020, "SY(BCNGEN60);TE('%s','OBJNAM',2,1,2,'15110',-1,-1,CHBLK,21)"};
const StyleSpec kStbdBeacon{8, 2, 17020, "SY(BCNLAT16);TE('%s','OBJNAM',2,1,2,'15110',-1,-1,CHBLK,21)"};
const StyleSpec kStbdBeaconPaper{8, 2, 17020, "SY(BCNGEN61);TE('%s','OBJNAM',2,1,2,'15110',-1,-1,CHBLK,21)"};

struct CellSpec {
  const char* name;
  double halfWidth;  // metres around the island's centre
  int32_t compilationScale;
  uint8_t level;
  int ringPoints;
  double soundingSpacing;
  int catzoc;
  bool detail;  // aids to navigation, dangers and the harbour works
};

// Good for one Build, since edges and features pile up in cell_ and nothing clears them. It keeps
// a reference to its spec, which must outlive it, as the static table in WriteDemoHarbour does.
class DemoCell {
 public:
  DemoCell(const CellSpec& spec, PointD origin) : spec_(spec), origin_(origin) {}

  bool Build(const std::string& folder, TestSupport::CatalogEntrySpec* entry);

 private:
  PointD At(double x, double y) const { return PointD{origin_.x + x, origin_.y + y}; }
  // Three edges per ring so that a ring is assembled from several edges.
  void AddRings();
  void AddDepthAreas();
  void AddHarbour();
  void AddAreasAtSea();
  void AddAids();
  void AddDangers();
  void AddNames();
  void AddSoundings();
  std::vector<EdgeUse> Ring(int r, bool reversed) const;
  void AddDetailPoint(const std::string& objectClass, const StyleSpec& simplified, const StyleSpec& paper, PointD at,
                      const Attributes& attributes, const std::vector<uint8_t>& extra = {});
  std::vector<EdgeUse> Polygon(const std::vector<PointD>& local);
  std::vector<PointD> Circle(double cx, double cy, double radius, int n) const;
  double DepthAt(double x, double y) const;

  const CellSpec& spec_;
  PointD origin_;
  CellBuilder cell_;
  int32_t ringEdges_[5][3] = {};
  int32_t frame_ = -1;
};

// Gives aids and point dangers one shared scale minimum, so they drop out together.
void DemoCell::AddDetailPoint(const std::string& objectClass, const StyleSpec& simplified, const StyleSpec& paper,
                              PointD at, const Attributes& attributes, const std::vector<uint8_t>& extra) {
  cell_.AddPoint(objectClass, simplified, paper, at, attributes, extra, 0, kDetailScaleMinimum);
}

// Returns n + 1 points already shifted to the origin, the last equal to the first because k % n
// brings the angle back to exactly 0. Give them straight to AddEdge: Polygon would add the origin
// a second time.
std::vector<PointD> DemoCell::Circle(double cx, double cy, double radius, int n) const {
  std::vector<PointD> pts;
  for (int k = 0; k <= n; ++k) {
    const double t = 2 * kPi * (k % n) / n;
    pts.push_back(At(cx + radius * std::cos(t), cy + radius * std::sin(t)));
  }
  return pts;
}

// Takes at least one corner, relative to the island's centre and without the closing one, which is
// added here. The result is a ring of a single edge.
std::vector<EdgeUse> DemoCell::Polygon(const std::vector<PointD>& local) {
  std::vector<PointD> pts;
  for (const PointD& p : local) pts.push_back(At(p.x, p.y));
  pts.push_back(pts.front());
  return {EdgeUse{cell_.AddEdge(pts), 0}};
}

void DemoCell::AddRings() {
  const int n = spec_.ringPoints;
  for (int r = 0; r < 5; ++r) {
    std::vector<PointD> ring;
    for (int k = 0; k <= n; ++k) {
      const double t = 2 * kPi * (k % n) / n;
      const double radius = kRadii[r] * Shape(t);
      ring.push_back(At(radius * std::cos(t), radius * std::sin(t)));
    }
    for (int e = 0; e < 3; ++e) {
      // Neighbouring edges share an end point, hence the + 1 below. With 48 ring points the edges
      // run over 0 to 16, 16 to 32 and 32 to 48, 17 points each.
      const int from = e * n / 3, to = (e + 1) * n / 3;
      ringEdges_[r][e] = cell_.AddEdge(std::vector<PointD>(ring.begin() + from, ring.begin() + to + 1));
    }
  }
  const double h = spec_.halfWidth;
  frame_ = cell_.AddEdge({At(-h, -h), At(h, -h), At(h, h), At(-h, h), At(-h, -h)});
}

std::vector<EdgeUse> DemoCell::Ring(int r, bool reversed) const {
  if (!reversed) return {{ringEdges_[r][0], 0}, {ringEdges_[r][1], 0}, {ringEdges_[r][2], 0}};
  // Walking a ring backwards starts with its last edge, so the order is turned as well as each
  // edge's flag set.
  return {{ringEdges_[r][2], 0x20}, {ringEdges_[r][1], 0x20}, {ringEdges_[r][0], 0x20}};
}

void DemoCell::AddDepthAreas() {
  const int32_t objnam = Code("OBJNAM"), nobjnm = Code("NOBJNM");
  cell_.AddArea("LNDARE", kLand, kLand, {Ring(0, false)}, {{objnam, "Demo Island"}, {nobjnm, "演示岛"}});
  cell_.AddLine("COALNE", kCoast, Ring(0, false), {});
  for (int r = 1; r < 5; ++r) {
    cell_.AddLine("DEPCNT", kContour, Ring(r, false), {{Code("VALDCO"), Number(kContourDepths[r])}});
  }
  // Bands between consecutive rings, the last between the 20 m ring and the cell's frame. Edge
  // depth codes: 1 = the edge carries the contour value given.
  const double drval1[5] = {-2, 0, 5, 10, 20};
  const double drval2[5] = {0, 5, 10, 20, 50};
  for (int band = 0; band < 5; ++band) {
    std::vector<std::vector<EdgeUse>> rings;
    ExtraEdgeDepths depths;
    std::vector<uint8_t> codes;
    // The outer side comes first. For band 2 it is ring 3, whose three edges each carry 10 m; the
    // frame around the last band follows no contour, so it has code 0 and no value.
    if (band < 4) {
      rings.push_back(Ring(band + 1, false));
      for (int e = 0; e < 3; ++e) {
        codes.push_back(1);
        depths.values.push_back(kContourDepths[band + 1]);
      }
    } else {
      rings.push_back({{frame_, 0}});
      codes.push_back(0);
    }
    // The hole runs opposite to the outer ring, which keeps the water on the same side of each
    // edge as it is walked.
    rings.push_back(Ring(band, true));
    for (int e = 0; e < 3; ++e) {
      // The coastline gets code 0 and no value, so values can be shorter than codes: three against
      // six in band 0.
      codes.push_back(band == 0 ? 0 : 1);
      if (band > 0) depths.values.push_back(kContourDepths[band]);
    }
    depths.edgeCount = int32_t(codes.size());
    depths.codes.assign((codes.size() + 1) / 2, 0);
    // Two codes share a byte, the earlier one in the low four bits. Band 0 has codes 1, 1, 1, 0,
    // 0, 0 and packs to 0x11, 0x01, 0x00; the last band has 0, 1, 1, 1 and packs to 0x10, 0x11.
    for (size_t j = 0; j < codes.size(); ++j) depths.codes[j / 2] |= uint8_t(codes[j] << ((j % 2) * 4));
    cell_.AddArea("DEPARE", kDepthArea, kDepthArea, rings,
                  {{Code("DRVAL1"), Number(drval1[band])}, {Code("DRVAL2"), Number(drval2[band])}}, Bytes(depths));
  }
  const double h = spec_.halfWidth;
  cell_.AddArea("M_COVR", kCoverage, kCoverage, {{{frame_, 0}}}, {{Code("CATCOV"), "1"}});
  // Values of catzoc other than 2 and 3, such as the overview's 4, take the last pattern.
  const StyleSpec quality{kQualitySym.priority, kQualitySym.category, kQualitySym.viewingGroup,
                          spec_.catzoc == 2 ? "AP(DQUALA21);LS(DASH,2,CHGRD)"
                          : spec_.catzoc == 3 ? "AP(DQUALB01);LS(DASH,2,CHGRD)"
                                              : "AP(DQUALC01);LS(DASH,2,CHGRD)"};
  cell_.AddArea("M_QUAL", quality, quality, {Polygon({{-h * 0.9, -h * 0.9}, {-h * 0.1, -h * 0.9}, {-h * 0.1, -h * 0.1}, {-h * 0.9, -h * 0.1}})},
                {{Code("CATZOC"), std::to_string(spec_.catzoc)}});
}

void DemoCell::AddHarbour() {
  // Two piers on the east coast and a detached breakwater south of the entrance.
  const int32_t catslc = Code("CATSLC");
  // The piers start at x = 900, just inside the coastline there, so no gap shows at the shore.
  // AddAids puts beacons and lights on their heads at x = 1300; move them together.
  for (double y : {180.0, -180.0}) {
    cell_.AddLine("SLCONS", kPier, {{cell_.AddEdge({At(900, y), At(1100, y), At(1300, y)}), 0}}, {{catslc, "4"}});
  }
  cell_.AddArea("SLCONS", kPier, kPier, {Polygon({{1450, -420}, {1520, -420}, {1520, -240}, {1450, -240}})},
                {{catslc, "2"}});
}

void DemoCell::AddAreasAtSea() {
  const int32_t objnam = Code("OBJNAM"), nobjnm = Code("NOBJNM");
  // Stops the fairway short of the frame: at 4800 m in the harbour cell, at 9000 m in the two
  // wider ones.
  const double reach = std::min(9000.0, spec_.halfWidth - 200);
  cell_.AddArea("FAIRWY", kFairwaySym, kFairwayPlain, {Polygon({{1350, -120}, {reach, -120}, {reach, 120}, {1350, 120}})},
                {{objnam, "Demo Fairway"}, {nobjnm, "演示航道"}});
  // A seasonal anchorage open from 1 November to 1 March: the period wraps the year end.
  std::vector<PointD> anchorage = Circle(3500, -2600, 700, spec_.detail ? 48 : 16);
  cell_.AddArea("ACHARE", kAnchorage, kAnchorage, {{{cell_.AddEdge(anchorage), 0}}},
                {{objnam, "Winter Anchorage"}, {nobjnm, "冬季锚地"}, {Code("CATACH"), "1"},
                 {Code("PERSTA"), "--1101"}, {Code("PEREND"), "--0301"}},
                {}, 0x10);
  // A restricted area in force over a span of years, and a finished exercise area.
  cell_.AddArea("RESARE", kRestricted, kRestricted, {{{cell_.AddEdge(Circle(-3300, -1900, 800, 40)), 0}}},
                {{objnam, "Cable Area"}, {nobjnm, "电缆区"}, {Code("RESTRN"), "1,3"}, {Code("CATREA"), "1"},
                 {Code("DATSTA"), "20250101"}, {Code("DATEND"), "20351231"}},
                {}, 0x10);
  cell_.AddArea("RESARE", kRestricted, kRestricted, {{{cell_.AddEdge(Circle(-3200, 2800, 600, 40)), 0}}},
                {{objnam, "Old Exercise Area"}, {nobjnm, "旧演习区"}, {Code("RESTRN"), "7"},
                 {Code("DATSTA"), "20190101"}, {Code("DATEND"), "20200630"}},
                {}, 0x10);
}

void DemoCell::AddAids() {
  const int32_t objnam = Code("OBJNAM"), nobjnm = Code("NOBJNM");
  const int32_t colour = Code("COLOUR"), catlam = Code("CATLAM"), boyshp = Code("BOYSHP");
  const int32_t topshp = Code("TOPSHP");
  ExtraByte floating;
  floating.value = 1;
  int number = 1;
  for (double x : {1900.0, 2900.0, 3900.0}) {
    // Keeps the pairs 300 m inside the frame. x rises, so the first pair too far out ends the
    // loop; the harbour cell's limit of 4700 m still admits all three.
    if (x > spec_.halfWidth - 300) break;
    const std::string green = std::to_string(number++), red = std::to_string(number++);
    AddDetailPoint("BOYLAT", kStbdBuoy, kStbdBuoyPaper, At(x, 190),
                   {{objnam, "No." + green}, {nobjnm, green + "号"}, {colour, "4"}, {catlam, "2"}, {boyshp, "1"}});
    // A topmark is a feature of its own at the exact position of its buoy. Its extra byte is 1 on
    // buoys and left at the default on the beacon.
    AddDetailPoint("TOPMAR", kTopmark, kTopmark, At(x, 190), {{topshp, "1"}, {colour, "4"}}, Bytes(floating));
    AddDetailPoint("BOYLAT", kPortBuoy, kPortBuoyPaper, At(x, -190),
                   {{objnam, "No." + red}, {nobjnm, red + "号"}, {colour, "3"}, {catlam, "1"}, {boyshp, "2"}});
    AddDetailPoint("TOPMAR", kTopmark, kTopmark, At(x, -190), {{topshp, "3"}, {colour, "3"}}, Bytes(floating));
  }
  // North cardinal buoy guarding the wreck, south cardinal beacon on the rocks.
  AddDetailPoint("BOYCAR", kNorthBuoy, kNorthBuoyPaper, At(3200, 1150),
                 {{objnam, "Wreck N"}, {nobjnm, "沉船北"}, {Code("CATCAM"), "1"}, {colour, "2,6"}, {boyshp, "4"}});
  AddDetailPoint("TOPMAR", kTopmark, kTopmark, At(3200, 1150), {{topshp, "13"}, {colour, "2"}}, Bytes(floating));
  // Stands 150 m south of the rock that AddDangers puts at y = -600, as a south cardinal mark lies
  // south of its danger. The north buoy likewise is 250 m north of its wreck, so move mark and
  // danger together.
  AddDetailPoint("BCNCAR", kSouthBeacon, kSouthBeaconPaper, At(-1350, -750),
                 {{objnam, "Reef S"}, {nobjnm, "礁南"}, {Code("CATCAM"), "3"}, {colour, "6,2"}});
  ExtraByte fixed;
  AddDetailPoint("TOPMAR", kTopmark, kTopmark, At(-1350, -750), {{topshp, "14"}, {colour, "2"}}, Bytes(fixed));
  // Beacons and all-round lights on the pier heads.
  AddDetailPoint("BCNLAT", kStbdBeacon, kStbdBeaconPaper, At(1300, 180),
                 {{objnam, "North Pier"}, {nobjnm, "北堤"}, {colour, "4"}, {catlam, "2"}});
  AddDetailPoint("BCNLAT", kPortBeacon, kPortBeaconPaper, At(1300, -180),
                 {{objnam, "South Pier"}, {nobjnm, "南堤"}, {colour, "3"}, {catlam, "1"}});
  ExtraPairList alone;
  const int32_t litchr = Code("LITCHR"), sigper = Code("SIGPER"), valnmr = Code("VALNMR"), height = Code("HEIGHT");
  AddDetailPoint("LIGHTS", kLight, kLight, At(1300, 180),
                 {{colour, "4"}, {litchr, "2"}, {sigper, "4"}, {valnmr, "3"}, {height, "8"}}, Bytes(alone));
  AddDetailPoint("LIGHTS", kLight, kLight, At(1300, -180),
                 {{colour, "3"}, {litchr, "2"}, {sigper, "4"}, {valnmr, "3"}, {height, "8"}}, Bytes(alone));
  // Sectored leading light at the head of the harbour: red, white and green sectors about the
  // fairway's axis (bearings from seaward).
  const double sectors[3][2] = {{255, 267}, {267, 273}, {273, 285}};
  const char* colours[3] = {"3", "1", "4"};
  ExtraPairList sectorSet;
  for (const auto& s : sectors) sectorSet.pairs.push_back({s[0], s[1]});
  for (int i = 0; i < 3; ++i) {
    // Each sector is a light of its own at the same position, and all three carry the full set of
    // pairs.
    AddDetailPoint("LIGHTS", kLight, kLight, At(760, 0),
                   {{colour, colours[i]}, {litchr, "7"}, {sigper, "6"}, {valnmr, "9"}, {height, "12"},
                    {Code("SECTR1"), Number(sectors[i][0])}, {Code("SECTR2"), Number(sectors[i][1])},
                    {Code("CATLIT"), "4"}},
                   Bytes(sectorSet));
  }
}

void DemoCell::AddDangers() {
  const int32_t valsou = Code("VALSOU"), watlev = Code("WATLEV"), catwrk = Code("CATWRK");
  // Gives the depth of the surrounding water, rounded down to whole metres. For the wreck at
  // (3200, 900) DepthAt yields about 12.2 m, stored as 12, against the wreck's own 8.5 m.
  auto around = [this](double x, double y) {
    ExtraDepthList d;
    d.depths = {std::floor(DepthAt(x, y))};
    return Bytes(d);
  };
  AddDetailPoint("WRECKS", kWreck, kWreck, At(3200, 900), {{catwrk, "2"}, {valsou, "8.5"}, {watlev, "3"}},
                 around(3200, 900));
  AddDetailPoint("WRECKS", kWreck, kWreck, At(-3000, 1500), {{catwrk, "1"}, {watlev, "3"}}, around(-3000, 1500));
  AddDetailPoint("UWTROC", kDanger, kDanger, At(-1300, -600), {{valsou, "1.2"}, {watlev, "3"}}, around(-1300, -600));
  AddDetailPoint("UWTROC", kDanger, kDanger, At(-1250, 700), {{watlev, "4"}}, around(-1250, 700));
  AddDetailPoint("OBSTRN", kDanger, kDanger, At(2200, -900), {{valsou, "6.4"}, {watlev, "3"}}, around(2200, -900));
  AddDetailPoint("OBSTRN", kDanger, kDanger, At(2000, 1300), {{watlev, "3"}}, around(2000, 1300));
  // Added straight to the cell, so it keeps scale minimum 0, unlike the point dangers. The
  // surrounding depth is taken at one point inside the area.
  cell_.AddArea("OBSTRN", kFoulArea, kFoulArea, {Polygon({{-2700, -2300}, {-2300, -2350}, {-2250, -2050}, {-2650, -2000}})},
                {{Code("CATOBS"), "6"}, {watlev, "3"}}, around(-2500, -2200));
}

void DemoCell::AddNames() {
  const int32_t objnam = Code("OBJNAM"), nobjnm = Code("NOBJNM");
  cell_.AddPoint("SEAARE", kSeaName, kSeaNamePaper, At(2600, -1500), {{objnam, "Demo Bay"}, {nobjnm, "演示湾"}});
  cell_.AddPoint("LNDRGN", kRegionName, kRegionName, At(-250, -250), {{objnam, "Demo Hill"}, {nobjnm, "演示山"}});
  const double h = spec_.halfWidth;
  // Placed by fractions of the half width, so the notice stays in the north-west part of a cell of
  // any size: at (-2500, 4000) in the harbour cell.
  cell_.AddPoint("SEAARE", kNotice, kNotice, At(-h * 0.5, h * 0.8),
                 {{objnam, "DEMO CHART - NOT FOR NAVIGATION"}, {nobjnm, "演示海图 不可用于航行"}});
}

double DemoCell::DepthAt(double x, double y) const {
  const double rho = std::hypot(x, y) / Shape(std::atan2(y, x));
  for (int r = 0; r < 4; ++r) {
    if (rho < kRadii[r + 1]) {
      const double t = (rho - kRadii[r]) / (kRadii[r + 1] - kRadii[r]);
      return kContourDepths[r] + t * (kContourDepths[r + 1] - kContourDepths[r]);
    }
  }
  // Beyond the 20 m ring the bottom falls 4 m per kilometre and levels out at 48 m from a rho of
  // 11300. That stays under the last band's 50 m even when AddSoundings adds up to 0.4 m.
  return std::min(48.0, 20.0 + (rho - kRadii[4]) * 0.004);
}

void DemoCell::AddSoundings() {
  std::vector<std::pair<PointD, double>> soundings;
  const double step = spec_.soundingSpacing;
  const int n = int(spec_.halfWidth / step);
  for (int i = -n; i <= n; ++i) {
    for (int j = -n; j <= n; ++j) {
      // Shifts of up to 0.3 of a step break up the grid pattern and still leave neighbours in a
      // row at least 0.4 of a step apart.
      const double x = i * step + 0.3 * step * Jitter(i, j);
      const double y = j * step + 0.3 * step * Jitter(j, i);
      // Tested after the shift, which can carry a place towards or past the frame.
      if (std::fabs(x) > spec_.halfWidth - 50 || std::fabs(y) > spec_.halfWidth - 50) continue;
      const double rho = std::hypot(x, y) / Shape(std::atan2(y, x));
      if (rho < kRadii[0] + 20) continue;  // on land
      const double depth = DepthAt(x, y) + 0.4 * Jitter(i * 7, j * 13);
      soundings.push_back({At(x, y), std::round(depth * 10) / 10});
    }
  }
  cell_.AddSoundings(kSounding, soundings, {{Code("TECSOU"), "3"}});
}

bool DemoCell::Build(const std::string& folder, TestSupport::CatalogEntrySpec* entry) {
  AddRings();
  AddDepthAreas();
  AddAreasAtSea();
  AddNames();
  AddSoundings();
  if (spec_.detail) {
    AddHarbour();
    AddAids();
    AddDangers();
  } else {
    // The lighthouse light alone marks the harbour at small scale.
    ExtraPairList alone;
    cell_.AddPoint("LIGHTS", kLight, kLight, At(760, 0),
                   {{Code("COLOUR"), "1"}, {Code("LITCHR"), "2"}, {Code("SIGGRP"), "(3)"}, {Code("SIGPER"), "10"},
                    {Code("VALNMR"), "15"}, {Code("HEIGHT"), "40"}},
                   Bytes(alone));
  }
  const double h = spec_.halfWidth;
  const RectD extent{origin_.x - h, origin_.y - h, origin_.x + h, origin_.y + h};
  // The entry is filled only after the cell is written, so a failure leaves it untouched.
  if (!cell_.Write(folder + spec_.name + ".vtc", extent)) return false;
  entry->type = 0;
  entry->level = spec_.level;
  entry->x1 = extent.left;
  // In map metres the extent's top is the smaller y, so x1 and y1 give the south-west corner.
  entry->y1 = extent.top;
  entry->x2 = extent.right;
  entry->y2 = extent.bottom;
  entry->name = spec_.name;
  entry->compilationScale = spec_.compilationScale;
  std::printf("%s: %d features\n", spec_.name, cell_.FeatureCount());
  return true;
}

}  // namespace

bool WriteDemoHarbour(const std::string& folder, std::vector<TestSupport::CatalogEntrySpec>* entries) {
  static const CellSpec kCells[3] = {
      {"demo1_overview_not_for_navigation", 40000, 200000, 1, 48, 2500, 4, false},
      {"demo2_approach_not_for_navigation", 12000, 50000, 2, 120, 600, 3, true},
      {"demo3_harbour_not_for_navigation", 5000, 10000, 3, 360, 150, 2, true},
  };
  Mercator mercator;
  PointD origin;
  mercator.Forward(kOriginLon, kOriginLat, &origin.x, &origin.y);
  for (const CellSpec& spec : kCells) {
    DemoCell cell(spec, origin);
    TestSupport::CatalogEntrySpec entry;
    // Entries of cells already written stay in the list when a later cell fails.
    if (!cell.Build(folder, &entry)) return false;
    entries->push_back(entry);
  }
  return true;
}

}  // namespace Vantir::DemoChart
