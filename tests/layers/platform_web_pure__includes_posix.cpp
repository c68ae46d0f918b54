// Compiled with the include roots of platform/web/ (its plain part, built natively): the POSIX
// port is out of the browser's reach.
#include "platform/posix/signals.hpp"
