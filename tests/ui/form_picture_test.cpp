// A laid-out form drawn whole: a modal form with a title bar, labels and two text fields (one of
// them being edited, with a selection and its caret) over a tinted mask and a toast, painted by
// the host into its picture. Pixels are probed; with CORVANE_PNG_OUT set the picture is also
// written there as a PNG to look at.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/ui/host_fixture.h"
#include "ui/host/edit_control.h"
#include "ui/host/edit_view.h"
#include "ui/core/ui_form.h"

namespace Vantir::UiTest {
namespace {

using FormPictureTest = HostTest;

constexpr Color kTitleBlue{36, 84, 150, 255};
constexpr Color kFormBack{245, 246, 248, 255};

uiView* Label(uiPack& pack, const std::string& text, const RectF& r) {
  auto* v = new uiView;
  PlaceAt(v, r);
  v->onDraw = [text](uiView* view, Canvas* c) {
    c->SetFont(std::string(), 16);
    c->SetTextColor(Color{40, 40, 40, 255});
    c->DrawAlignedText(text, view->Frame(), {.vAlign = Canvas::TextVAlign::kCentre});
  };
  pack.AddView(v);
  return v;
}

TEST_F(FormPictureTest, ModalFormWithFieldsIsDrawnInPlace) {
  auto* chart = Add(RectF{0, 0, 800, 600});
  chart->onDraw = FillWith(Color{170, 205, 230, 255});

  auto* form = new uiForm;
  form->onDrawBelow = [](uiView* v, Canvas* c) {
    c->SetFillColor(kFormBack);
    c->DrawRect(v->Frame(), Canvas::DrawMode::kFill);
  };
  form->MakeDraggableAt(420, 240, PointF{190, 150}, LayoutLength::kPixels);
  ASSERT_NE(root().PushForm(form, Color{0, 0, 0, 90}, false), nullptr);
  uiPack& pack = form->Pack();
  auto* title = new uiView;
  title->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  title->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  title->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  title->SetYSize(SizeAnchor(LayoutLength::Mm(8)));
  title->onDraw = [](uiView* v, Canvas* c) {
    c->SetFillColor(kTitleBlue);
    c->DrawRect(v->Frame(), Canvas::DrawMode::kFill);
    c->SetFont(std::string(), 18, {.bold = true});
    c->SetTextColor(Color{255, 255, 255, 255});
    RectF r = v->Frame();
    r.Grow(12, 0, 0, 0);
    c->DrawAlignedText("新建监控区域", r, {.vAlign = Canvas::TextVAlign::kCentre});
  };
  pack.AddView(title);
  Label(pack, "名称", RectF{16, 60, 90, 92});
  Label(pack, "报警距离", RectF{16, 110, 110, 142});
  auto* name = new uiEditView;
  PlaceAt(name, RectF{120, 60, 400, 92});
  name->SetText("锚地 North anchorage");
  pack.AddView(name);
  auto* distance = new uiEditView;
  PlaceAt(distance, RectF{120, 110, 260, 142});
  distance->digitsOnly = true;
  distance->SetText("500");
  distance->backColor = Color{255, 252, 230, 255};
  pack.AddView(distance);
  root().Layout();
  root().ShowToastText("已保存", 3000);
  clock.Advance(10);
  root().Tick();

  Click(190 + 300, 150 + 76);  // into the name field: editing starts with the caret at the end
  CVantirEdit* edit = GetNativeEdit(&root(), false, false);
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(name->IsEditing());
  host.OnKeyDown(0x25, false, true);  // shift+left five times selects "orage"
  for (int i = 0; i < 4; ++i) host.OnKeyDown(0x25, false, true);

  host.OnPaint();
  cairo_surface_t* picture = host.GetCanvas().WindowSurface();
  ASSERT_NE(picture, nullptr);
  if (const char* out = std::getenv("CORVANE_PNG_OUT")) cairo_surface_write_to_png(picture, out);

  auto at = [picture](int x, int y) { return SurfacePixel(picture, x, y); };
  EXPECT_EQ(at(200 + 400, 160), kTitleBlue);     // title bar right end (under the mask, above it: none)
  EXPECT_EQ(at(190 + 410, 150 + 230), kFormBack);  // form background, bottom right
  const Color tinted = at(20, 20);                 // the chart under the mask is darker
  EXPECT_LT(tinted.b, 230);
  EXPECT_GT(tinted.b, 120);
  EXPECT_EQ(at(190 + 250, 150 + 138), (Color{255, 252, 230, 255}));  // the digits field's own fill
  // The selection of the edited field is highlighted inside the control's rectangle.
  const RectI r = edit->ClientRect();
  bool highlighted = false;
  for (int x = r.left; x < r.right; ++x) highlighted |= at(x, (r.top + r.bottom) / 2) == Color{173, 214, 255, 255};
  EXPECT_TRUE(highlighted);
}

}  // namespace
}  // namespace Vantir::UiTest
