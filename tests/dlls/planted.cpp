// A DLL with a name Windows has no DLL of, put beside the test programs as a
// planted DLL lies beside a program: found by a plain search, never by ours.
#include <windows.h>

extern "C" __declspec(dllexport) int PlantedFunction() {
  return 1;
}
