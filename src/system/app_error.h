#pragma once
// Errors the program does not expect. They end the operation and are shown
// once, by the default error report. OS-free.
#include <exception>
#include <string>
#include <string_view>

namespace efx {

class AppError : public std::exception {
 public:
  explicit AppError(std::wstring message);
  const std::wstring& Message() const { return message_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  std::wstring message_;
  std::string utf8_;
};

// A read or write error after a file was opened; carries the OS error number.
class IoError : public AppError {
 public:
  explicit IoError(unsigned long code);
  unsigned long Code() const { return code_; }

 private:
  unsigned long code_;
};

// "I/O ｴﾗｰ (%d)", or the own text of a well-known number.
std::wstring IoErrorMessage(unsigned long code);

// The text of the error report: the message, with "." appended when its last
// character begins with a byte above 0x2E.
std::wstring ReportText(std::wstring_view message);

}  // namespace efx
