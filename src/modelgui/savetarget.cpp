// The save-target check and the file selector that applies it.
#include "modelgui/savetarget.h"

#include <sys/stat.h>

#include <string>

#include "base/gdb/core/gdbopen.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "wux/display.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Decides whether a chosen name may serve as a layer's save target. The check settles the name,
// looks at the disk, then judges by mode; refusals go through Refuse, which answers 0 with or
// without a display. The selector applies the same check to its entries.
int Refuse(WUXDisplay* display, const char* title, const char* message) {
  if (display) display->PopupDialog(YXTDialogError, title, message, "@@OK", 1);
  return 0;
}

}  // namespace

int MGZCheckSaveTarget(WUXDisplay* display, const char* fileName, TYRNObject* layer, int mode, std::string* tested) {
  // A missing name or layer is turned down without a dialog.
  if (!fileName || !layer) return 0;
  std::string name = fileName;
  const size_t slash = name.find_last_of("/\\");
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.empty())
    return Refuse(display, "@FileUnnamed:Unnamed file", "@SelectNamedFile:Please select a name for the file.");
  // The dot is sought after the last slash, so "a.b/scene" becomes "a.b/scene.zyq".
  if (base.find('.') == std::string::npos) name += ".zyq";
  // Set before the disk is looked at, so a later refusal still hands out the name.
  if (tested) *tested = name;
  struct stat st;
  int exists = 0;
  {
    IMPFatalScope quiet(0);
    exists = DKStat(name.c_str(), &st) && S_ISREG(st.st_mode);
  }
  if (mode != 0) {
    if (mode == 1 && exists)
      return Refuse(display, "@FileMustNotExist:File can't exist",
                    "@SelectNoFile:Please select a file that doesn't exist.");
    return 1;
  }
  if (exists && GDBTestOpen(name.c_str()) == 3) return 1;
  if (exists) return Refuse(display, "@BadFileFormat:Wrong file format", "@MustHaveZYQ:Please select a ZYQDSK file.");
  return Refuse(display, "@FileNotFound:File not found", "@SelectExistingFile:Please select an existing file.");
}

int MGZSaveTargetSelector::Validate(WUXElement* where, const char* name) {
  if (!layer) return 1;
  // Without a display the check still runs, but silently.
  WUXDisplay* display = where && where->GetClassIndex() == 0 ? static_cast<WUXDisplay*>(where) : nullptr;
  return MGZCheckSaveTarget(display, name, layer, 0);
}
