// What the properties panels of maps, style tables and symbol files build
// alike: their elements laid out in columns and the framed page of a
// file's name and date.
#pragma once

#include <ctime>
#include <initializer_list>
#include <string>

class TYRNObject;
class WUXElement;
class WUXLabel;
class WUXParent;

// The elements in rows of that many columns.
void PANArrangeColumns(int columns, std::initializer_list<WUXElement*> elements);

// A file's time as the C library writes it, without its line end.
std::string PANFileTimeText(time_t when);

// The framed "File Information" area below an element of the page: the
// file name row and a date row whose title element and text are given.
struct PANFileInfoLabels {
  WUXLabel* name = nullptr;
  WUXLabel* date = nullptr;
};
PANFileInfoLabels PANBuildFileInfoArea(WUXParent* page, const char* areaName, WUXElement* below,
                                       const char* dateTitleName, const char* dateTitle);

// The panel becomes the owner's child of that name, never written with
// the owner, and is destroyed at once when its window pops down or it
// ends: a second request then finds it only while it is open.
void PANKeepUnder(TYRNObject* panel, TYRNObject* owner, const char* name);
