// Holds a file open until its standard input closes, so that tests meet a file
// another process has open. Prints "held" once it is open.
// Usage: hold_file PATH ACCESS SHARE (access and share as numbers)
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  HANDLE file =
      CreateFileA(argv[1], std::strtoul(argv[2], nullptr, 0), std::strtoul(argv[3], nullptr, 0),
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::fputs("held", stdout);
  std::fflush(stdout);
  char rest[64];
  while (std::fread(rest, 1, sizeof rest, stdin) > 0) {
  }
  CloseHandle(file);
  return 0;
}
