#pragma once
// Console key events to PC key pairs. Pure: one key event in, at most one key pair out, so the
// translation is tested without a console.
#include <windows.h>

#include <optional>

#include "console/key_source.hpp"

namespace vortanex::platform {

// The PC key pair of a key event (key-down or key-up; only key-down events make keys). Keys that
// make nothing on a PC (Shift alone, Alt with a key that has no code of its own, a character
// without a code page 437 glyph) give nothing.
std::optional<KeyPress> pc_key_of(const KEY_EVENT_RECORD& event);

}  // namespace vortanex::platform
