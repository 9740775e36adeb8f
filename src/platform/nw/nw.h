// The window layer: window classes, windows, the thread's message queue,
// hooks, keyboard and mouse state, system metrics and colours, cursors,
// the clipboard, beeps and the message box. One process has one window
// tree and one queue; everything runs on the GUI thread.
//
// Handles are pointers and a null handle is accepted everywhere as a
// no-op (the call answers 0 or null). Message parameters are
// pointer-sized; coordinates packed into a parameter are signed 16-bit
// words (x low, y high).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/nw/nwapi.h"

struct NWWindow;
struct NWGdiObject;
struct NWDevCtx;
struct NWHookRec;
struct NWCursorRec;

typedef NWWindow* NWHWND;
typedef NWDevCtx* NWHDC;
typedef NWGdiObject* NWHGDIOBJ;
typedef NWGdiObject* NWHPEN;
typedef NWGdiObject* NWHBRUSH;
typedef NWGdiObject* NWHBITMAP;
typedef NWGdiObject* NWHPALETTE;
typedef NWGdiObject* NWHFONT;
typedef NWGdiObject* NWHRGN;
typedef NWHookRec* NWHHOOK;
typedef NWCursorRec* NWHCURSOR;
typedef NWCursorRec* NWHICON;
typedef void* NWHMENU;
// The instance: an int-sized token, never 0, that class names carry.
typedef int32_t NWHINSTANCE;

typedef uintptr_t NWWPARAM;
typedef intptr_t NWLPARAM;
typedef intptr_t NWLRESULT;
typedef uint32_t NWCOLORREF;  // 0x00bbggrr

typedef NWLRESULT (*NWWNDPROC)(NWHWND, uint32_t message, NWWPARAM, NWLPARAM);
typedef NWLRESULT (*NWHOOKPROC)(int code, NWWPARAM, NWLPARAM);

struct NWPoint {
  int32_t x, y;
};
struct NWSize {
  int32_t cx, cy;
};
// Left and top inside, right and bottom outside.
struct NWRect {
  int32_t left, top, right, bottom;
};

struct NWMsg {
  NWHWND hwnd;
  uint32_t message;
  NWWPARAM wParam;
  NWLPARAM lParam;
  uint32_t time;
  NWPoint pt;
};

struct NWWndClass {
  uint32_t style;
  NWWNDPROC lpfnWndProc;
  int32_t cbClsExtra;
  int32_t cbWndExtra;
  NWHINSTANCE hInstance;
  NWHICON hIcon;
  NWHCURSOR hCursor;
  NWHBRUSH hbrBackground;
  const char* lpszMenuName;
  const char* lpszClassName;
};

struct NWCreateStruct {
  void* lpCreateParams;
  NWHINSTANCE hInstance;
  NWHMENU hMenu;
  NWHWND hwndParent;
  int32_t cy, cx, y, x;
  uint32_t style;
  const char* lpszName;
  const char* lpszClass;
  uint32_t dwExStyle;
};

struct NWMinMaxInfo {
  NWPoint ptReserved;
  NWPoint ptMaxSize;
  NWPoint ptMaxPosition;
  NWPoint ptMinTrackSize;
  NWPoint ptMaxTrackSize;
};

struct NWPaintStruct {
  NWHDC hdc;
  int32_t fErase;
  NWRect rcPaint;
};

// What an owner-drawn control's parent receives with WM_DRAWITEM.
struct NWDrawItemStruct {
  uint32_t CtlType;
  uint32_t CtlID;
  uint32_t itemID;
  uint32_t itemAction;
  uint32_t itemState;
  NWHWND hwndItem;
  NWHDC hDC;
  NWRect rcItem;
  uintptr_t itemData;
};

// What an owner-drawn menu entry's owner fills in with WM_MEASUREITEM.
struct NWMeasureItemStruct {
  uint32_t CtlType;
  uint32_t CtlID;
  uint32_t itemID;
  uint32_t itemWidth;
  uint32_t itemHeight;
  uintptr_t itemData;
};

// A tool of a tool-tip control (TTM_ADDTOOL, TTM_DELTOOL,
// TTM_UPDATETIPTEXT).
struct NWToolInfo {
  uint32_t cbSize;
  uint32_t uFlags;
  NWHWND hwnd;
  uintptr_t uId;
  NWRect rect;
  NWHINSTANCE hinst;
  const char* lpszText;
};

// A scroll bar's range, page and position (SetScrollInfo, GetScrollInfo).
struct NWScrollInfo {
  uint32_t cbSize;
  uint32_t fMask;
  int32_t nMin, nMax;
  uint32_t nPage;
  int32_t nPos, nTrackPos;
};

// What a mouse hook receives in its long parameter.
struct NWMouseHookStruct {
  NWPoint pt;
  NWHWND hwnd;
  uint32_t wHitTestCode;
  uintptr_t dwExtraInfo;
};

#define NW_LOWORD(l) ((uint16_t)((uintptr_t)(l)&0xffff))
#define NW_HIWORD(l) ((uint16_t)(((uintptr_t)(l) >> 16) & 0xffff))
#define NW_GET_X_LPARAM(l) ((int)(int16_t)NW_LOWORD(l))
#define NW_GET_Y_LPARAM(l) ((int)(int16_t)NW_HIWORD(l))
#define NW_MAKELONG(lo, hi) ((NWLPARAM)(uint32_t)(((uint32_t)(uint16_t)(lo)) | (((uint32_t)(uint16_t)(hi)) << 16)))
#define NW_RGB(r, g, b) ((NWCOLORREF)((uint8_t)(r) | ((uint32_t)(uint8_t)(g) << 8) | ((uint32_t)(uint8_t)(b) << 16)))
#define NW_GetRValue(c) ((uint8_t)((c)&0xff))
#define NW_GetGValue(c) ((uint8_t)(((c) >> 8) & 0xff))
#define NW_GetBValue(c) ((uint8_t)(((c) >> 16) & 0xff))

enum : uint32_t {
  // Messages.
  NW_WM_NULL = 0x0000,
  NW_WM_CREATE = 0x0001,
  NW_WM_DESTROY = 0x0002,
  NW_WM_MOVE = 0x0003,
  NW_WM_SIZE = 0x0005,
  NW_WM_SETFOCUS = 0x0007,
  NW_WM_KILLFOCUS = 0x0008,
  NW_WM_ENABLE = 0x000A,
  NW_WM_SETREDRAW = 0x000B,
  NW_WM_SETTEXT = 0x000C,
  NW_WM_GETTEXT = 0x000D,
  NW_WM_GETTEXTLENGTH = 0x000E,
  NW_WM_PAINT = 0x000F,
  NW_WM_CLOSE = 0x0010,
  NW_WM_QUIT = 0x0012,
  NW_WM_ERASEBKGND = 0x0014,
  NW_WM_SYSCOLORCHANGE = 0x0015,
  NW_WM_SHOWWINDOW = 0x0018,
  NW_WM_WININICHANGE = 0x001A,
  NW_WM_SETCURSOR = 0x0020,
  NW_WM_GETMINMAXINFO = 0x0024,
  NW_WM_DRAWITEM = 0x002B,
  NW_WM_MEASUREITEM = 0x002C,
  NW_WM_SETFONT = 0x0030,
  NW_WM_GETFONT = 0x0031,
  NW_WM_NCCREATE = 0x0081,
  NW_WM_NCDESTROY = 0x0082,
  NW_WM_NCLBUTTONDOWN = 0x00A1,
  NW_WM_KEYDOWN = 0x0100,
  NW_WM_KEYUP = 0x0101,
  NW_WM_CHAR = 0x0102,
  NW_WM_SYSKEYDOWN = 0x0104,
  NW_WM_SYSKEYUP = 0x0105,
  NW_WM_SYSCHAR = 0x0106,
  NW_WM_COMMAND = 0x0111,
  NW_WM_SYSCOMMAND = 0x0112,
  NW_WM_TIMER = 0x0113,
  NW_WM_HSCROLL = 0x0114,
  NW_WM_VSCROLL = 0x0115,
  NW_WM_MENUSELECT = 0x011F,
  NW_WM_MENUCHAR = 0x0120,
  NW_WM_CTLCOLOREDIT = 0x0133,
  NW_WM_CTLCOLORLISTBOX = 0x0134,
  NW_WM_CTLCOLORBTN = 0x0135,
  NW_WM_CTLCOLORSCROLLBAR = 0x0137,
  NW_WM_CTLCOLORSTATIC = 0x0138,
  NW_WM_MOUSEMOVE = 0x0200,
  NW_WM_LBUTTONDOWN = 0x0201,
  NW_WM_LBUTTONUP = 0x0202,
  NW_WM_LBUTTONDBLCLK = 0x0203,
  NW_WM_RBUTTONDOWN = 0x0204,
  NW_WM_RBUTTONUP = 0x0205,
  NW_WM_RBUTTONDBLCLK = 0x0206,
  NW_WM_MBUTTONDOWN = 0x0207,
  NW_WM_MBUTTONUP = 0x0208,
  NW_WM_MBUTTONDBLCLK = 0x0209,
  NW_WM_MOUSEWHEEL = 0x020A,
  NW_WM_XBUTTONDOWN = 0x020B,
  NW_WM_XBUTTONUP = 0x020C,
  NW_WM_XBUTTONDBLCLK = 0x020D,
  NW_WM_SIZING = 0x0214,
  NW_WM_CAPTURECHANGED = 0x0215,
  NW_WM_ENTERSIZEMOVE = 0x0231,
  NW_WM_EXITSIZEMOVE = 0x0232,
  NW_WM_QUERYNEWPALETTE = 0x030F,
  NW_WM_PALETTECHANGED = 0x0311,
  NW_WM_CUT = 0x0300,
  NW_WM_COPY = 0x0301,
  NW_WM_PASTE = 0x0302,
  NW_WM_CLEAR = 0x0303,
  NW_WM_UNDO = 0x0304,
  NW_WM_USER = 0x0400,

  // Window styles.
  NW_WS_OVERLAPPED = 0x00000000u,
  NW_WS_POPUP = 0x80000000u,
  NW_WS_CHILD = 0x40000000u,
  NW_WS_MINIMIZE = 0x20000000u,
  NW_WS_VISIBLE = 0x10000000u,
  NW_WS_DISABLED = 0x08000000u,
  // Kept for the OpenGL windows; nw always clips a window to its own part.
  NW_WS_CLIPSIBLINGS = 0x04000000u,
  NW_WS_CLIPCHILDREN = 0x02000000u,
  NW_WS_CAPTION = 0x00C00000u,
  NW_WS_BORDER = 0x00800000u,
  NW_WS_DLGFRAME = 0x00400000u,
  NW_WS_SYSMENU = 0x00080000u,
  NW_WS_THICKFRAME = 0x00040000u,
  NW_WS_MINIMIZEBOX = 0x00020000u,
  NW_WS_MAXIMIZEBOX = 0x00010000u,
  NW_WS_TABSTOP = 0x00010000u,
  NW_WS_GROUP = 0x00020000u,
  NW_WS_VSCROLL = 0x00200000u,
  NW_WS_HSCROLL = 0x00100000u,
  NW_WS_OVERLAPPEDWINDOW = 0x00CF0000u,
  NW_WS_EX_WINDOWEDGE = 0x00000100u,
  NW_WS_EX_CLIENTEDGE = 0x00000200u,
  NW_WS_EX_TOOLWINDOW = 0x00000080u,
  NW_WS_EX_TOPMOST = 0x00000008u,
  // A pop-up that is never activated and takes no focus: on a server it
  // is also left undecorated by the window manager.
  NW_WS_EX_NOACTIVATE = 0x08000000u,

  // Class styles.
  NW_CS_VREDRAW = 0x0001,
  NW_CS_HREDRAW = 0x0002,
  NW_CS_DBLCLKS = 0x0008,
  NW_CS_OWNDC = 0x0020,
  NW_CS_CLASSDC = 0x0040,

  // Show commands.
  NW_SW_HIDE = 0,
  NW_SW_SHOWNORMAL = 1,
  NW_SW_SHOW = 5,
  NW_SW_MINIMIZE = 6,
  NW_SW_SHOWNA = 8,
  NW_SW_RESTORE = 9,

  // WM_SIZE kinds.
  NW_SIZE_RESTORED = 0,
  NW_SIZE_MINIMIZED = 1,
  NW_SIZE_MAXIMIZED = 2,
  NW_SIZE_MAXSHOW = 3,
  NW_SIZE_MAXHIDE = 4,

  // Peek flags.
  NW_PM_NOREMOVE = 0,
  NW_PM_REMOVE = 1,

  // Hooks and their codes.
  NW_WH_KEYBOARD = 2,
  NW_WH_MOUSE = 7,
  NW_HC_ACTION = 0,
  NW_HC_NOREMOVE = 3,

  // Hit-test codes.
  NW_HTERROR = (uint32_t)-2,
  NW_HTNOWHERE = 0,
  NW_HTCLIENT = 1,
  NW_HTMENU = 5,
  NW_HTBORDER = 18,

  // Mouse key flags of the word parameter.
  NW_MK_LBUTTON = 0x0001,
  NW_MK_RBUTTON = 0x0002,
  NW_MK_SHIFT = 0x0004,
  NW_MK_CONTROL = 0x0008,
  NW_MK_MBUTTON = 0x0010,
  // The first extra button in the high word of the word parameter.
  NW_XBUTTON1 = 0x0001,
  NW_XBUTTON2 = 0x0002,
  NW_WHEEL_DELTA = 120,

  // Window relations.
  NW_GW_HWNDFIRST = 0,
  NW_GW_HWNDLAST = 1,
  NW_GW_HWNDNEXT = 2,
  NW_GW_HWNDPREV = 3,
  NW_GW_OWNER = 4,
  NW_GW_CHILD = 5,

  // Window longs.
  NW_GWL_WNDPROC = (uint32_t)-4,
  NW_GWL_ID = (uint32_t)-12,
  NW_GWL_STYLE = (uint32_t)-16,
  NW_GWL_EXSTYLE = (uint32_t)-20,
  NW_GWL_USERDATA = (uint32_t)-21,

  // Notifications and their constants kept as the toolkit uses them.
  NW_BN_CLICKED = 0,
  NW_EN_SETFOCUS = 0x0100,
  NW_EN_KILLFOCUS = 512,
  NW_EN_CHANGE = 0x0300,
  NW_EN_UPDATE = 0x0400,
  NW_EN_MAXTEXT = 0x0501,
  NW_EN_HSCROLL = 0x0601,
  NW_EN_VSCROLL = 0x0602,
  // Edit control styles and messages.
  NW_ES_LEFT = 0x0000,
  NW_ES_MULTILINE = 0x0004,
  NW_ES_PASSWORD = 0x0020,
  NW_ES_AUTOVSCROLL = 0x0040,
  NW_ES_AUTOHSCROLL = 0x0080,
  NW_ES_NOHIDESEL = 0x0100,
  NW_ES_READONLY = 0x0800,
  NW_ES_WANTRETURN = 0x1000,
  NW_ES_NUMBER = 0x2000,
  NW_EM_GETSEL = 0x00B0,
  NW_EM_SETSEL = 0x00B1,
  NW_EM_GETRECT = 0x00B2,
  NW_EM_SCROLL = 0x00B5,
  NW_EM_LINESCROLL = 0x00B6,
  NW_EM_SCROLLCARET = 0x00B7,
  NW_EM_GETMODIFY = 0x00B8,
  NW_EM_SETMODIFY = 0x00B9,
  NW_EM_GETLINECOUNT = 0x00BA,
  NW_EM_LINEINDEX = 0x00BB,
  NW_EM_LINELENGTH = 0x00C1,
  NW_EM_REPLACESEL = 0x00C2,
  NW_EM_GETLINE = 0x00C4,
  NW_EM_LIMITTEXT = 0x00C5,
  NW_EM_CANUNDO = 0x00C6,
  NW_EM_UNDO = 0x00C7,
  NW_EM_LINEFROMCHAR = 0x00C9,
  NW_EM_SETTABSTOPS = 0x00CB,
  NW_EM_SETPASSWORDCHAR = 0x00CC,
  NW_EM_EMPTYUNDOBUFFER = 0x00CD,
  NW_EM_GETFIRSTVISIBLELINE = 0x00CE,
  NW_EM_SETREADONLY = 0x00CF,
  NW_EM_GETPASSWORDCHAR = 0x00D2,
  NW_EM_GETLIMITTEXT = 0x00D5,
  NW_MNC_IGNORE = 0,
  NW_MNC_CLOSE = 1,
  NW_MNC_EXECUTE = 2,
  NW_MNC_SELECT = 3,
  // Menu entry flags.
  NW_MF_STRING = 0x0000,
  NW_MF_BYCOMMAND = 0x0000,
  NW_MF_ENABLED = 0x0000,
  NW_MF_UNCHECKED = 0x0000,
  NW_MF_GRAYED = 0x0001,
  NW_MF_DISABLED = 0x0002,
  NW_MF_CHECKED = 0x0008,
  NW_MF_POPUP = 0x0010,
  NW_MF_HILITE = 0x0080,
  NW_MF_OWNERDRAW = 0x0100,
  NW_MF_BYPOSITION = 0x0400,
  NW_MF_SEPARATOR = 0x0800,
  // Pop-up tracking flags.
  NW_TPM_LEFTBUTTON = 0x0000,
  NW_TPM_RIGHTBUTTON = 0x0002,
  NW_TPM_NONOTIFY = 0x0080,
  NW_TPM_RETURNCMD = 0x0100,

  // Static control styles.
  NW_SS_LEFT = 0x0000,
  NW_SS_CENTER = 0x0001,
  NW_SS_RIGHT = 0x0002,
  NW_SS_BLACKFRAME = 0x0007,
  NW_SS_NOPREFIX = 0x0080,
  // Button styles.
  NW_BS_PUSHBUTTON = 0x0000,
  NW_BS_DEFPUSHBUTTON = 0x0001,
  NW_BS_CHECKBOX = 0x0002,
  NW_BS_RADIOBUTTON = 0x0004,
  NW_BS_OWNERDRAW = 0x000B,
  NW_BS_TYPEMASK = 0x000F,
  NW_BS_TOP = 0x0400,
  NW_BS_MULTILINE = 0x2000,
  // Owner drawing.
  NW_ODT_MENU = 1,
  NW_ODT_BUTTON = 4,
  NW_ODA_DRAWENTIRE = 1,
  NW_ODS_SELECTED = 0x0001,
  NW_ODS_GRAYED = 0x0002,
  NW_ODS_DISABLED = 0x0004,
  NW_ODS_CHECKED = 0x0008,
  NW_ODS_FOCUS = 0x0010,
  // Button messages.
  NW_BM_GETCHECK = 0x00F0,
  NW_BM_SETCHECK = 0x00F1,
  NW_BM_GETSTATE = 0x00F2,
  NW_BM_SETSTATE = 0x00F3,
  NW_BM_SETSTYLE = 0x00F4,
  NW_BST_UNCHECKED = 0x0000,
  NW_BST_CHECKED = 0x0001,
  NW_BST_INDETERMINATE = 0x0002,
  NW_BST_PUSHED = 0x0004,
  NW_BST_FOCUS = 0x0008,
  // List box styles, messages, answers and notifications.
  NW_LBS_NOTIFY = 0x0001,
  NW_LBS_MULTIPLESEL = 0x0008,
  NW_LBS_HASSTRINGS = 0x0040,
  NW_LBS_NOINTEGRALHEIGHT = 0x0100,
  NW_LBS_EXTENDEDSEL = 0x0800,
  NW_LB_ADDSTRING = 0x0180,
  NW_LB_INSERTSTRING = 0x0181,
  NW_LB_DELETESTRING = 0x0182,
  NW_LB_RESETCONTENT = 0x0184,
  NW_LB_SETSEL = 0x0185,
  NW_LB_SETCURSEL = 0x0186,
  NW_LB_GETSEL = 0x0187,
  NW_LB_GETCURSEL = 0x0188,
  NW_LB_GETTEXT = 0x0189,
  NW_LB_GETTEXTLEN = 0x018A,
  NW_LB_GETCOUNT = 0x018B,
  NW_LB_GETTOPINDEX = 0x018E,
  NW_LB_GETSELCOUNT = 0x0190,
  NW_LB_GETSELITEMS = 0x0191,
  NW_LB_GETHORIZONTALEXTENT = 0x0193,
  NW_LB_SETHORIZONTALEXTENT = 0x0194,
  NW_LB_SETTOPINDEX = 0x0197,
  NW_LB_GETITEMRECT = 0x0198,
  NW_LB_GETITEMDATA = 0x0199,
  NW_LB_SETITEMDATA = 0x019A,
  NW_LB_SETCARETINDEX = 0x019E,
  NW_LB_GETCARETINDEX = 0x019F,
  NW_LB_GETITEMHEIGHT = 0x01A1,
  NW_LB_OKAY = 0,
  NW_LBN_SELCHANGE = 1,
  NW_LBN_DBLCLK = 2,
  NW_LBN_SELCANCEL = 3,
  NW_LBN_SETFOCUS = 4,
  NW_LBN_KILLFOCUS = 5,
  // Combo box styles, messages and notifications.
  NW_CBS_DROPDOWNLIST = 0x0003,
  NW_CBS_HASSTRINGS = 0x0200,
  NW_CB_ADDSTRING = 0x0143,
  NW_CB_DELETESTRING = 0x0144,
  NW_CB_GETCOUNT = 0x0146,
  NW_CB_GETCURSEL = 0x0147,
  NW_CB_GETLBTEXT = 0x0148,
  NW_CB_GETLBTEXTLEN = 0x0149,
  NW_CB_INSERTSTRING = 0x014A,
  NW_CB_RESETCONTENT = 0x014B,
  NW_CB_SETCURSEL = 0x014E,
  NW_CB_SHOWDROPDOWN = 0x014F,
  NW_CB_GETITEMDATA = 0x0150,
  NW_CB_SETITEMDATA = 0x0151,
  NW_CB_GETDROPPEDCONTROLRECT = 0x0152,
  NW_CB_GETDROPPEDSTATE = 0x0157,
  NW_CBN_SELCHANGE = 1,
  NW_CBN_SETFOCUS = 3,
  NW_CBN_KILLFOCUS = 4,
  NW_CBN_DROPDOWN = 7,
  NW_CBN_CLOSEUP = 8,
  // Tool-tip control.
  NW_TTS_ALWAYSTIP = 0x01,
  NW_TTS_NOPREFIX = 0x02,
  NW_TTF_IDISHWND = 0x0001,
  NW_TTF_SUBCLASS = 0x0010,
  NW_TTF_TRACK = 0x0020,
  NW_TTF_ABSOLUTE = 0x0080,
  NW_TTF_TRANSPARENT = 0x0100,
  NW_TTM_ACTIVATE = 0x0401,
  NW_TTM_ADDTOOL = 0x0404,
  NW_TTM_DELTOOL = 0x0405,
  NW_TTM_SETTOOLINFO = 0x0409,
  NW_TTM_UPDATETIPTEXT = 0x040C,
  NW_TTM_GETTOOLCOUNT = 0x040D,
  NW_TTM_TRACKACTIVATE = 0x0411,
  NW_TTM_TRACKPOSITION = 0x0412,
  NW_TTM_SETMAXTIPWIDTH = 0x0418,

  // Scroll codes.
  NW_SB_LINEUP = 0,
  NW_SB_LINEDOWN = 1,
  NW_SB_PAGEUP = 2,
  NW_SB_PAGEDOWN = 3,
  NW_SB_THUMBPOSITION = 4,
  NW_SB_THUMBTRACK = 5,
  NW_SB_TOP = 6,
  NW_SB_BOTTOM = 7,
  NW_SB_ENDSCROLL = 8,
  // Which bar: a window's own two, or the control itself.
  NW_SB_HORZ = 0,
  NW_SB_VERT = 1,
  NW_SB_CTL = 2,
  NW_SB_BOTH = 3,
  // Scroll-bar control styles.
  NW_SBS_HORZ = 0x0000,
  NW_SBS_VERT = 0x0001,
  // What a scroll information record carries.
  NW_SIF_RANGE = 0x0001,
  NW_SIF_PAGE = 0x0002,
  NW_SIF_POS = 0x0004,
  NW_SIF_DISABLENOSCROLL = 0x0008,
  NW_SIF_TRACKPOS = 0x0010,
  NW_SIF_ALL = 0x0017,
  NW_ESB_ENABLE_BOTH = 0x0000,
  NW_ESB_DISABLE_LTUP = 0x0001,
  NW_ESB_DISABLE_RTDN = 0x0002,
  NW_ESB_DISABLE_BOTH = 0x0003,
  // Scroll-bar control messages.
  NW_SBM_SETPOS = 0x00E0,
  NW_SBM_GETPOS = 0x00E1,
  NW_SBM_SETRANGE = 0x00E2,
  NW_SBM_GETRANGE = 0x00E3,
  NW_SBM_ENABLE_ARROWS = 0x00E4,
  NW_SBM_SETSCROLLINFO = 0x00E9,
  NW_SBM_GETSCROLLINFO = 0x00EA,

  // Clipboard formats.
  NW_CF_TEXT = 1,

  // Message box styles and answers.
  NW_MB_OK = 0x0000,
  NW_MB_OKCANCEL = 0x0001,
  NW_MB_YESNO = 0x0004,
  NW_MB_TYPEMASK = 0x000F,
  NW_MB_ICONQUESTION = 0x0020,
  NW_MB_ICONWARNING = 0x0030,
  NW_MB_SYSTEMMODAL = 0x1000,
  NW_MB_TASKMODAL = 0x2000,
  NW_MB_TOPMOST = 0x00040000,
  NW_MB_ICONMASK = 0x00F0,
  NW_IDOK = 1,
  NW_IDCANCEL = 2,
  NW_IDYES = 6,
  NW_IDNO = 7,

  // ScrollWindowEx flags.
  NW_SW_INVALIDATE = 0x0002,
  NW_SW_ERASE = 0x0004,
};

// What NWGetLastError answers after a failed call.
enum : uint32_t {
  NW_ERROR_SUCCESS = 0,
  NW_ERROR_ACCESS_DENIED = 5,
  NW_ERROR_INVALID_HANDLE = 6,
  NW_ERROR_NOT_ENOUGH_MEMORY = 8,
  NW_ERROR_NOT_SUPPORTED = 50,
  NW_ERROR_INVALID_PARAMETER = 87,
  NW_ERROR_INVALID_WINDOW_HANDLE = 1400,
  NW_ERROR_INVALID_MENU_HANDLE = 1401,
  NW_ERROR_MENU_ITEM_NOT_FOUND = 1456,
  NW_ERROR_INVALID_PRINTER_NAME = 1801,
};

// List box and combo box failures.
enum : int { NW_LB_ERR = -1, NW_LB_ERRSPACE = -2, NW_CB_ERR = -1, NW_CB_ERRSPACE = -2 };

// Virtual keys: letters and digits are their upper-case character codes.
enum : uint32_t {
  NW_VK_LBUTTON = 0x01,
  NW_VK_RBUTTON = 0x02,
  NW_VK_MBUTTON = 0x04,
  NW_VK_XBUTTON1 = 0x05,
  NW_VK_XBUTTON2 = 0x06,
  NW_VK_BACK = 0x08,
  NW_VK_TAB = 0x09,
  NW_VK_RETURN = 0x0D,
  NW_VK_SHIFT = 0x10,
  NW_VK_CONTROL = 0x11,
  NW_VK_MENU = 0x12,
  NW_VK_PAUSE = 0x13,
  NW_VK_CAPITAL = 0x14,
  NW_VK_ESCAPE = 0x1B,
  NW_VK_SPACE = 0x20,
  NW_VK_PRIOR = 0x21,
  NW_VK_NEXT = 0x22,
  NW_VK_END = 0x23,
  NW_VK_HOME = 0x24,
  NW_VK_LEFT = 0x25,
  NW_VK_UP = 0x26,
  NW_VK_RIGHT = 0x27,
  NW_VK_DOWN = 0x28,
  NW_VK_INSERT = 0x2D,
  NW_VK_DELETE = 0x2E,
  NW_VK_APPS = 0x5D,
  NW_VK_NUMPAD0 = 0x60,
  NW_VK_MULTIPLY = 0x6A,
  NW_VK_ADD = 0x6B,
  NW_VK_SUBTRACT = 0x6D,
  NW_VK_DECIMAL = 0x6E,
  NW_VK_DIVIDE = 0x6F,
  NW_VK_F1 = 0x70,
  NW_VK_F4 = 0x73,
  NW_VK_F10 = 0x79,
  NW_VK_F12 = 0x7B,
  NW_VK_NUMLOCK = 0x90,
  NW_VK_SCROLL = 0x91,
  NW_VK_OEM_1 = 0xBA,       // ;:
  NW_VK_OEM_PLUS = 0xBB,    // =+
  NW_VK_OEM_COMMA = 0xBC,   // ,<
  NW_VK_OEM_MINUS = 0xBD,   // -_
  NW_VK_OEM_PERIOD = 0xBE,  // .>
  NW_VK_OEM_2 = 0xBF,       // /?
  NW_VK_OEM_3 = 0xC0,       // `~
  NW_VK_OEM_4 = 0xDB,       // [{
  NW_VK_OEM_5 = 0xDC,       // \|
  NW_VK_OEM_6 = 0xDD,       // ]}
  NW_VK_OEM_7 = 0xDE,       // '"
};

// System metrics.
enum : int {
  NW_SM_CXSCREEN = 0,
  NW_SM_CYSCREEN = 1,
  NW_SM_CXVSCROLL = 2,
  NW_SM_CYHSCROLL = 3,
  NW_SM_CYCAPTION = 4,
  NW_SM_CXBORDER = 5,
  NW_SM_CYBORDER = 6,
  NW_SM_CXDLGFRAME = 7,
  NW_SM_CYDLGFRAME = 8,
  NW_SM_CXICON = 11,
  NW_SM_CYICON = 12,
  NW_SM_CXCURSOR = 13,
  NW_SM_CYCURSOR = 14,
  NW_SM_CYMENU = 15,
  NW_SM_CXFRAME = 32,
  NW_SM_CYFRAME = 33,
  NW_SM_CXDOUBLECLK = 36,
  NW_SM_CYDOUBLECLK = 37,
  NW_SM_CXEDGE = 45,
  NW_SM_CYEDGE = 46,
};

// System colours.
enum : int {
  NW_COLOR_SCROLLBAR = 0,
  NW_COLOR_BACKGROUND = 1,
  NW_COLOR_ACTIVECAPTION = 2,
  NW_COLOR_INACTIVECAPTION = 3,
  NW_COLOR_MENU = 4,
  NW_COLOR_WINDOW = 5,
  NW_COLOR_WINDOWFRAME = 6,
  NW_COLOR_MENUTEXT = 7,
  NW_COLOR_WINDOWTEXT = 8,
  NW_COLOR_CAPTIONTEXT = 9,
  NW_COLOR_ACTIVEBORDER = 10,
  NW_COLOR_INACTIVEBORDER = 11,
  NW_COLOR_APPWORKSPACE = 12,
  NW_COLOR_HIGHLIGHT = 13,
  NW_COLOR_HIGHLIGHTTEXT = 14,
  NW_COLOR_BTNFACE = 15,
  NW_COLOR_BTNSHADOW = 16,
  NW_COLOR_GRAYTEXT = 17,
  NW_COLOR_BTNTEXT = 18,
  NW_COLOR_INACTIVECAPTIONTEXT = 19,
  NW_COLOR_BTNHIGHLIGHT = 20,
  NW_COLOR_3DDKSHADOW = 21,
  NW_COLOR_3DLIGHT = 22,
  NW_COLOR_INFOTEXT = 23,
  NW_COLOR_INFOBK = 24,
  NW_COLOR_COUNT = 25,
};

// Stock cursors.
enum : int {
  NW_IDC_ARROW = 32512,
  NW_IDC_IBEAM = 32513,
  NW_IDC_WAIT = 32514,
  NW_IDC_CROSS = 32515,
  NW_IDC_SIZEWE = 32644,
  NW_IDC_SIZENS = 32645,
  NW_IDC_SIZENWSE = 32642,
  NW_IDC_SIZENESW = 32643,
  NW_IDC_SIZEALL = 32646,
  NW_IDC_NO = 32648,
  NW_IDC_HAND = 32649,
  NW_IDI_WINLOGO = 32517,
};

// The current instance token.
NW_API NWHINSTANCE NWGetModuleHandle();
// The path of the running program (the instance's module); answers its
// length, 0 when it cannot be found or does not fit.
NW_API int NWGetModuleFileName(NWHINSTANCE instance, char* buf, int size);

// Classes: names are matched ignoring case.
NW_API int NWRegisterClass(const NWWndClass* wc);
NW_API int NWUnregisterClass(const char* name, NWHINSTANCE instance);
NW_API int NWGetClassInfo(NWHINSTANCE instance, const char* name, NWWndClass* wc);
NW_API int NWGetClassName(NWHWND hwnd, char* buf, int size);

// Windows.
NW_API NWHWND NWCreateWindowEx(uint32_t exStyle, const char* className, const char* text, uint32_t style, int x, int y,
                               int width, int height, NWHWND parent, NWHMENU menuOrId, NWHINSTANCE instance,
                               void* param);
enum : int { NW_CW_USEDEFAULT = (int)0x80000000 };
NW_API int NWDestroyWindow(NWHWND hwnd);
NW_API int NWIsWindow(NWHWND hwnd);
NW_API NWLRESULT NWDefWindowProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam);
NW_API NWLRESULT NWCallWindowProc(NWWNDPROC proc, NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam);
NW_API int NWShowWindow(NWHWND hwnd, int cmd);
NW_API int NWIsWindowVisible(NWHWND hwnd);
NW_API int NWIsIconic(NWHWND hwnd);
NW_API int NWOpenIcon(NWHWND hwnd);
NW_API int NWMoveWindow(NWHWND hwnd, int x, int y, int width, int height, int repaint);
NW_API int NWBringWindowToTop(NWHWND hwnd);
NW_API int NWGetWindowRect(NWHWND hwnd, NWRect* rect);
NW_API int NWGetClientRect(NWHWND hwnd, NWRect* rect);
NW_API int NWClientToScreen(NWHWND hwnd, NWPoint* pt);
NW_API int NWScreenToClient(NWHWND hwnd, NWPoint* pt);
NW_API NWHWND NWWindowFromPoint(NWPoint pt);
NW_API int NWSetWindowText(NWHWND hwnd, const char* text);
NW_API int NWGetWindowText(NWHWND hwnd, char* buf, int size);
NW_API int NWGetWindowTextLength(NWHWND hwnd);
NW_API NWHWND NWGetParent(NWHWND hwnd);
NW_API NWHWND NWGetWindow(NWHWND hwnd, uint32_t relation);
NW_API int NWGetDlgCtrlID(NWHWND hwnd);
NW_API NWHWND NWGetDlgItem(NWHWND parent, int id);
NW_API intptr_t NWGetWindowLong(NWHWND hwnd, int index);
NW_API intptr_t NWSetWindowLong(NWHWND hwnd, int index, intptr_t value);
// Named values kept with a window until it is destroyed; RemoveProp answers
// the value it takes away, GetProp null for a name not set.
NW_API int NWSetProp(NWHWND hwnd, const char* name, void* data);
NW_API void* NWGetProp(NWHWND hwnd, const char* name);
NW_API void* NWRemoveProp(NWHWND hwnd, const char* name);
NW_API int NWEnableWindow(NWHWND hwnd, int enable);
NW_API int NWIsWindowEnabled(NWHWND hwnd);
NW_API NWHWND NWSetFocus(NWHWND hwnd);
NW_API NWHWND NWGetFocus();
NW_API NWHWND NWGetActiveWindow();
NW_API NWHWND NWSetActiveWindow(NWHWND hwnd);
NW_API NWHWND NWSetCapture(NWHWND hwnd);
NW_API int NWReleaseCapture();
NW_API NWHWND NWGetCapture();
// Adjusts a client rectangle to the window rectangle of the given styles.
// The caption and the sizing frame belong to the window manager and count
// 0; the client edge counts 2, a border 1, a menu bar the menu height.
NW_API int NWAdjustWindowRectEx(NWRect* rect, uint32_t style, int menu, uint32_t exStyle);

// Scroll bars: a scroll-bar control (NW_SB_CTL, the control's handle) or
// the inner bars of a control made with WS_HSCROLL or WS_VSCROLL
// (NW_SB_HORZ, NW_SB_VERT). The position stays within the range less the
// page; the bar never moves itself: its owner sets the position it is told.
NW_API int NWSetScrollInfo(NWHWND hwnd, int bar, const NWScrollInfo* info, int redraw);
NW_API int NWGetScrollInfo(NWHWND hwnd, int bar, NWScrollInfo* info);
NW_API int NWSetScrollRange(NWHWND hwnd, int bar, int minPos, int maxPos, int redraw);
NW_API int NWGetScrollRange(NWHWND hwnd, int bar, int* minPos, int* maxPos);
NW_API int NWSetScrollPos(NWHWND hwnd, int bar, int pos, int redraw);
NW_API int NWGetScrollPos(NWHWND hwnd, int bar);
// NW_ESB_DISABLE_BOTH greys the bar: it takes no input and sends nothing.
NW_API int NWEnableScrollBar(NWHWND hwnd, uint32_t bar, uint32_t arrows);

// Painting.
NW_API int NWInvalidateRect(NWHWND hwnd, const NWRect* rect, int erase);
NW_API int NWValidateRect(NWHWND hwnd, const NWRect* rect);
NW_API int NWGetUpdateRect(NWHWND hwnd, NWRect* rect, int erase);
NW_API int NWUpdateWindow(NWHWND hwnd);
NW_API NWHDC NWBeginPaint(NWHWND hwnd, NWPaintStruct* ps);
NW_API int NWEndPaint(NWHWND hwnd, const NWPaintStruct* ps);
// Moves client pixels by (dx, dy) and invalidates the strip uncovered.
NW_API int NWScrollWindowEx(NWHWND hwnd, int dx, int dy, const NWRect* scroll, const NWRect* clip, NWHRGN update,
                            NWRect* updateRect, uint32_t flags);
NW_API int NWScrollWindow(NWHWND hwnd, int dx, int dy, const NWRect* scroll, const NWRect* clip);

// The queue. Peek never blocks; a get on an empty queue answers a null
// message at once, since nothing can arrive while it would wait.
NW_API int NWPeekMessage(NWMsg* msg, NWHWND hwnd, uint32_t first, uint32_t last, uint32_t remove);
NW_API int NWGetMessage(NWMsg* msg, NWHWND hwnd, uint32_t first, uint32_t last);
NW_API int NWTranslateMessage(const NWMsg* msg);
NW_API NWLRESULT NWDispatchMessage(const NWMsg* msg);
// Serves a modeless dialog: a message for the dialog or one of its
// controls is handled (Tab and Shift+Tab move the focus between the
// controls that stop tabs, Return clicks the focused or the default push
// button, Escape answers Cancel; anything else is translated and
// dispatched) and answers 1; a message for another window answers 0.
NW_API int NWIsDialogMessage(NWHWND dialog, NWMsg* msg);
NW_API int NWPostMessage(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam);
NW_API NWLRESULT NWSendMessage(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam);
NW_API void NWPostQuitMessage(int code);
NW_API uint32_t NWRegisterWindowMessage(const char* name);
// Waits at most the given microseconds for input: answers 1 as soon as
// some is waiting, 0 after the time-out, and -1 at once when the screen
// is headless (nothing can arrive; the caller sleeps its own way).
NW_API int NWWaitMessage(int microseconds);
// The descriptor the window server's input arrives on, -1 when the screen
// is headless. Input already read from it is not shown there:
// NWWaitMessage(0) first tells of that.
NW_API int NWInputDescriptor();
// The nw clock in milliseconds (the project's monotonic clock).
NW_API uint32_t NWGetTickCount();

// Timers run on the nw clock: a due timer gives one WM_TIMER (word
// parameter the identifier, long parameter the procedure) when no other
// message waits, however many periods passed. A timer of a window is
// known by the window and the identifier; with no window the answer is a
// new identifier. With a procedure, dispatching the message calls it.
typedef void (*NWTIMERPROC)(NWHWND, uint32_t message, uintptr_t id, uint32_t time);
NW_API uintptr_t NWSetTimer(NWHWND hwnd, uintptr_t id, uint32_t elapse, NWTIMERPROC proc);
NW_API int NWKillTimer(NWHWND hwnd, uintptr_t id);

// The caret: one for the thread, owned by a window, in its client pixels.
// It blinks on the nw clock and shows only while its window has the
// focus; hidden as often as it was shown it stays hidden.
NW_API int NWCreateCaret(NWHWND hwnd, NWHBITMAP bitmap, int width, int height);
NW_API int NWDestroyCaret();
NW_API int NWSetCaretPos(int x, int y);
NW_API int NWGetCaretPos(NWPoint* pt);
NW_API int NWShowCaret(NWHWND hwnd);
NW_API int NWHideCaret(NWHWND hwnd);
NW_API uint32_t NWGetCaretBlinkTime();

// Hooks of the GUI thread: the keyboard hook gets the virtual key and the
// key message's long parameter; the mouse hook the message and an
// NWMouseHookStruct. Both run once per message when it is taken off the
// queue; a non-zero answer swallows the message.
NW_API NWHHOOK NWSetWindowsHookEx(int kind, NWHOOKPROC proc, NWHINSTANCE instance, uint32_t threadId);
NW_API int NWUnhookWindowsHookEx(NWHHOOK hook);
NW_API NWLRESULT NWCallNextHookEx(NWHHOOK hook, int code, NWWPARAM wParam, NWLPARAM lParam);

// Key state: bit 15 set while down, bit 0 the toggle of the lock keys.
// The asynchronous state is live; the thread state follows the messages
// retrieved from the queue.
NW_API int16_t NWGetAsyncKeyState(int vk);
NW_API int16_t NWGetKeyState(int vk);

// Cursors.
NW_API NWHCURSOR NWLoadCursor(NWHINSTANCE instance, int id);
NW_API NWHICON NWLoadIcon(NWHINSTANCE instance, int id);
// A cursor from 32-bit pixels (0xAARRGGBB, rows top first) and a hot spot.
NW_API NWHCURSOR NWCreateImageCursor(int width, int height, int hotX, int hotY, const uint32_t* pixels);
NW_API int NWDestroyCursor(NWHCURSOR cursor);
NW_API NWHCURSOR NWSetCursor(NWHCURSOR cursor);
NW_API NWHCURSOR NWGetCursor();
NW_API int NWShowCursor(int show);
NW_API int NWGetCursorPos(NWPoint* pt);
NW_API int NWSetCursorPos(int x, int y);

// Metrics and colours.
NW_API int NWGetSystemMetrics(int index);
NW_API NWCOLORREF NWGetSysColor(int index);
NW_API NWHBRUSH NWGetSysColorBrush(int index);

// The clipboard holds text only.
NW_API int NWOpenClipboard(NWHWND owner);
NW_API int NWCloseClipboard();
NW_API int NWEmptyClipboard();
NW_API int NWSetClipboardData(uint32_t format, const char* text);
// The text, valid until the clipboard changes; null when it holds none.
NW_API const char* NWGetClipboardData(uint32_t format);

// The font of menus.
struct NWLogFont;
NW_API int NWGetMenuLogFont(NWLogFont* font);

NW_API int NWBeep(uint32_t frequency, uint32_t duration);
NW_API int NWMessageBeep(uint32_t type);
// A modal message box with OK, OK and Cancel, or Yes and No buttons: runs
// a nested message loop until it is answered and answers the button's id;
// closing it answers Cancel, No, or OK for a box with OK alone. With nothing
// left to wait for it takes its first button.
NW_API int NWMessageBox(NWHWND owner, const char* text, const char* caption, uint32_t type);

// The calling thread's last error: set by a call that fails (menus,
// drawing), kept until the next failure or NWSetLastError.
NW_API uint32_t NWGetLastError();
NW_API void NWSetLastError(uint32_t error);

// Menus: a menu bar (NWCreateMenu) set on a top-level window and drawn by
// nw in the strip the window reserves for it, and pop-up menus opened from
// the bar, from a cascade entry or by NWTrackPopupMenuEx. Entries are
// text, separators or owner-drawn (the owner measures and draws them
// through WM_MEASUREITEM and WM_DRAWITEM, with the item data given in
// place of the text). A destroyed menu's handle is a no-op everywhere.
NW_API NWHMENU NWCreateMenu();
NW_API NWHMENU NWCreatePopupMenu();
// Destroys the menu and the pop-ups of its cascade entries; an open menu
// closes first.
NW_API int NWDestroyMenu(NWHMENU menu);
NW_API int NWIsMenu(NWHMENU menu);
NW_API int NWSetMenu(NWHWND hwnd, NWHMENU menu);
NW_API NWHMENU NWGetMenu(NWHWND hwnd);
NW_API int NWDrawMenuBar(NWHWND hwnd);
// With NW_MF_POPUP the identifier is the pop-up menu; with NW_MF_OWNERDRAW
// the item pointer is kept as the item data.
NW_API int NWAppendMenu(NWHMENU menu, uint32_t flags, uintptr_t idOrPopup, const char* item);
NW_API int NWModifyMenu(NWHMENU menu, uint32_t position, uint32_t flags, uintptr_t idOrPopup, const char* item);
// Puts the entry before the one named by position (NW_MF_BYPOSITION) or by
// command, in that entry's menu; by position, one past the end appends.
NW_API int NWInsertMenu(NWHMENU menu, uint32_t position, uint32_t flags, uintptr_t idOrPopup, const char* item);
// Answer the entry's previous state (NW_MF_GRAYED and NW_MF_DISABLED, or
// NW_MF_CHECKED), -1 when there is no such entry.
NW_API int NWEnableMenuItem(NWHMENU menu, uint32_t item, uint32_t flags);
NW_API int NWCheckMenuItem(NWHMENU menu, uint32_t item, uint32_t flags);
// Takes the entry out; a cascade's pop-up is kept (NWRemoveMenu) or
// destroyed with it (NWDeleteMenu).
NW_API int NWRemoveMenu(NWHMENU menu, uint32_t position, uint32_t flags);
NW_API int NWDeleteMenu(NWHMENU menu, uint32_t position, uint32_t flags);
// The identifier at a position: -1 for a cascade or no entry, 0 for a
// separator.
NW_API uint32_t NWGetMenuItemID(NWHMENU menu, int position);
NW_API int NWGetMenuItemCount(NWHMENU menu);
NW_API NWHMENU NWGetSubMenu(NWHMENU menu, int position);
// The check mark's size: width in the low word, height in the high word.
NW_API int32_t NWGetMenuCheckMarkDimensions();
// nw windows have no system menu: null.
NW_API NWHMENU NWGetSystemMenu(NWHWND hwnd, int revert);
// Opens the pop-up menu with its top-left corner at a screen point and runs
// its loop until it closes; other windows' messages are dispatched
// meanwhile. The chosen entry's identifier goes to the owner as WM_COMMAND
// (or is the answer with NW_TPM_RETURNCMD); 0 when nothing was chosen.
NW_API int NWTrackPopupMenuEx(NWHMENU menu, uint32_t flags, int x, int y, NWHWND owner, const void* params);

// The window layer's texts are Windows-1252; what goes to or comes from
// the outside (the X server's UTF-8 properties, the session bus) is
// UTF-8. Characters outside Windows-1252, and broken sequences, become '?'.
NW_API std::string NWUtf8FromCp1252(const std::string& s);
NW_API std::string NWCp1252FromUtf8(const unsigned char* s, size_t n);
