// nw's standard dialogs for choosing files and folders: a modal file
// dialog (open or save) and a folder browser, built from nw's own
// controls. Each runs a nested message loop, so other windows' timers and
// paints go on while it is open. An options record describes the dialog;
// extra buttons end it when pressed, through a hook that also hears of the
// folder shown and of every change of the selection.
#pragma once

#include <cstdint>

#include "platform/nw/nw.h"

enum {
  NW_WM_NOTIFY = 0x004E,
  NW_WM_INITDIALOG = 0x0110,
  // Notifications of the file dialog to its hook (NWNMHDR::code).
  NW_CDN_FOLDERCHANGE = 0xFFFFFDA3,  // -605
  NW_CDN_SELCHANGE = 0xFFFFFDA4,     // -604
  // Requests to the file dialog.
  NW_CDM_GETNAMETEXT = 0x0464,     // the name box's text; answers its length + 1, or -1 when it does not fit
  NW_CDM_GETFOLDERPATH = 0x0466,   // the folder shown; the same answers
  NW_CDM_SETCONTROLTEXT = 0x0468,  // wParam the control's identifier, lParam the text
  // Option flags of the file dialog.
  NW_OFN_OVERWRITEPROMPT = 0x00000002,   // an existing file only once the user agrees to replace it
  NW_OFN_NOREADONLYRETURN = 0x00008000,  // never a read-only file
  NW_OFN_SHOWHELP = 0x00000010,
  NW_OFN_ENABLEHOOK = 0x00000020,
  NW_OFN_ENABLETEMPLATEHANDLE = 0x00000080,
  NW_OFN_NOVALIDATE = 0x00000100,
  NW_OFN_ALLOWMULTISELECT = 0x00000200,
  NW_OFN_PATHMUSTEXIST = 0x00000800,
  NW_OFN_HIDEREADONLY = 0x00000004,
  NW_OFN_NOCHANGEDIR = 0x00000008,
  NW_OFN_SHAREAWARE = 0x00004000,
  NW_OFN_EXPLORER = 0x00080000,
  // The folder browser's callback messages.
  NW_BFFM_INITIALIZED = 1,
  NW_BFFM_SELCHANGED = 2,
  NW_BFFM_SETSELECTIONA = 0x0466,  // wParam TRUE, lParam the folder
  // Identifiers of the dialogs' own controls.
  NW_FD_FOLDER = 0x0440,  // the folder box (static)
  NW_FD_UP = 0x0441,      // Up
  NW_FD_LIST = 0x0460,    // the folder's entries
  NW_FD_NAME = 0x0480,    // the name box, class "Edit"
  NW_FD_FILTER = 0x0470,  // the filter box (combo box)
  NW_FD_HELP = 0x040E,    // Help
};

struct NWNMHDR {
  NWHWND hwndFrom;
  uintptr_t idFrom;
  uint32_t code;
};

// A button added below the dialog's own: its identifier and label.
struct NWFileDialogButton {
  int id;
  const char* label;
};

struct NWOpenFileName;
// The hook of the dialog: its window, the message and its parameters.
// WM_INITDIALOG carries the record, WM_COMMAND the presses of the extra
// buttons, WM_NOTIFY an NWNMHDR with CDN_FOLDERCHANGE or CDN_SELCHANGE.
typedef uintptr_t (*NWFileDialogHook)(NWHWND dialog, uint32_t message, NWWPARAM wParam, NWLPARAM lParam);

struct NWOpenFileName {
  NWHWND owner;
  // Pairs of NUL-terminated description and pattern ("*.zyq", several
  // separated by ";"), ended by an empty text; null: every file.
  const char* filter;
  // The entry chosen, counting from 1 (0 takes the first); set on return.
  uint32_t filterIndex;
  // In: the initial name. Out: the path, or with several files the folder,
  // a NUL, each name and a NUL, and an empty text.
  char* file;
  uint32_t maxFile;
  const char* initialDir;
  const char* title;
  uint32_t flags;
  void* custData;
  NWFileDialogHook hook;
  const NWFileDialogButton* buttons;
  int buttonCount;
};

// 1 when the user accepted (OK or an extra button ended the dialog with
// 1), 0 when cancelled or when the answer does not fit the buffer.
NW_API int NWGetOpenFileName(NWOpenFileName* options);
NW_API int NWGetSaveFileName(NWOpenFileName* options);
// Ends the dialog (given as the dialog or as any of its children) with
// the result.
NW_API int NWEndDialog(NWHWND dialog, intptr_t result);

// The folder browser: its callback hears BFFM_INITIALIZED and may answer
// with BFFM_SETSELECTIONA to open at a folder.
typedef int (*NWBrowseCallback)(NWHWND window, uint32_t message, NWLPARAM lParam, NWLPARAM data);
struct NWBrowseInfo {
  NWHWND owner;
  // Receives the chosen folder's own name (at least 260 bytes).
  char* displayName;
  const char* title;
  uint32_t flags;
  NWBrowseCallback callback;
  NWLPARAM data;
};
// The chosen folder's path into path (size bytes), 1; 0 when cancelled.
NW_API int NWBrowseForFolder(NWBrowseInfo* info, char* path, int size);

// Tests: called whenever an open dialog's loop finds the queue empty; the
// test acts as the user there. When the queue is still empty afterwards
// on the headless screen, the dialog is cancelled.
typedef void (*NWTestDialogCallback)(NWHWND dialog, void* data);
NW_API void NWTestOnDialogIdle(NWTestDialogCallback callback, void* data);
// Runs a dialog window its caller built as a modal one: the owner is
// disabled and the loop runs until *done turns true or the window goes; a
// test acts in it as in the standard dialogs (NWTestOnDialogIdle,
// NWTestOpenDialog).
NW_API void NWRunModalDialog(NWHWND dialog, const bool* done);
// The innermost open file dialog or folder browser, or null.
NW_API NWHWND NWTestOpenDialog();

// Calls the function for every descendant of the window, depth first in
// creation order, until it answers 0.
typedef int (*NWWNDENUMPROC)(NWHWND hwnd, NWLPARAM lParam);
NW_API int NWEnumChildWindows(NWHWND parent, NWWNDENUMPROC proc, NWLPARAM lParam);
