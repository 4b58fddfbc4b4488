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

// The database settings pages.
#define IDD_DB_CONNECTION 102
#define IDD_DB_TABLE 103
#define IDD_DB_FIELDS 104
#define IDD_DB_OUTPUT 105
// The ODBC data-source chooser and the command editor.
#define IDD_DB_ODBC_SOURCES 106
#define IDD_DB_COMMAND 107

#define IDC_DB_TYPE 1000
#define IDC_DB_SOURCE 1001
#define IDC_DB_DIRECTORY 1002
#define IDC_DB_CHOOSE 1003
#define IDC_DB_OPEN_TABLE 1004
#define IDC_DB_RUN_COMMAND 1005
#define IDC_DB_TABLES 1006
#define IDC_DB_EDIT_COMMAND 1007
#define IDC_DB_FIELD_LIST 1008
#define IDC_DB_AS_STREAM 1009
#define IDC_DB_AS_FIELD 1010
#define IDC_DB_AS_TABLE 1011
#define IDC_DB_SOURCE_LIST 1012
#define IDC_DB_COMMAND_TEXT 1013
#define IDC_DB_USER 1022
#define IDC_DB_PASSWORD 1023

// Texts of the pages: the database types, the file box, the field list's columns, and the
// type and length texts of a field.
#define IDS_DB_TYPE_ACCESS 200
#define IDS_DB_TYPE_ODBC 201
#define IDS_DB_CHOOSE_TITLE 202
#define IDS_DB_ACCESS_FILTER 203
#define IDS_DB_COLUMN_NAME 204
#define IDS_DB_COLUMN_TYPE 205
#define IDS_DB_COLUMN_LENGTH 206
#define IDS_DB_FIELD_INTEGER 210
#define IDS_DB_FIELD_UNSIGNED 211
#define IDS_DB_FIELD_FLOAT 212
#define IDS_DB_FIELD_CURRENCY 213
#define IDS_DB_FIELD_DATE 214
#define IDS_DB_FIELD_BOOL 215
#define IDS_DB_FIELD_BINARY 216
#define IDS_DB_FIELD_STRING 217
#define IDS_DB_FIELD_MEMO 218
#define IDS_DB_FIELD_OTHER 219
#define IDS_DB_LENGTH_1 220
#define IDS_DB_LENGTH_2 221
#define IDS_DB_LENGTH_4 222
#define IDS_DB_LENGTH_8 223
#define IDS_DB_LENGTH_SINGLE 224
#define IDS_DB_LENGTH_DOUBLE 225
#define IDS_DB_LENGTH_UNDEFINED 226

// The display components: their names, sheet captions, generated captions and pin names.
#define IDS_DISPLAY_ERROR_FORMAT 300
#define IDS_TABLE_NAME 310
#define IDS_TABLE_SHEET_CAPTION 311
#define IDS_TABLE_CAPTION 312
#define IDS_PIN_PATH 320
#define IDS_PIN_USER 321
#define IDS_PIN_PASSWORD 322
#define IDS_PIN_FILTER 323
#define IDS_PIN_OPEN 324
#define IDS_PIN_CLOSE 325
#define IDS_PIN_OUTPUT_DATA 326
#define IDS_PIN_ERROR 330
#define IDS_PIN_FIELD_NAMES 331
#define IDS_PIN_ROW_COUNT 332
#define IDS_PIN_DATA 333
#define IDS_PIN_EMPTY 334
#define IDS_PIN_RECORD_COMMAND 327
#define IDS_PIN_SEARCH 328
#define IDS_PIN_AT_FIRST 335
#define IDS_PIN_AT_LAST 336
#define IDS_RECORD_NAME 340
#define IDS_RECORD_SHEET_CAPTION 341
#define IDS_RECORD_FACE 342
#define IDS_SEARCH_FORMAT 343
#define IDS_PIN_READ_ONLY 337
#define IDS_PIN_QUERY 338
#define IDS_MAINTENANCE_NAME 350
#define IDS_MAINTENANCE_SHEET_CAPTION 351
#define IDS_MAINTENANCE_FACE 352
