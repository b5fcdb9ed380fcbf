// What the tool's dialog must show: its texts and template 102 as a table.
#pragma once

#include <windows.h>

#include <vector>

#include "app/resource.h"
#include "plixcfg_version.h"

constexpr wchar_t kStatusLoaded[] = L"設定後、適応ボタンを押して下さい。";
constexpr wchar_t kStatusMissing[] = L"設定ファイルが存在しません！";
constexpr wchar_t kStatusApplied[] = L"設定を変更しました。";
constexpr wchar_t kCaption[] = L"[plix]環境設定ツール[ver." PLIX_VERSION_TEXT "]";

// The buttons that show settings: every radio button and check box.
inline const std::vector<int>& SettingButtons() {
  static const std::vector<int> ids = {
      IDC_WINDOWED,         IDC_FULLSCREEN,        IDC_POS_CENTRE,      IDC_POS_KEEP,
      IDC_QUALITY_STANDARD, IDC_QUALITY_HIGH,      IDC_DSOUND_USE,      IDC_DSOUND_OFF,
      IDC_BUFFER_BASIC,     IDC_BUFFER_DOUBLE,     IDC_STREAM_OFF,      IDC_STREAM_ON,
      IDC_KEEP_RESOLUTION,  IDC_ZOOM_SURFACE,      IDC_ZOOM_HARDWARE,   IDC_ZOOM_LINEAR,
      IDC_ZOOM_NEAREST,     IDC_PACK_HEADER_CHECK, IDC_PACK_DATA_CHECK, IDC_DIRECTDRAW};
  return ids;
}

// What an empty file shows: each setting's button for its missing-key value.
inline const std::vector<int>& MissingKeyButtons() {
  static const std::vector<int> ids = {IDC_WINDOWED,     IDC_POS_CENTRE,   IDC_QUALITY_STANDARD,
                                       IDC_DSOUND_USE,   IDC_BUFFER_BASIC, IDC_STREAM_ON,
                                       IDC_ZOOM_SURFACE, IDC_ZOOM_HARDWARE, IDC_PACK_HEADER_CHECK};
  return ids;
}

enum ControlKind { kPush, kGroupBox, kRadio, kCheck, kStatic };

struct TemplateControl {
  int id;  // -1: no id
  ControlKind kind;
  const wchar_t* text;
  int x, y, w, h;  // dialog units
  DWORD flags;     // WS_GROUP / WS_TABSTOP
};

// Template 102's controls in tab order.
inline const std::vector<TemplateControl>& TemplateControls() {
  static const std::vector<TemplateControl> controls = {
      {1000, kPush, L"適応(&S)", 46, 358, 50, 15, WS_TABSTOP},
      {1001, kPush, L"終了(&E)", 146, 358, 50, 15, WS_TABSTOP},
      {-1, kGroupBox, L"ｳｨﾝﾄﾞｳﾓｰﾄﾞ", 9, 10, 104, 39, 0},
      {-1, kGroupBox, L"ｳｨﾝﾄﾞｳ座標", 120, 10, 115, 39, 0},
      {-1, kGroupBox, L"ｻｳﾝﾄﾞ品質", 9, 55, 104, 39, 0},
      {-1, kGroupBox, L"DirectSound", 120, 55, 116, 39, 0},
      {-1, kGroupBox, L"ｻｳﾝﾄﾞﾊﾞｯﾌｧｻｲｽﾞ", 9, 100, 103, 39, 0},
      {-1, kGroupBox, L"ｻｳﾝﾄﾞﾒﾓﾘｽﾄﾘｰﾑ再生", 119, 100, 117, 39, 0},
      {1002, kRadio, L"ｳｨﾝﾄﾞｳｽｸﾘｰﾝ", 17, 22, 60, 10, WS_GROUP},
      {1003, kRadio, L"ﾌﾙｽｸﾘｰﾝ", 17, 35, 44, 10, 0},
      {1004, kRadio, L"画面中央", 126, 22, 48, 10, WS_GROUP},
      {1005, kRadio, L"座標保持", 126, 35, 48, 10, 0},
      {1006, kRadio, L"標準《初期設定》", 17, 67, 80, 10, WS_GROUP},
      {1007, kRadio, L"高音質", 17, 81, 40, 10, 0},
      {1008, kRadio, L"使用する《初期設定》", 126, 67, 96, 10, WS_GROUP},
      {1009, kRadio, L"使用しない", 126, 81, 56, 10, 0},
      {1010, kRadio, L"基本設定《初期設定》", 16, 112, 94, 10, WS_GROUP},
      {1011, kRadio, L"２倍設定", 16, 125, 48, 10, 0},
      {1012, kRadio, L"おこなわない《初期設定》", 125, 111, 108, 10, WS_GROUP},
      {1013, kRadio, L"おこなう", 125, 125, 48, 10, 0},
      {-1, kGroupBox, L"ｱｽﾍﾟｸﾄ比固定ﾌﾙｽｸﾘｰﾝ設定", 9, 144, 227, 110, WS_GROUP},
      {1014, kCheck, L"解像度を変更しない【ｱｽﾍﾟｸﾄ比固定ﾓｰﾄﾞの設定】", 20, 157, 186, 10, WS_TABSTOP},
      {1015, kCheck, L"拡大用のｻｰﾌｪｽ生成【ﾊｰﾄﾞｳｪｱ拡大時のみ】", 19, 235, 184, 10, WS_TABSTOP},
      {-1, kGroupBox, L"拡大機能", 19, 173, 207, 56, 0},
      {1016, kRadio, L"ﾊｰﾄﾞｳｪｱ拡大【補間はﾊｰﾄﾞ依存】《推奨》", 27, 186, 164, 10, WS_GROUP},
      {1017, kRadio, L"ｿｳﾄｳｪｱ拡大【線形補間あり】", 27, 200, 120, 10, 0},
      {1018, kRadio, L"ｿﾌﾄｳｪｱ拡大【線形補間なし】", 27, 214, 120, 10, 0},
      {-1, kGroupBox, L"ﾊﾟｯｸﾌｧｲﾙの検査【ver.2.0以降のﾊﾟｯｸ形式のみ】", 9, 295, 227, 42, WS_GROUP},
      {1019, kCheck, L"ﾍｯﾀﾞ部の整合性ﾁｪｯｸをおこなう", 19, 307, 128, 10, WS_TABSTOP},
      {1020, kCheck, L"ﾃﾞｰﾀ部を読み出し毎にﾁｪｯｸをおこなう", 19, 322, 152, 10, WS_TABSTOP},
      {1021, kStatic, L"スタティック", 10, 343, 227, 8, WS_GROUP},
      {-1, kGroupBox, L"描画ﾓｰﾄﾞ設定【ｱｽﾍﾟｸﾄ比固定ﾌﾙｽｸﾘｰﾝ設定以外で有効】", 9, 259, 227, 30, 0},
      {1022, kCheck, L"DirectDrawを使用する", 19, 273, 96, 10, WS_TABSTOP},
  };
  return controls;
}

// The radio buttons of id's auto-radio group (id itself included), from the
// template's group flags; empty when id is not a radio button.
inline std::vector<int> RadioGroupOf(int id) {
  const auto& controls = TemplateControls();
  std::vector<int> group;
  bool found = false;
  for (const TemplateControl& c : controls) {
    if (c.flags & WS_GROUP) {
      if (found) break;
      group.clear();
    }
    if (c.kind == kRadio) group.push_back(c.id);
    if (c.id == id) found = c.kind == kRadio;
  }
  return found ? group : std::vector<int>();
}
