#pragma once
// "teacher.ini" in StartDir: [TEACHERFILE] teachername=<SetFileName>
#include <string>

namespace efx {

// The recorded name, or empty when the file, section or key is missing.
std::string ReadLastFileRecord();
// Records SetFileName; throws AppError "<path> に書き込めません" on failure.
void WriteLastFileRecord();

}  // namespace efx
