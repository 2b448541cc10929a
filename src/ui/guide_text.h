#pragma once
// The short guide shown where the Windows help engine cannot show the help
// file. CR LF line ends: a multi-line edit box shows it as it stands.

namespace efx::ui {

inline constexpr const wchar_t* kGuideTitle = L"計算練習効果変更 の使い方";

inline constexpr const wchar_t* kGuideText =
    L"計算練習プログラムで、正解のとき・まちがえたとき・ふだんのときに出る絵と音を"
    L"決めるツールです。\r\n"
    L"\r\n"
    L"■ セット\r\n"
    L"絵と音の組み合わせを「セット」と呼びます。セットは1から20まであり、"
    L"それぞれに セット名・正解画像・正解音・誤答画像・誤答音・通常画像 を決められます。"
    L"ほかに、ひな形のセット0があり、「ﾃﾞﾌｫﾙﾄ」のボタンはここから値を写します。\r\n"
    L"\r\n"
    L"■ セットを選んで直す\r\n"
    L"「セット選択」の数字を変えると、そのセットが表示されます。"
    L"欄に直接書きこむか、「参照」ボタンでファイルを選びます。"
    L"音を選ぶと、その音が一度だけ鳴ります。\r\n"
    L"\r\n"
    L"■ 保存と読込み\r\n"
    L"「書込み」で20のセットを設定ファイル（.nam）に保存します。"
    L"「読込み」で保存した設定ファイルを開きます。"
    L"「初期化」はすべてのセットを最初の状態にもどします（ファイルは変わりません）。\r\n"
    L"\r\n"
    L"■ 絵と音のファイル\r\n"
    L"絵はビットマップ（.bmp）のほか、PNG・JPEG・GIF（動く GIF は最初の1枚）も選べます。"
    L"音は WAVE（.wav）と MIDI（.mid）のほか、MP3 も選べます。"
    L"PNG・JPEG・GIF の絵と MP3 の音は、実行したときに、計算練習プログラムが読める"
    L"ビットマップと WAVE に変えて写されます（透明なところは白になります）。"
    L"設定ファイルには、選んだファイルの名前がそのまま記録されます。\r\n"
    L"\r\n"
    L"■ 実行\r\n"
    L"「←現在のセットで実行」の左のボタンを押すと、表示しているセットの5つのファイルが、"
    L"このツールのフォルダーに maru1.bmp・maru1.wav・batu1.bmp・batu1.wav・mascot.bmp "
    L"の名前で写されます。計算練習プログラムがこれらのファイルを使っている間は失敗します。"
    L"計算練習プログラムを閉じてから実行してください。\r\n"
    L"\r\n"
    L"■ おしまい\r\n"
    L"「おしまい」で終わります。使っていた設定ファイルの名前が teacher.ini に記録され、"
    L"次に起動したときに読み込まれます。保存していない変更は残りません。\r\n";

}  // namespace efx::ui
