// The style font layer's functions: the sorted font list kept until exit, font selection with its one-time warning,
// and string and character widths scaled from the text box to a size.

#include "base/omxrst/repfonts.h"

#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/low/tablet.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"

#include <cstdlib>

namespace {

// Keeps one sorted font list for the process and measures text through the drawing context. The
// list, its sorted flag and the warning flag are shared state without locking. Building the list
// the first time also registers its release at exit, and a later reset allows a rebuild without a
// second registration.
StringList gSorted = nullptr;
bool gSortedFlag = false;
bool gMissingFontWarned = false;

void ReleaseSortedFontList() { REPSortedFontList(1); }

// The factor 0.001 treats the text box as measured for a size of 1000: a box 1500 wide at size 12
// gives 1500 * 12 * 0.001 = 18.
double Width(VDS_t* vds, double size, const char* text) {
  int32_t width = 0;
  int32_t height = 0;
  OMXGetTextBox(vds, text, &width, &height);
  return width * size * 0.001;
}

}  // namespace

StringList REPSortedFontList(int flag) {
  static bool exitRegistered = false;
  // Lists handed out earlier are destroyed here, so callers must not keep them across a reset.
  if (flag == 1) {
    DestroyStringList(gSorted);
    gSorted = nullptr;
    gSortedFlag = false;
    return nullptr;
  }
  if (!gSorted) {
    char** names = OMXGetFontList();
    gSorted = AddStringList(nullptr, names);
    std::free(names);
    if (!exitRegistered) {
      exitRegistered = true;
      IMPAtExit(ReleaseSortedFontList);
    }
  }
  if (!gSortedFlag) {
    SortStringList(gSorted, 1);
    gSortedFlag = true;
  }
  return gSorted;
}

StringList REPGetListOfFonts() { return REPSortedFontList(0); }

int REPSetFont(VDS_t* vds, const char* name) {
  int found = OMXSetFont(vds, name);
  if (found > 0) return 2;
  if (!gMissingFontWarned) {
    gMissingFontWarned = true;
    if (found < 0)
      IMPError(11, IMP_WARNING, "%s",
               NLSLookup("@UnableToFindFontInstalledOnSystem:Unable to find font installed on your system."));
    else
      IMPError(11, IMP_WARNING, "%s",
               NLSLookup("@NeedFontsNotInstalledOnSystem:You need fonts that are not installed on your\n"
                         "system. Using available fonts.\n"));
  }
  return found < 0 ? -1 : 2;
}

double REPGetStringWidth(VDS_t* vds, double size, const char* text) {
  if (IsBlank(text)) return 0.0;
  return Width(vds, size, text);
}

// Unlike the string form, this has no blank test, so a space gets its measured width.
double REPGetCharWidth(VDS_t* vds, double size, int character) {
  const char text[2] = {static_cast<char>(character), '\0'};
  return Width(vds, size, text);
}

// The cast keeps codes above 127 positive: a char of -23 becomes 233.
int REPIsMultiChar(VDS_t* vds, int character) { return OMXIsMultiChar(vds, static_cast<unsigned char>(character)); }
