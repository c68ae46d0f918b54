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

std::string TerminalOutput::cheapest_move(const CursorPlace& from, int row, int column, bool then_writes) {
  if (from.kind == CursorPlace::Kind::at && from.row == row && from.column == column) return {};
  std::optional<std::string> best;
  auto consider = [&best](std::string candidate) {
    if (!best || candidate.size() < best->size()) best = std::move(candidate);
  };
  auto limit = [&best] { return best ? best->size() : std::string::npos; };
  // Whether a candidate of at least this many bytes could still win. The shortest string of a
  // parameterised capability is taken to be the one for the smallest parameter: the candidates
  // that cannot win are then never rendered.
  auto worth = [&limit](std::size_t at_least) { return at_least < limit(); };
  // Writing cells again is cheap to price, but only short runs of it are worth pricing.
  constexpr std::size_t longest_rewrite = 24;
  // Along a row, from `start` (which must be the cursor's column on `row`), after `prefix`.
  auto along_row = [&](const std::string& prefix, int start) {
    if (start == column) return consider(prefix);
    if (!worth(prefix.size())) return;
    if (column > start) {
      const auto distance = static_cast<std::size_t>(column - start);
      if (shown_) {
        if (auto cells = rewritten(row, start, column, std::min(limit() - prefix.size(), longest_rewrite))) {
          consider(prefix + *cells);
        }
      }
      if (!caps_.move_right_one.empty() && worth(prefix.size() + caps_.move_right_one.size() * distance)) {
        std::string steps = prefix;
        for (std::size_t step = 0; step < distance; ++step) steps += caps_.move_right_one;
        consider(std::move(steps));
      }
      if (caps_.move_right && worth(prefix.size() + parameterised(caps_.move_right, cuf_cache_, 1).size())) {
        consider(prefix + parameterised(caps_.move_right, cuf_cache_, column - start));
      }
    } else {
      const auto distance = static_cast<std::size_t>(start - column);
      if (!caps_.move_left_one.empty() && worth(prefix.size() + caps_.move_left_one.size() * distance)) {
        std::string steps = prefix;
        for (std::size_t step = 0; step < distance; ++step) steps += caps_.move_left_one;
        consider(std::move(steps));
      }
      if (caps_.move_left && worth(prefix.size() + parameterised(caps_.move_left, cub_cache_, 1).size())) {
        consider(prefix + parameterised(caps_.move_left, cub_cache_, start - column));
      }
    }
    if (caps_.move_to_column && worth(prefix.size() + parameterised(caps_.move_to_column, hpa_cache_, 0).size())) {
      consider(prefix + parameterised(caps_.move_to_column, hpa_cache_, column));
    }
  };

  if (from.kind != CursorPlace::Kind::unknown) {
    const bool waiting = from.kind == CursorPlace::Kind::waiting_to_wrap;
    if (waiting && row == from.row + 1 && shown_) {
      // The next glyph goes to the start of the next row by itself.
      if (column == 0 && then_writes) return {};
      if (column > 0) {
        if (auto cells = rewritten(row, 0, column, longest_rewrite)) consider(*cells);
      }
    }
    if (row == from.row && !waiting) along_row({}, from.column);
    if (row > from.row && !waiting && !caps_.move_down_one.empty()) {
      std::string prefix;
      for (int step = from.row; step < row; ++step) prefix += caps_.move_down_one;
      along_row(prefix, from.column);
    }
    if (row >= from.row && !caps_.carriage_return.empty()) {
      std::string prefix = caps_.carriage_return;
      const bool can_go_down = !caps_.move_down_one.empty() || row == from.row;
      for (int step = from.row; step < row && can_go_down; ++step) prefix += caps_.move_down_one;
      if (can_go_down) along_row(prefix, 0);
    }
  }
  if (caps_.move_cursor && worth(cursor_address(0, 0).size())) consider(cursor_address(row, column));
  return best.value_or(std::string());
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
  if (!is_blank(cell.code)) use_colour(out, foreground_of(cell));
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
  for (int row = 0; row < screen_rows; ++row) {
    const auto& wanted_row = grid[static_cast<std::size_t>(row)];
    auto& shown_row = (*shown_)[static_cast<std::size_t>(row)];
    auto changed = [&](int column) {
      return !looks_alike(wanted_row[static_cast<std::size_t>(column)], shown_row[static_cast<std::size_t>(column)]);
    };
    auto blank = [&](int column) { return is_blank(wanted_row[static_cast<std::size_t>(column)].code); };
    for (int column = 0; column < screen_columns; ++column) {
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
      blank_cells(out, row, column, last, run_end, next_change);
      column = last;
    }
  }
  // The cursor of column 81 (past the last column) is drawn in column 80.
  move_to(out, cursor.row - 1, std::min(cursor.column, screen_columns) - 1, false);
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
