#pragma once
// Terminal input to PC key pairs. Pure: bytes and the time they arrived go in, keys come out, so
// the escape-key timeout can be tested with a virtual clock.
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_source.hpp"

namespace vortanex::platform {

using KeyClock = std::chrono::steady_clock;

// An ESC with nothing after it for this long is the Esc key, not the start of a sequence.
constexpr std::chrono::milliseconds escape_timeout{50};

// No terminal sends a sequence this long (a paste is never one sequence): one that runs past it
// is dropped whole, and its end is consumed when it comes, so what is pending stays small.
constexpr std::size_t longest_escape_sequence = 4096;

// One byte sequence that a terminal sends for a key.
struct KeySequence {
  std::string bytes;
  KeyPress key;
};

// A terminfo key capability and the PC key it stands for.
struct KeyCapabilityName {
  std::string name;
  KeyPress key;
};

// The terminfo key capabilities worth asking for: the cursor block and the function keys, with
// the extended modifier forms (kLFT5, kUP3...).
std::vector<KeyCapabilityName> terminfo_key_capability_names();

// What terminals send whether or not their terminfo says so: the xterm forms (normal and
// application cursor keys, the modifier form ESC [ 1 ; 5 D) and the Linux console forms. Alt with
// a key (ESC, then the key) needs no table: the decoder gives every such key its Alt pair.
std::vector<KeySequence> common_key_sequences();

// A cursor-position report (ESC [ row ; column R), 1-based.
struct CursorReport {
  int row = 0;
  int column = 0;
  friend bool operator==(const CursorReport&, const CursorReport&) = default;
};

class KeyDecoder {
 public:
  // `sequences`: the first entry for a given byte string wins, so put the terminal's own first.
  // `erase_character`: the terminal's erase character (VERASE), which is the Backspace key.
  KeyDecoder(std::vector<KeySequence> sequences, std::uint8_t erase_character);
  // Puts this table of sequences in place of the one given before (same rule for duplicates).
  void use_sequences(std::vector<KeySequence> sequences);

  void feed(std::string_view bytes, KeyClock::time_point now);
  // Settles input left incomplete for too long (a lone ESC becomes the Esc key).
  void advance(KeyClock::time_point now);

  bool has_key() const { return !keys_.empty(); }
  std::optional<KeyPress> take_key();
  // When advance() may turn incomplete input into a key; none while nothing is incomplete.
  std::optional<KeyClock::time_point> settle_time() const;
  void clear();

  // The terminal has been asked where its cursor is: the next report is kept for
  // take_cursor_report(), even one that reads like a key (ESC [ 1 ; 5 R is also Ctrl-F3). Reports
  // nobody asked for are dropped, as are mouse reports and the terminal's strings (OSC, DCS, APC).
  void expect_cursor_report(bool expected = true);
  std::optional<CursorReport> take_cursor_report();

 private:
  // What is left of a sequence that ran past longest_escape_sequence: skipped up to its end.
  enum class Overlong { none, control_sequence, string };
  struct Step {
    bool needs_more = false;
    std::size_t length = 0;
    std::optional<KeyPress> key;
    std::optional<CursorReport> report;
    // With needs_more: how far the sequence is known to run on without its end, so that the
    // next bytes are scanned from there and not from its start again.
    std::size_t scanned = 0;
    // The `length` bytes were the first part of an overlong sequence: skip the rest.
    Overlong overlong = Overlong::none;
  };
  struct TableMatch {
    const KeySequence* longest = nullptr;
    bool may_grow = false;
  };
  void decode(bool settle);
  Step decode_one(std::string_view input, bool settle) const;
  // Skips the rest of an overlong sequence; the bytes it consumed.
  std::size_t skip_overlong(std::string_view input, bool settle);
  TableMatch match_table(std::string_view input) const;
  Step decode_escape(std::string_view input, bool settle) const;
  static Step decode_control_sequence(std::string_view input, bool settle, std::size_t scanned);
  static Step decode_string(std::string_view input, bool settle, std::size_t scanned);
  static Step decode_utf8(std::string_view input, bool settle);

  std::vector<KeySequence> sequences_;  // sorted by bytes, each byte string once
  std::size_t longest_sequence_ = 0;
  std::uint8_t erase_character_;
  std::string pending_;
  std::size_t pending_scanned_ = 0;  // Step::scanned of the sequence pending_ begins with
  Overlong overlong_ = Overlong::none;
  KeyClock::time_point last_arrival_{};
  std::deque<KeyPress> keys_;
  bool cursor_report_expected_ = false;
  std::optional<CursorReport> cursor_report_;
};

}  // namespace vortanex::platform
