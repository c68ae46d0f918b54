#include "console/keyboard.hpp"

#include <array>
#include <vector>

#include "console/fatal_error.hpp"
#include "console/pc_keys.hpp"

namespace vortanex {

namespace {

constexpr std::size_t longest_line = 255;
constexpr std::size_t type_ahead_group_size = 16;

// What a key does to the line being edited.
enum class KeyRole {
  ignored,      // no effect, no bell (and poll_key drops it)
  no_effect,    // the function keys: nothing, no bell
  refused,      // the bell
  text,
  enter,
  backspace,
  delete_here,
  clear_line,
  clear_to_end,
  left,
  right,
  home,
  end,
  word_left,
  word_right,
  tab,
  toggle_insert,
  line_feed,
  break_key,
};

// Character codes that serve as marks and cannot be typed: the keyboard's own mark, and the
// two that an enhanced keyboard puts on keys without a character.
bool is_dropped_character(std::uint8_t code) { return code == 253 || code == 224 || code == 240; }

// The enhanced keyboard marks the keys of its separate cursor block with the character code 224:
// they act as the same keys with code 0. Only 224 typed as a character (no scan code) is dropped.
std::optional<KeyPress> take_pc_key(KeySource& keys) {
  std::optional<KeyPress> key = keys.take_key();
  if (key && key->character == 224 && key->scan != 0) key->character = 0;
  return key;
}

constexpr std::array<KeyRole, 32> control_roles = [] {
  std::array<KeyRole, 32> roles{};
  roles.fill(KeyRole::text);  // Ctrl-A, Ctrl-D, Ctrl-O... show as their glyphs
  roles[2] = KeyRole::word_left;       // Ctrl-B
  roles[3] = KeyRole::break_key;       // Ctrl-C
  roles[5] = KeyRole::clear_to_end;    // Ctrl-E
  roles[6] = KeyRole::word_right;      // Ctrl-F
  roles[7] = KeyRole::refused;         // Ctrl-G
  roles[8] = KeyRole::backspace;
  roles[9] = KeyRole::tab;
  roles[10] = KeyRole::line_feed;      // Ctrl-J
  roles[11] = KeyRole::home;           // Ctrl-K
  roles[12] = KeyRole::refused;        // Ctrl-L
  roles[13] = KeyRole::enter;
  roles[14] = KeyRole::end;            // Ctrl-N
  roles[18] = KeyRole::toggle_insert;  // Ctrl-R
  roles[20] = KeyRole::ignored;        // Ctrl-T: kept free of any effect on buffer and screen
  roles[21] = KeyRole::clear_line;     // Ctrl-U
  roles[27] = KeyRole::clear_line;     // Esc
  roles[28] = KeyRole::right;          // Ctrl-backslash
  roles[29] = KeyRole::left;           // Ctrl-]
  roles[30] = KeyRole::refused;        // Ctrl-^
  roles[31] = KeyRole::refused;        // Ctrl-_
  return roles;
}();

// Keys without a character code, by PC scan code.
constexpr std::array<KeyRole, 256> scan_roles = [] {
  using namespace pc_keys;
  std::array<KeyRole, 256> roles{};
  roles.fill(KeyRole::ignored);
  auto set = [&roles](int scan, KeyRole role) { roles[static_cast<std::size_t>(scan)] = role; };
  set(ctrl_break, KeyRole::break_key);
  for (int scan = 0; scan < 256; ++scan) {
    if (is_letter_key(scan)) set(scan, KeyRole::refused);  // Alt with a letter
  }
  for (int scan = alt_top_row_first; scan <= alt_top_row_last; ++scan) set(scan, KeyRole::refused);
  for (int number = 1; number <= 12; ++number) {
    const ScanForms forms = function_key(number);
    set(forms.plain, KeyRole::no_effect);
    for (int modified : {forms.shift, forms.ctrl, forms.alt}) set(modified, KeyRole::refused);
  }
  for (int refused : {ctrl_2, shift_tab, up.plain, down.plain, page_up.plain, page_down.plain, ctrl_prtsc,
                      page_down.ctrl, home.ctrl, page_up.ctrl}) {
    set(refused, KeyRole::refused);
  }
  set(home.plain, KeyRole::home);
  set(end.plain, KeyRole::end);
  set(left.plain, KeyRole::left);
  set(right.plain, KeyRole::right);
  set(insert.plain, KeyRole::toggle_insert);
  set(delete_key.plain, KeyRole::delete_here);
  set(left.ctrl, KeyRole::word_left);
  set(right.ctrl, KeyRole::word_right);
  set(end.ctrl, KeyRole::clear_to_end);
  return roles;
}();

KeyRole role_of(KeyPress key) {
  if (key.character == 0) return scan_roles[key.scan];
  if (key.character < 32) return control_roles[key.character];
  return KeyRole::text;
}

bool is_word_code(std::uint8_t code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

// The answer a typed line holds, or nothing when it holds more than one field.
std::optional<Text> take_field(const Text& line) {
  auto is_leading_space = [](char code) { return code == ' ' || code == '\t' || code == '\n'; };
  std::size_t start = 0;
  while (start < line.size() && is_leading_space(line[start])) ++start;
  if (start < line.size() && line[start] == '"') {
    const std::size_t closing = line.find('"', start + 1);
    if (closing == Text::npos) return line.substr(start + 1);
    std::size_t after = closing + 1;
    while (after < line.size() && is_leading_space(line[after])) ++after;
    if (after < line.size()) return std::nullopt;
    return line.substr(start + 1, closing - start - 1);
  }
  if (line.find(',', start) != Text::npos) return std::nullopt;
  std::size_t end = line.size();
  while (end > start && line[end - 1] == ' ') --end;
  return line.substr(start, end - start);
}

// One line being typed: the buffer, the editing position and the mode, shown on the screen
// from where the cursor stood when editing began. The editor follows its text with the screen
// cursor cell by cell, so text that wraps and scrolls stays in step.
class LineEditor {
 public:
  LineEditor(TextScreen& screen, KeySource& keys) : screen_(screen), keys_(keys) {}

  Text run() {
    start_text_in_a_cell();
    // A key that ended a type-ahead group, still to take effect.
    KeyPress pending{};
    bool has_pending = false;
    for (;;) {
      const KeyPress key = has_pending ? pending : await_key();
      has_pending = false;
      if (key.character != 0 && is_dropped_character(key.character)) continue;
      const KeyRole role = role_of(key);
      if (role == KeyRole::text) {
        has_pending = gather_group(key, pending);
        continue;
      }
      if (role == KeyRole::enter) {
        insert_mode_ = false;
        return buffer_;
      }
      act(role);
    }
  }

 private:
  KeyPress await_key() {
    for (;;) {
      screen_.set_cursor_mark(insert_mode_ ? CursorMark::half_block : CursorMark::underline);
      screen_.present();
      keys_.wait_for_key(std::nullopt);
      std::optional<KeyPress> key = take_pc_key(keys_);
      if (key) {
        screen_.set_cursor_mark(CursorMark::hidden);
        return *key;
      }
    }
  }

  // Text keys typed together go in as one group of at most 16. Returns whether a waiting key
  // ended the group (rather than the lack of one); that key is left in `ending_key`.
  bool gather_group(KeyPress first, KeyPress& ending_key) {
    Text group(1, static_cast<char>(first.character));
    bool ended_by_key = false;
    while (std::optional<KeyPress> next = take_pc_key(keys_)) {
      if (next->character != 0 && is_dropped_character(next->character)) continue;
      if (role_of(*next) != KeyRole::text || group.size() == type_ahead_group_size) {
        ending_key = *next;
        ended_by_key = true;
        break;
      }
      group.push_back(static_cast<char>(next->character));
    }
    place(group);
    return ended_by_key;
  }

  void place(const Text& codes) {
    const std::size_t grown = insert_mode_ ? buffer_.size() + codes.size()
                                           : std::max(buffer_.size(), position_ + codes.size());
    if (grown > longest_line) {
      screen_.bell();
      return;
    }
    if (insert_mode_) {
      buffer_.insert(position_, codes);
    } else {
      buffer_.replace(position_, std::min(codes.size(), buffer_.size() - position_), codes);
    }
    const std::size_t first_changed = position_;
    position_ += codes.size();
    redraw_from(first_changed);
  }

  void act(KeyRole role) {
    switch (role) {
      case KeyRole::backspace:
        if (position_ > 0) {
          buffer_.erase(--position_, 1);
          redraw_from(position_);
        } else if (!buffer_.empty()) {
          buffer_.erase(0, 1);
          redraw_from(0);
        }
        return;
      case KeyRole::delete_here:
        if (position_ < buffer_.size()) {
          buffer_.erase(position_, 1);
          redraw_from(position_);
        }
        return;
      case KeyRole::tab:
        place(Text(8 - position_ % 8, ' '));
        return;
      case KeyRole::toggle_insert:
        insert_mode_ = !insert_mode_;
        return;
      case KeyRole::refused:
        screen_.bell();
        return;
      case KeyRole::break_key:
        move_cursor_to(buffer_.size());
        screen_.set_cursor_mark(CursorMark::hidden);
        keys_.discard_waiting_keys();
        report_break();
      case KeyRole::ignored:
      case KeyRole::no_effect:
        return;
      default:
        break;
    }
    // The moving and clearing keys all leave the editor in overwrite mode.
    switch (role) {
      case KeyRole::clear_line:
        buffer_.clear();
        position_ = 0;
        redraw_from(0);
        break;
      case KeyRole::clear_to_end:
        buffer_.resize(position_);
        redraw_from(position_);
        break;
      case KeyRole::left:
        if (position_ > 0) --position_;
        break;
      case KeyRole::right:
        if (position_ < buffer_.size()) {
          ++position_;
        } else {
          place(Text(1, ' '));
        }
        break;
      case KeyRole::home:
        position_ = 0;
        break;
      case KeyRole::end:
        position_ = buffer_.size();
        break;
      case KeyRole::word_left:
        while (position_ > 0 && !is_word_code(code_at(buffer_, position_ - 1))) --position_;
        while (position_ > 0 && is_word_code(code_at(buffer_, position_ - 1))) --position_;
        break;
      case KeyRole::word_right:
        while (position_ < buffer_.size() && is_word_code(code_at(buffer_, position_))) ++position_;
        while (position_ < buffer_.size() && !is_word_code(code_at(buffer_, position_))) ++position_;
        break;
      default:  // Ctrl-J
        break;
    }
    insert_mode_ = false;
    move_cursor_to(position_);
  }

  // Rewrites the text from `first` to its end, blanks cells the text no longer reaches, and
  // brings the cursor back to the editing position.
  void redraw_from(std::size_t first) {
    move_cursor_to(first);
    for (std::size_t i = first; i < buffer_.size(); ++i) put(code_at(buffer_, i));
    for (std::size_t i = buffer_.size(); i < shown_length_; ++i) put(' ');
    shown_length_ = buffer_.size();
    move_cursor_to(position_);
  }

  void put(std::uint8_t code) {
    screen_.put_character(code);
    ++cursor_index_;
  }

  void move_cursor_to(std::size_t index) {
    for (; cursor_index_ > index; --cursor_index_) screen_.step_cursor_back();
    for (; cursor_index_ < index; ++cursor_index_) screen_.step_cursor_forward();
  }

  // A prompt that ends in column 80 leaves no cell on its row for the text: the text starts on the
  // next row, scrolling like a line end. Later, a code typed into column 80 leaves the cursor past
  // the last column (its mark drawn in column 80) until the next code or the line end, so keys
  // typed one at a time and keys typed ahead move the same way.
  void start_text_in_a_cell() {
    if (screen_.cursor_position().column > screen_columns) screen_.line_end();
  }

  TextScreen& screen_;
  KeySource& keys_;
  Text buffer_;
  std::size_t position_ = 0;
  bool insert_mode_ = false;
  std::size_t cursor_index_ = 0;   // the buffer index whose cell the screen cursor is on
  std::size_t shown_length_ = 0;   // cells the shown text covers
};

}  // namespace

Keyboard::Keyboard(TextScreen& screen, KeySource& keys) : screen_(screen), keys_(keys) {}

Text Keyboard::read_line(const Text& prompt) {
  for (;;) {
    // The prompt is not fitted to its row: a long one simply continues on the next.
    for (std::size_t i = 0; i < prompt.size(); ++i) screen_.put_character(code_at(prompt, i));
    screen_.put_character('?');
    screen_.put_character(' ');
    const Text line = LineEditor(screen_, keys_).run();
    screen_.line_end();
    if (std::optional<Text> answer = take_field(line)) return *answer;
    screen_.line_end();
    screen_.write_text("Redo from start");
    screen_.line_end();
  }
}

Text Keyboard::poll_key() {
  const std::optional<KeyPress> key = take_pc_key(keys_);
  if (!key) return {};
  if (key->character != 0) {
    if (is_dropped_character(key->character)) return {};
    return Text(1, static_cast<char>(key->character));
  }
  const KeyRole role = scan_roles[key->scan];
  if (role == KeyRole::ignored || role == KeyRole::break_key) return {};
  return text_of_codes({0, key->scan});
}

bool Keyboard::wait_for_key(std::optional<std::chrono::milliseconds> timeout) {
  screen_.present();
  return keys_.wait_for_key(timeout);
}

}  // namespace vortanex
