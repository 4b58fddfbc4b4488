// Resource ids of ModanDesigner.exe. The shell library (ide/core) reads a few strings of the
// program it runs in by the ids of ide/core/IdeRes.h: the settings key (IDS_PROGRAM_KEY,
// IDS_VERSION) and the captions of its message boxes; the designer's string table holds them
// under the same ids.
#pragma once

#include "ide/core/IdeRes.h"

// Menus, accelerators, icons.
#define IDR_DESIGNER_ACCELERATORS 120
#define IDR_DESIGNER_MENU 143
#define IDI_DESIGNER 101

// Commands of menu 143, the tool bars and the accelerators.
#define IDC_DSG_SWITCH_TO_IDE 101
#define IDC_DSG_RECENT1 114
#define IDC_DSG_RECENT4 117
#define IDC_DSG_ICON_VIEW 118
#define IDC_DSG_NEW 121
#define IDC_DSG_OPEN 122
#define IDC_DSG_SAVE 123
#define IDC_DSG_SAVE_AS 124
#define IDC_DSG_GENERATE_ALL 125
#define IDC_DSG_EXIT 126
#define IDC_DSG_CLOSE 127
#define IDC_DSG_GENERATE_CHANGES 128
#define IDC_DSG_IMPORT_TYPES 129
#define IDC_DSG_LIBRARY_DATA 130
#define IDC_DSG_VENDOR_DATA 131
#define IDC_DSG_HELP_INDEX 140
#define IDC_DSG_ABOUT 141
#define IDC_DSG_ABOUT_ENGINE 142
#define IDC_DSG_GENERATE_COMPONENTS 161
#define IDC_DSG_COPY_NEW_GUID 165
#define IDC_DSG_MAKER_HOME 224
#define IDC_DSG_MAKER_MAIL 225
#define IDC_DSG_OS9 228
#define IDC_DSG_EXPORT_NAMES 232
#define IDC_DSG_RUN_START 1401
#define IDC_DSG_RUN_STEP 1402
#define IDC_DSG_RUN_STOP 1403
#define IDC_DSG_RUN_RESET 1404
#define IDC_DSG_HELPER_PROGRAMS 1504

// Strings (captions 519-522, IDS_VERSION 700 and IDS_PROGRAM_KEY 701 come from IdeRes.h).
#define IDS_DSG_IDE_NOT_INSTALLED 102
#define IDS_DSG_IDE_START_FAILED 103
#define IDS_DSG_FILE_MISSING 524
#define IDS_DSG_MESSAGE_CAPTION 533
#define IDS_DSG_NO_STANDARD_FORMATS 534
#define IDS_DSG_ASK_SAVE 538
#define IDS_DSG_READ_FAILED 539
#define IDS_DSG_SAVE_FAILED 544
#define IDS_DSG_TITLE 1707
#define IDS_DSG_VERSION_TEXT 1708
#define IDS_DSG_READY 5006
#define IDS_DSG_ABOUT_PREFIX 5012
#define IDS_DSG_UNUSABLE_PATH 5020
#define IDS_DSG_FILTER_DESCRIPTIONS 5100
