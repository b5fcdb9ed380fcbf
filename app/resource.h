// Ids shared by the code and res/plixcfg.rc.
#pragma once

#define IDD_SETTINGS 102
#define IDR_MAINFRAME 128

#define IDC_APPLY 1000
#define IDC_EXIT 1001
#define IDC_WINDOWED 1002
#define IDC_FULLSCREEN 1003
#define IDC_POS_CENTRE 1004
#define IDC_POS_KEEP 1005
#define IDC_QUALITY_STANDARD 1006
#define IDC_QUALITY_HIGH 1007
#define IDC_DSOUND_USE 1008
#define IDC_DSOUND_OFF 1009
#define IDC_BUFFER_BASIC 1010
#define IDC_BUFFER_DOUBLE 1011
#define IDC_STREAM_OFF 1012
#define IDC_STREAM_ON 1013
#define IDC_KEEP_RESOLUTION 1014
#define IDC_ZOOM_SURFACE 1015
#define IDC_ZOOM_HARDWARE 1016
#define IDC_ZOOM_LINEAR 1017
#define IDC_ZOOM_NEAREST 1018
#define IDC_PACK_HEADER_CHECK 1019
#define IDC_PACK_DATA_CHECK 1020
#define IDC_STATUS 1021
#define IDC_DIRECTDRAW 1022

// The window menu's restore item: a system-menu command, so its low four
// bits are zero and it lies below the system's own (0xF000 on).
#define IDM_RESTORE_DEFAULTS 0x0010

// Strings of each language's string table (res/lang/*.txt).
#define IDS_STATUS_LOADED 100
#define IDS_STATUS_MISSING 101
#define IDS_STATUS_UNREADABLE 102
#define IDS_STATUS_APPLIED 103
#define IDS_SAVE_FAILED 104
#define IDS_SAVE_FAILED_TITLE 105
#define IDS_STATUS_RESTORED 106
#define IDS_MENU_RESTORE_DEFAULTS 107
// The tooltip of button id is string IDS_TIP_BASE + id.
#define IDS_TIP_BASE 2000
