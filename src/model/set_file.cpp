#include "model/set_file.h"

namespace efx {

std::string SetFileName;

}  // namespace efx
