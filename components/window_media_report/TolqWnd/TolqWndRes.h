// Resource ids of the application window library TolqWnd.
#pragma once

// The element's context menu: one item "Eigenschaften".
#define IDM_APPWINDOW 101
#define IDC_PROPERTIES_COMMAND 40001

// Property pages.
#define IDD_APPWINDOW_STANDARD 102
#define IDD_APPWINDOW_MORE 103
#define IDD_APPWINDOW_COLORS 107

// Page "Standardeigenschaften".
#define IDC_APP_CAPTION 1001
#define IDC_APP_FORECOLOR 1002
#define IDC_APP_BACKCOLOR 1003
#define IDC_APP_FONT 1004
#define IDC_APP_VISIBLE 1005
#define IDC_APP_ENABLED 1006
// Page "Weitere Eigenschaften".
#define IDC_APP_STYLE 1007
#define IDC_APP_BORDER 1008
#define IDC_APP_TITLEBAR 1009
#define IDC_APP_SYSMENU 1010
#define IDC_APP_MINBOX 1011
#define IDC_APP_MAXBOX 1012
#define IDC_APP_CLIPCHILDREN 1013
#define IDC_APP_SYSTEMMODAL 1014
#define IDC_APP_SCROLLING 1015
#define IDC_APP_CLIENTEDGE 1017
#define IDC_APP_STATICEDGE 1018
#define IDC_APP_TRANSPARENT 1019
#define IDC_APP_RIGHTALIGNED 1020
#define IDC_APP_CLOSEONESC 1021
#define IDC_APP_CONTROLPARENT 1022
#define IDC_APP_OPENMAXIMIZED 1023
#define IDC_APP_REQUESTCLOSE 1024
#define IDC_APP_USEPARENTCOLOR 1025
#define IDC_APP_CONTEXTHELP 1026
// Page "Farben": the framework's colour page with the ids 1025-1099 (ColorPage.h order).
#define IDC_APP_COLOR_FIRST 1025

// Texts.
#define IDS_APP_SHEET_CAPTION 1
#define IDS_APP_PAGE_STANDARD 2
#define IDS_APP_PAGE_MORE 3
#define IDS_APP_PAGE_COLORS 4
#define IDS_APP_STYLE_FIRST 10    // 10-13 the Style list
#define IDS_APP_BORDER_FIRST 20   // 20-23 the border list
#define IDS_APP_SCROLL_FIRST 30   // 30-33 the scrolling list
