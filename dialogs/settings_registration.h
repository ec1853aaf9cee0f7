// The settings' place in the program: the toolbar's "设置" entry opens the settings panel, and the
// first start asks for the screen size. Called once by the program at start-up.
//
// UI thread only.
#pragma once

namespace Vantir {
class CCorvaneApp;
}

namespace Vantir::UI {

// Fills the toolbar's settings panel factory, keeping the other services.
void RegisterSettings();
// Gives the application the screen-size question of the first start, and the test that asks it
// again when the stored size would put the main window out of reach.
void RegisterScreenSizeQuestion(CCorvaneApp& app);

}  // namespace Vantir::UI
