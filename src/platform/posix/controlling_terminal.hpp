#pragma once
// Whether a descriptor is this process's controlling terminal: the interactive console.

namespace vortanex::platform {

// Asks the terminal for its foreground process group, which only the controlling terminal
// answers. Neither the session (tcgetsid, which qemu-user answers without filling in the result)
// nor the device (a descriptor opened from /dev/tty reports the device 5:0, not the
// terminal's own) would tell it everywhere.
bool is_controlling_terminal(int fd);

}  // namespace vortanex::platform
