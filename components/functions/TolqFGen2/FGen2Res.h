// Resource ids of TolqFGen2: the formula component's menu, its two pages with their
// controls, and its texts.
#pragma once

#define IDM_FORMULA 101
#define ID_FORMULA_PROPERTIES 40001

// Pages.
#define IDD_FORMULA_TEXT 102
#define IDD_FORMULA_VARIABLES 103

// Formula page.
#define IDC_FORMULA_EDIT 1000
// Variables page.
#define IDC_VARIABLE_LIST 1002
#define IDC_VARIABLE_NAME 1003
#define IDC_VARIABLE_TRIGGER 1004
#define IDC_VARIABLE_TYPE 1005
#define IDC_START_INPUT 1006
#define IDC_ALL_SET 1007

// Texts.
#define IDS_FORMULA_PAGE 2
#define IDS_VARIABLES_PAGE 3
#define IDS_YES 4
#define IDS_NO 5
#define IDS_TYPE_UNKNOWN 6
#define IDS_TYPE_INTEGER 7
#define IDS_TYPE_FLOAT 8
#define IDS_TYPE_BOOL 9
#define IDS_START_CALCULATION 10
#define IDS_COLUMN_VARIABLE 11
#define IDS_COLUMN_TYPE 12
#define IDS_TYPE_STRING 13
#define IDS_FORMULA_ERROR 14
#define IDS_FORMULA_CAPTION 15
#define IDS_RESULT_TYPE_UNKNOWN 16
