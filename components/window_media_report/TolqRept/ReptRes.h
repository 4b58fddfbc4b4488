// Resource ids of TolqRept: the sheet captions and page titles, the context menu and the
// dialogs of the label, frame and print page sheets.
#pragma once

// Page titles.
#define IDS_REPT_PAGE_LABEL 2
#define IDS_REPT_PAGE_COLUMNS 3
#define IDS_REPT_PAGE_LIST 4
#define IDS_REPT_PAGE_FRAME 5
#define IDS_REPT_PAGE_PRINTPAGE 6
// Sheet captions.
#define IDS_REPT_CAPTION_LABEL 7
#define IDS_REPT_CAPTION_PRINTPAGE 8
#define IDS_REPT_CAPTION_LIST 9
#define IDS_REPT_CAPTION_FRAME 10
#define IDS_REPT_CAPTION_TEXTFIELD 11
// Messages and item formats.
#define IDS_REPT_NO_PRINTER 20
#define IDS_REPT_FRAME_WIDTH_ITEM 21
#define IDS_REPT_PAGE_NUMBER_ITEM 22

#define IDM_REPT_COMPONENT 101
#define ID_REPT_PROPERTIES 40001

#define IDD_REPT_LABEL 102
#define IDD_REPT_FRAME 106
#define IDD_REPT_PRINTPAGE 107

// The label page.
#define IDC_REPT_FONT 1001
#define IDC_REPT_TEXT 1002
#define IDC_REPT_LEFT 1003
#define IDC_REPT_RIGHT 1004
#define IDC_REPT_CENTRE 1005
// The frame page.
#define IDC_REPT_WIDTH 1021
// The print page's page.
#define IDC_REPT_PAPER 1024
#define IDC_REPT_PORTRAIT 1025
#define IDC_REPT_LANDSCAPE 1026
#define IDC_REPT_PRINT_AFTER_CHOICE 1027
#define IDC_REPT_MARGIN_LEFT 1028
#define IDC_REPT_MARGIN_TOP 1029
#define IDC_REPT_MARGIN_RIGHT 1030
#define IDC_REPT_MARGIN_BOTTOM 1031
