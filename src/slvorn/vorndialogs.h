// Message boxes for scripts: the toolkit's own and the GUI ones, and the
// responses a script pushes beforehand so that unattended runs answer the
// next dialog themselves.
#pragma once

// The whole toolkit library: its elements, its message boxes and pushed
// responses (WUXQuestion, WUXPushResponse, WUXWarning, WUXInformation,
// WUXPushFileResponse) and its events.
void RegisterWUXIntrinsics();
// The element side (the WUXElement class, WUXCreate and the element
// intrinsics) and the event side (event makers, event classes, reason and
// resource-name globals, YXTSendEvent) of the toolkit library.
void RegisterWUXElementIntrinsics();
void RegisterWUXEventIntrinsics();
// The GUI dialog list: message boxes, file selection, text windows, help,
// prompts and progress monitors.
void RegisterGUIIntrinsics();
// The text block of a script's text window: rows and columns in characters
// and its scroll bars (bit 0 horizontal, bit 1 vertical).
struct GUITextBlockSize {
  int rows = 0;
  int columns = 0;
  int scrollBars = 0;
};
GUITextBlockSize GUITextBlockLayout(const char* text);
// Both, in that order: the interpreter start's GUI registration.
void VORNRegisterGUIIntrinsics();
