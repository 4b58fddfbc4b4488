// Resource ids of the framework dialogs (61500-61999), and of the shared colour page, whose
// dialog and control ids every component library's property pages rely on.
#pragma once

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
