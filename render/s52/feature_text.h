// The text of a TX or TE instruction for the current feature: attribute values with the national
// names and information first (when the settings ask for them), the words of the nature-of-surface
// codes, and the light description.
#pragma once

#include <string>
#include <string_view>

namespace Vantir {

class InstBS;
class InstTE;

// The text to draw for a TX or TE instruction; empty when there is nothing to show (and for any
// other instruction).
std::string FeatureText(const InstBS& instruction);
// Appends the value of one attribute of the current feature (nothing when the catalogue lacks it
// or the feature has no value for it).
void FeatureAttributeText(std::string_view acronym, std::string& out);
// Appends the English words of a NATSUR value such as "4,1" ("sand,mud").
void NatureOfSurfaceWords(std::string_view value, std::string& out);
// The text of a TE for the current feature (the shared chart-text formatter).
void FormatTextExpression(const InstTE& instruction, std::string& out);

}  // namespace Vantir
