// What the dialog shows in each language: one row per language, with the
// Unix locale a Wine session needs to show it. The controls' texts are in
// template 102's tab order (dialog_template.h); the status line's entry is
// null, its texts are the four status texts.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/case_row.h"
#include "tests/e2e/dialog_template.h"

// name: the cases' suffix, Languages/*/<name>.
struct LanguageRow : CaseRow {
  const char* locale;    // PLIX_WINE_LANG of its session
  LANGID uiLanguage;     // GetUserDefaultUILanguage in that session
  const wchar_t* font;   // the dialog font's face
  // Pixels a text may lack of its room. Template 102 is kept exactly; in the
  // test prefix's stand-in for its font its widest check box (1014) lacks
  // one pixel, which only the closing bracket's blank right half needs.
  int fitSlack;
  const wchar_t* caption;
  std::vector<const wchar_t*> controls;
  const wchar_t* statusLoaded;
  const wchar_t* statusMissing;
  const wchar_t* statusUnreadable;
  const wchar_t* statusApplied;
  const wchar_t* saveFailed;       // the message box's first line
  const wchar_t* saveFailedTitle;
  std::vector<std::pair<int, const wchar_t*>> tips;  // button id, tooltip
};

inline std::vector<const wchar_t*> JapaneseControlTexts() {
  std::vector<const wchar_t*> texts;
  for (const TemplateControl& c : TemplateControls()) texts.push_back(c.id == IDC_STATUS ? nullptr : c.text);
  return texts;
}

inline const std::vector<LanguageRow>& Languages() {
  static const std::vector<LanguageRow> rows = {
      {"ja", "ja_JP.UTF-8", 0x0411, L"ＭＳ ゴシック", 1, L"[plix]環境設定ツール[ver." PLIX_VERSION_TEXT "]",
       JapaneseControlTexts(),
       L"設定後、適応ボタンを押して下さい。", L"設定ファイルが存在しません！", L"設定ファイルを読み込めません！", L"設定を変更しました。",
       L"設定ファイルを保存できませんでした。", L"plix環境設定ツール",
       {{IDC_APPLY, L"変更した設定を反映します（起動ごとに1回）。設定ファイルへはツールを閉じるときに保存されます。"},
        {IDC_EXIT, L"ツールを閉じます。適応した設定はこのとき設定ファイルに保存されます。"},
        {IDC_WINDOWED, L"ゲームをデスクトップ上のウィンドウで表示します。"},
        {IDC_FULLSCREEN, L"ゲームを画面全体に表示します。"},
        {IDC_POS_CENTRE, L"ゲームのウィンドウを画面の中央に表示します。"},
        {IDC_POS_KEEP, L"ゲームのウィンドウ位置を記憶し、次回も同じ位置に表示します。"},
        {IDC_QUALITY_STANDARD, L"標準の音質でサウンドを再生します。"},
        {IDC_QUALITY_HIGH, L"より高い音質でサウンドを再生します。"},
        {IDC_DSOUND_USE, L"サウンドの再生にDirectSoundを使用します。"},
        {IDC_DSOUND_OFF, L"サウンドの再生にDirectSoundを使用しません。"},
        {IDC_BUFFER_BASIC, L"サウンドバッファを基本のサイズにします。"},
        {IDC_BUFFER_DOUBLE, L"サウンドバッファを基本の2倍のサイズにします。"},
        {IDC_STREAM_OFF, L"サウンドをメモリストリームとして再生しません。"},
        {IDC_STREAM_ON, L"サウンドをメモリストリームとして再生します。"},
        {IDC_KEEP_RESOLUTION, L"フルスクリーン時に画面の解像度を変更せず、アスペクト比を保ったまま表示します。"},
        {IDC_ZOOM_SURFACE, L"画像の拡大用に専用のサーフェスを作成します。ハードウェア拡大のときだけ使われます。"},
        {IDC_ZOOM_HARDWARE, L"画像の拡大をハードウェアで行います。補間の有無や方法はハードウェアによって異なります。"},
        {IDC_ZOOM_LINEAR, L"画像の拡大をソフトウェアで行い、線形補間でなめらかにします。"},
        {IDC_ZOOM_NEAREST, L"画像の拡大をソフトウェアで行い、補間はしません。"},
        {IDC_PACK_HEADER_CHECK, L"パックファイルのヘッダ部の整合性をチェックします。ver.2.0以降のパック形式のみが対象です。"},
        {IDC_PACK_DATA_CHECK, L"パックファイルのデータ部を読み出すたびにチェックします。ver.2.0以降のパック形式のみが対象です。"},
        {IDC_DIRECTDRAW, L"画像の描画にDirectDrawを使用します。アスペクト比固定フルスクリーンでは無効です。"}}},
      {"en", "en_US.UTF-8", 0x0409, L"Segoe UI", 0, L"[plix] Settings Tool [ver." PLIX_VERSION_TEXT "]",
       {L"&Apply",
        L"E&xit",
        L"Window mode",
        L"Window position",
        L"Sound quality",
        L"DirectSound",
        L"Sound buffer size",
        L"Memory-stream playback",
        L"Windowed",
        L"Full screen",
        L"Centre of screen",
        L"Keep position",
        L"Standard (default)",
        L"High quality",
        L"Use (default)",
        L"Don't use",
        L"Normal (default)",
        L"Double",
        L"Off (default)",
        L"On",
        L"Aspect-ratio full-screen settings",
        L"Keep the display resolution [aspect-ratio mode]",
        L"Create a scaling surface [hardware scaling only]",
        L"Scaling",
        L"Hardware [interpolation by GPU] (recommended)",
        L"Software [linear interpolation]",
        L"Software [no interpolation]",
        L"Pack file checks [ver.2.0 and later pack formats only]",
        L"Check header consistency",
        L"Check data on every read",
        nullptr,
        L"Drawing mode [ignored in aspect-ratio full screen]",
        L"Use DirectDraw"},
       L"Choose your settings, then press Apply.", L"The settings file does not exist!", L"The settings file cannot be read!", L"Settings changed.",
       L"The settings file could not be saved.", L"plix Settings Tool",
       {{IDC_APPLY, L"Applies your changes (once per run). They are saved to plix.cfg when you close the tool."},
        {IDC_EXIT, L"Closes the tool. Applied settings are saved to plix.cfg when it closes."},
        {IDC_WINDOWED, L"The game runs in a window on your desktop."},
        {IDC_FULLSCREEN, L"The game fills the whole screen."},
        {IDC_POS_CENTRE, L"The game window opens in the centre of the screen."},
        {IDC_POS_KEEP, L"The game remembers where its window was and opens it there again."},
        {IDC_QUALITY_STANDARD, L"Sound plays at standard quality."},
        {IDC_QUALITY_HIGH, L"Sound plays at higher quality."},
        {IDC_DSOUND_USE, L"Sound plays through DirectSound."},
        {IDC_DSOUND_OFF, L"Sound plays without DirectSound."},
        {IDC_BUFFER_BASIC, L"The sound buffer has its normal size."},
        {IDC_BUFFER_DOUBLE, L"The sound buffer is twice its normal size."},
        {IDC_STREAM_OFF, L"Sound is not streamed from memory."},
        {IDC_STREAM_ON, L"Sound is streamed from memory as it plays."},
        {IDC_KEEP_RESOLUTION, L"In full screen the display resolution stays as it is, and the picture keeps its aspect ratio."},
        {IDC_ZOOM_SURFACE, L"Creates a separate surface for scaling the picture. Used with hardware scaling only."},
        {IDC_ZOOM_HARDWARE, L"The graphics hardware scales the picture. Whether and how it is smoothed depends on the hardware."},
        {IDC_ZOOM_LINEAR, L"The game scales the picture itself and smooths it by linear interpolation."},
        {IDC_ZOOM_NEAREST, L"The game scales the picture itself, without interpolation."},
        {IDC_PACK_HEADER_CHECK, L"Checks that each pack file's header is consistent. Pack files of format ver.2.0 and later only."},
        {IDC_PACK_DATA_CHECK, L"Checks pack file data each time it is read. Pack files of format ver.2.0 and later only."},
        {IDC_DIRECTDRAW, L"Draws the picture through DirectDraw. Has no effect in aspect-ratio full screen."}}},
      {"zh_Hans", "zh_CN.UTF-8", 0x0804, L"Microsoft YaHei", 0, L"[plix]环境设置工具[ver." PLIX_VERSION_TEXT "]",
       {L"应用(&A)",
        L"退出(&X)",
        L"窗口模式",
        L"窗口位置",
        L"音质",
        L"DirectSound",
        L"声音缓冲区大小",
        L"内存流播放",
        L"窗口化",
        L"全屏",
        L"屏幕中央",
        L"保持位置",
        L"标准（默认）",
        L"高音质",
        L"使用（默认）",
        L"不使用",
        L"基本（默认）",
        L"两倍",
        L"不启用（默认）",
        L"启用",
        L"固定宽高比全屏设置",
        L"不更改分辨率【固定宽高比模式】",
        L"创建缩放用表面【仅限硬件缩放】",
        L"缩放功能",
        L"硬件缩放【插值取决于硬件】（推荐）",
        L"软件缩放【线性插值】",
        L"软件缩放【不插值】",
        L"封包文件检查【仅限 ver.2.0 以后的封包格式】",
        L"检查文件头一致性",
        L"每次读取时检查数据",
        nullptr,
        L"绘制模式设置【固定宽高比全屏以外时有效】",
        L"使用 DirectDraw"},
       L"设置完成后，请按“应用”按钮。", L"设置文件不存在！", L"无法读取设置文件！", L"设置已更改。",
       L"无法保存设置文件。", L"plix 环境设置工具",
       {{IDC_APPLY, L"应用已更改的设置（每次启动仅限一次）。关闭工具时保存到 plix.cfg。"},
        {IDC_EXIT, L"关闭工具。已应用的设置会在关闭时保存到 plix.cfg。"},
        {IDC_WINDOWED, L"游戏在桌面上的窗口中运行。"},
        {IDC_FULLSCREEN, L"游戏占满整个屏幕。"},
        {IDC_POS_CENTRE, L"游戏窗口在屏幕中央打开。"},
        {IDC_POS_KEEP, L"记住游戏窗口的位置，下次在同一位置打开。"},
        {IDC_QUALITY_STANDARD, L"以标准音质播放声音。"},
        {IDC_QUALITY_HIGH, L"以更高的音质播放声音。"},
        {IDC_DSOUND_USE, L"通过 DirectSound 播放声音。"},
        {IDC_DSOUND_OFF, L"不使用 DirectSound 播放声音。"},
        {IDC_BUFFER_BASIC, L"声音缓冲区使用基本大小。"},
        {IDC_BUFFER_DOUBLE, L"声音缓冲区为基本大小的两倍。"},
        {IDC_STREAM_OFF, L"声音不以内存流方式播放。"},
        {IDC_STREAM_ON, L"声音以内存流方式播放。"},
        {IDC_KEEP_RESOLUTION, L"全屏时不更改显示分辨率，画面保持宽高比显示。"},
        {IDC_ZOOM_SURFACE, L"为放大画面创建专用表面。仅在硬件缩放时使用。"},
        {IDC_ZOOM_HARDWARE, L"由图形硬件缩放画面。是否平滑及其方式取决于硬件。"},
        {IDC_ZOOM_LINEAR, L"由游戏自身缩放画面，并用线性插值使其平滑。"},
        {IDC_ZOOM_NEAREST, L"由游戏自身缩放画面，不进行插值。"},
        {IDC_PACK_HEADER_CHECK, L"检查封包文件头部的一致性。仅适用于 ver.2.0 以后的封包格式。"},
        {IDC_PACK_DATA_CHECK, L"每次读取时检查封包文件的数据。仅适用于 ver.2.0 以后的封包格式。"},
        {IDC_DIRECTDRAW, L"通过 DirectDraw 绘制画面。在固定宽高比全屏模式下无效。"}}},
      {"zh_Hant", "zh_TW.UTF-8", 0x0404, L"Microsoft JhengHei", 0, L"[plix]環境設定工具[ver." PLIX_VERSION_TEXT "]",
       {L"套用(&A)",
        L"結束(&X)",
        L"視窗模式",
        L"視窗位置",
        L"音質",
        L"DirectSound",
        L"音效緩衝區大小",
        L"記憶體串流播放",
        L"視窗化",
        L"全螢幕",
        L"螢幕中央",
        L"保持位置",
        L"標準（預設）",
        L"高音質",
        L"使用（預設）",
        L"不使用",
        L"基本（預設）",
        L"兩倍",
        L"不啟用（預設）",
        L"啟用",
        L"固定長寬比全螢幕設定",
        L"不變更解析度【固定長寬比模式】",
        L"建立縮放用表面【僅限硬體縮放】",
        L"縮放功能",
        L"硬體縮放【內插取決於硬體】（建議）",
        L"軟體縮放【線性內插】",
        L"軟體縮放【不內插】",
        L"封包檔案檢查【僅限 ver.2.0 以後的封包格式】",
        L"檢查檔頭一致性",
        L"每次讀取時檢查資料",
        nullptr,
        L"繪製模式設定【固定長寬比全螢幕以外時有效】",
        L"使用 DirectDraw"},
       L"設定完成後，請按「套用」按鈕。", L"設定檔不存在！", L"無法讀取設定檔！", L"設定已變更。",
       L"無法儲存設定檔。", L"plix 環境設定工具",
       {{IDC_APPLY, L"套用已變更的設定（每次啟動僅限一次）。關閉工具時儲存至 plix.cfg。"},
        {IDC_EXIT, L"關閉工具。已套用的設定會在關閉時儲存至 plix.cfg。"},
        {IDC_WINDOWED, L"遊戲在桌面上的視窗中執行。"},
        {IDC_FULLSCREEN, L"遊戲佔滿整個螢幕。"},
        {IDC_POS_CENTRE, L"遊戲視窗在螢幕中央開啟。"},
        {IDC_POS_KEEP, L"記住遊戲視窗的位置，下次在同一位置開啟。"},
        {IDC_QUALITY_STANDARD, L"以標準音質播放聲音。"},
        {IDC_QUALITY_HIGH, L"以更高的音質播放聲音。"},
        {IDC_DSOUND_USE, L"透過 DirectSound 播放聲音。"},
        {IDC_DSOUND_OFF, L"不使用 DirectSound 播放聲音。"},
        {IDC_BUFFER_BASIC, L"音效緩衝區使用基本大小。"},
        {IDC_BUFFER_DOUBLE, L"音效緩衝區為基本大小的兩倍。"},
        {IDC_STREAM_OFF, L"聲音不以記憶體串流方式播放。"},
        {IDC_STREAM_ON, L"聲音以記憶體串流方式播放。"},
        {IDC_KEEP_RESOLUTION, L"全螢幕時不變更顯示解析度，畫面保持長寬比顯示。"},
        {IDC_ZOOM_SURFACE, L"為放大畫面建立專用表面。僅在硬體縮放時使用。"},
        {IDC_ZOOM_HARDWARE, L"由圖形硬體縮放畫面。是否平滑及其方式取決於硬體。"},
        {IDC_ZOOM_LINEAR, L"由遊戲本身縮放畫面，並以線性內插使其平滑。"},
        {IDC_ZOOM_NEAREST, L"由遊戲本身縮放畫面，不進行內插。"},
        {IDC_PACK_HEADER_CHECK, L"檢查封包檔案檔頭的一致性。僅適用於 ver.2.0 以後的封包格式。"},
        {IDC_PACK_DATA_CHECK, L"每次讀取時檢查封包檔案的資料。僅適用於 ver.2.0 以後的封包格式。"},
        {IDC_DIRECTDRAW, L"透過 DirectDraw 繪製畫面。在固定長寬比全螢幕模式下無效。"}}},
      {"ko", "ko_KR.UTF-8", 0x0412, L"Malgun Gothic", 0, L"[plix] 환경 설정 도구 [ver." PLIX_VERSION_TEXT "]",
       {L"적용(&A)",
        L"종료(&X)",
        L"화면 모드",
        L"창 위치",
        L"음질",
        L"DirectSound",
        L"사운드 버퍼 크기",
        L"메모리 스트림 재생",
        L"창 모드",
        L"전체 화면",
        L"화면 중앙",
        L"위치 유지",
        L"표준 (기본값)",
        L"고음질",
        L"사용 (기본값)",
        L"사용 안 함",
        L"기본 크기 (기본값)",
        L"2배 크기",
        L"사용 안 함 (기본값)",
        L"사용",
        L"화면비 고정 전체 화면 설정",
        L"해상도 변경 안 함 [화면비 고정 모드]",
        L"확대용 서피스 생성 [하드웨어 확대 시에만]",
        L"확대 기능",
        L"하드웨어 확대 [보간은 하드웨어에 따름] (권장)",
        L"소프트웨어 확대 [선형 보간]",
        L"소프트웨어 확대 [보간 없음]",
        L"팩 파일 검사 [ver.2.0 이후 팩 형식만]",
        L"헤더 정합성 검사",
        L"읽을 때마다 데이터 검사",
        nullptr,
        L"렌더링 모드 설정 [화면비 고정 전체 화면 외에서 유효]",
        L"DirectDraw 사용"},
       L"설정을 마친 후 [적용] 버튼을 누르세요.", L"설정 파일이 없습니다!", L"설정 파일을 읽을 수 없습니다!", L"설정을 변경했습니다.",
       L"설정 파일을 저장할 수 없습니다.", L"plix 환경 설정 도구",
       {{IDC_APPLY, L"변경한 설정을 적용합니다(실행당 한 번). 도구를 닫을 때 plix.cfg에 저장됩니다."},
        {IDC_EXIT, L"도구를 닫습니다. 적용한 설정은 닫을 때 plix.cfg에 저장됩니다."},
        {IDC_WINDOWED, L"게임을 바탕 화면의 창에서 실행합니다."},
        {IDC_FULLSCREEN, L"게임을 화면 전체에 표시합니다."},
        {IDC_POS_CENTRE, L"게임 창을 화면 중앙에 엽니다."},
        {IDC_POS_KEEP, L"게임 창의 위치를 기억해 다음에도 같은 위치에 엽니다."},
        {IDC_QUALITY_STANDARD, L"표준 음질로 소리를 재생합니다."},
        {IDC_QUALITY_HIGH, L"더 높은 음질로 소리를 재생합니다."},
        {IDC_DSOUND_USE, L"DirectSound로 소리를 재생합니다."},
        {IDC_DSOUND_OFF, L"DirectSound를 사용하지 않고 소리를 재생합니다."},
        {IDC_BUFFER_BASIC, L"사운드 버퍼를 기본 크기로 사용합니다."},
        {IDC_BUFFER_DOUBLE, L"사운드 버퍼를 기본 크기의 2배로 사용합니다."},
        {IDC_STREAM_OFF, L"소리를 메모리 스트림으로 재생하지 않습니다."},
        {IDC_STREAM_ON, L"소리를 메모리 스트림으로 재생합니다."},
        {IDC_KEEP_RESOLUTION, L"전체 화면에서 디스플레이 해상도를 바꾸지 않고 화면비를 유지해 표시합니다."},
        {IDC_ZOOM_SURFACE, L"화면 확대용 전용 서피스를 만듭니다. 하드웨어 확대 시에만 사용됩니다."},
        {IDC_ZOOM_HARDWARE, L"그래픽 하드웨어가 화면을 확대합니다. 보간 여부와 방식은 하드웨어에 따라 다릅니다."},
        {IDC_ZOOM_LINEAR, L"게임이 직접 화면을 확대하고 선형 보간으로 부드럽게 합니다."},
        {IDC_ZOOM_NEAREST, L"게임이 직접 화면을 확대하며 보간하지 않습니다."},
        {IDC_PACK_HEADER_CHECK, L"팩 파일 헤더의 정합성을 검사합니다. ver.2.0 이후 팩 형식에만 해당합니다."},
        {IDC_PACK_DATA_CHECK, L"팩 파일의 데이터를 읽을 때마다 검사합니다. ver.2.0 이후 팩 형식에만 해당합니다."},
        {IDC_DIRECTDRAW, L"DirectDraw로 화면을 그립니다. 화면비 고정 전체 화면에서는 효과가 없습니다."}}},
  };
  return rows;
}

// The row named name (a LanguageRow::name); the first row when none is.
inline const LanguageRow& LanguageNamed(const char* name) {
  for (const LanguageRow& row : Languages()) {
    if (std::string(row.name) == name) return row;
  }
  return Languages().front();
}

// Whether this Wine session shows row's language: each language's cases run
// in a session of its own locale (tests/e2e/CMakeLists.txt).
inline ::testing::AssertionResult SessionShows(const LanguageRow& row) {
  if (::GetUserDefaultUILanguage() == row.uiLanguage) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "this case needs a Wine session in " << row.locale
                                       << " (PLIX_WINE_LANG=" << row.locale
                                       << "); the build registers one per language";
}
