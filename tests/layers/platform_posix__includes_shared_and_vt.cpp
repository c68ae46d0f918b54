// Compiled with the include roots of platform/posix/: the shared code, the terminal bytes and
// console's interfaces are within its reach.
#include "console/display.hpp"
#include "platform/shared/cp437.hpp"
#include "platform/vt/key_decoder.hpp"
