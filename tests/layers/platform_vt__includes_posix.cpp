// Compiled with the include roots of platform/vt/: the terminal bytes are pure, the POSIX port
// is out of their reach.
#include "platform/posix/signals.hpp"
