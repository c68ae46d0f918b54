#pragma once
// What a page printer makes of the bytes sent to LPT1, for the browser's print view: pages of text
// lines, and the page length the set-up line asked for. Pure, so it is tested without a browser.
#include <string_view>
#include <vector>

#include "console/text.hpp"

namespace vortanex::platform::web {

constexpr int lines_per_inch = 6;

struct PrintedPages {
  int page_length_lines = 11 * lines_per_inch;
  std::vector<std::vector<Text>> pages;  // each line as code page 437 codes
};

// Carriage return, line feed, form feed and backspace move the print position (a feed returns to
// the first column too, as on an ESC/P printer); ESC C NUL n sets a
// page length of n inches and ESC C n one of n lines; any other ESC and the byte after it, and the
// other control codes, print nothing. Lines fed before the first printed character are left
// out, so the view starts at the first line of text.
PrintedPages print_view_of(std::string_view bytes);

}  // namespace vortanex::platform::web
