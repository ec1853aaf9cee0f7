// Text keys: a text shown by a widget may be a key into a process-wide table of translations
// instead of literal text. A key is a text that begins with one at sign ("@title"); it resolves to
// the table's text for the root window's language. Nothing fills the table yet, so keys resolve to
// empty strings while literal texts pass through unchanged. UI thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <variant>

namespace Vantir {

class uiWindow;

// A widget's text: a literal UTF-8 string, or a callable that returns one when the text is drawn.
using TextSource = std::variant<std::string, std::function<std::string()>>;

// Key (without its at sign) to language code to text, each map in ascending order.
using TextTranslations = std::map<std::string, std::map<std::string, std::string>>;

// The process-wide table, created empty on first use.
TextTranslations& TextTable();

// The string to draw for `source` in `window` (which may be null): literals and texts starting with
// two at signs unchanged, keys looked up for the window's language (its first language when that
// one is missing), empty for a key without window or translation.
std::string ResolveText(const uiWindow* window, const TextSource& source);

}  // namespace Vantir
