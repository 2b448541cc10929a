#pragma once
// "teacher.ini" in StartDir: [TEACHERFILE] teachername=<SetFileName>
#include <string>

namespace efx {

// The recorded name, or empty when the file, section or key is missing.
std::string ReadLastFileRecord();
// Records SetFileName, or the name kept by KeepUnopenedRecord; throws
// AppError "<path> に書き込めません" on failure.
void WriteLastFileRecord();

// A set file that start-up could not open in time (a share waking up, a
// server briefly away) stays the one recorded until the teacher loads, saves
// or initialises another, which drops it.
void KeepUnopenedRecord(const std::string& name);
void DropUnopenedRecord();

}  // namespace efx
