// What the georeferencing editor, its dialogs and the panels built on it
// share: finding, making and showing one of the editor's dialogs, keeping
// the georef before a change of system, and making labels and fields.
#pragma once

#include "base/xom/events.h"

class GeoEdit_t;
class Georef_t;
class WUXElement;
class WUXParent;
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
// Whether positions in the georef's system can be moved to another one.
int GeorefIsProjectable(const Georef_t* georef);
// One axis of EncodeCoordinate and DecodeCoordinate (X when isX is set);
// the label may be null.
void EncodeOneCoordinate(int kind, double value, int isX, int flags, char* text, char* label);
int DecodeOneCoordinate(int kind, const char* text, int isX, double* value);
// 1 with the read-only or system-fixed flag.
int GeoEditSystemFixed(const GeoEdit_t* editor);
// A label (field 0) or a text field (field 1) through the installed element
// factories, with its text, its width in characters (0 for none) and the
// elements it is placed below and to the right of; null without factories.
WUXElement* MakeFactoryElement(int field, WUXParent* parent, const char* name, const char* text, int chars,
                               WUXElement* above, WUXElement* left);
