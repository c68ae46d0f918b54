#pragma once
// What a printer makes of the bytes it is sent: the control codes and the few ESC/P commands a
// listing uses, read as a printer reads them. `PrinterLanguage` splits the bytes into what the
// printer does; `Paper` lays the printed characters out on pages (for the PDF); `text_form_of`
// keeps the characters and line ends only (the text form of a file).
//
// Understood: CR (to the start of the line), LF and VT (the next line), FF (the top of the
// next page), BS (one column back), HT (the next multiple of 8 columns), ESC "C" n (the form
// length in lines), ESC "C" NUL n (in inches), ESC "@" (reset). Any other ESC command is taken
// to be the ESC and one byte, and does nothing; the other control codes do nothing.
#include <cstdint>
#include <string>
#include <vector>

namespace vortanex::platform {

// The printer's paper: 10 characters and 6 lines to the inch, 80 columns.
constexpr int paper_columns = 80;
constexpr int lines_per_inch = 6;
constexpr int default_form_lines = 11 * lines_per_inch;

struct PrinterAction {
  enum Kind { nothing, print, carriage_return, line_feed, form_feed, backspace, tab, form_length, reset };
  Kind kind = nothing;
  std::uint8_t code = 0;  // the character of `print`
  int lines = 0;          // the form length of `form_length`, in lines
};

class PrinterLanguage {
 public:
  PrinterAction read(std::uint8_t byte);

 private:
  enum class State { text, escape, form_length, form_length_inches };
  State state_ = State::text;
};

struct PlacedCharacter {
  int line = 0;    // from 0, the top line of its page
  int column = 0;  // from 0
  std::uint8_t code = 0;
};

struct PrintedPage {
  int lines = default_form_lines;  // the form length, which is the page's height
  std::vector<PlacedCharacter> characters;
};

// Paper that starts at the top of a form, in the first column.
class Paper {
 public:
  void feed(std::uint8_t byte);
  // The pages so far; the page in progress counts when something is printed on it, or when
  // nothing at all is.
  std::vector<PrintedPage> pages() const;

 private:
  void next_line();
  void next_page();

  PrinterLanguage language_;
  std::vector<PrintedPage> finished_;
  PrintedPage current_;
  int form_lines_ = default_form_lines;
  int line_ = 0;
  int column_ = 0;
};

// Keeps what a text file holds of the bytes: the characters (code page 437, as UTF-8), a line
// feed for each line end, a form feed, a tab; the carriage returns, backspaces and ESC commands
// are left out. Fed byte by byte; what is ready to write comes back.
class TextForm {
 public:
  std::string feed(std::uint8_t byte);

 private:
  PrinterLanguage language_;
};

}  // namespace vortanex::platform
