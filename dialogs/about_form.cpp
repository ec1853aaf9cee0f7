// The user agreement and about form: reading the agreement document, the form's views, the rows
// that grow to their text and the footer.
#include "dialogs/about_form.h"

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/app_config.h"
#include "app/map_view.h"
#include "app/quit_request.h"
#include "app/update_check.h"
#include "foundation/resource.h"
#include "foundation/sqlite_base.h"
#include "foundation/text_convert.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "render/canvas/image.h"
#include "render/canvas/resource_image_cache.h"
#include "ui/forms/dialog_frame.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/core/gesture_recognizers.h"
#include "ui/core/measure_canvas.h"
#include "ui/lists/ui_head_tail.h"
#include "ui/lists/ui_view_list.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// Builds the form from a list of paragraph styles, read from the embedded JSON or taken from the
// built-in text. Build sizes the form to the screen and adds title, footer, buttons and a list
// with one row per style. Row heights are not known at that point: each row starts very low, and
// DrawParagraph measures its text on first drawing, enlarges it and asks the list to reload. The
// buttons end in Close, except for refusing, which only requests the program's end.
constexpr float kMaxWidthMm = 180;
constexpr float kMaxHeightMm = 200;
constexpr float kFooterHeightMm = 10;
constexpr float kFooterGapMm = 1.5f;
constexpr float kButtonWidthMm = 20;
constexpr float kButtonHeightMm = 6;
constexpr float kButtonInsetMm = 5;
constexpr float kAboutButtonGapMm = 3;
constexpr float kButtonBottomMm = 3;
constexpr float kListInsetMm = 2;
constexpr float kListBottomMm = 12;
// Low enough that ordinary text exceeds it and triggers the growth, but not zero: DrawParagraph
// leaves an empty frame before measuring, so such a row would never grow.
constexpr float kRowStartMm = 1;
constexpr float kRowPaddingMm = 1.5f;
constexpr float kLogoHeightMm = 6;
constexpr float kLogoInsetMm = 2;
constexpr float kTitleGapMm = 1;
constexpr float kButtonTextScale = 0.45f;
constexpr Color kFormFill{75, 73, 59, 200};
constexpr Color kLightText{255, 255, 255, 232};
constexpr const char* kInitedKey = "inited";
constexpr const char* kProductLine = "Corvane — 船舶监控系统";

using Json = nlohmann::json;

// Turns the document's word into the code kept in ParagraphStyle. An unknown word keeps the
// current value, so a misspelling falls back to the default.
int32_t HAlignOf(const std::string& word, int32_t current) {
  if (word == "left") return 3;
  if (word == "center") return 1;
  if (word == "right") return 2;
  return current;
}

int32_t VAlignOf(const std::string& word, int32_t current) {
  if (word == "top") return 3;
  if (word == "middle") return 2;
  if (word == "bottom") return 1;
  return current;
}

::Vantir::Color ColourOf(const std::string& text) {
  // An empty colour text means opaque white, unlike a missing "color" key, which leaves the
  // style's default colour.
  if (text.empty()) return ::Vantir::Color{255, 255, 255, 255};
  std::string bytes;
  HexToBytes(text, bytes);
  // Exactly three bytes are required, red, green and blue, and alpha is then set to 255. Any other
  // length gives the default colour.
  if (bytes.size() != 3) return ::Vantir::Color{};
  return ::Vantir::Color{uint8_t(bytes[0]), uint8_t(bytes[1]), uint8_t(bytes[2]), 255};
}

// One style object; a value of the wrong type throws the JSON library's type error.
ParagraphStyle ReadStyle(const Json& v) {
  ParagraphStyle s;
  // An entry that is not an object still yields a style with default values and no text, so it
  // keeps its place in the list.
  if (!v.is_object()) return s;
  // Only the font size tolerates a wrong type, by keeping 20. The other keys throw, which makes
  // ReadAgreementDocument reject the whole document.
  if (auto it = v.find("fontsize"); it != v.end() && it->is_number()) s.FontSize = it->get<float>();
  // Only the exact string "yes" turns bold on. A JSON true is not a string and throws.
  if (auto it = v.find("bold"); it != v.end()) s.Bold = it->get<std::string>() == "yes";
  if (auto it = v.find("color"); it != v.end()) s.Color = ColourOf(it->get<std::string>());
  if (auto it = v.find("halign"); it != v.end()) s.HAlign = HAlignOf(it->get<std::string>(), s.HAlign);
  if (auto it = v.find("valign"); it != v.end()) s.VAlign = VAlignOf(it->get<std::string>(), s.VAlign);
  if (auto it = v.find("text"); it != v.end()) s.Text = it->get<std::string>();
  return s;
}

// The text shown when the embedded document cannot be read.
std::vector<ParagraphStyle> BuiltInStyles() {
  const ::Vantir::Color white{255, 255, 255, 255};
  // The values are positional in the member order of ParagraphStyle: size, bold, colour,
  // horizontal and vertical alignment, text. Reordering those members would silently change their
  // meaning.
  return {
      ParagraphStyle{30, true, white, 1, 2, "Corvane 船舶监控系统用户须知"},
      ParagraphStyle{20, false, white, 3, 2,
                     "本程序显示的海图及在线底图仅供监控和参考，不得用于航行；"
                     "船舶位置和报警等信息来自 AIS "
                     "和服务器数据，可能延迟或有误，不能代替值班人员的观察和判断。"},
  };
}

// Codes other than 1 and 2 draw as leading, which covers the default 3.
Canvas::TextAlign CanvasAlign(int32_t hAlign) {
  if (hAlign == 1) return Canvas::TextAlign::kCentre;
  return hAlign == 2 ? Canvas::TextAlign::kTrailing : Canvas::TextAlign::kLeading;
}

Canvas::TextVAlign CanvasVAlign(int32_t vAlign) {
  if (vAlign == 2) return Canvas::TextVAlign::kCentre;
  return vAlign == 1 ? Canvas::TextVAlign::kBottom : Canvas::TextVAlign::kTop;
}

// A row of the text list: grows once to its text the first time it is drawn too short for it.
void DrawParagraph(const ParagraphStyle& style, uiView* row, Canvas* canvas) {
  const RectF r = row->Frame();
  if (r.Width() <= 0 || r.Height() <= 0) return;
  canvas->SetTextAlign(CanvasAlign(style.HAlign));
  canvas->SetTextVAlign(CanvasVAlign(style.VAlign));
  canvas->SetTextColor(style.Color);
  canvas->SetSingleLine(false);
  // Font, alignment and line mode are set before measuring, so that the measured height is the one
  // the drawing below needs.
  canvas->SetFont("Consolas", style.FontSize, {.italic = false, .bold = style.Bold});
  const RectF measured = canvas->MeasureTextInRect(r, style.Text, Canvas::MeasureWidth::kBox);
  auto* list = static_cast<uiViewList*>(ListOfView(row));
  // The flag is set only when a row grows, so a row that fits is checked again on each draw, while
  // a grown one is left alone. This keeps resizing and reloading from repeating endlessly.
  if (list && !row->properties.value(kInitedKey, false) && measured.Height() > r.Height()) {
    const float mm = measured.Height() * ViewUnitScale(list) + kRowPaddingMm;
    list->SetItemSize(row, LayoutLength::Mm(mm));
    // The new height takes effect with the later reload. This pass still draws into the old, short
    // frame.
    list->ReloadLater();
    row->properties[kInitedKey] = true;
  }
  canvas->DrawTextInRect(r, style.Text);
}

void DrawFooter(uiView* footer, Canvas* canvas) {
  const RectF f = footer->Frame();
  if (f.Width() <= 0 || f.Height() <= 0) return;
  Image* logo = ResourceImageCache::Instance().GetImage(kLogoImageId);
  // Without a usable logo the footer stays empty, product line included, because the text is
  // placed from the logo's right edge. The height test also guards the division below.
  if (!logo || logo->Width() <= 0 || logo->Height() <= 0) return;
  // Pixels per millimetre: 0.25 mm pixels give 4, so the logo is 24 pixels high and an image of
  // 300 by 100 becomes 72 wide.
  const float px = 1 / GetPixelSizeMm();
  const float h = kLogoHeightMm * px;
  const float w = h * float(logo->Width()) / float(logo->Height());
  const float top = (f.top + f.bottom - h) / 2;
  const RectF dest{f.left + kLogoInsetMm * px, top, f.left + kLogoInsetMm * px + w, top + h};
  canvas->DrawImage(logo, dest, RectI{0, 0, logo->Width(), logo->Height()}, 1.0f);
  const RectF line{dest.right + kTitleGapMm * px, f.top, f.right, f.bottom};
  canvas->SetTextColor(kLightText);
  // Half the footer's height: 10 mm at 4 pixels per millimetre is 40 pixels, giving a 20 pixel
  // font.
  canvas->SetFont("Consolas", line.Height() / 2, {.italic = false, .bold = true});
  canvas->DrawAlignedText(std::string(kProductLine) + " v" + GetAppVersion(), line,
                          {.align = Canvas::TextAlign::kLeading,
                           .vAlign = Canvas::TextVAlign::kCentre,
                           .boxed = true,
                           .singleLine = true});
}

// The caller holds the new button until it hands it to the pack with AddView.
TextView* MakeButton(int32_t id, const char* text) {
  TextView* b = MakeDialogButton(id, text);
  b->TextScale = kButtonTextScale;
  b->BackColor = kFormFill;
  return b;
}

// A button `kButtonWidthMm` wide and `kButtonHeightMm` high on the form's bottom row, its right
// edge `rightInsetMm` inside the form's right edge.
void PlaceBottomRight(uiView* b, float rightInsetMm) {
  // The first argument picks the view's own point, 1 being its right edge, and LayoutRef(0, 1) the
  // form's right edge. Negative offsets move inwards.
  b->SetXAnchor1(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-rightInsetMm)));
  b->SetXSize(SizeAnchor(LayoutLength::Mm(kButtonWidthMm)));
  b->SetYAnchor1(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-kButtonBottomMm)));
  b->SetYSize(SizeAnchor(LayoutLength::Mm(kButtonHeightMm)));
}

}  // namespace

bool ReadAgreementDocument(std::string_view text, std::vector<ParagraphStyle>* out) {
  out->clear();
  // Filled apart from `out`, so an error in a late paragraph leaves no half-read list behind.
  std::vector<ParagraphStyle> styles;
  try {
    const Json doc = Json::parse(text);
    if (doc.is_object()) {
      if (auto it = doc.find("title"); it != doc.end()) styles.push_back(ReadStyle(*it));
      // A "paragraph" that is not an array is passed over without an error.
      if (auto it = doc.find("paragraph"); it != doc.end() && it->is_array())
        for (const Json& p : *it) styles.push_back(ReadStyle(p));
    }
  } catch (const Json::exception&) {
    // The library's base exception covers both malformed JSON and the type errors thrown by
    // ReadStyle.
    return false;
  }
  *out = std::move(styles);
  // Valid JSON without a title or paragraphs also succeeds, with an empty list, so callers must
  // test for that separately.
  return true;
}

std::vector<ParagraphStyle> AgreementStyles() {
  ResourceBlock block;
  std::vector<ParagraphStyle> styles;
  // The order matters: the block is read only after it has loaded, and a document that parses but
  // holds no styles falls through to the built-in text.
  if (LoadModuleResource(&block, nullptr, u"IDR_VANTIR_README", u"VANTIR_RES") &&
      ReadAgreementDocument(std::string_view(reinterpret_cast<const char*>(block.Data()), size_t(block.Size())),
                            &styles) &&
      !styles.empty())
    return styles;
  return BuiltInStyles();
}

AboutForm::AboutForm(int32_t mode) : AboutForm(mode, AgreementStyles()) {}

AboutForm::AboutForm(int32_t mode, std::vector<ParagraphStyle> styles)
    : uiForm(kAboutFormId), Mode(mode), Styles(styles.empty() ? BuiltInStyles() : std::move(styles)) {
  // Set before Build, but looked up only when the button is clicked, so a replacement assigned
  // after construction takes effect.
  StartUpdateCheck = [](uiWindow* window) {
    if (window) CheckForUpdate(window, GetAppVersion());
  };
  Build();
}

AboutForm::~AboutForm() = default;

void AboutForm::Build() {
  int screenW = 0, screenH = 0;
  GetScreenResolution(&screenW, &screenH);
  const float pixelMm = GetPixelSizeMm();
  // Without a reachable screen the form takes its full size.
  const float widthMm = screenW > 0 ? std::min(kMaxWidthMm, screenW * pixelMm) : kMaxWidthMm;
  // The smaller of limit and screen wins: 1080 pixels of 0.15 mm are 162 mm, so the form is 162 mm
  // high instead of 200.
  const float heightMm = screenH > 0 ? std::min(kMaxHeightMm, screenH * pixelMm) : kMaxHeightMm;
  // Ties the form's own middle to the middle of its container. The vertical anchor does the same.
  SetXAnchor1(PointAnchor(0.5f, LayoutRef(0, 0.5f)));
  SetXSize(SizeAnchor(LayoutLength::Mm(widthMm)));
  SetYAnchor1(PointAnchor(0.5f, LayoutRef(0, 0.5f)));
  SetYSize(SizeAnchor(LayoutLength::Mm(heightMm)));
  Pack().Root()->onDraw = [](uiView* v, Canvas* canvas) {
    canvas->SetFillColor(kFormFill);
    canvas->DrawRect(v->Frame(), Canvas::DrawMode::kFill);
  };
  AddTitleBar();
  AddFooter();
  if (Mode == kAgreement) AddAgreementButtons();
  AddTextList();
  if (Mode == kAbout) AddUpdateButton();
}

void AboutForm::AddTitleBar() {
  auto* title = new FormTitle;
  title->Text = Mode == kAbout ? "关于" : "用户须知";
  // The agreement has no close button, so it can be left only by answering it.
  title->ShowClose = Mode == kAbout;
  Pack().AddView(title);
  title->CreateButtons();
  title->OnClose = [this] { Close(); };
}

void AboutForm::AddFooter() {
  auto* footer = new TextView(kAboutFooterId);
  footer->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  footer->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  // The footer covers 1.5 to 11.5 mm above the form's lower edge, and the list ends at 12 mm. The
  // bottom buttons, at 3 to 9 mm, share the footer's band on the right, so changing one of these
  // sizes affects the others.
  footer->SetYAnchor1(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-kFooterGapMm)));
  footer->SetYSize(SizeAnchor(LayoutLength::Mm(kFooterHeightMm)));
  footer->onDraw = DrawFooter;
  Pack().AddView(footer);
}

void AboutForm::AddAgreementButtons() {
  TextView* refuse = MakeButton(kAboutRefuseId, "拒绝");
  PlaceBottomRight(refuse, kButtonInsetMm);
  // Stores nothing and leaves the form on screen while the program ends.
  refuse->onClick = [](uiView*, float, float) { RequestQuit(); };
  Pack().AddView(refuse);

  TextView* agree = MakeButton(kAboutAgreeId, "同意");
  // Placed relative to the refuse button by its id: that one spans 5 to 25 mm from the right edge,
  // this one 28 to 48 mm.
  agree->SetXAnchor1(PointAnchor(1, LayoutRef(kAboutRefuseId, 0), LayoutLength::Mm(-kAboutButtonGapMm)));
  agree->SetXSize(SizeAnchor(LayoutLength::Mm(kButtonWidthMm)));
  agree->SetYAnchor1(PointAnchor(0.5f, LayoutRef(kAboutRefuseId, 0.5f)));
  agree->SetYSize(SizeAnchor(LayoutLength::Mm(kButtonHeightMm)));
  agree->onClick = [this](uiView*, float, float) {
    SqliteBase& db = GetConfigDb();
    // The answer is stored before Close, which deletes the form. With the database closed nothing
    // is written and the form still goes away.
    if (db.IsOpen()) db.SetConfigBool(ConfigKey::kAgreement, true);
    Close();
  };
  Pack().AddView(agree);
}

void AboutForm::AddTextList() {
  auto* list = new uiViewList(kAboutTextListId);
  list->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Mm(kListInsetMm)));
  list->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-kListInsetMm)));
  // The list starts at the lower edge of the title bar, found by its id.
  list->SetYAnchor1(PointAnchor(0, LayoutRef(kFormTitleId, 1)));
  list->SetYAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-kListBottomMm)));
  list->head = std::make_shared<uiHeadTail>();
  list->tail = std::make_shared<uiHeadTail>();
  for (const ParagraphStyle& style : Styles) {
    auto* row = new uiView;
    row->properties[kInitedKey] = false;
    FillPackRoot(row);
    // The style is captured by value, so a row does not depend on the Styles vector, and later
    // changes to that vector do not reach it.
    row->onDraw = [style](uiView* v, Canvas* canvas) { DrawParagraph(style, v, canvas); };
    list->AppendItem(row, LayoutLength::Mm(kRowStartMm));
  }
  Pack().AddView(list);
}

void AboutForm::AddUpdateButton() {
  TextView* update = MakeButton(kAboutUpdateId, "版本更新");
  PlaceBottomRight(update, kButtonInsetMm);
  update->onClick = [this](uiView*, float, float) {
    // Runs before Close because the window is obtained through the form, which the pop deletes.
    // The test is needed since calling an empty std::function throws.
    if (StartUpdateCheck) StartUpdateCheck(GetWindow());
    Close();
  };
  Pack().AddView(update);
}

void AboutForm::Close() {
  // The pop deletes this form: nothing of it is touched afterwards.
  if (uiWindow* window = GetWindow()) window->PopForm();
}

AboutForm* ShowAboutForm(uiWindow* window, int32_t mode) {
  if (!window) return nullptr;
  auto* form = new AboutForm(mode);
  if (!window->PushForm(form, kDialogMaskColor, false)) {
    // A refused push leaves the form with this function, so it is deleted here. After a successful
    // push the window owns it, and the returned pointer is valid only until the pop.
    delete form;
    return nullptr;
  }
  return form;
}

}  // namespace Vantir::UI
