// UI::VersionForm (view 1009): tells the operator that another version of the program is offered
// and shows the update manifest's release note ("note", wrapped character by character to the
// label's width). "更新" posts the self-update download with a copy of the manifest, says
// "开始下载,请稍候" and closes; "关闭" and the close button close. A manifest without a note shows an
// empty note.
//
// UI thread only. The form belongs to the root window from its push to its pop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/core/ui_form.h"

namespace Vantir {
class Canvas;
class uiWindow;
}

namespace Vantir::UI {

class TextView;

inline constexpr int32_t kVersionFormId = 1009;
inline constexpr int32_t kVersionUpdateId = 1;
inline constexpr int32_t kVersionCloseId = 2;
inline constexpr int32_t kVersionNoteId = 3;
inline constexpr char kDownloadStartedText[] = "开始下载,请稍候";

// The lines a text breaks into when each line takes characters while `fits` says its text is not
// wider than the width; every line takes at least one character, so nothing is lost and the
// breaking always ends.
std::vector<std::string> BreakByCharacters(const std::string& text,
                                           const std::function<bool(const std::string&)>& fits);

class VersionForm : public uiForm {
 public:
  explicit VersionForm(nlohmann::json manifest);
  ~VersionForm() override;

  TextView* NoteView = nullptr;
  // What "更新" starts with the window and the manifest: the download task. Replaceable (tests).
  std::function<void(uiWindow* window, const nlohmann::json& manifest)> StartDownload;

  // How often the note was broken into lines (it is broken again only for another width or size).
  int32_t NoteLayouts() const { return noteLayouts_; }

 private:
  void DrawNote(Canvas* canvas);
  void Update(const nlohmann::json& manifest);
  void Close();

  std::vector<std::string> noteLines_;
  float noteWidth_ = -1;
  float noteFont_ = -1;
  int32_t noteLayouts_ = 0;
};

// Pushes the form for the manifest on the window (the update check's opener); nothing without a
// window.
void ShowVersionForm(uiWindow* window, const nlohmann::json& manifest);

}  // namespace Vantir::UI
