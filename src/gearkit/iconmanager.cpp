// Opening the icon library's index and data files on first use, an icon
// looked up there or else read from its loose file, recoloured on request,
// and the library's files closed at the end.
#include "gearkit/iconmanager.h"

#include <cstdlib>

#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/xom/color.h"
#include "wux/button.h"
#include "wux/image.h"
#include "wux/resources.h"

namespace {

// Set once neither spelling of the index name was found; later searches then try the lower-case
// name alone.
bool gUpperIndexMissing = false;

// A nonzero answer to the null path ends the step before any directory search, so an index already
// open costs no lookup.
void OpenIndex() {
  if (WUXOpenIconLibraryFile(0, nullptr)) return;
  char* path = IMPFindFile("etc", "icons.icl");
  if (!path && !gUpperIndexMissing) path = IMPFindFile("etc", "ICONS.ICL");
  if (!path) {
    Debug("   Could not find icons.icl.\n");
    gUpperIndexMissing = true;
  }
  if (!path) return;
  Debug("   Found icons.icl at `%s'.\n", path);
  WUXOpenIconLibraryFile(0, path);
  std::free(path);
}

// Unlike OpenIndex, this remembers no failure: both spellings are searched again on each call
// until the data file opens.
void OpenData() {
  if (WUXOpenIconLibraryFile(1, nullptr)) return;
  char* path = IMPFindFile("etc", "icons.dat");
  if (!path) path = IMPFindFile("etc", "ICONS.DAT");
  if (!path) {
    Debug("   Could not find icons.dat.\n");
    return;
  }
  Debug("   Found icons.dat at `%s'.\n", path);
  WUXOpenIconLibraryFile(1, path);
  std::free(path);
}

}  // namespace

// The library is asked first and the loose file second. The caller owns the image and deletes it,
// as MakeIconButton does.
WUXImage* PrepareIcon(const char* name) {
  if (!name) return nullptr;
  Debug("<PrepareIcon `%s'>\n", name);
  OpenIndex();
  OpenData();
  int found = 0;
  WUXImage* image = WUXIconFromLibrary(name, &found);
  if (found) {
    Debug("   Found icon in icons.dat.\n");
    // An icon that is listed but yields no image falls through to the loose file.
    if (image) return image;
  }
  char* path = IMPFindFile("etc", name);
  if (!path) {
    Debug("   Could not find icon.\n");
    return nullptr;
  }
  Debug("   Found icon in `%s'.\n", path);
  image = new WUXImage(path, -1, -1, -1, -1, -1);
  std::free(path);
  return image;
}

WUXImage* PrepareIconRecolored(const char* name, const XOMColor* color, const XOMColor* newColor) {
  WUXImage* image = PrepareIcon(name);
  if (image) image->ReplaceColor(color, newColor);
  return image;
}

// The icon's cyan is replaced before the button is built. A null picture selects the text form,
// and deleting that null pointer afterwards does nothing.
WUXButton* MakeIconButton(WUXParent* parent, const char* name, const char* icon, const char* text, const char* hint,
                          const XOMColor& background) {
  const XOMColor cyan(0, 255, 255);
  WUXImage* picture = PrepareIconRecolored(icon, &cyan, &background);
  auto* button = picture ? new WUXButton(parent, name, wuxImage, picture, wuxHintText, hint, wuxEnd)
                         : new WUXButton(parent, name, wuxText, text, wuxHintText, hint, wuxEnd);
  delete picture;
  return button;
}

void CloseIconFiles() { WUXCloseIconLibraryFiles(); }
