// Hands the single-ship playback panel to the main toolbar's "历史回放" entry. The program calls
// RegisterShipPlayback once, before the main window opens.
#pragma once

namespace Vantir::UI {

void RegisterShipPlayback();

}  // namespace Vantir::UI
