#pragma once
// What a read or write error given only by its number means, in the words of
// a teacher: what happened, and that her file is as it was.
#include <string>

namespace efx::ui {

// Empty for an error whose own text already says it.
std::wstring IoErrorExplanation(unsigned long code);

}  // namespace efx::ui
