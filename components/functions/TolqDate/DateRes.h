// Resource ids of TolqDate.
#pragma once

// Weekday names, Sunday first (7), and their two-letter forms (7).
#define IDS_DATE_WEEKDAY_FIRST 2100
#define IDS_DATE_WEEKDAY_SHORT_FIRST 2110
// Month names, January first (12), their abbreviations with "Mär" (12) and the abbreviation
// of March without umlaut.
#define IDS_DATE_MONTH_FIRST 2120
#define IDS_DATE_MONTH_SHORT_FIRST 2140
#define IDS_DATE_MARCH_PLAIN 2160
// Messages of the date text component.
#define IDS_DATE_WRONG_FORM 2170
#define IDS_DATE_NO_SUCH_DATE 2171
