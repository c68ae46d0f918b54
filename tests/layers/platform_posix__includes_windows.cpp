// Compiled with the include roots of platform/posix/: the Windows port is out of its reach.
#include "platform/windows/ctrl_events.hpp"
