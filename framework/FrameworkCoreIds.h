// Resource ids of the framework core (texts 61000-61499).
#pragma once

// Element objects and message dispatch.
#define IDS_FW_CONTEXT_NOT_RETURNED 61000   // context not taken back after a delivery
#define IDS_FW_CONTEXT_INVALID 61001        // output without a context
// View device contexts.
#define IDS_FW_VIEWDC_NOT_RELEASED 61010
#define IDS_FW_VIEWDC_RELEASED_TOO_OFTEN 61011
#define IDS_FW_VIEWDC_UNBALANCED 61012      // printf format: view, current count, count at entry
#define IDS_FW_VIEWDC_INVALID 61013
