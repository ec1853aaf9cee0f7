// The common dialogs as the rest of the program opens them (ShowConfirm, now in the toolkit), and
// the registration that gives the main toolbar its confirmation service.
// UI thread only; the window owns the forms it is given.
#pragma once

#include <functional>
#include <string>

#include "ui/forms/confirm_form.h"  // ShowConfirm

namespace Vantir {

// Fills the toolbar's confirmation service with ShowConfirm (two buttons). Once at start-up.
void RegisterCommonDialogs();

}  // namespace Vantir
