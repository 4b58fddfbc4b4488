// Resource ids of the multimedia library TolqMM.
#pragma once

// The components' context menu: one item "Eigenschaften".
#define IDM_MM_OBJECT 101
#define IDC_MM_PROPERTIES 40001

// Pages: the sound, the two-sound mixer, the sound list, the movie.
#define IDD_MM_SOUND 102
#define IDD_MM_SOUNDMIX 103
#define IDD_MM_SOUNDLIST 104
#define IDD_MM_MOVIE 105

// Controls of the pages.
#define IDC_MM_ASYNC 1000
#define IDC_MM_LOOP 1001
#define IDC_MM_REFERENCE 1002
#define IDC_MM_CHOOSE 1003
#define IDC_MM_NAME 1004
#define IDC_MM_CHOOSE2 1005
#define IDC_MM_NAME2 1006
#define IDC_MM_MODE 1007
#define IDC_MM_SWAP 1008
#define IDC_MM_PLAYATONCE 1009
#define IDC_MM_PLAYBAR 1010

// Texts.
#define IDS_MM_NOT_FOUND 1
#define IDS_MM_PROPERTIES 2
#define IDS_MM_SHEET_SOUND 10
#define IDS_MM_SHEET_MOVIE 11
#define IDS_MM_CHOOSE_SOUND 12
#define IDS_MM_SOUND_FILTER 13
#define IDS_MM_CHOOSE_MOVIE 14
#define IDS_MM_MOVIE_FILTER 15
#define IDS_MM_INTERNAL 16
#define IDS_MM_MISSING_FILE 17
#define IDS_MM_WARNING 18
#define IDS_MM_MODE_FIRST 20  // 20-23 the mix modes in mode order
