/*
 * Turns a printer's byte stream into placed characters on pages, or into plain text.
 * PrinterLanguage is a small state machine that gives one action per byte; Paper and TextForm each
 * own one and act on its results, Paper by moving a line and column position and TextForm by
 * returning the text to write.
 */
#include "platform/posix/printer_paper.hpp"

#include <algorithm>
#include <utility>

#include "platform/shared/cp437.hpp"

namespace vortanex::platform {
namespace {

constexpr std::uint8_t escape = 27;
constexpr int tab_stop = 8;
constexpr int longest_form_inches = 22;
constexpr int longest_form_lines = 127;

}  // namespace

// The state lasts between calls, so a command may arrive in pieces; its unfinished bytes give the
// action `nothing`.
PrinterAction PrinterLanguage::read(std::uint8_t byte) {
  switch (state_) {
    case State::escape:
      state_ = State::text;
      if (byte == 'C') state_ = State::form_length;
      if (byte == '@') return {PrinterAction::reset};
      return {};
    case State::form_length:
      state_ = State::text;
      if (byte == 0) {
        // A zero announces a length in inches in the next byte: ESC "C" 0 11 gives 11 * 6 = 66
        // lines.
        state_ = State::form_length_inches;
        return {};
      }
      if (byte > longest_form_lines) return {};
      return {PrinterAction::form_length, 0, byte};
    case State::form_length_inches:
      state_ = State::text;
      if (byte == 0 || byte > longest_form_inches) return {};
      return {PrinterAction::form_length, 0, byte * lines_per_inch};
    case State::text: break;
  }
  switch (byte) {
    case escape: state_ = State::escape; return {};
    case 13: return {PrinterAction::carriage_return};
    case 10:
    case 11: return {PrinterAction::line_feed};
    case 12: return {PrinterAction::form_feed};
    case 8: return {PrinterAction::backspace};
    case 9: return {PrinterAction::tab};
    default: break;
  }
  // Codes from 128 up are printed too, as characters of the code page.
  if (byte < 32) return {};
  return {PrinterAction::print, byte};
}

void Paper::feed(std::uint8_t byte) {
  const PrinterAction action = language_.read(byte);
  switch (action.kind) {
    case PrinterAction::print:
      // A full line is printed and the paper fed, as a printer does.
      if (column_ >= paper_columns) {
        column_ = 0;
        next_line();
      }
      // A space only moves the column, so a page of nothing but spaces counts as empty in pages().
      if (action.code != ' ') current_.characters.push_back({line_, column_, action.code});
      ++column_;
      break;
    case PrinterAction::carriage_return: column_ = 0; break;
    case PrinterAction::line_feed: next_line(); break;
    case PrinterAction::form_feed:
      column_ = 0;
      next_page();
      break;
    case PrinterAction::backspace:
      if (column_ > 0) --column_;
      break;
    // Moves on even from a tab stop: column 3 goes to 8, 8 to 16, and 77 stops at 80.
    case PrinterAction::tab: column_ = std::min(paper_columns, (column_ / tab_stop + 1) * tab_stop); break;
    case PrinterAction::form_length:
      form_lines_ = action.lines;
      current_.lines = form_lines_;
      if (line_ >= form_lines_) next_page();
      break;
    case PrinterAction::reset:
      form_lines_ = default_form_lines;
      current_.lines = form_lines_;
      break;
    case PrinterAction::nothing: break;
  }
}

// The column stays as it is, since only a carriage return, a form feed or a wrap sets it to 0.
void Paper::next_line() {
  if (++line_ >= form_lines_) next_page();
}

void Paper::next_page() {
  finished_.push_back(std::move(current_));
  current_ = PrintedPage{form_lines_, {}};
  line_ = 0;
}

std::vector<PrintedPage> Paper::pages() const {
  std::vector<PrintedPage> pages = finished_;
  // A listing that ends with a form feed therefore gets no blank last page.
  if (!current_.characters.empty() || pages.empty()) pages.push_back(current_);
  return pages;
}

std::string TextForm::feed(std::uint8_t byte) {
  const PrinterAction action = language_.read(byte);
  switch (action.kind) {
    case PrinterAction::print: return std::string(cp437_to_utf8(action.code));
    case PrinterAction::line_feed: return "\n";
    case PrinterAction::form_feed: return "\f";
    case PrinterAction::tab: return "\t";
    default: return {};
  }
}

}  // namespace vortanex::platform
