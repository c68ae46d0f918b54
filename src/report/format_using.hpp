#pragma once
// Report line templates: literal text with numeric fields of "#" and ".".
#include <initializer_list>
#include <span>
#include <string_view>

#include "console/text.hpp"

namespace vortanex {

using UsingTemplate = std::string_view;

// Fills the template's fields from left to right with the values; no line end.
Text format_using(UsingTemplate line_template, std::span<const double> values);

inline Text format_using(UsingTemplate line_template, std::initializer_list<double> values) {
  return format_using(line_template, std::span<const double>(values.begin(), values.size()));
}

}  // namespace vortanex
