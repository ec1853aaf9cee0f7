// S-52 vector commands to library strokes.
#include "tools/pslib/vector_commands.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace PslGen {

namespace {

using Vantir::SkBrush;
using Vantir::SkPath;
using Vantir::SkPen;
using Vantir::SkSC;

// Interprets a semicolon-separated command string and appends the resulting strokes to a list. Run
// splits the string and Command carries out each piece against shared state: current point,
// colour, width, transparency and polygon mode. Outside polygon mode, lines and arcs gather in one
// pending path, line_, which FlushLine moves to the output before the pen changes or a circle, dot
// or symbol call is added. In polygon mode the points go to rings_ instead, and FP or EP later
// turns them into a filled or outlined path.
struct Pt {
  int x = 0, y = 0;
};

// A closed outline of the polygon buffer: points, or a circle.
struct Ring {
  std::vector<Pt> points;
  bool circle = false;
  Pt centre;
  int radius = 0;
};

// Limits to the 16-bit range instead of wrapping: 40000 becomes 32767, not a negative coordinate.
int16_t C16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Reads comma-separated integers and stops at the first text that is not a number, keeping what
// was read: "10,20,x" gives 10 and 20.
std::vector<int> Numbers(const std::string& text) {
  std::vector<int> out;
  size_t i = 0;
  while (i < text.size()) {
    char* end = nullptr;
    long v = std::strtol(text.c_str() + i, &end, 10);
    if (end == text.c_str() + i) break;
    out.push_back(static_cast<int>(v));
    i = static_cast<size_t>(end - text.c_str());
    if (i < text.size() && text[i] == ',') ++i;
  }
  return out;
}

class Converter {
 public:
  Converter(const std::map<char, std::string>& colours, Vantir::StrokeList& out) : colours_(colours), out_(out) {}

  // Stops at the first command that fails; strokes already appended stay in the output, while a
  // pending line is dropped.
  bool Run(const std::string& commands, std::string& error) {
    size_t start = 0;
    while (start < commands.size()) {
      size_t end = commands.find(';', start);
      // The last command needs no semicolon: start then moves past the end of the string and the
      // loop finishes.
      if (end == std::string::npos) end = commands.size();
      std::string cmd = commands.substr(start, end - start);
      start = end + 1;
      if (cmd.size() < 2) continue;
      std::string op = cmd.substr(0, 2);
      std::string arg = cmd.substr(2);
      if (!Command(op, arg, error)) return false;
    }
    FlushLine();
    return true;
  }

 private:
  bool Command(const std::string& op, const std::string& arg, std::string& error) {
    if (op == "SP") {
      // The pending path took its colour and width when it was created, so it has to go out before
      // either changes.
      FlushLine();
      auto it = arg.empty() ? colours_.end() : colours_.find(arg[0]);
      if (it == colours_.end()) return error = "unknown colour letter in SP" + arg, false;
      colour_ = it->second;
    } else if (op == "SW") {
      FlushLine();
      width_ = arg.empty() ? 1 : std::atoi(arg.c_str());
    } else if (op == "ST") {
      int t = std::atoi(arg.c_str());
      // Level 0 is opaque, 1 gives 192, 2 gives 128 and anything higher 64. No flush is needed,
      // since the pending line has no brush and NewPath gives alpha_ to brushes only.
      alpha_ = static_cast<uint8_t>(t <= 0 ? 255 : t == 1 ? 192 : t == 2 ? 128 : 64);
    } else if (op == "PU") {
      std::vector<int> n = Numbers(arg);
      if (n.size() < 2) return true;
      // Only the last pair counts: PU10,20,30,40 leaves the pen at (30, 40).
      cur_ = Pt{n[n.size() - 2], n[n.size() - 1]};
      // Makes the next segment write its own move, so separate figures drawn with the same pen can
      // share one path.
      figureOpen_ = false;
      if (polygonMode_) NewRing();
    } else if (op == "PD") {
      std::vector<int> n = Numbers(arg);
      if (n.empty()) return Dot();
      for (size_t i = 0; i + 1 < n.size(); i += 2) LineTo(Pt{n[i], n[i + 1]});
    } else if (op == "CI") {
      int r = std::atoi(arg.c_str());
      if (polygonMode_) {
        Ring ring;
        ring.circle = true;
        ring.centre = cur_;
        ring.radius = r;
        rings_.push_back(ring);
        // The circle is complete in itself; points that follow need a ring of their own, starting
        // at its centre.
        NewRing();
      } else {
        // Strokes paint in list order, so the lines drawn before the circle must be listed before
        // it.
        FlushLine();
        auto path = NewPath(true, false);
        path->opcodes = {Vantir::kOpEllipse};
        path->coordinates = {C16(cur_.x - r), C16(cur_.y - r), C16(cur_.x + r), C16(cur_.y + r)};
        out_.push_back(std::move(path));
      }
    } else if (op == "PM") {
      int mode = std::atoi(arg.c_str());
      if (mode == 0) {
        FlushLine();
        rings_.clear();
        polygonMode_ = true;
        NewRing();
      } else if (mode == 1) {
        NewRing();
      } else {
        // Ends the collecting but keeps rings_, so that FP and EP can both use the same polygon;
        // only PM0 empties it.
        polygonMode_ = false;
      }
    } else if (op == "FP" || op == "EP") {
      EmitPolygon(op == "FP");
    } else if (op == "AA") {
      std::vector<int> n = Numbers(arg);
      if (n.size() < 3) return error = "AA needs centre and angle", false;
      Arc(Pt{n[0], n[1]}, n[2]);
    } else if (op == "SC") {
      FlushLine();
      auto call = std::make_unique<SkSC>();
      call->atX = C16(cur_.x);
      call->atY = C16(cur_.y);
      // The name ends at the first comma; without one, find returns npos and substr takes the
      // whole argument.
      call->symbolName = arg.substr(0, arg.find(','));
      out_.push_back(std::move(call));
    } else {
      return error = "unknown vector command " + op, false;
    }
    return true;
  }

  // Copies the colour, width and alpha in force at the time of the call; later changes do not
  // reach a path already made.
  std::unique_ptr<SkPath> NewPath(bool withPen, bool withBrush) {
    auto path = std::make_unique<SkPath>();
    if (withPen) {
      path->pen = std::make_unique<SkPen>();
      path->pen->colour = colour_;
      path->pen->width = PenWidthFromS52(width_);
      path->pen->cap = 1;
      path->pen->join = 0;
    }
    if (withBrush) {
      path->brush = std::make_unique<SkBrush>();
      path->brush->colour = colour_;
      path->brush->alpha = alpha_;
    }
    return path;
  }

  // Starts a ring at the current point, which the caller must have updated already. A last ring
  // holding a single point is reused: PM0 at (0, 0) followed by PU10,10 leaves one ring that
  // starts at (10, 10).
  void NewRing() {
    if (!rings_.empty() && !rings_.back().circle && rings_.back().points.size() <= 1) rings_.back().points.clear();
    else rings_.push_back(Ring{});
    rings_.back().points.push_back(cur_);
  }

  void LineTo(Pt p) {
    if (polygonMode_) {
      if (rings_.empty() || rings_.back().circle) NewRing();
      rings_.back().points.push_back(p);
      cur_ = p;
      return;
    }
    // Created at the first segment rather than at pen-up, so it takes the pen settings valid when
    // drawing starts.
    if (!line_) line_ = NewPath(true, false);
    if (!figureOpen_) {
      line_->opcodes.push_back(Vantir::kOpMove);
      line_->coordinates.push_back(C16(cur_.x));
      line_->coordinates.push_back(C16(cur_.y));
      figureOpen_ = true;
      lineCountAt_ = SIZE_MAX;
    }
    // Consecutive segments share one "L" opcode while its count byte allows.
    if (lineCountAt_ == SIZE_MAX || line_->opcodes[lineCountAt_] == 255) {
      line_->opcodes.push_back(Vantir::kOpLine);
      line_->opcodes.push_back(0);
      lineCountAt_ = line_->opcodes.size() - 1;
    }
    ++line_->opcodes[lineCountAt_];
    line_->coordinates.push_back(C16(p.x));
    line_->coordinates.push_back(C16(p.y));
    cur_ = p;
  }

  // A pen-down without coordinates marks a dot the size of the pen.
  bool Dot() {
    if (polygonMode_) return true;
    FlushLine();
    // Half a pen width: one width unit is 0.32 mm, or 32 coordinate units, so width 2 gives radius
    // 32 and a dot 0.64 mm across.
    int r = std::max(1, width_ * 16);
    auto path = NewPath(false, false);
    path->brush = std::make_unique<SkBrush>();
    path->brush->colour = colour_;
    path->opcodes = {Vantir::kOpEllipse};
    path->coordinates = {C16(cur_.x - r), C16(cur_.y - r), C16(cur_.x + r), C16(cur_.y + r)};
    out_.push_back(std::move(path));
    return true;
  }

  // Arc around `centre` from the current point, `degrees` positive counter-clockwise in a y-up frame
  // (so clockwise on the screen, where y grows downward).
  void Arc(Pt centre, int degrees) {
    double r = std::hypot(cur_.x - centre.x, cur_.y - centre.y);
    double a0 = std::atan2(cur_.y - centre.y, cur_.x - centre.x);
    if (polygonMode_ || r < 1) {
      // Polygon rings hold only points, so the arc becomes chords of about 10 degrees: 90 degrees
      // gives 9 chords. A radius below one unit takes this way too.
      int steps = std::max(1, std::abs(degrees) / 10);
      for (int i = 1; i <= steps; ++i) {
        double a = a0 + degrees * (3.14159265358979323846 / 180.0) * i / steps;
        LineTo(Pt{static_cast<int>(std::lround(centre.x + r * std::cos(a))),
                  static_cast<int>(std::lround(centre.y + r * std::sin(a)))});
      }
      return;
    }
    int left = degrees;
    while (left != 0) {
      // An arc command stores just its end and radius, so a full circle in one piece would end
      // where it starts and have no definite centre. Pieces of at most a half turn avoid that: 270
      // degrees becomes 180 and 90.
      int step = std::clamp(left, -180, 180);
      left -= step;
      double a = a0 + step * (3.14159265358979323846 / 180.0);
      Pt end{static_cast<int>(std::lround(centre.x + r * std::cos(a))),
             static_cast<int>(std::lround(centre.y + r * std::sin(a)))};
      if (!line_) line_ = NewPath(true, false);
      if (!figureOpen_) {
        line_->opcodes.push_back(Vantir::kOpMove);
        line_->coordinates.push_back(C16(cur_.x));
        line_->coordinates.push_back(C16(cur_.y));
        figureOpen_ = true;
      }
      // Positive angles turn clockwise on the screen (ccw flag 0).
      line_->opcodes.insert(line_->opcodes.end(), {Vantir::kOpArc, 0, static_cast<uint8_t>(step < 0 ? 1 : 0)});
      line_->coordinates.insert(line_->coordinates.end(), {C16(end.x), C16(end.y), C16(static_cast<int>(std::lround(r)))});
      // A line after the arc must open a new run; adding to the count before the arc would mix up
      // the coordinates of both.
      lineCountAt_ = SIZE_MAX;
      cur_ = end;
      // Goes on from the exact angle, not from the rounded end point, so rounding does not build
      // up over the pieces.
      a0 = a;
    }
  }

  // Puts the whole buffer into one path, with only a brush for a fill and only a pen for an
  // outline. An empty buffer adds no stroke.
  void EmitPolygon(bool fill) {
    auto path = NewPath(!fill, fill);
    for (const Ring& ring : rings_) {
      if (ring.circle) {
        path->opcodes.push_back(Vantir::kOpEllipse);
        path->coordinates.insert(path->coordinates.end(),
                                 {C16(ring.centre.x - ring.radius), C16(ring.centre.y - ring.radius),
                                  C16(ring.centre.x + ring.radius), C16(ring.centre.y + ring.radius)});
        continue;
      }
      // Skips the lone start point that NewRing leaves behind after a circle or a final pen-up.
      if (ring.points.size() < 2) continue;
      path->opcodes.push_back(Vantir::kOpMove);
      path->coordinates.push_back(C16(ring.points[0].x));
      path->coordinates.push_back(C16(ring.points[0].y));
      size_t i = 1;
      while (i < ring.points.size()) {
        size_t n = std::min<size_t>(255, ring.points.size() - i);
        path->opcodes.push_back(Vantir::kOpLine);
        path->opcodes.push_back(static_cast<uint8_t>(n));
        for (size_t k = 0; k < n; ++k, ++i) {
          path->coordinates.push_back(C16(ring.points[i].x));
          path->coordinates.push_back(C16(ring.points[i].y));
        }
      }
      path->opcodes.push_back(Vantir::kOpClose);
    }
    if (!path->opcodes.empty()) out_.push_back(std::move(path));
  }

  // Ends the pending path, if there is one, and clears the figure state with it, since
  // lineCountAt_ points into that path's opcodes.
  void FlushLine() {
    if (line_ && !line_->opcodes.empty()) out_.push_back(std::move(line_));
    line_.reset();
    figureOpen_ = false;
    lineCountAt_ = SIZE_MAX;
  }

  // The map and the output list are held by reference and must outlive the converter.
  const std::map<char, std::string>& colours_;
  Vantir::StrokeList& out_;
  std::string colour_ = "CHBLK";
  int width_ = 1;
  uint8_t alpha_ = 255;
  Pt cur_;
  bool polygonMode_ = false;
  std::vector<Ring> rings_;
  std::unique_ptr<SkPath> line_;
  bool figureOpen_ = false;
  // Position in line_'s opcodes of the count byte of the open line run, or SIZE_MAX when the next
  // segment must start one.
  size_t lineCountAt_ = SIZE_MAX;
};

}  // namespace

uint8_t PenWidthFromS52(int sw) {
  // Width 1 gives 1.6, rounded to 2; width 3 gives 4.8, rounded to 5. Zero and negative widths
  // count as 1.
  int w = static_cast<int>(std::lround(std::max(sw, 1) * 0.32 / 0.2));
  return static_cast<uint8_t>(std::clamp(w, 1, 255));
}

bool ConvertVectorCommands(const std::string& commands, const std::map<char, std::string>& colours,
                           Vantir::StrokeList& out, std::string& error) {
  Converter converter(colours, out);
  return converter.Run(commands, error);
}

}  // namespace PslGen
