// The ruler: a path the operator clicks on the chart, measured along rhumb lines on the engine's
// ellipsoid. Every point is labelled with its latitude and longitude, every leg with its length and
// bearing, and the last point with the total length.
//
// One process-wide path behind its own mutex: the user-interface thread changes it (clicks,
// pointer moves, the ruler mode), the ruler layer draws it with DrawRuler, which holds the mutex
// for the whole drawing.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Vantir {

class Canvas;
class Chart;
struct Viewport;

class RulerPath {
 public:
  static constexpr size_t kMaxPoints = 129;

  struct Point {
    double x, y;      // map metres
    double lon, lat;  // degrees
  };

  // Adds the map point under the screen point of the view's viewport; nothing when the path is
  // full or the point lies outside the world square.
  void AddScreenPoint(const Chart& view, int32_t x, int32_t y);
  void RemoveLast();
  void Clear();
  // Draws the path (see DrawRuler).
  void Draw(Canvas& canvas, const Viewport& viewport);

  // Readers (under the mutex).
  size_t Count();
  double TotalMetres();
  double LastLegMetres();
  double LastLegBearing();

 private:
  bool Leg(const Point& a, const Point& b, double* bearing, double* metres) const;

  std::mutex mutex_;
  std::vector<Point> points_;
  double totalMetres_ = 0;
  double lastLegMetres_ = 0;
  double lastLegBearing_ = 0;
};

// The process-wide path.
RulerPath& GetRulerPath();

// The length label: one decimal and "m" below 1000 m, else nautical miles with two decimals and "nm".
std::string RulerLengthText(double metres);
// The bearing label: the bearing with as many decimals as the length label of the same leg, and "°".
std::string RulerBearingText(double bearing, double metres);

// Adds a point at the screen position of the main chart view and asks the view to repaint.
void AddRulerPoint(int32_t x, int32_t y);
void RemoveLastRulerPoint();
void ClearRulerPoints();
// Off also clears the path.
void SetRulerMode(bool on);
bool IsRulerMode();
// Draws the process-wide path.
void DrawRuler(Canvas& canvas, const Viewport& viewport);

}  // namespace Vantir
