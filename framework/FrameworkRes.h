// Resource ids of the component framework: the texts of the core (61000-61499), the texts
// of its dialogs (61500-61999), and the shared colour page, whose dialog and control ids
// every component library's property pages rely on.
#pragma once

// ---- Core ----
// Element objects and message dispatch.
#define IDS_FW_CONTEXT_NOT_RETURNED 61000   // context not taken back after a delivery
#define IDS_FW_CONTEXT_INVALID 61001        // output without a context
// View device contexts.
#define IDS_FW_VIEWDC_NOT_RELEASED 61010
#define IDS_FW_VIEWDC_RELEASED_TOO_OFTEN 61011
#define IDS_FW_VIEWDC_UNBALANCED 61012      // printf format: view, current count, count at entry
#define IDS_FW_VIEWDC_INVALID 61013

// ---- Dialogs ----

// The colour page.
#define IDD_COLOR_PAGE 156
#define IDC_COLOR_FIRST 30001        // 48 basic colours 30001-30048, then 16 custom colours
#define IDC_COLOR_FIRST_CUSTOM 30049
#define IDC_COLOR_LAST 30064
#define IDC_COLOR_SELECTED 30071     // the current entry's colour
#define IDC_COLOR_DEFINED 30072      // the defined colour
#define IDC_COLOR_ADD_DEFINED 30073  // "Definierte Farbe hinzufügen"
#define IDC_COLOR_SYSTEM 30081       // system-colour list
#define IDC_COLOR_ENTRY 30082        // the table's named entries
#define IDC_COLOR_RED 30090
#define IDC_COLOR_GREEN 30091
#define IDC_COLOR_BLUE 30092
#define IDC_COLOR_RED_SPIN 30095
#define IDC_COLOR_GREEN_SPIN 30096
#define IDC_COLOR_BLUE_SPIN 30097

// Texts of the system-colour list, one per position 0-25.
#define IDS_SYSCOLOR_FIRST 61500
