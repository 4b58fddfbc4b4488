// String-table ids of the editor library's own texts (TolqEdit.rc).
#pragma once

#define IDS_ED_ROUTE_AREA0 3001
#define IDS_ED_ROUTE_ERROR 3002
