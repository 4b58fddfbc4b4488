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
