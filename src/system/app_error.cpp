/*
 * Holds each error's text twice, wide for the report and UTF-8 for what(), and turns I/O error
 * numbers into such texts.
 */
#include "system/app_error.h"

#include <utility>

namespace efx {
namespace {

// Only for what(): the report itself uses the wide message.
std::string ToUtf8(std::wstring_view text) {
  std::string out;
  for (wchar_t c : text) {
    auto u = static_cast<unsigned long>(c);
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      // Three bytes from 0x800 up: U+30A2 gives E3 82 A2.
      out += static_cast<char>(0xE0 | ((u >> 12) & 0x0F));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

}  // namespace

// message_ is declared before utf8_, so it is set when ToUtf8 reads it; the parameter has been
// moved from by then.
AppError::AppError(std::wstring message) : message_(std::move(message)), utf8_(ToUtf8(message_)) {}

IoError::IoError(unsigned long code) : AppError(IoErrorMessage(code)), code_(code) {}

std::wstring IoErrorMessage(unsigned long code) {
  switch (code) {
    case 2:
      return L"ﾌｧｲﾙが見つかりません";
    case 3:
      return L"不正なﾌｧｲﾙ名です";
    case 4:
      return L"ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます";
    case 5:
      return L"ﾌｧｲﾙへのｱｸｾｽが拒否されました";
    case 100:
      return L"ﾌｧｲﾙの末尾以降を読み込みました";
    case 101:
      return L"ﾃﾞｨｽｸがいっぱいです";
    case 106:
      return L"入力値が数値ではありません";
    default:
      return L"I/O ｴﾗｰ (" + std::to_wstring(code) + L")";
  }
}

// A text ending in ")" (0x29) or "." (0x2E) stays as it is, one ending in kana gains a "."; an
// empty one stays empty.
std::wstring ReportText(std::wstring_view message) {
  std::wstring text(message);
  // Every non-ASCII character's first byte in an ANSI code page lies above 0x2E.
  if (!text.empty() && static_cast<unsigned long>(text.back()) > 0x2E) text += L'.';
  return text;
}

}  // namespace efx
