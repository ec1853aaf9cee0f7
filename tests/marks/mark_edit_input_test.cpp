// Mark editing driven by simulated pointer input against a real "usermark.lst": appending,
// inserting, dragging a vertex, a circle by its centre and a second point, picking marks, and every
// failed save (a trigger aborting the write) undone on the screen with "保存失败".
#include "marks/mark_edit_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "chartdata/viewport.h"
#include "marks/mark_edit_state.h"
#include "tests/marks/marks_test_env.h"

namespace Vantir {
namespace {

using MarksTest::MarkFolder;

class MarkEditInputTest : public MarkFolder {
 protected:
  void SetUp() override {
    MarkFolder::SetUp();
    MarkEditState::Instance().Reset();
    view_.screenWidth = 400;
    view_.screenHeight = 300;
    view_.FitRect(RectD{0, 0, 4000, 3000}, 1.0);  // 10 m a pixel
    feedback_.toast = [this](const std::string& text) { toasts_.push_back(text); };
    feedback_.showVertex = [this](int32_t v) { shown_.push_back(v); };
    feedback_.pickMark = [this] { ++picks_; };
  }
  void TearDown() override {
    MarkEditState::Instance().Reset();
    MarkFolder::TearDown();
  }
  // A new stored mark being edited from scratch, as the add-plot form leaves it.
  int32_t NewEdited(uint8_t kind) {
    const std::string style = kind == kMarkPoint ? "陆标" : kind == kMarkArea ? "默认面" : "实线";
    UserMark m;
    m.kind = kind;
    const int32_t id = UserMarkStore::Instance().Add(m, &style);
    EXPECT_GT(id, 0);
    MarkEditState& s = MarkEditState::Instance();
    s.Reset();
    s.editing = true;
    s.editedMarkId = id;
    s.kind = kind;
    s.addMode = MarkEditState::kAddAppend;
    return id;
  }
  // A click whose press was at map metres (x, y).
  bool ClickAt(double x, double y) { return MarkEditClick(PointD{x, y}, feedback_); }
  static std::vector<PointI> Stored(int32_t id) { return UserMarkStore::Instance().FindById(id)->vertices; }
  static std::vector<PointI> Cm(std::initializer_list<PointD> metres) {
    std::vector<PointI> out;
    for (const PointD& p : metres) out.push_back(PointI{RoundToInt32(p.x * 100), RoundToInt32(p.y * 100)});
    return out;
  }
  PointF ScreenOf(double x, double y) const {
    double sx, sy;
    view_.MapToScreenD(x, y, &sx, &sy);
    return PointF{float(sx), float(sy)};
  }
  void FailWrites() { Exec("CREATE TRIGGER fail BEFORE UPDATE ON \"Default\" BEGIN SELECT RAISE(ABORT,'injected'); END"); }
  void AllowWrites() { Exec("DROP TRIGGER fail"); }

  Viewport view_;
  MarkEditFeedback feedback_;
  std::vector<std::string> toasts_;
  std::vector<int32_t> shown_;
  int picks_ = 0;
};

TEST_F(MarkEditInputTest, AppendingAndInsertingSaveEachClick) {
  const int32_t id = NewEdited(kMarkLine);
  ASSERT_TRUE(ClickAt(100, 100));
  ASSERT_TRUE(ClickAt(2000, 100));
  ASSERT_TRUE(ClickAt(2000, 2000));
  EXPECT_EQ(Stored(id), Cm({{100, 100}, {2000, 100}, {2000, 2000}}));
  EXPECT_EQ(shown_, (std::vector<int32_t>{0, 1, 2}));

  MarkEditState& s = MarkEditState::Instance();
  s.addMode = MarkEditState::kAddInsert;
  s.selectedVertices = {1};
  ASSERT_TRUE(ClickAt(1000, 500));
  EXPECT_EQ(Stored(id), Cm({{100, 100}, {1000, 500}, {2000, 100}, {2000, 2000}}));
  EXPECT_TRUE(toasts_.empty());
  // Two selected vertices: nothing to insert before, so the click picks instead.
  s.selectedVertices = {0, 2};
  ASSERT_TRUE(ClickAt(1500, 500));
  EXPECT_EQ(picks_, 1);
  EXPECT_EQ(Stored(id).size(), 4u);
}

TEST_F(MarkEditInputTest, AFailedSaveIsUndoneOnTheScreen) {
  const int32_t id = NewEdited(kMarkArea);
  ASSERT_TRUE(ClickAt(100, 100));
  ASSERT_TRUE(ClickAt(900, 100));
  FailWrites();
  ASSERT_TRUE(ClickAt(900, 900));
  EXPECT_EQ(toasts_, std::vector<std::string>{"保存失败"});
  EXPECT_EQ(MarkEditState::Instance().vertices.size(), 2u);  // the third vertex is gone again
  EXPECT_EQ(Stored(id), Cm({{100, 100}, {900, 100}}));
  AllowWrites();
  ASSERT_TRUE(ClickAt(900, 900));
  EXPECT_EQ(Stored(id).size(), 3u);
}

TEST_F(MarkEditInputTest, DraggingAVertexSavesItOnceAndAFailedDragPutsItBack) {
  const int32_t id = NewEdited(kMarkLine);
  ASSERT_TRUE(ClickAt(500, 500));
  ASSERT_TRUE(ClickAt(1500, 500));
  MarkEditState& s = MarkEditState::Instance();
  s.addMode = MarkEditState::kAddNone;
  shown_.clear();

  // Press on vertex 1, move, release elsewhere.
  const PointF on = ScreenOf(1500, 500);
  const int32_t pressed = MarkEditPointerDown(view_, on.x + 3, on.y - 2);  // within 1.5 mm (7.5 px)
  ASSERT_EQ(pressed, 1);
  EXPECT_EQ(s.highlightedVertex, 1);
  MarkEditVertexDragged();
  EXPECT_EQ(s.addMode, MarkEditState::kAddMoving);
  MarkEditPointerUp(pressed, PointD{1500, 1500}, feedback_);
  EXPECT_EQ(Stored(id), Cm({{500, 500}, {1500, 1500}}));
  EXPECT_EQ(s.addMode, MarkEditState::kAddNone);
  EXPECT_EQ(shown_, std::vector<int32_t>{1});

  // A press and release without moving only shows the vertex.
  const int64_t lastBefore = UserMarkStore::Instance().FindById(id)->last;
  const PointF first = ScreenOf(500, 500);
  ASSERT_EQ(MarkEditPointerDown(view_, first.x, first.y), 0);
  MarkEditPointerUp(0, PointD{3000, 3000}, feedback_);
  EXPECT_EQ(Stored(id), Cm({{500, 500}, {1500, 1500}}));
  EXPECT_EQ(UserMarkStore::Instance().FindById(id)->last, lastBefore);
  EXPECT_EQ(shown_.back(), 0);

  // A failed save leaves the vertex where it was, on the screen and in the file.
  FailWrites();
  ASSERT_EQ(MarkEditPointerDown(view_, first.x, first.y), 0);
  MarkEditVertexDragged();
  MarkEditPointerUp(0, PointD{100, 2500}, feedback_);
  EXPECT_EQ(toasts_, std::vector<std::string>{"保存失败"});
  EXPECT_EQ(s.vertices[0].x, 500);
  EXPECT_EQ(s.vertices[0].y, 500);
  EXPECT_EQ(Stored(id), Cm({{500, 500}, {1500, 1500}}));

  // Nowhere near a vertex, and while appending, a press picks nothing.
  EXPECT_EQ(MarkEditPointerDown(view_, 300, 20), -1);
  s.addMode = MarkEditState::kAddAppend;
  EXPECT_EQ(MarkEditPointerDown(view_, first.x, first.y), -1);
}

TEST_F(MarkEditInputTest, ACircleByItsCentreAndASecondPoint) {
  const int32_t id = NewEdited(kMarkCircle);
  MarkEditState& s = MarkEditState::Instance();
  ASSERT_TRUE(ClickAt(2000, 1500));
  EXPECT_EQ(Stored(id), Cm({{2000, 1500}}));
  EXPECT_EQ(UserMarkStore::Instance().FindById(id)->radius, 0);

  // A failed radius save: the circle keeps no radius, in memory or on the screen, and can be tried again.
  FailWrites();
  ASSERT_TRUE(ClickAt(2300, 1900));
  EXPECT_EQ(toasts_, std::vector<std::string>{"保存失败"});
  EXPECT_EQ(UserMarkStore::Instance().FindById(id)->radius, 0);
  EXPECT_EQ(s.vertices.size(), 1u);
  EXPECT_EQ(s.addMode, MarkEditState::kAddAppend);
  AllowWrites();

  ASSERT_TRUE(ClickAt(2300, 1900));  // 500 m from the centre
  EXPECT_EQ(UserMarkStore::Instance().FindById(id)->radius, 50000);
  EXPECT_EQ(Stored(id), Cm({{2000, 1500}}));
  EXPECT_EQ(s.vertices.size(), 1u);
  EXPECT_EQ(s.addMode, MarkEditState::kAddNone);
  ASSERT_TRUE(ClickAt(100, 100));  // a third click adds nothing: it picks
  EXPECT_EQ(picks_, 1);

  // The circle is picked anywhere inside its disc, a point mark over it first.
  const std::string style = "陆标";
  UserMark point;
  point.kind = kMarkPoint;
  const int32_t top = UserMarkStore::Instance().Add(point, &style);
  ASSERT_TRUE(UserMarkStore::Instance().UpdateGeometry(top, Cm({{2100, 1500}}), 0));
  const PointF inside = ScreenOf(2000, 1200);
  EXPECT_EQ(FindMarkAt(view_, inside.x, inside.y), id);
  const PointF onPoint = ScreenOf(2100, 1500);
  EXPECT_EQ(FindMarkAt(view_, onPoint.x, onPoint.y), top);
  const PointF outside = ScreenOf(2000, 900);
  EXPECT_EQ(FindMarkAt(view_, outside.x, outside.y), -1);
}

TEST_F(MarkEditInputTest, ClicksOutsideEditingOrOutsideTheWorld) {
  EXPECT_FALSE(ClickAt(100, 100));  // not editing: the click is someone else's
  const int32_t id = NewEdited(kMarkPoint);
  ASSERT_TRUE(ClickAt(-3e7, 100));
  EXPECT_EQ(toasts_, std::vector<std::string>{"超出世界范围"});
  EXPECT_TRUE(Stored(id).empty());
  ASSERT_TRUE(ClickAt(100, 100));
  ASSERT_TRUE(ClickAt(200, 100));  // a point takes one vertex: this ends adding
  EXPECT_EQ(Stored(id), Cm({{100, 100}}));
  EXPECT_EQ(MarkEditState::Instance().addMode, MarkEditState::kAddNone);

  EXPECT_TRUE(EndMarkEditing());
  EXPECT_FALSE(MarkEditState::Instance().editing);
  EXPECT_FALSE(EndMarkEditing());
  EXPECT_TRUE(StartEditingMark(id));
  EXPECT_EQ(MarkEditState::Instance().editedMarkId, id);
  EXPECT_EQ(MarkEditState::Instance().kind, kMarkPoint);
  ASSERT_EQ(MarkEditState::Instance().vertices.size(), 1u);
  EXPECT_EQ(MarkEditState::Instance().vertices[0].x, 100);
  EXPECT_FALSE(StartEditingMark(9999));
}

}  // namespace
}  // namespace Vantir
