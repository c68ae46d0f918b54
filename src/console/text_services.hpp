#pragma once
// The small text services with which answers and keys are judged.
#include "console/text.hpp"

namespace vortanex {

// Changes exactly a-z into A-Z.
Text to_upper(const Text& text);
// Same length and the same code at every position.
bool texts_equal(const Text& a, const Text& b);
// The number at the start of an answer (0 when it has none). Ends the run with "Overflow" or
// "Type mismatch" where the number cannot be a double or its type mark does not fit.
double parse_number(const Text& text);

}  // namespace vortanex
