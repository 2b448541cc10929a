#include "startup/startup.h"

namespace efx {

std::string StartDir;

}  // namespace efx
