// The toolbar's registered services.
#include "dialogs/toolbar_services.h"

namespace Vantir::UI {

namespace {
// Keeps the single set of toolbar services, built on first use and replaced as a whole by the
// setter.
ToolbarServices& Services() {
  static ToolbarServices services;
  return services;
}
}  // namespace

void SetToolbarServices(ToolbarServices services) { Services() = std::move(services); }

const ToolbarServices& GetToolbarServices() { return Services(); }

}  // namespace Vantir::UI
