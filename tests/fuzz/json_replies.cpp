// Feeds the readers of JSON documents from the services and the program's own settings: the first
// byte picks the reader, the rest is the document text. Readers that take text parse it themselves;
// the others get what the program's own parse gives them (text that is not JSON is dropped there).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>
#include "app/search_history.h"
#include "app/update_check.h"
#include "ais/ship_static_lookup.h"
#include "foundation/china_offset.h"
#include "marks/user_mark.h"
#include "net/http_client.h"
#include "net/pilot_plan.h"
#include "net/service_config.h"
#include "presentation/mark_styles.h"
#include "services/monitored_area.h"
#include "services/polled_tables.h"
#include "services/search_task.h"
#include "fuzz_library.h"
#include "allocation_bound.h"

namespace {

// The readers' bound (allocation_bound.h). The readers take the document as a parsed JSON value: an empty
// array or object of two or three bytes, or a nesting level of one byte, becomes a value with its
// container, 20 to 60 bytes. Measured 46 per byte at the most (a polygon list of empty polygons).
constexpr FuzzBound::Ratios kBound{.single = 16, .held = 64};

// The pilot-plan document is read into items of 320 bytes, room for all of them taken at once: an item
// of ten bytes, {"imo":0} and its comma, costs 32 bytes per byte in that one allocation besides the 17
// of its parsed JSON. Measured 49.0 per byte held and 32.0 for the largest allocation (16,385 and
// 65,537 such items); lists of empty pilot names ("", three bytes each) 38.3 and 10.7.
constexpr uint8_t kPilotPlanPick = 8;
constexpr FuzzBound::Ratios kPilotPlanBound{.single = 32, .held = 49};

// A reply as ParseShipQueryReply sees it: status 200 and a length that matches the body.
class Reply : public Vantir::HttpCli {
 public:
  explicit Reply(size_t length) {
    status_ = 200;
    contentLength_ = int32_t(length);
  }
  void Execute() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1 << 20)) return 0;
  FuzzLibrary::Get();
  const uint8_t pick = data[0] % 13;
  const FuzzBound::Scope bound(size, pick == kPilotPlanPick ? kPilotPlanBound : kBound);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (pick) {
    case 0: Vantir::OnServiceConfigDownloaded(text, "fuzz", 200); return 0;
    case 1: Vantir::JudgeUpdateManifest(200, text, "fuzz", "1.0.0.0"); return 0;
    case 2: (void)Vantir::OP::ReadSearchReply(text); return 0;
    case 3: {
      Vantir::UserMark mark;
      Vantir::ReadMarkDocument(text, &mark);
      return 0;
    }
    case 4: {
      Vantir::SearchHistory history;
      Vantir::SearchHistoryFromJson(history, text);
      return 0;
    }
    case 5: Vantir::ParseShipQueryReply(text, Reply(text.size())); return 0;
    case 6: (void)Vantir::LoadOffsetExcludeRects(text); return 0;
    case 7: {
      Vantir::MarkStyleCatalog catalog(uint8_t(1 + data[0] / 13 % 3));
      catalog.Load(text, FuzzLibrary::Get());
      return 0;
    }
    default: break;
  }
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return 0;
  switch (pick) {
    case kPilotPlanPick: {
      Vantir::PilotPlanSpace plan;
      plan.FromJson(doc);
      break;
    }
    case 9: {
      Vantir::FeatureDocument areas;
      if (areas.Parse(doc)) {
        nlohmann::json written;
        areas.Write(written);
      }
      break;
    }
    case 10: Vantir::ParseRuleMatches(doc); break;
    case 11: Vantir::ParseShipGroups(doc); break;
    default: Vantir::ParseTidalCurrents(doc); break;
  }
  return 0;
}
