#include "model/start_dir.h"

namespace efx {

std::string StartDir;

}  // namespace efx
