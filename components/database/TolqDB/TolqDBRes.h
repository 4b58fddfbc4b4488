// Resource ids of the database library TolqDB.
#pragma once

// The texts of the error codes (eDBError).
#define IDS_DBERROR_OUT_OF_MEMORY 100
#define IDS_DBERROR_DATA_LAYER 101
#define IDS_DBERROR_NO_TABLE 102
#define IDS_DBERROR_NO_COMMAND 103
#define IDS_DBERROR_TOO_FEW_FILTERS 104
#define IDS_DBERROR_TYPE_MISMATCH 105
#define IDS_DBERROR_NUMBER 106
#define IDS_DBERROR_STRING 107
#define IDS_DBERROR_DATE 108
#define IDS_DBERROR_EXPRESSION 109
// The message of a failure without text.
#define IDS_DBERROR_UNKNOWN 110
#define IDS_DBERROR_CAPTION 111

// The titles of the database settings pages.
#define IDS_PAGE_CONNECTION 2
#define IDS_PAGE_TABLE 3
#define IDS_PAGE_FIELDS 4
#define IDS_PAGE_OUTPUT 5

// The components' context menu and its command.
#define IDM_DB_OBJECT 101
#define IDC_DB_PROPERTIES 40001

// The navigator's button icons.
#define IDI_NAV_DISCARD 109
#define IDI_NAV_DELETE 110
#define IDI_NAV_FIRST 111
#define IDI_NAV_LAST 112
#define IDI_NAV_NEXT 113
#define IDI_NAV_NEW 114
#define IDI_NAV_PREVIOUS 115
#define IDI_NAV_SAVE 116

// The navigator's page: one check box per button, in the order of the row.
#define IDD_NAV_PAGE 117
#define IDC_NAV_SHOW_FIRST 117
#define IDC_NAV_SHOW_PREVIOUS 1015
#define IDC_NAV_SHOW_NEXT 1016
#define IDC_NAV_SHOW_LAST 1017
#define IDC_NAV_SHOW_DISCARD 1018
#define IDC_NAV_SHOW_SAVE 1019
#define IDC_NAV_SHOW_DELETE 1020
#define IDC_NAV_SHOW_NEW 1021
// The page's icons, beside their check boxes.
#define IDC_NAV_ICON_FIRST 1031
#define IDC_NAV_ICON_PREVIOUS 1032
#define IDC_NAV_ICON_NEXT 1033
#define IDC_NAV_ICON_LAST 1034
#define IDC_NAV_ICON_DISCARD 1035
#define IDC_NAV_ICON_SAVE 1036
#define IDC_NAV_ICON_DELETE 1037
#define IDC_NAV_ICON_NEW 1038
#define IDS_NAV_SHEET_CAPTION 6
#define IDS_NAV_PAGE_TITLE 7
