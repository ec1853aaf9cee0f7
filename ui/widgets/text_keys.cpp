// Resolving widget texts that are keys into the translation table.
#include "ui/widgets/text_keys.h"

#include "ui/core/ui_window.h"

namespace Vantir {

namespace {

// Turns a widget's text source into the string to draw: the source is read or called first, and
// only a result that is a key goes on to the translation table.
std::string TextOf(const TextSource& source) {
  if (const auto* literal = std::get_if<std::string>(&source)) return *literal;
  const auto& make = std::get<std::function<std::string()>>(source);
  // Calling an empty std::function throws, so an unset callable counts as empty text.
  return make ? make() : std::string();
}

// "@title" is a key and "@@title" is literal; a lone "@" is a key with an empty name.
bool IsKey(const std::string& text) { return text.size() >= 1 && text[0] == '@' && (text.size() < 2 || text[1] != '@'); }

}  // namespace

TextTranslations& TextTable() {
  static TextTranslations table;
  return table;
}

std::string ResolveText(const uiWindow* window, const TextSource& source) {
  std::string text = TextOf(source);
  if (!IsKey(text)) return text;
  if (!window) return std::string();
  const TextTranslations& table = TextTable();
  auto entry = table.find(text.substr(1));
  // Ruling out an empty language map here is what allows the fallback below to use its first
  // entry.
  if (entry == table.end() || entry->second.empty()) return std::string();
  auto language = entry->second.find(window->languageCode);
  return language != entry->second.end() ? language->second : entry->second.begin()->second;
}

}  // namespace Vantir
