// What the georeferencing editor's auxiliary dialogs share: finding, making
// and showing one of the editor's dialogs, and keeping the georef before a
// change of system.
#pragma once

#include "base/xom/events.h"

class GeoEdit_t;
class WUXWindow;

// The editor's dialog of that element name (case ignored), or null.
WUXWindow* FindSubDialog(GeoEdit_t* editor, const char* name);
// A dialog window on the display's root with the accept, cancel and help
// buttons "<prefix>AcceptB", "<prefix>CancelB", "<prefix>HelpB" (hints may
// be null); cancel and the close box close all the editor's dialogs.
WUXWindow* MakeSubDialog(GeoEdit_t* editor, const char* name, const char* title, const char* prefix,
                         XOMEventCallback accept, const char* acceptHint, const char* cancelHint, const char* helpHint);
// Closes the editor's other dialogs (except the projection pick dialog
// when keepPick is set) and pops the dialog up.
void ShowSubDialog(GeoEdit_t* editor, WUXWindow* dialog, int keepPick);
// Copies the georef into previousGeoref, made on first use.
void SaveGeorefForReprojection(GeoEdit_t* editor);
// 1 with the read-only or system-fixed flag.
int GeoEditSystemFixed(const GeoEdit_t* editor);
