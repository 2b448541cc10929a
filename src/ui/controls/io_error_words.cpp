// The explanations of read and write errors that the report shows by number.
#include "ui/controls/io_error_words.h"

#include <windows.h>

#include "system/app_error.h"

namespace efx::ui {
namespace {

// Several codes share a sentence when they mean the same to the user, as with the many ways a
// removed drive can fail. Codes not listed get the general sentence, so the result is never null.
const wchar_t* WhatHappened(unsigned long code) {
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return L"ディスク（USB メモリーなど）がいっぱいです。";
    case ERROR_WRITE_PROTECT:
      return L"ディスク（USB メモリーなど）が書き込み禁止になっています。";
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
      return L"USB メモリーなどが抜かれたか、読み書きできなくなりました。";
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_BAD_NETPATH:
      return L"ネットワークのフォルダーとのつながりが切れました。";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return L"ほかのプログラムがファイルを使っています。";
    default:
      return L"ファイルを読み書きできませんでした。";
  }
}

}  // namespace

// Looks at the wording of IoErrorMessage, not at the code, to decide whether an explanation is
// needed.
std::wstring IoErrorExplanation(unsigned long code) {
  // Only the number form leaves her guessing.
  const std::wstring message = IoErrorMessage(code);
  // A message shorter than four characters, even an empty one, simply compares unequal and gives
  // an empty result.
  if (message.compare(0, 4, L"I/O ") != 0) return {};
  return std::wstring(WhatHappened(code)) + L"\nファイルは前のまま、変わっていません。";
}

}  // namespace efx::ui
