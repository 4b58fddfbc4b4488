// Resource ids of TolqAxc: the container's menus and commands, the control chooser, the
// pages of the interface sheet with their controls, and the texts.
#pragma once

#define IDM_AXC_CONFIGURED 101
#define IDM_AXC_NEW 107
#define ID_AXC_PROPERTIES 40001
#define ID_AXC_CONTROL_PROPERTIES 40002
#define ID_AXC_CONTROL_HELP 40003
#define ID_AXC_CONTROL_INTERFACE 40004

// The control chooser.
#define IDD_AXC_CONTROLS 102
#define IDC_AXC_CONTROL_LIST 1004

// The methods and events pages.
#define IDD_AXC_MEMBERS 109
#define IDC_AXC_MEMBERS_LABEL 2024
#define IDC_AXC_MEMBERS 1063
#define IDC_AXC_CHOSEN_LABEL 2025
#define IDC_AXC_CHOSEN 1064
#define IDC_AXC_ADD 1071
#define IDC_AXC_REMOVE 1072
#define IDC_AXC_SYNTAX 1073
#define IDC_AXC_DESCRIPTION 1074
#define IDC_AXC_ADD_ALL 1075
#define IDC_AXC_REMOVE_ALL 1076
#define IDC_AXC_PARAMETERS 2008
#define IDC_AXC_FORMAT 2009
#define IDC_AXC_KIND 2010

// The properties page.
#define IDD_AXC_PROPERTIES 115
#define IDC_AXC_PROPERTY_LIST 2012
#define IDC_AXC_CURRENT_VALUE 2026

// Texts.
#define IDS_AXC_NOT_FOUND 1
#define IDS_AXC_CAPTION 3
#define IDS_AXC_UNKNOWN_PARAMETERS 4
#define IDS_AXC_WRONG_PROPERTY 7
#define IDS_AXC_NOT_INSTALLED 8
// The names of the property pins and of the format of "Eigenschaft schreiben".
#define IDS_AXC_READ_PROPERTY 20
#define IDS_AXC_WRITE_PROPERTY 21
#define IDS_AXC_PROPERTY_VALUE 22
#define IDS_AXC_PROPERTY_FORMAT 23
// The interface sheet: caption, page titles, the events page's labels, the parameter
// list's columns, the kinds of parameter (by their direction bits) and the names of the
// data-type codes 1-17.
#define IDS_AXC_INTERFACE_SHEET 24
#define IDS_AXC_METHODS_PAGE 25
#define IDS_AXC_EVENTS_PAGE 26
#define IDS_AXC_PROPERTIES_PAGE 27
#define IDS_AXC_EVENTS_LABEL 28
#define IDS_AXC_OUTPUTS_LABEL 29
#define IDS_AXC_COLUMN_PARAMETER 30
#define IDS_AXC_COLUMN_FORMAT 31
#define IDS_AXC_COLUMN_KIND 32
#define IDS_AXC_KIND_FIRST 40
#define IDS_AXC_FORMAT_FIRST 50
