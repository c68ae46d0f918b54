/*
 * Replays printer bytes on a virtual sheet and returns the pages. print_view_of decodes control
 * codes and drives a PageBuilder, which gathers codes into lines and lines into pages. A page ends
 * at a form feed, when full or when the bytes run out.
 */
#include "platform/web/print_view.hpp"

#include <cstdint>

namespace vortanex::platform::web {
namespace {

constexpr std::uint8_t backspace = 8;
constexpr std::uint8_t line_feed = 10;
constexpr std::uint8_t form_feed = 12;
constexpr std::uint8_t carriage_return = 13;
constexpr std::uint8_t escape = 27;

class PageBuilder {
 public:
  PrintedPages finish() {
    if (!line_.empty()) end_line();
    if (!page_.empty()) end_page();
    return std::move(result_);
  }

  void print(std::uint8_t code) {
    started_ = true;
    // The column never passes the line's end, so this adds one cell at most. After a backspace the
    // new code replaces the old: A, B, backspace, C leaves AC.
    if (line_.size() <= column_) line_.resize(column_ + 1, ' ');
    line_[column_++] = static_cast<char>(code);
  }
  void carriage_return() { column_ = 0; }
  void back_space() {
    if (column_ > 0) --column_;
  }
  // Line feed and form feed return to the first column as well, as on an ESC/P printer.
  void feed_line() {
    column_ = 0;
    if (started_) end_line();
  }
  void feed_page() {
    column_ = 0;
    if (!started_) return;
    if (!line_.empty()) end_line();
    end_page();
  }
  void set_page_length(int lines) {
    if (lines > 0) result_.page_length_lines = lines;
  }

 private:
  void end_line() {
    page_.push_back(std::move(line_));
    line_.clear();
    // The length may shrink in mid-page: with 40 lines held and a new length of 30, the next line
    // ends the page.
    if (static_cast<int>(page_.size()) >= result_.page_length_lines) end_page();
  }
  void end_page() {
    result_.pages.push_back(std::move(page_));
    page_.clear();
  }

  PrintedPages result_;
  std::vector<Text> page_;
  Text line_;
  std::size_t column_ = 0;
  bool started_ = false;
};

}  // namespace

PrintedPages print_view_of(std::string_view bytes) {
  PageBuilder builder;
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    const auto byte = static_cast<std::uint8_t>(bytes[index]);
    switch (byte) {
      case carriage_return: builder.carriage_return(); break;
      case line_feed: builder.feed_line(); break;
      case form_feed: builder.feed_page(); break;
      case backspace: builder.back_space(); break;
      case escape: {
        const auto argument = [&bytes](std::size_t at) -> int {
          return at < bytes.size() ? static_cast<std::uint8_t>(bytes[at]) : 0;
        };
        // ESC C NUL 11 gives 11 * 6 = 66 lines; index stops on the 11 and the loop steps past it.
        if (argument(index + 1) == 'C' && argument(index + 2) == 0 && index + 3 < bytes.size()) {
          builder.set_page_length(argument(index + 3) * lines_per_inch);
          index += 3;
        } else if (argument(index + 1) == 'C' && index + 2 < bytes.size()) {
          // ESC C NUL cut off at the end lands here, and set_page_length ignores the 0.
          builder.set_page_length(argument(index + 2));
          index += 2;
        } else {
          index += 1;
        }
        break;
      }
      default:
        if (byte >= 32) builder.print(byte);
        break;
    }
  }
  return builder.finish();
}

}  // namespace vortanex::platform::web
