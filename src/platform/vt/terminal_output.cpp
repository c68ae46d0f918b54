#include "platform/vt/terminal_output.hpp"

#include <algorithm>
#include <utility>

#include "platform/shared/cp437.hpp"

namespace vortanex::platform {
namespace {

bool is_blank(std::uint8_t code) { return code == 32 || code == 0; }

int foreground_of(const Cell& cell) { return cell.attribute & 0x0F; }

// Two cells look alike when they show the same glyph in the same colour; a blank has no colour.
bool looks_alike(const Cell& a, const Cell& b) {
  if (is_blank(a.code) && is_blank(b.code)) return true;
  return a.code == b.code && foreground_of(a) == foreground_of(b);
}

// DECSCUSR: blinking block and blinking underline, as the PC's cursor blinks.
constexpr int blinking_block_style = 1;
constexpr int blinking_underline_style = 3;
constexpr int default_cursor_style = 0;

}  // namespace

bool can_draw(const TerminalCapabilities& capabilities) {
  return capabilities.move_cursor && !capabilities.move_cursor(0, 0).empty() &&
         !capabilities.clear_screen.empty();
}

int terminal_colour_of(int pc_colour) {
  const int c = pc_colour & 0x0F;
  return (c & 0b1010) | ((c & 0b0001) << 2) | ((c & 0b0100) >> 2);
}

TerminalOutput::TerminalOutput(TerminalCapabilities capabilities) : caps_(std::move(capabilities)) {
  // A cursor that could not be shown again in its normal form is never hidden or changed.
  if (caps_.show_cursor.empty()) {
    caps_.hide_cursor.clear();
    caps_.very_visible_cursor.clear();
  }
}

void TerminalOutput::set_terminal_size(int rows, int columns, bool measured) {
  terminal_rows_ = rows;
  terminal_columns_ = columns;
  size_measured_ = measured;
}

void TerminalOutput::forget_shown() {
  shown_.reset();
  cursor_ = CursorPlace{};
  pen_colour_.reset();
}

std::string TerminalOutput::parameterised(const std::function<std::string(int)>& capability, RenderedCache& cache,
                                          int value) {
  const auto index = static_cast<std::size_t>(value);
  if (index < cache.size() && cache[index].length <= cache[index].bytes.size()) {
    return std::string(cache[index].bytes.data(), cache[index].length);
  }
  std::string rendered = capability(value);
  if (index < 256 && rendered.size() <= Rendered{}.bytes.size()) {
    if (cache.size() <= index) cache.resize(index + 1);
    std::copy(rendered.begin(), rendered.end(), cache[index].bytes.begin());
    cache[index].length = static_cast<std::uint8_t>(rendered.size());
  }
  return rendered;
}

std::string TerminalOutput::cursor_address(int row, int column) {
  if (!caps_.move_cursor) return {};
  if (row == 0 && column == 0) {
    if (!home_address_) home_address_ = caps_.move_cursor(0, 0);
    return *home_address_;
  }
  return caps_.move_cursor(row, column);
}

std::optional<std::string> TerminalOutput::rewritten(int row, int from, int to, std::size_t limit) const {
  if (static_cast<std::size_t>(to - from) >= limit) return std::nullopt;  // a byte a cell at the least
  std::string cells;
  const auto& shown_row = (*shown_)[static_cast<std::size_t>(row)];
  for (int column = from; column < to; ++column) {
    const Cell& cell = shown_row[static_cast<std::size_t>(column)];
    if (is_blank(cell.code)) {
      cells += ' ';
    } else if (foreground_of(cell) == pen_colour_) {
      cells += cp437_to_utf8(cell.code);
    } else {
      return std::nullopt;  // it would need a colour change
    }
    if (cells.size() >= limit) return std::nullopt;
  }
  return cells;
}

// The shortest of the candidate moves offered to it. A candidate of a parameterised capability is
// priced by its shortest string (the one for the smallest parameter) first, so those that cannot
// win are never rendered.
class TerminalOutput::MoveChoice {
 public:
  void consider(std::string candidate) {
    if (!best_ || candidate.size() < best_->size()) best_ = std::move(candidate);
  }
  // Whether a candidate of at least this many bytes could still win.
  bool worth(std::size_t at_least) const { return at_least < limit(); }
  std::size_t limit() const { return best_ ? best_->size() : std::string::npos; }
  std::string take() { return std::move(best_).value_or(std::string()); }

 private:
  std::optional<std::string> best_;
};

// Writing cells again is cheap to price, but only short runs of it are worth pricing.
constexpr std::size_t longest_rewrite = 24;

std::string TerminalOutput::cheapest_move(const CursorPlace& from, int row, int column, bool then_writes) {
  if (from.kind == CursorPlace::Kind::at && from.row == row && from.column == column) return {};
  // Most moves skip a few blanks along the row, and writing them again costs no more than the
  // cheapest any other way could: then nothing else needs pricing (it is the first candidate
  // below, and the others win only by being shorter).
  if (from.kind == CursorPlace::Kind::at && from.row == row && column > from.column && shown_) {
    if (auto cells = rewritten(row, from.column, column, longest_rewrite);
        cells && cells->size() <= fewest_bytes_of_other_moves_along(column - from.column)) {
      return std::move(*cells);
    }
  }
  MoveChoice choice;
  if (from.kind == CursorPlace::Kind::waiting_to_wrap) {
    if (row == from.row + 1 && column == 0 && then_writes && shown_) return {};  // the glyph wraps there
    consider_after_wrap(choice, from, row, column);
  } else if (from.kind == CursorPlace::Kind::at) {
    if (row == from.row) consider_along_row(choice, {}, row, from.column, column);
    if (row > from.row) consider_down_then_along(choice, from, row, column);
  }
  if (from.kind != CursorPlace::Kind::unknown && row >= from.row) consider_from_line_start(choice, from, row, column);
  consider_cursor_address(choice, row, column);
  return choice.take();
}

std::size_t TerminalOutput::fewest_bytes_of_other_moves_along(int count) {
  if (!fewest_bytes_of_jumps_) {
    // The ways whose price does not grow with the distance, each at its shortest.
    std::size_t fewest = std::string::npos;
    auto at_most = [&](std::size_t bytes) { fewest = std::min(fewest, bytes); };
    if (caps_.move_right) at_most(parameterised(caps_.move_right, cuf_cache_, 1).size());
    if (caps_.move_to_column) at_most(parameterised(caps_.move_to_column, hpa_cache_, 0).size());
    if (!caps_.carriage_return.empty()) at_most(caps_.carriage_return.size());
    if (caps_.move_cursor) at_most(cursor_address(0, 0).size());
    fewest_bytes_of_jumps_ = fewest;
  }
  if (caps_.move_right_one.empty()) return *fewest_bytes_of_jumps_;
  return std::min(*fewest_bytes_of_jumps_, caps_.move_right_one.size() * static_cast<std::size_t>(count));
}

// The next glyph would go to the start of the next row by itself: writing the cells before the
// target there again.
void TerminalOutput::consider_after_wrap(MoveChoice& choice, const CursorPlace& from, int row, int column) {
  if (row != from.row + 1 || column == 0 || !shown_) return;
  if (auto cells = rewritten(row, 0, column, longest_rewrite)) choice.consider(std::move(*cells));
}

// Line feeds down to the row, then along it from the cursor's column.
void TerminalOutput::consider_down_then_along(MoveChoice& choice, const CursorPlace& from, int row, int column) {
  if (caps_.move_down_one.empty()) return;
  std::string prefix;
  for (int step = from.row; step < row; ++step) prefix += caps_.move_down_one;
  consider_along_row(choice, prefix, row, from.column, column);
}

// A carriage return, line feeds down to the row, then along it from its first column.
void TerminalOutput::consider_from_line_start(MoveChoice& choice, const CursorPlace& from, int row, int column) {
  if (caps_.carriage_return.empty() || (row > from.row && caps_.move_down_one.empty())) return;
  std::string prefix = caps_.carriage_return;
  for (int step = from.row; step < row; ++step) prefix += caps_.move_down_one;
  consider_along_row(choice, prefix, row, 0, column);
}

void TerminalOutput::consider_cursor_address(MoveChoice& choice, int row, int column) {
  if (caps_.move_cursor && choice.worth(cursor_address(0, 0).size())) choice.consider(cursor_address(row, column));
}

// Along the row from `start` (the cursor's column there, after `prefix`) to `column`: the cells
// between written again, single steps, a parameterised step, or the column's address.
void TerminalOutput::consider_along_row(MoveChoice& choice, const std::string& prefix, int row, int start, int column) {
  if (start == column) return choice.consider(prefix);
  if (!choice.worth(prefix.size())) return;
  if (column > start) {
    if (shown_) {
      if (auto cells = rewritten(row, start, column, std::min(choice.limit() - prefix.size(), longest_rewrite))) {
        choice.consider(prefix + *cells);
      }
    }
    consider_steps(choice, prefix, caps_.move_right_one, column - start);
    consider_parameterised(choice, prefix, caps_.move_right, cuf_cache_, 1, column - start);
  } else {
    consider_steps(choice, prefix, caps_.move_left_one, start - column);
    consider_parameterised(choice, prefix, caps_.move_left, cub_cache_, 1, start - column);
  }
  consider_parameterised(choice, prefix, caps_.move_to_column, hpa_cache_, 0, column);
}

void TerminalOutput::consider_steps(MoveChoice& choice, const std::string& prefix, const std::string& step, int count) {
  if (step.empty() || !choice.worth(prefix.size() + step.size() * static_cast<std::size_t>(count))) return;
  std::string steps = prefix;
  for (int taken = 0; taken < count; ++taken) steps += step;
  choice.consider(std::move(steps));
}

void TerminalOutput::consider_parameterised(MoveChoice& choice, const std::string& prefix,
                                            const std::function<std::string(int)>& capability, RenderedCache& cache,
                                            int smallest, int value) {
  if (!capability || !choice.worth(prefix.size() + parameterised(capability, cache, smallest).size())) return;
  choice.consider(prefix + parameterised(capability, cache, value));
}

void TerminalOutput::move_to(std::string& out, int row, int column, bool then_writes) {
  out += cheapest_move(cursor_, row, column, then_writes);
  cursor_ = CursorPlace{CursorPlace::Kind::at, row, column};
}

void TerminalOutput::use_colour(std::string& out, int pc_colour) {
  if (pen_colour_ == pc_colour) return;
  const int colour = terminal_colour_of(pc_colour);
  if (caps_.colour_count >= 16 && caps_.set_foreground) {
    out += parameterised(caps_.set_foreground, setaf_cache_, colour);
  } else {
    // Eight colours or none: the bright half is shown in bold, and only sgr0 ends bold (so a
    // terminal without sgr0 gets no bold). What is already so is not sent again.
    const bool bright = colour >= 8;
    const bool has_colours = caps_.colour_count >= 8 && caps_.set_foreground;
    bool colour_kept = pen_colour_ && (terminal_colour_of(*pen_colour_) & 7) == (colour & 7);
    if (bold_ && !bright) {
      out += caps_.reset_attributes;
      bold_ = false;
      colour_kept = false;
    } else if (!bold_ && bright && !caps_.bold.empty() && !caps_.reset_attributes.empty()) {
      out += caps_.bold;
      bold_ = true;
    }
    if (has_colours && !colour_kept) out += parameterised(caps_.set_foreground, setaf_cache_, colour & 7);
  }
  pen_colour_ = pc_colour;
}

void TerminalOutput::write_cell(std::string& out, int row, int column, const Cell& cell) {
  const bool scrolls_terminal = caps_.last_column_wraps_at_once && row == terminal_rows_ - 1 &&
                                column == terminal_columns_ - 1;
  if (scrolls_terminal && (caps_.auto_margins_off.empty() || caps_.auto_margins_on.empty())) {
    return;  // the bottom-right cell cannot be written on this terminal without scrolling it
  }
  if (cursor_.kind != CursorPlace::Kind::at || cursor_.row != row || cursor_.column != column) {
    move_to(out, row, column, true);
  }
  if (!is_blank(cell.code) && pen_colour_ != foreground_of(cell)) use_colour(out, foreground_of(cell));
  if (scrolls_terminal) out += caps_.auto_margins_off;
  out += cp437_to_utf8(cell.code);
  if (scrolls_terminal) out += caps_.auto_margins_on;
  cursor_ = place_after_writing(row, column);
}

TerminalOutput::CursorPlace TerminalOutput::place_after_writing(int row, int column) const {
  if (column + 1 < screen_columns) return CursorPlace{CursorPlace::Kind::at, row, column + 1};
  // After the grid's last column, only a terminal whose size is known for sure has the cursor
  // where it can be told: beyond the column on a wider one, waiting to wrap on one as wide.
  if (size_measured_ && column + 1 < terminal_columns_) return CursorPlace{CursorPlace::Kind::at, row, column + 1};
  if (size_measured_ && caps_.last_column_waits_to_wrap && row + 1 < terminal_rows_) {
    return CursorPlace{CursorPlace::Kind::waiting_to_wrap, row, column};
  }
  return CursorPlace{};  // after the last column, where the cursor stands differs
}

void TerminalOutput::blank_cells(std::string& out, int row, int first, int last, int run_end, int next_change) {
  auto& shown_row = (*shown_)[static_cast<std::size_t>(row)];
  const CursorPlace at_first{CursorPlace::Kind::at, row, first};
  auto then_to_next = [&](const CursorPlace& from) {
    return next_change < screen_columns ? cheapest_move(from, row, next_change, true).size() : 0;
  };

  // Each changed cell written as a blank, with the cheapest moves over the unchanged ones.
  std::string spaces;
  CursorPlace place = cursor_;
  bool spaces_possible = true;
  for (int column = first; column <= last; ++column) {
    if (looks_alike(shown_row[static_cast<std::size_t>(column)], Cell{32, 7})) continue;
    if (caps_.last_column_wraps_at_once && row == terminal_rows_ - 1 && column == terminal_columns_ - 1) {
      spaces_possible = false;  // a blank in the bottom-right cell would scroll this terminal
    }
    spaces += cheapest_move(place, row, column, true);
    spaces += ' ';
    place = place_after_writing(row, column);
  }
  std::size_t spaces_cost = spaces_possible ? spaces.size() + then_to_next(place) : std::string::npos;

  const std::string to_first = cheapest_move(cursor_, row, first, false);
  std::size_t erase_cost = std::string::npos;
  const std::string* erase = nullptr;
  if (run_end == screen_columns && !caps_.erase_to_line_end.empty()) {
    erase = &caps_.erase_to_line_end;
    erase_cost = to_first.size() + erase->size();
  }
  std::string characters;
  if (caps_.erase_characters) {
    characters = parameterised(caps_.erase_characters, ech_cache_, last - first + 1);
    const std::size_t cost = to_first.size() + characters.size() + then_to_next(at_first);
    if (cost < erase_cost) {
      erase = &characters;
      erase_cost = cost;
    }
  }

  if (erase != nullptr && erase_cost < spaces_cost) {
    out += to_first;
    out += *erase;
    cursor_ = at_first;
    const int erased_end = erase == &caps_.erase_to_line_end ? screen_columns : last + 1;
    for (int column = first; column < erased_end; ++column) shown_row[static_cast<std::size_t>(column)] = Cell{32, 7};
    return;
  }
  for (int column = first; column <= last; ++column) {
    Cell& shown = shown_row[static_cast<std::size_t>(column)];
    if (looks_alike(shown, Cell{32, 7})) continue;
    write_cell(out, row, column, Cell{32, 7});
    shown = Cell{32, 7};
  }
}

void TerminalOutput::set_mark(std::string& out, CursorMark mark) {
  if (shown_mark_ == mark) return;
  switch (mark) {
    case CursorMark::hidden:
      out += caps_.hide_cursor;
      break;
    case CursorMark::underline:
      out += caps_.show_cursor;
      if (caps_.set_cursor_style) {
        out += caps_.set_cursor_style(blinking_underline_style);
        cursor_style_changed_ = true;
      }
      break;
    case CursorMark::half_block:
      if (caps_.set_cursor_style) {
        out += caps_.show_cursor;
        out += caps_.set_cursor_style(blinking_block_style);
        cursor_style_changed_ = true;
      } else if (!caps_.very_visible_cursor.empty()) {
        out += caps_.very_visible_cursor;
      } else {
        out += caps_.show_cursor;
      }
      break;
  }
  shown_mark_ = mark;
}

TerminalOutput::Pen TerminalOutput::pen() const { return {cursor_, pen_colour_, bold_}; }

void TerminalOutput::restore(const Pen& pen) {
  cursor_ = pen.cursor;
  pen_colour_ = pen.colour;
  bold_ = pen.bold;
}

// The changed cells of the row from `from` on. With `look_ahead`, a run of blanks that ends short
// of the row's end may also be erased to the row's end (el) with what stands after it written
// again, where both ways tried out show that to be shorter.
void TerminalOutput::draw_row(std::string& out, int row, const std::array<Cell, screen_columns>& wanted_row, int from,
                              bool look_ahead) {
  auto& shown_row = (*shown_)[static_cast<std::size_t>(row)];
  auto changed = [&](int column) {
    return !looks_alike(wanted_row[static_cast<std::size_t>(column)], shown_row[static_cast<std::size_t>(column)]);
  };
  auto blank = [&](int column) { return is_blank(wanted_row[static_cast<std::size_t>(column)].code); };
  for (int column = from; column < screen_columns; ++column) {
    if (!changed(column)) continue;
    const Cell& wanted = wanted_row[static_cast<std::size_t>(column)];
    if (!blank(column)) {
      write_cell(out, row, column, wanted);
      shown_row[static_cast<std::size_t>(column)] = wanted;
      continue;
    }
    int run_end = column;
    while (run_end < screen_columns && blank(run_end)) ++run_end;
    int last = run_end - 1;
    while (!changed(last)) --last;
    int next_change = run_end;
    while (next_change < screen_columns && !changed(next_change)) ++next_change;
    if (look_ahead && run_end < screen_columns && !caps_.erase_to_line_end.empty() &&
        erasing_to_row_end_is_shorter(row, wanted_row, column, last, run_end, next_change)) {
      erase_to_row_end(out, row, column);
      continue;  // what stands after the run is changed now, and written in turn
    }
    blank_cells(out, row, column, last, run_end, next_change);
    column = last;
  }
}

bool TerminalOutput::erasing_to_row_end_is_shorter(int row, const std::array<Cell, screen_columns>& wanted_row,
                                                   int first, int last, int run_end, int next_change) {
  auto& shown_row = (*shown_)[static_cast<std::size_t>(row)];
  const auto shown_before = shown_row;
  const Pen pen_before = pen();
  std::string blanked;
  blank_cells(blanked, row, first, last, run_end, next_change);
  draw_row(blanked, row, wanted_row, last + 1, false);
  shown_row = shown_before;
  restore(pen_before);
  std::string erased;
  erase_to_row_end(erased, row, first);
  draw_row(erased, row, wanted_row, first, false);
  shown_row = shown_before;
  restore(pen_before);
  return erased.size() < blanked.size();
}

void TerminalOutput::erase_to_row_end(std::string& out, int row, int first) {
  move_to(out, row, first, false);
  out += caps_.erase_to_line_end;
  auto& shown_row = (*shown_)[static_cast<std::size_t>(row)];
  for (int column = first; column < screen_columns; ++column) shown_row[static_cast<std::size_t>(column)] = Cell{32, 7};
}

std::string TerminalOutput::update(const Grid& grid, ScreenPosition cursor, CursorMark mark) {
  std::string out;
  out.reserve(4096);  // a whole screen, most of the time
  if (mark == CursorMark::hidden) set_mark(out, mark);  // before drawing: no cursor flicker
  if (!shown_) {
    out += caps_.reset_attributes;
    out += caps_.clear_screen;
    cursor_ = CursorPlace{CursorPlace::Kind::at, 0, 0};
    pen_colour_.reset();
    bold_ = false;
    shown_.emplace();
    for (auto& row : *shown_) row.fill(Cell{32, 7});
  }
  for (int row = 0; row < screen_rows; ++row) draw_row(out, row, grid[static_cast<std::size_t>(row)], 0, true);
  // A hidden cursor stays where the last glyph left it: the next output that needs it moves it.
  if (mark != CursorMark::hidden) move_to(out, cursor.row - 1, std::min(cursor.column, screen_columns) - 1, false);
  set_mark(out, mark);
  return out;
}

std::string TerminalOutput::message_screen(const std::string& message) {
  std::string out;
  forget_shown();
  out += caps_.reset_attributes;
  out += caps_.clear_screen;
  out += message;
  cursor_ = CursorPlace{};
  bold_ = false;
  return out;
}

std::string TerminalOutput::bell() const { return caps_.bell.empty() ? std::string("\a") : caps_.bell; }

std::string TerminalOutput::hand_back(std::optional<ScreenPosition> cursor) {
  std::string out = modes_given_back();
  pen_colour_.reset();
  bold_ = false;
  if (cursor) {
    cursor_ = CursorPlace{};
    move_to(out, cursor->row - 1, std::min(cursor->column, screen_columns) - 1, false);
  }
  out += normal_cursor();
  cursor_style_changed_ = false;
  shown_mark_.reset();
  return out;
}

std::string TerminalOutput::hand_back_sequence() const { return modes_given_back() + normal_cursor(); }

// The bottom-right cell is written with auto margins off; a frame cut short there (by a stop,
// a signal or a fault) must not leave them off, so they are always switched on again.
std::string TerminalOutput::modes_given_back() const {
  const bool switches_margins = caps_.last_column_wraps_at_once && !caps_.auto_margins_off.empty() &&
                                !caps_.auto_margins_on.empty();
  return caps_.reset_attributes + (switches_margins ? caps_.auto_margins_on : std::string());
}

std::string TerminalOutput::normal_cursor() const {
  std::string out;
  if (cursor_style_changed_) {
    out += caps_.reset_cursor_style.empty() && caps_.set_cursor_style
               ? caps_.set_cursor_style(default_cursor_style)
               : caps_.reset_cursor_style;
  }
  out += caps_.show_cursor;
  return out;
}

std::string TerminalOutput::plain_output_at(ScreenPosition cursor) {
  std::string out = caps_.reset_attributes;
  pen_colour_.reset();
  bold_ = false;
  cursor_ = CursorPlace{};
  move_to(out, cursor.row - 1, std::min(cursor.column, screen_columns) - 1, false);
  // What is written from here on is not in the grid.
  cursor_ = CursorPlace{};
  return out;
}

}  // namespace vortanex::platform
