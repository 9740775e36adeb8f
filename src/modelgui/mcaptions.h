// Small services of the editors: captions with their mnemonic marker,
// colour texts, image name lists, default extensions, indented writing,
// grid rounding and array helpers.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "base/xom/color.h"
#include "base/xom/containers.h"

class WUXImage;

// Keeps the first mnemonic marker and a doubled ampersand, drops later
// markers and one that ends the caption.
std::string ValidateCaptionString(const char* caption);
// The text to show; *mnemonic gets the last marked character, 0 for none.
std::string ParseCaptionString(const char* caption, int* mnemonic);
// The prefix, the caption without blanks and ampersands, then the suffix.
std::string BuildNameFromCaption(const char* caption, const char* suffix, const char* prefix);

// Three whole numbers (none negative; each keeps its low 8 bits) or a
// colour name; null for "-1 -1 -1", an unknown name or no text.
std::unique_ptr<XOMColor> ParseColorString(const char* text);
// The image at the position of the "|"-separated list, the mask colour
// (a colour text) turned into the background; null when there is none.
// The caller owns it.
WUXImage* LoadImageFromList(const char* files, const char* mask, const XOMColor* background, int position);

// The path with ".extension" when its file name has no extension.
std::string AddDefaultExtension(const char* path, const char* extension);
void UpperCaseInPlace(char* text);
// Indent blanks, then the formatted text.
void WriteIndented(FILE* file, int indent, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The multiple of step nearest to a value of 0 or more, halves up.
int RoundToGrid(int step, int value);
int IndexOf(const XOMArray& array, const XOMObject* object);
// Stores the object right after the existing one; 0 when that is absent.
int InsertAfter(XOMArray& array, XOMObject* existing, XOMObject* object);
