// Message boxes for scripts: the toolkit's own and the GUI ones, and the
// responses a script pushes beforehand so that unattended runs answer the
// next dialog themselves.
#pragma once

// The toolkit library's message boxes and pushed responses (WUXQuestion,
// WUXPushResponse, WUXWarning, WUXInformation, WUXPushFileResponse).
void RegisterWUXIntrinsics();
// The GUI dialog list (GUIWarning, GUIInformation, GUIQuestion,
// GUIFileSelect).
void RegisterGUIIntrinsics();
// Both, in that order: the interpreter start's GUI registration.
void VORNRegisterGUIIntrinsics();
