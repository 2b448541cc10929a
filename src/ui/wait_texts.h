// What the window's waits say they wait for, in the small window over it.
#pragma once

namespace efx::ui {

inline constexpr wchar_t kPackSaving[] = L"絵・音とセットファイルをzipファイルに書き込んでいます…";
inline constexpr wchar_t kOpening[] = L"設定ファイルを読み込んでいます…";
inline constexpr wchar_t kPackOpening[] =
    L"zipファイルから絵・音とセットファイルを取り出しています…";
inline constexpr wchar_t kOldPackReading[] = L"今のzipファイルの中身を調べています…";
inline constexpr wchar_t kApplyWaiting[] = L"ほかの efxtune の入れ替えを待っています…";
inline constexpr const wchar_t* kWaitTexts[] = {kPackSaving, kOpening, kPackOpening,
                                                kOldPackReading, kApplyWaiting};

}  // namespace efx::ui
