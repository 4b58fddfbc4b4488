// Resource ids of a generated component library: the context menu of its components, the
// message when an ActiveX control cannot be created and the two example property pages.
#define IDM_MENU                101
#define IDD_PROPSHEET1          102
#define IDD_PROPSHEET2          103
#define IDM_MENUITEM            40001
#define IDS_OBJECTNOTFOUND      201
#define IDS_PROPSHEETNAME1      202
#define IDS_PROPSHEETNAME2      203
