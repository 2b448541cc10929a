#pragma once
// The recording window a sound row opens: a level meter, a take of up to
// 10 s, made ready (cut to the voice, evened) and played as soon as it ends;
// 聞く plays it again, 録り直す records anew, 使う takes it, キャンセル (Esc)
// drops it. Every button has its key. Nothing is written here.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace efx::ui {

inline constexpr int kRecordLimitSeconds = 10;
inline constexpr int kRecordButtonId = 201;
inline constexpr int kListenButtonId = 202;
inline constexpr int kMeterId = 203;
inline constexpr int kRecordStatusId = 204;
// "録音 - 正解音"
inline constexpr wchar_t kRecordCaptionStart[] = L"録音 - ";

inline constexpr wchar_t kNoRecordingDevice[] =
    L"録音できる機器（マイク）が見つかりません。\n\n"
    L"マイクをパソコンにつないでから、もう一度「録音」を選んでください。";
inline constexpr wchar_t kRecordingDeviceGone[] =
    L"マイクから音が届かなくなりました。\n\n"
    L"マイクのケーブルが抜けていないか確かめて、もう一度録音してください。";
inline constexpr wchar_t kRecordingKept[] = L"それまでに録った声は残してあります。";

// The ready take (44.1 kHz mono) when the teacher chose 使う; nothing when she
// cancelled or closed the window. rowLabel names the row ("正解音").
std::optional<std::vector<std::int16_t>> RecordTake(HWND owner, const wchar_t* rowLabel);

}  // namespace efx::ui
