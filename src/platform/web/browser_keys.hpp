#pragma once
// Browser keyboard events to PC key pairs. Pure: the page hands over what the event says (its
// `key`, its `code` and the modifiers), and the PC key comes out, so the table is tested without
// a browser.
#include <optional>
#include <string_view>
#include <vector>

#include "console/key_source.hpp"

namespace vortanex::platform::web {

// One keydown event as the browser reports it.
struct BrowserKey {
  std::string_view key;   // what the key means: "a", "A", "Enter", "ArrowLeft", "F5"...
  std::string_view code;  // which key it is, whatever the layout: "KeyA", "Digit2", "Numpad7"...
  bool shift = false;
  bool ctrl = false;
  bool alt = false;   // the page reports AltGr as neither Ctrl nor Alt
  bool meta = false;
};

// The PC key pair of a key press; nothing for a press the program has no use for (a modifier on
// its own, anything with Meta, the browser's paste keys Ctrl-V and Shift-Ins), which the browser
// keeps.
std::optional<KeyPress> pc_key_of(const BrowserKey& key);

// Text that arrives without key presses (a paste, an input method), one key per character: a line
// end is Enter, a tab Tab; other control characters and characters without a PC glyph are dropped.
std::vector<KeyPress> pc_keys_of_text(std::string_view utf8);

}  // namespace vortanex::platform::web
