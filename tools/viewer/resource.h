// Identifiers shared by the resource script and the viewer's windows. Plain defines, since
// windres reads this file too.
#ifndef NORLEN_TOOLS_VIEWER_RESOURCE_H_
#define NORLEN_TOOLS_VIEWER_RESOURCE_H_

#define IDR_MAIN_MENU 100
#define IDR_ACCELERATORS 101

#define IDD_SUBSCRIBE 200
#define IDD_QUERY 201

// Menu commands (WM_COMMAND), each with an accelerator.
#define IDM_SUBSCRIBE 1001
#define IDM_UNSUBSCRIBE 1002
#define IDM_QUERY 1003
#define IDM_COPY 1004
#define IDM_SELECT_ALL 1005
#define IDM_EXIT 1006

// Menu commands of the View menu and the Symbols menu's scale, made when the window opens:
// base + n decimal places (0 to kMaxScale), base + column (SymbolColumn).
#define IDM_SCALE_BASE 1100
#define IDM_SYMBOL_SCALE_BASE 1120
#define IDM_SYMBOL_SCALE_TABLE 1119
#define IDM_COLUMN_BASE 1200

// Dialog fields.
#define IDC_ID 2001
#define IDC_KEY 2002
#define IDC_BID 2003
#define IDC_QUERY_KEY 2004
#define IDC_TRADE_DATE 2005
#define IDC_RESET_SEED 2006
#define IDC_REC_COUNT 2007
#define IDC_ERROR 2008

#endif  // NORLEN_TOOLS_VIEWER_RESOURCE_H_
