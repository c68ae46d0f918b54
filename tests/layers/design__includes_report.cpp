// Compiled with the include roots of design/: the report layer is out of its reach.
#include "report/listing.hpp"
