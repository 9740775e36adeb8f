// Where the composite widgets send a help topic and where they get a
// colour panel from. Help goes to the toolkit's help unless a program
// installs a shower of its own. The colour panel is the toolkit's own unless a
// program installs another.
#pragma once

#include "base/xom/color.h"
#include "wux/wuxapi.h"

class WUXElement;
class WUXParent;

// Shows the help topic ("Book|Topic"); null restores the toolkit's help.
typedef void (*YXTHelpShower)(const char* topic);
WUX_API YXTHelpShower YXTSetHelpShower(YXTHelpShower shower);
WUX_API void YXTShowHelp(const char* topic);

// A colour panel: made under a parent with a first colour, popped up, and
// read back; it sends ValueChanged (214) when the user chose a colour.
struct YXTColorPanelHooks {
  WUXElement* (*create)(WUXParent* parent, const char* name, const XOMColor* color);
  void (*popup)(WUXElement* panel);
  XOMColor (*getColor)(WUXElement* panel);
};
WUX_API const YXTColorPanelHooks* YXTSetColorPanelHooks(const YXTColorPanelHooks* hooks);
WUX_API const YXTColorPanelHooks* YXTGetColorPanelHooks();

// The kinds of the display's message dialogs.
enum YXTDialogKind { YXTDialogInformation = 1, YXTDialogQuestion = 2, YXTDialogWarning = 3, YXTDialogError = 4 };
