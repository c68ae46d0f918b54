// Compiled with the include roots of antenna_model/: the model runs no process, so the POSIX
// port, which runs nec2c, is out of its reach.
#include "platform/posix/nec2c_engine.hpp"
