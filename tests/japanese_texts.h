// The Japanese texts the tool is made with, written out by hand: the
// exe's Japanese resources are checked against them (natively in
// app/language_resources_test.cpp, in the window by the end-to-end suite).
// Every other language is checked against the Japanese resources.
#pragma once

#include "plixcfg_version.h"

inline constexpr char16_t kJapaneseCaption[] = u"[plix]環境設定ツール[ver." PLIX_VERSION_TEXT "]";
inline constexpr char16_t kJapaneseStatusLoaded[] = u"設定後、適応ボタンを押して下さい。";
inline constexpr char16_t kJapaneseStatusMissing[] = u"設定ファイルが存在しません！";
inline constexpr char16_t kJapaneseStatusApplied[] = u"設定を変更しました。";

// Template 102's controls, in tab order.
inline constexpr const char16_t* kJapaneseControlTexts[] = {
    u"適応(&S)",
    u"終了(&E)",
    u"ｳｨﾝﾄﾞｳﾓｰﾄﾞ",
    u"ｳｨﾝﾄﾞｳ座標",
    u"ｻｳﾝﾄﾞ品質",
    u"DirectSound",
    u"ｻｳﾝﾄﾞﾊﾞｯﾌｧｻｲｽﾞ",
    u"ｻｳﾝﾄﾞﾒﾓﾘｽﾄﾘｰﾑ再生",
    u"ｳｨﾝﾄﾞｳｽｸﾘｰﾝ",
    u"ﾌﾙｽｸﾘｰﾝ",
    u"画面中央",
    u"座標保持",
    u"標準《初期設定》",
    u"高音質",
    u"使用する《初期設定》",
    u"使用しない",
    u"基本設定《初期設定》",
    u"２倍設定",
    u"おこなわない《初期設定》",
    u"おこなう",
    u"ｱｽﾍﾟｸﾄ比固定ﾌﾙｽｸﾘｰﾝ設定",
    u"解像度を変更しない【ｱｽﾍﾟｸﾄ比固定ﾓｰﾄﾞの設定】",
    u"拡大用のｻｰﾌｪｽ生成【ﾊｰﾄﾞｳｪｱ拡大時のみ】",
    u"拡大機能",
    u"ﾊｰﾄﾞｳｪｱ拡大【補間はﾊｰﾄﾞ依存】《推奨》",
    u"ｿｳﾄｳｪｱ拡大【線形補間あり】",
    u"ｿﾌﾄｳｪｱ拡大【線形補間なし】",
    u"ﾊﾟｯｸﾌｧｲﾙの検査【ver.2.0以降のﾊﾟｯｸ形式のみ】",
    u"ﾍｯﾀﾞ部の整合性ﾁｪｯｸをおこなう",
    u"ﾃﾞｰﾀ部を読み出し毎にﾁｪｯｸをおこなう",
    u"スタティック",
    u"描画ﾓｰﾄﾞ設定【ｱｽﾍﾟｸﾄ比固定ﾌﾙｽｸﾘｰﾝ設定以外で有効】",
    u"DirectDrawを使用する",
};
