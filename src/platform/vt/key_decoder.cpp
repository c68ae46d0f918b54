#include "platform/vt/key_decoder.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/shared/cp437.hpp"
#include "console/pc_keys.hpp"

namespace vortanex::platform {
namespace {

constexpr char escape = '\x1b';

using namespace pc_keys;

KeyPress character_key(int code) { return KeyPress{static_cast<std::uint8_t>(code), 0}; }

// The xterm modifier parameter (2 to 8) is 1 + Shift 1 + Alt 2 + Ctrl 4.
int scan_for_modifier(const ScanForms& forms, int modifier) {
  const int bits = modifier - 1;
  return scan_with_modifiers(forms, (bits & 1) != 0, (bits & 4) != 0, (bits & 2) != 0);
}

struct LetterKey {
  int letter_or_final;
  ScanForms forms;
};

// Cursor keys sent as ESC [ X or ESC O X.
constexpr std::array<LetterKey, 6> lettered_cursor_keys = {{
    {'A', up}, {'B', down}, {'C', right}, {'D', left}, {'H', home}, {'F', end}}};

// Keys sent as ESC [ n ~.
struct NumberedKey {
  int number;
  ScanForms forms;
};
const std::vector<NumberedKey>& numbered_keys() {
  static const std::vector<NumberedKey> keys = {
      {1, home}, {7, home}, {2, insert}, {3, delete_key}, {4, end}, {8, end},
      {5, page_up}, {6, page_down},
      {11, function_key(1)}, {12, function_key(2)}, {13, function_key(3)}, {14, function_key(4)},
      {15, function_key(5)}, {17, function_key(6)}, {18, function_key(7)}, {19, function_key(8)},
      {20, function_key(9)}, {21, function_key(10)}, {23, function_key(11)}, {24, function_key(12)},
  };
  return keys;
}

std::string csi(const std::string& body) { return std::string{escape, '['} + body; }
std::string ss3(const std::string& body) { return std::string{escape, 'O'} + body; }

// Every key with scan codes of its own, for the Alt form of a key that came as a sequence.
std::vector<ScanForms> all_scan_forms() {
  std::vector<ScanForms> forms = {up, down, right, left, home, end, insert, delete_key, page_up, page_down};
  for (int number = 1; number <= 12; ++number) forms.push_back(function_key(number));
  return forms;
}

// The key a control character is typed with, Ctrl held: Ctrl-A to Ctrl-Z and the few others.
std::optional<char> key_of_control_character(std::uint8_t code) {
  if (code >= 1 && code <= 26) return static_cast<char>('a' + code - 1);
  switch (code) {
    case 0: return '2';
    case 28: return '\\';
    case 29: return ']';
    case 30: return '6';
    case 31: return '-';
    default: return std::nullopt;
  }
}

// The PC's Alt pair for a key typed as this ASCII code (US layout: Alt-Shift-1 is Alt-1). Alt with
// the space bar is the space; codes with no Alt pair on the PC are nothing.
std::optional<KeyPress> alt_of_character(std::uint8_t code) {
  switch (code) {
    case ' ': return character_key(' ');
    case 8: case 127: return scan_key(backspace_key);
    case 9: return scan_key(alt_tab);
    case 13: return scan_key(enter_key);
    case 27: return scan_key(escape_key);
    default: break;
  }
  if (code < 32) {
    const auto key = key_of_control_character(code);
    return key ? alt_of_character(static_cast<std::uint8_t>(*key)) : std::nullopt;
  }
  if (code >= 128) return std::nullopt;
  const auto key = key_typing(static_cast<char>(code));
  if (!key) return std::nullopt;
  return scan_key(is_top_row_key(key->scan) ? alt_of_top_row(key->scan) : key->scan);
}

// Alt with a key that arrived as a sequence of its own (ESC ESC [ A is Alt-Up).
std::optional<KeyPress> with_alt(KeyPress key) {
  if (key.character != 0) return alt_of_character(key.character);
  if (key.scan == shift_tab) return scan_key(alt_tab);  // Alt-Shift-Tab is Alt-Tab
  for (const auto& forms : all_scan_forms()) {
    if (key.scan == forms.plain || key.scan == forms.shift || key.scan == forms.ctrl || key.scan == forms.alt) {
      return scan_key(forms.alt);
    }
  }
  return key;
}

// The key of xterm's modifier forms for ordinary keys (ESC [ 27 ; m ; code ~ and ESC [ code ; m u):
// `code` is the key's Unicode character, `modifier` 1 + Shift 1 + Alt 2 + Ctrl 4.
std::optional<KeyPress> modified_character(std::uint32_t code, int modifier) {
  const int bits = modifier - 1;
  if (bits & 2) return code < 128 ? alt_of_character(static_cast<std::uint8_t>(code)) : std::nullopt;
  if (bits & 4) {
    if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')) return character_key(code & 0x1Fu);
    switch (code) {
      case '@': case ' ': case '2': return scan_key(ctrl_2);
      case '[': return character_key(27);
      case '\\': return character_key(28);
      case ']': return character_key(29);
      case '^': case '6': return character_key(30);
      case '_': case '-': return character_key(31);
      case 13: return character_key(10);             // Ctrl-Enter
      case 8: case 127: return character_key(127);   // Ctrl-Backspace
      case 9: return scan_key(ctrl_tab);
      default: break;
    }
  }
  if (code == 9 && (bits & 1)) return scan_key(shift_tab);
  if (code == 127) return character_key(8);          // Backspace
  if (code < 128) return character_key(static_cast<int>(code));
  const auto glyph = unicode_to_cp437(static_cast<char32_t>(code));
  if (!glyph) return std::nullopt;
  return character_key(*glyph);
}

// The numbers of a control sequence's parameters (ESC [ 1 ; 5 R gives 1 and 5); a parameter's
// sub-parameters after ":" are left out. Nothing when they are not plain numbers.
std::optional<std::vector<std::uint32_t>> parameters_of(std::string_view text) {
  std::vector<std::uint32_t> numbers(1, 0);
  bool in_sub_parameter = false;
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(0);
      in_sub_parameter = false;
    } else if (c == ':') {
      in_sub_parameter = true;
    } else if (c >= '0' && c <= '9') {
      if (in_sub_parameter) continue;
      if (numbers.back() > 0x10FFFF) return std::nullopt;
      numbers.back() = numbers.back() * 10 + static_cast<std::uint32_t>(c - '0');
    } else {
      return std::nullopt;
    }
  }
  return numbers;
}

// The strings a terminal sends (OSC, DCS, APC, PM, SOS) begin with ESC and one of these.
bool starts_a_string(char second) {
  return second == ']' || second == 'P' || second == '_' || second == '^' || second == 'X';
}

}  // namespace

std::vector<KeyCapabilityName> terminfo_key_capability_names() {
  struct CursorCapability {
    const char* plain;
    const char* shifted;  // its modifier forms are this name with the xterm modifier appended
    ScanForms forms;
  };
  const std::array<CursorCapability, 10> cursor_capabilities = {{
      {"kcuu1", "kUP", up}, {"kcud1", "kDN", down}, {"kcub1", "kLFT", left},
      {"kcuf1", "kRIT", right}, {"khome", "kHOM", home}, {"kend", "kEND", end},
      {"kich1", "kIC", insert}, {"kdch1", "kDC", delete_key}, {"kpp", "kPRV", page_up},
      {"knp", "kNXT", page_down}}};

  std::vector<KeyCapabilityName> names;
  for (const auto& capability : cursor_capabilities) {
    names.push_back({capability.plain, scan_key(capability.forms.plain)});
    names.push_back({capability.shifted, scan_key(capability.forms.shift)});
    for (int modifier = 3; modifier <= 8; ++modifier) {
      names.push_back({std::string(capability.shifted) + std::to_string(modifier),
                       scan_key(scan_for_modifier(capability.forms, modifier))});
    }
  }
  // kf13 and up mean Shift, Ctrl... only by xterm's convention (the Linux console numbers its
  // keys otherwise), so the modified function keys come from the modifier forms instead.
  for (int number = 1; number <= 12; ++number) {
    names.push_back({"kf" + std::to_string(number), scan_key(function_key(number).plain)});
  }
  names.push_back({"kcbt", scan_key(shift_tab)});
  names.push_back({"kent", character_key(13)});
  return names;
}

std::vector<KeySequence> common_key_sequences() {
  std::vector<KeySequence> sequences;
  auto add = [&sequences](std::string bytes, KeyPress key) {
    sequences.push_back({std::move(bytes), key});
  };

  for (const auto& [final, forms] : lettered_cursor_keys) {
    const std::string letter(1, static_cast<char>(final));
    add(csi(letter), scan_key(forms.plain));
    add(ss3(letter), scan_key(forms.plain));
    for (int modifier = 2; modifier <= 8; ++modifier) {
      add(csi("1;" + std::to_string(modifier) + letter), scan_key(scan_for_modifier(forms, modifier)));
    }
  }
  for (const auto& [number, forms] : numbered_keys()) {
    const std::string n = std::to_string(number);
    add(csi(n + "~"), scan_key(forms.plain));
    for (int modifier = 2; modifier <= 8; ++modifier) {
      add(csi(n + ";" + std::to_string(modifier) + "~"), scan_key(scan_for_modifier(forms, modifier)));
    }
    // rxvt marks Shift, Ctrl and Ctrl-Shift with the final byte.
    add(csi(n + "$"), scan_key(forms.shift));
    add(csi(n + "^"), scan_key(forms.ctrl));
    add(csi(n + "@"), scan_key(forms.ctrl));
  }
  // F1 to F4 as ESC O P to ESC O S, modified as ESC [ 1 ; m P or ESC O m P.
  for (int number = 1; number <= 4; ++number) {
    const std::string letter(1, static_cast<char>('P' + number - 1));
    const ScanForms forms = function_key(number);
    add(ss3(letter), scan_key(forms.plain));
    for (int modifier = 2; modifier <= 8; ++modifier) {
      add(csi("1;" + std::to_string(modifier) + letter), scan_key(scan_for_modifier(forms, modifier)));
      add(ss3(std::to_string(modifier) + letter), scan_key(scan_for_modifier(forms, modifier)));
    }
  }
  // The Linux console: F1 to F5 as ESC [ [ A to E, Shift-F3 to Shift-F10 as F13 to F20.
  for (int number = 1; number <= 5; ++number) {
    add(csi(std::string{'[', static_cast<char>('A' + number - 1)}), scan_key(function_key(number).plain));
  }
  constexpr std::array<int, 8> linux_shifted_function_numbers = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int index = 0; index < 8; ++index) {
    add(csi(std::to_string(linux_shifted_function_numbers[static_cast<std::size_t>(index)]) + "~"),
        scan_key(function_key(index + 3).shift));
  }
  // rxvt: Shift with an arrow as ESC [ a to d, Ctrl with an arrow as ESC O a to d.
  for (int index = 0; index < 4; ++index) {
    const ScanForms forms = lettered_cursor_keys[static_cast<std::size_t>(index)].forms;
    add(csi(std::string(1, static_cast<char>('a' + index))), scan_key(forms.shift));
    add(ss3(std::string(1, static_cast<char>('a' + index))), scan_key(forms.ctrl));
  }
  add(csi("Z"), scan_key(shift_tab));
  add(ss3("M"), character_key(13));     // keypad Enter in application mode

  return sequences;
}

KeyDecoder::KeyDecoder(std::vector<KeySequence> sequences, std::uint8_t erase_character)
    : erase_character_(erase_character) {
  use_sequences(std::move(sequences));
}

void KeyDecoder::use_sequences(std::vector<KeySequence> sequences) {
  // Single bytes have their own rules.
  std::erase_if(sequences, [](const KeySequence& sequence) {
    return sequence.bytes.size() < 2 || sequence.bytes[0] != escape;
  });
  // Sorted by bytes, so that a lookup is a binary search; among equal byte strings the stable
  // sort keeps the first given first, and that one stays.
  std::stable_sort(sequences.begin(), sequences.end(),
                   [](const KeySequence& a, const KeySequence& b) { return a.bytes < b.bytes; });
  const auto duplicates = std::unique(sequences.begin(), sequences.end(),
                                      [](const KeySequence& a, const KeySequence& b) { return a.bytes == b.bytes; });
  sequences.erase(duplicates, sequences.end());
  longest_sequence_ = 0;
  for (const auto& sequence : sequences) longest_sequence_ = std::max(longest_sequence_, sequence.bytes.size());
  sequences_ = std::move(sequences);
}

void KeyDecoder::feed(std::string_view bytes, KeyClock::time_point now) {
  if (bytes.empty()) return;
  advance(now);
  last_arrival_ = now;
  pending_.append(bytes);
  decode(false);
}

void KeyDecoder::advance(KeyClock::time_point now) {
  const bool unsettled = !pending_.empty() || overlong_ != Overlong::none;
  if (unsettled && now - last_arrival_ >= escape_timeout) decode(true);
}

std::optional<KeyPress> KeyDecoder::take_key() {
  if (keys_.empty()) return std::nullopt;
  KeyPress key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<KeyClock::time_point> KeyDecoder::settle_time() const {
  if (pending_.empty()) return std::nullopt;
  return last_arrival_ + escape_timeout;
}

void KeyDecoder::clear() {
  pending_.clear();
  pending_scanned_ = 0;
  overlong_ = Overlong::none;
  keys_.clear();
}

void KeyDecoder::expect_cursor_report(bool expected) {
  cursor_report_expected_ = expected;
  cursor_report_.reset();
}

std::optional<CursorReport> KeyDecoder::take_cursor_report() {
  std::optional<CursorReport> report = cursor_report_;
  cursor_report_.reset();
  return report;
}

// Each byte is looked at a bounded number of times: an incomplete sequence is scanned on from
// where the last look stopped, and the consumed bytes leave pending_ once, at the end.
void KeyDecoder::decode(bool settle) {
  std::string_view input(pending_);
  auto consume = [&input, this](std::size_t length) {
    input.remove_prefix(length);
    pending_scanned_ = 0;
  };
  while (overlong_ != Overlong::none || !input.empty()) {
    if (overlong_ != Overlong::none) {
      consume(skip_overlong(input, settle));
      if (overlong_ != Overlong::none) break;  // its end has not come yet
      continue;
    }
    const Step step = decode_one(input, settle);
    if (step.needs_more) {
      pending_scanned_ = step.scanned;
      break;
    }
    consume(step.length);
    overlong_ = step.overlong;
    if (step.key) keys_.push_back(*step.key);
    if (step.report && cursor_report_expected_) {
      cursor_report_ = step.report;
      cursor_report_expected_ = false;
    }
  }
  pending_.erase(0, pending_.size() - input.size());
}

KeyDecoder::Step KeyDecoder::decode_one(std::string_view input, bool settle) const {
  const auto byte = static_cast<std::uint8_t>(input[0]);
  if (byte == static_cast<std::uint8_t>(escape)) return decode_escape(input, settle);
  if (byte >= 0x80) return decode_utf8(input, settle);
  if (byte == erase_character_ || byte == 8) return {false, 1, character_key(8), std::nullopt};
  if (byte == 0) return {false, 1, scan_key(ctrl_2), std::nullopt};  // Ctrl-2 / Ctrl-Space
  return {false, 1, character_key(byte), std::nullopt};
}

// As decode_control_sequence and decode_string end them; a timeout ends them too, as it ends a
// sequence cut short.
std::size_t KeyDecoder::skip_overlong(std::string_view input, bool settle) {
  std::size_t index = 0;
  for (; index < input.size(); ++index) {
    const auto byte = static_cast<std::uint8_t>(input[index]);
    if (overlong_ == Overlong::control_sequence) {
      if (byte >= 0x20 && byte < 0x40) continue;
      overlong_ = Overlong::none;
      return byte <= 0x7E && byte >= 0x40 ? index + 1 : index;  // the final byte, or a malformed end
    }
    if (byte == '\a') {
      overlong_ = Overlong::none;
      return index + 1;
    }
    if (byte != static_cast<std::uint8_t>(escape)) continue;
    if (index + 1 == input.size()) break;  // the string terminator may be split between reads
    overlong_ = Overlong::none;
    return input[index + 1] == '\\' ? index + 2 : index;  // any other ESC begins anew
  }
  if (settle) {
    overlong_ = Overlong::none;
    return input.size();
  }
  return index;
}

KeyDecoder::TableMatch KeyDecoder::match_table(std::string_view input) const {
  TableMatch match;
  const auto below = [](const KeySequence& sequence, std::string_view bytes) { return sequence.bytes < bytes; };
  // The longest sequence that the input starts with.
  for (std::size_t length = std::min(input.size(), longest_sequence_); length >= 2 && match.longest == nullptr;
       --length) {
    const std::string_view start = input.substr(0, length);
    const auto found = std::lower_bound(sequences_.begin(), sequences_.end(), start, below);
    if (found != sequences_.end() && found->bytes == start) match.longest = &*found;
  }
  // Whether more input could still make a longer one: the first sequence above the input begins
  // with it.
  const auto above = std::upper_bound(sequences_.begin(), sequences_.end(), input,
                                      [](std::string_view bytes, const KeySequence& sequence) {
                                        return bytes < sequence.bytes;
                                      });
  match.may_grow = above != sequences_.end() && std::string_view(above->bytes).starts_with(input);
  return match;
}

KeyDecoder::Step KeyDecoder::decode_escape(std::string_view input, bool settle) const {
  const bool control_sequence = input.size() >= 2 && input[1] == '[';
  // An awaited cursor report goes before the key it may look like.
  if (control_sequence && cursor_report_expected_) {
    const Step step = decode_control_sequence(input, settle, pending_scanned_);
    if (step.needs_more || step.report) return step;
  }
  const TableMatch match = match_table(input);
  if (match.may_grow && !settle) return {true, 0, std::nullopt, std::nullopt};
  if (match.longest != nullptr) return {false, match.longest->bytes.size(), match.longest->key, std::nullopt};
  if (input.size() == 1) return {false, 1, character_key(27), std::nullopt};

  const char second = input[1];
  if (control_sequence) return decode_control_sequence(input, settle, pending_scanned_);
  if (starts_a_string(second)) return decode_string(input, settle, pending_scanned_);
  if (second == 'O' && input.size() > 2) return {false, 3, std::nullopt, std::nullopt};  // unknown SS3 key
  if (second == escape) {
    // Alt with a key that sends a sequence of its own (ESC ESC [ A); otherwise Alt-Esc.
    const TableMatch inner = match_table(input.substr(1));
    if (inner.may_grow && !settle) return {true, 0, std::nullopt, std::nullopt};
    if (inner.longest != nullptr) {
      return {false, 1 + inner.longest->bytes.size(), with_alt(inner.longest->key), std::nullopt};
    }
  }
  // Alt with one key: ESC, then the key, within the escape timeout.
  const auto key = static_cast<std::uint8_t>(second);
  if (key >= 0x80) {
    const Step character = decode_utf8(input.substr(1), settle);
    if (character.needs_more) return character;
    return {false, 1 + character.length, std::nullopt, std::nullopt};  // no Alt pair on the PC
  }
  return {false, 2, alt_of_character(key), std::nullopt};
}

KeyDecoder::Step KeyDecoder::decode_control_sequence(std::string_view input, bool settle, std::size_t scanned) {
  constexpr Step wait{true, 0, std::nullopt, std::nullopt};
  if (input.size() > 2 && input[2] == 'M') {
    // A mouse report of the oldest form: ESC [ M and three codes (each may be UTF-8).
    std::size_t end = 3;
    for (int code = 0; code < 3; ++code) {
      if (end >= input.size()) return settle ? Step{false, input.size(), std::nullopt, std::nullopt} : wait;
      const auto byte = static_cast<std::uint8_t>(input[end]);
      end += (byte >= 0xC2 && byte <= 0xDF) ? 2 : 1;
    }
    if (end > input.size()) return settle ? Step{false, input.size(), std::nullopt, std::nullopt} : wait;
    return {false, end, std::nullopt, std::nullopt};
  }
  // Parameters and intermediates, then a final byte; an unknown sequence is dropped whole.
  for (std::size_t index = std::max<std::size_t>(2, scanned); index < input.size(); ++index) {
    if (index == longest_escape_sequence) {
      return {false, index, std::nullopt, std::nullopt, 0, Overlong::control_sequence};
    }
    const auto byte = static_cast<std::uint8_t>(input[index]);
    if (byte < 0x20 || byte > 0x7E) return {false, index, std::nullopt, std::nullopt};  // malformed
    if (byte < 0x40) continue;
    Step step{false, index + 1, std::nullopt, std::nullopt};
    const auto numbers = parameters_of(input.substr(2, index - 2));
    if (!numbers) return step;
    if (byte == 'R' && numbers->size() == 2) {
      step.report = CursorReport{static_cast<int>((*numbers)[0]), static_cast<int>((*numbers)[1])};
    } else if (byte == '~' && numbers->size() == 3 && (*numbers)[0] == 27) {
      step.key = modified_character((*numbers)[2], static_cast<int>((*numbers)[1]));
    } else if (byte == 'u' && numbers->size() <= 2) {
      step.key = modified_character((*numbers)[0], numbers->size() == 2 ? static_cast<int>((*numbers)[1]) : 1);
    }
    return step;
  }
  if (!settle) return {true, 0, std::nullopt, std::nullopt, input.size()};
  if (input.size() == 2) return {false, 2, alt_of_character('['), std::nullopt};  // Alt-[ on its own
  return {false, input.size(), std::nullopt, std::nullopt};
}

KeyDecoder::Step KeyDecoder::decode_string(std::string_view input, bool settle, std::size_t scanned) {
  // Up to BEL or the string terminator ESC \; any other ESC cuts the string short and begins anew.
  std::size_t index = std::max<std::size_t>(2, scanned);
  for (; index < input.size(); ++index) {
    if (index == longest_escape_sequence) return {false, index, std::nullopt, std::nullopt, 0, Overlong::string};
    if (input[index] == '\a') return {false, index + 1, std::nullopt, std::nullopt};
    if (input[index] != escape) continue;
    if (index + 1 == input.size()) break;
    if (input[index + 1] == '\\') return {false, index + 2, std::nullopt, std::nullopt};
    return {false, index, std::nullopt, std::nullopt};
  }
  if (!settle) return {true, 0, std::nullopt, std::nullopt, index};
  // Nothing after ESC ] within the timeout: Alt with the key. A string cut short is dropped.
  if (input.size() == 2) return {false, 2, alt_of_character(static_cast<std::uint8_t>(input[1])), std::nullopt};
  return {false, input.size(), std::nullopt, std::nullopt};
}

KeyDecoder::Step KeyDecoder::decode_utf8(std::string_view input, bool settle) {
  const auto lead = static_cast<std::uint8_t>(input[0]);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
  } else {
    return {false, 1, std::nullopt, std::nullopt};  // not the start of a character
  }
  for (std::size_t index = 1; index < length; ++index) {
    if (index >= input.size()) {
      if (!settle) return {true, 0, std::nullopt, std::nullopt};
      return {false, index, std::nullopt, std::nullopt};  // cut short
    }
    const auto byte = static_cast<std::uint8_t>(input[index]);
    if ((byte & 0xC0u) != 0x80u) return {false, index, std::nullopt, std::nullopt};
    value = (value << 6) | (byte & 0x3Fu);
  }
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  const bool invalid = overlong || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF;
  if (invalid) return {false, length, std::nullopt, std::nullopt};
  const auto code = unicode_to_cp437(value);
  if (!code) return {false, length, std::nullopt, std::nullopt};  // no such glyph on the PC
  return {false, length, character_key(*code), std::nullopt};
}

}  // namespace vortanex::platform
