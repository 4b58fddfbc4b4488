// Resource ids of the run-time library: its own string table.
#pragma once

#define IDS_RT_OUT_OF_MEMORY 21
#define IDS_RT_QUIT_HINT 81
#define IDS_RT_LIBRARY_MISSING 82
#define IDS_RT_ERROR 519
#define IDS_RT_SYSTEM_ERROR 520
#define IDS_RT_INFORMATION 521
#define IDS_RT_WARNING 522
#define IDS_RT_FILE_MISSING 524
#define IDS_RT_INSERT_ONLY 525
#define IDS_RT_LOAD_FAILED 526
#define IDS_RT_NO_APPLICATION 1813
#define IDS_RT_VERSION 1814
#define IDS_RT_PROBABLE_LOOP 1815
