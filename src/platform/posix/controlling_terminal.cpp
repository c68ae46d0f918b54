/*
 * Requires both a terminal and an answer about its foreground process group.
 */
#include "platform/posix/controlling_terminal.hpp"

#include <unistd.h>

namespace vortanex::platform {

bool is_controlling_terminal(int fd) { return isatty(fd) && tcgetpgrp(fd) >= 0; }

}  // namespace vortanex::platform
