/*
 * Folds and compares texts code by code; codes outside a to z pass through unchanged.
 */
#include "console/text_services.hpp"

namespace vortanex {

Text to_upper(const Text& text) {
  Text upper = text;
  for (char& code : upper) {
    if (code >= 'a' && code <= 'z') code = static_cast<char>(code - 'a' + 'A');
  }
  return upper;
}

bool texts_equal(const Text& a, const Text& b) { return a == b; }

}  // namespace vortanex
