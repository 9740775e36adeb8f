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
// The GUI dialog list (GUIWarning, GUIInformation, GUIQuestion,
// GUIFileSelect).
void RegisterGUIIntrinsics();
// Both, in that order: the interpreter start's GUI registration.
void VORNRegisterGUIIntrinsics();
