// Small plix.cfg texts shared by several cases.
#pragma once

// Full screen and windowed.
constexpr char kFullScreenCfg[] = "[WINDOW_STATUS]\r\nWINDOW_MODE=3\r\n";
constexpr char kWindowedCfg[] = "[WINDOW_STATUS]\r\nWINDOW_MODE=0\r\n";
// The two after switching the window mode and applying.
constexpr char kFullScreenToWindowed[] = "[WINDOW_STATUS]\r\nMAP_Y=0\r\nMAP_X=0\r\nWINDOW_MODE=0\r\n";
constexpr char kWindowedToFullScreen[] = "[WINDOW_STATUS]\r\nMAP_Y=0\r\nMAP_X=0\r\nWINDOW_MODE=3\r\n";
// LF line breaks only: any rewrite by the tool shows as CR LF.
constexpr char kLfOnlyCfg[] = "[WINDOW_STATUS]\nWINDOW_MODE=3\n";
constexpr char kLfOnlyCfgRewritten[] = "[WINDOW_STATUS]\nWINDOW_MODE=3\n\r\n";
