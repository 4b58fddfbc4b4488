// Resource ids of the process-visualisation library TolqPView.
#pragma once

// The components' context menu: popup "Sorvsteinmenü" with one item "Eigenschaften".
#define IDM_PVIEW_MENU 101
#define IDC_PVIEW_PROPERTIES 40001

// Property pages of the fill-level indicator and the seven-segment display.
#define IDD_FSTAND_GENERAL 102
#define IDD_FSTAND_TYPE 107
#define IDD_FSTAND_LABELS 109
#define IDD_LED_GENERAL 166
// The column with the distances a, b, c and d (page "Typ && Linien").
#define IDB_FSTAND_DISTANCES 111
// Pages of the pointer gauge, and its pictures of the dial shapes and of the angles a and b.
#define IDD_ZEIGER_GENERAL 160
#define IDD_ZEIGER_POINTER 161
#define IDD_ZEIGER_SCALE 162
#define IDD_ZEIGER_FONT 163
#define IDD_ZEIGER_OTHER 164
#define IDD_ZEIGER_RANGES 165
#define IDB_ZEIGER_SHAPES 114
#define IDB_ZEIGER_ANGLES 115

// Page titles.
#define IDS_FSTAND_PAGE_GENERAL 2
#define IDS_FSTAND_PAGE_COLORS 3
#define IDS_FSTAND_PAGE_TYPE 4
#define IDS_FSTAND_PAGE_LABELS 11
#define IDS_LED_PAGE_COLORS 16
#define IDS_LED_PAGE_GENERAL 19
#define IDS_ZEIGER_PAGE_POINTER 7
#define IDS_ZEIGER_PAGE_GENERAL 8
#define IDS_ZEIGER_PAGE_SCALE 9
#define IDS_ZEIGER_PAGE_RANGES 10
#define IDS_ZEIGER_PAGE_FONT 12
#define IDS_ZEIGER_PAGE_OTHER 13
#define IDS_ZEIGER_PAGE_COLORS IDS_FSTAND_PAGE_COLORS  // the one "Farbauswahl" of string 3

// Sheet captions, one per component type.
#define IDS_CAPTION_FSTAND 301
#define IDS_CAPTION_ZEIGER 302
#define IDS_CAPTION_TORTE 303
#define IDS_CAPTION_LED 304

// Messages of the pages.
#define IDS_FSTAND_MIN_NOT_BELOW_MAX 310
#define IDS_FSTAND_ORDER 311
#define IDS_CAPTION_ERROR 312
#define IDS_LED_DECIMALS 320
#define IDS_CAPTION_HINT 321

// Names of the fill-level indicator's colours (13, in table order) and the display's (3).
#define IDS_FSTAND_COLOR_FIRST 330
#define IDS_LED_COLOR_FIRST 350
#define IDS_ZEIGER_COLOR_FIRST 370
// The column types of page "Typ && Linien".
#define IDS_FSTAND_FLAT 360
#define IDS_FSTAND_CYLINDER 361

// Page "Allgemein" of the fill-level indicator (and the window check boxes of the display).
#define IDC_VISIBLE 1001
#define IDC_CLIENT_EDGE 1002
#define IDC_STATIC_EDGE 1003
#define IDC_MODAL_FRAME 1004
#define IDC_FRAME_PICK 1117
#define IDC_FS_MIN 1099
#define IDC_FS_MAX 1100
#define IDC_FS_VALUE 1101
#define IDC_FS_HINT 1152
#define IDC_FS_LOWER_LINE 1158
#define IDC_FS_LOWER_RANGE 1154
#define IDC_FS_LOWER_TOP 1155
#define IDC_FS_UPPER_LINE 1159
#define IDC_FS_UPPER_RANGE 1156
#define IDC_FS_UPPER_BOTTOM 1157
// Page "Typ && Linien".
#define IDC_FS_TYPE 1084
#define IDC_FS_DEPTH 1115
#define IDC_FS_PICTURE 1086
#define IDC_FS_FILLED_LINE 1088
#define IDC_FS_EMPTY_LINE 1089
#define IDC_FS_MARGIN_X 1114
#define IDC_FS_MARGIN_Y 1118
#define IDC_FS_EMPTY_SOLID 1111
#define IDC_FS_EMPTY_TRANSLUCENT 1112
#define IDC_FS_EMPTY_NONE 1113
#define IDC_FS_SHADING 1222
#define IDC_FS_INTENSITY 1223
// Page "Beschriftung".
#define IDC_FS_SCALE_LEFT 1168
#define IDC_FS_SCALE_RIGHT 1169
#define IDC_FS_LABELS 1116
#define IDC_FS_FONT 1127
#define IDC_FS_LABEL_INTERVAL 1165
#define IDC_FS_SCALE 1160
#define IDC_FS_AUTO_INTERVAL 1109
#define IDC_FS_SCALE_INTERVAL 1108
#define IDC_FS_SCALE_LINE 1161
#define IDC_FS_AUTO_TICK 1171
#define IDC_FS_TICK_LENGTH 1167
// Page "Allgemein" of the seven-segment display.
#define IDC_LED_INT 1214
#define IDC_LED_FLOAT 1215
#define IDC_LED_TEXT 1219
#define IDC_LED_POSITIONS 1217
#define IDC_LED_DISTANCE 1221
#define IDC_LED_RIGHT 1220
#define IDC_LED_VARIABLE 1224
#define IDC_LED_FIXED 1225
#define IDC_LED_DECIMALS 1218
// Pages of the pointer gauge. "Allg.": the window check boxes above and
#define IDC_ZG_MIN 1099
#define IDC_ZG_MAX 1100
#define IDC_ZG_VALUE 1101
#define IDC_ZG_DEFAULTS 1179
// "Skala".
#define IDC_ZG_INTERVAL 1108
#define IDC_ZG_ZERO 1094
#define IDC_ZG_SWEEP 1095
#define IDC_ZG_ARC 1153
#define IDC_ZG_SCALE_LINE 1119
#define IDC_ZG_LONG_TICKS 1098
#define IDC_ZG_SCALE_INNER 1135
#define IDC_ZG_SCALE_OUTER 1136
#define IDC_ZG_ANGLES_PICTURE 1087
// "Farbmark.".
#define IDC_ZG_RANGE1_LOW 1096
#define IDC_ZG_RANGE1_HIGH 1097
#define IDC_ZG_RANGE2_LOW 1122
#define IDC_ZG_RANGE2_HIGH 1124
#define IDC_ZG_RANGE3_LOW 1125
#define IDC_ZG_RANGE3_HIGH 1126
#define IDC_ZG_RANGE_INNER 1137
#define IDC_ZG_RANGE_OUTER 1138
// "Zeiger".
#define IDC_ZG_TRIANGLE 1102
#define IDC_ZG_PENTAGON 1103
#define IDC_ZG_POINTER_LINE 1092
#define IDC_ZG_POINTER_LENGTH 1093
#define IDC_ZG_POINTER_WIDTH 1106
#define IDC_ZG_TAIL 1104
#define IDC_ZG_HUB 1105
#define IDC_ZG_HUB_LINE 1120
// "Schrift".
#define IDC_ZG_LABEL_INNER 1139
#define IDC_ZG_LABEL_OUTER 1140
#define IDC_ZG_LABEL_FONT 1127
#define IDC_ZG_FIT 1172
#define IDC_ZG_LABEL_COUNT 1141
#define IDC_ZG_TEXT 1142
#define IDC_ZG_TEXT_FONT 1177
#define IDC_ZG_TEXT_AS_LABELS 1178
#define IDC_ZG_AUTO_TEXT 1176
#define IDC_ZG_TEXT_X 1144
#define IDC_ZG_TEXT_Y 1145
// "Sonstiges": the shapes 0..4 in order.
#define IDC_ZG_SHAPE_ROUND 1146
#define IDC_ZG_SHAPE_LAST 1150
#define IDC_ZG_SHAPES_PICTURE 1085
#define IDC_ZG_HINT 1152
#define IDC_ZG_GAP 1151
#define IDC_ZG_DIAL_LINE 1121
// The pie chart: pages, the picture of the measures a, b and c, the list of entries and its
// menu, and its texts.
#define IDD_TORTE_GENERAL 116
#define IDD_TORTE_OTHER 117
#define IDB_TORTE_MEASURES 105
#define IDS_TORTE_PAGE_GENERAL 14
#define IDS_TORTE_PAGE_OTHER 15
#define IDS_TORTE_PAGE_COLORS IDS_LED_PAGE_COLORS  // the one "Farbauswahl" of string 16
#define IDS_TORTE_DELETE 17
#define IDS_TORTE_ADD 18
#define IDS_TORTE_NEW_ENTRY 390
#define IDS_TORTE_NO_PERCENT 391
#define IDS_TORTE_HINT 392
#define IDS_TORTE_COLUMN_NAME 393
#define IDS_TORTE_COLUMN_VALUE 394
#define IDS_TORTE_COLUMN_PERCENT 395
#define IDS_TORTE_FLAT 396
#define IDS_TORTE_RAISED 397
#define IDS_TORTE_COLOR_FIRST 400
#define IDC_TT_ADD 1026
#define IDC_TT_DELETE 1027
#define IDC_TT_LIST 1209
#define IDC_TT_EDIT 1210
#define IDC_TT_TYPE 1084
#define IDC_TT_DEPTH 1115
#define IDC_TT_LINE 1182
#define IDC_TT_INDENT_HEIGHT 1184
#define IDC_TT_INDENT_WIDTH 1151
#define IDC_TT_LABEL_VALUES 1203
#define IDC_TT_LABEL_NAMES 1207
#define IDC_TT_NUMBERS 1201
#define IDC_TT_PERCENT 1202
#define IDC_TT_FONT 1127
#define IDC_TT_PICTURE 1083
