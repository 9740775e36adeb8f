// Icons of menus, tool bars, trees and buttons: from the icon library in
// the etc directories ("icons.icl" with "icons.dat", also under their
// upper-case names) or from a loose picture of the icon's name there.
#pragma once

class WUXImage;
class XOMColor;

// A new image, or null when the icon is found nowhere.
WUXImage* PrepareIcon(const char* name);
// The icon with one colour replaced by another.
WUXImage* PrepareIconRecolored(const char* name, const XOMColor* color, const XOMColor* newColor);
void CloseIconFiles();
