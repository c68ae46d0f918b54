// Compiled with the include roots of design/: the numeric layer is within its reach.
#include "numeric/extended.hpp"
