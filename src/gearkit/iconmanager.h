// Icons of menus, tool bars, trees and buttons: from the icon library in
// the etc directories ("icons.icl" with "icons.dat", also under their
// upper-case names) or from a loose picture of the icon's name there.
#pragma once

class WUXButton;
class WUXImage;
class WUXParent;
class XOMColor;

// A new image, or null when the icon is found nowhere.
WUXImage* PrepareIcon(const char* name);
// The icon with one colour replaced by another.
WUXImage* PrepareIconRecolored(const char* name, const XOMColor* color, const XOMColor* newColor);
// A button showing the icon with its cyan (0, 255, 255) in the background
// colour given, or the text when the icon is found nowhere.
WUXButton* MakeIconButton(WUXParent* parent, const char* name, const char* icon, const char* text, const char* hint,
                          const XOMColor& background);
void CloseIconFiles();
