// UI::BkCoor: the side-shelf panel (block type 23) in which the operator edits the vertices of the
// mark being drawn or edited: the vertex list, "添加" (append clicked points), "插入" (insert them
// before the one selected vertex), "删除" (drop the selected vertices) and "修改" (move the one
// selected vertex to the latitude and longitude typed below the list; a text that does not parse, a
// latitude beyond ±90° or a longitude beyond ±180° is refused with a toast saying which and why,
// and the vertex stays where it was). Every change of the vertices is saved to the user-mark store
// at once; a refused save changes nothing and says "保存失败". Closing the panel ends editing and puts a plot list in its place.
//
// The panel owns no vertices: it reads and writes the mark-editing state. UI thread only. The
// shelf owns the panel; it is deleted at the tick after it closed itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/lists/ui_shelf.h"

namespace Vantir {
class uiEditView;
namespace UI {

class CCoordList;

class BkCoor : public uiBlock {
 public:
  static constexpr int32_t kTypeId = 23;
  static constexpr int32_t kAddId = 1, kInsertId = 2, kDeleteId = 3, kListId = 4;
  static constexpr int32_t kLatitudeEditId = 5, kLongitudeEditId = 6;
  static constexpr int32_t kLatitudeLabelId = 7, kLongitudeLabelId = 8, kModifyId = 9, kSpacerId = 10;

  BkCoor();
  // Ends mark editing.
  ~BkCoor() override;

  int32_t TypeId() const override { return kTypeId; }
  // The height of the shelf the panel is in; 120 mm elsewhere.
  float Height() const override;

  // Called with the close code when the panel closes itself.
  std::function<void(int32_t)> onClosed;

  CCoordList* VertexList() const { return list_; }
  uiEditView* LatitudeEdit() const { return latitude_; }
  uiEditView* LongitudeEdit() const { return longitude_; }

  // Highlights vertex i and shows its latitude and longitude in the two edits.
  void ShowVertex(int32_t vertex);
  // The title's close button: ends editing, puts a plot list at this panel's place (the one on
  // the shelf, or a new one) and drops this panel. Nothing when the panel is in no window.
  void Close();

  void OnAdd();
  void OnInsert();
  void OnDelete();
  void OnModify();
  void OnVertexSelected(int32_t row);

 private:
  void BuildButtons();
  void BuildEditors();
  // Saves `vertices` as the edited mark's geometry and, when the store took it, shows them.
  bool SaveVertices(const std::vector<PointD>& vertices);
  bool IsPointWithVertex() const;

  CCoordList* list_ = nullptr;
  uiEditView* latitude_ = nullptr;
  uiEditView* longitude_ = nullptr;
  int32_t closeCode_ = -1;
};

}  // namespace UI
}  // namespace Vantir
