// The started program on the headless screen with the File Utility open,
// the questions and warnings a person is shown and the answers given, for
// the cases of the File Utility's commands and the new file creation.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/vocabulary.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/viewer/filebrowser.h"
#include "cv/viewer/legacycontext.h"
#include "gearkit/fbnodes.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/window.h"
#include "wux/yxt/yxttree.h"

namespace browserprogram {

// What the dialogs showed, and the answer the next question gets (1 the
// first button, 0 the second).
inline std::vector<std::string> gShown;
inline int gAnswer = 1;

inline int64_t SizeOf(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? static_cast<int64_t>(status.st_size) : -1;
}

// The started program on the headless screen with the File Utility open;
// every case runs in a process of its own, as the program keeps its
// windows and files for the process.
struct Ops {
  Ops() {
    EXPECT_NE(programstart::StartOnNewImage(*home, 40, 30, 3), nullptr);
    programstart::Settle();
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
    WUXSetDialogShower([](WUXDisplay*, WUXDialogType, const char*, char** lines, char**, int) {
      std::string text;
      for (int i = 0; lines && lines[i]; ++i) text += std::string(i ? "\n" : "") + lines[i];
      while (!text.empty() && text.back() == '\n') text.pop_back();
      gShown.push_back(text);
      return gAnswer;
    });
  }
  // A native file of three channels with a bitmap and a LUT segment.
  std::string Fixture(const char* name = "ops.zyq") {
    const std::string path = dir.file(name);
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 64, 48, 3, 1, "BAND");
    EXPECT_NE(fp, nullptr);
    GDBClose(fp);
    fp = GDBOpen(path.c_str(), "r+");
    GDBSegCreate(fp, "MASK", "mask", GDB_SEG_BITMAP);
    GDBSegCreate(fp, "LUT", "lut", GDB_SEG_LUT);
    for (int c = 1; c <= 3; ++c) {
      std::vector<uint8_t> pixels(64 * 48, static_cast<uint8_t>(c * 10));
      GDBByteChanIO(fp, 1, 0, 0, 64, 48, pixels.data(), 64, 48, 1, &c);
    }
    GDBClose(fp);
    return path;
  }
  // The File Utility as the program's command opens it, on a file.
  YXTTreeItem* Browse(const std::string& path) {
    FindAction("FileUtility")->Invoke(nullptr, 0, nullptr);
    programstart::Settle();
    browser = GetFileBrowser();
    if (!browser) return nullptr;
    browser->GetContext()->AttachFile(GDBOpen(path.c_str(), "r"), 1);
    programstart::Settle();
    YXTTreeItem* root = browser->GetTree()->GetRoot();
    return root->GetCount() ? root->GetItem(0) : nullptr;
  }
  YXTTreeItem* Group(const char* label) {
    YXTTreeItem* file = browser->GetTree()->GetRoot()->GetItem(0);
    for (int i = 0; i < file->GetCount(); ++i)
      if (std::string(file->GetItem(i)->GetText()) == label) return file->GetItem(i);
    return nullptr;
  }
  WUXMenuItem* Item(const char* path) { return dynamic_cast<WUXMenuItem*>(browser->GetWindow()->FindElement(path)); }
  // A person chooses the menu item; a grey item does nothing.
  void Choose(const char* path) {
    WUXMenuItem* item = Item(path);
    ASSERT_NE(item, nullptr) << path;
    ASSERT_TRUE(item->IsSensitive()) << path << " is grey";
    item->SendEvent(new WUXSelectEvent(item));
    programstart::Settle();
  }
  void Select(std::initializer_list<YXTTreeItem*> items) {
    browser->GetTree()->FlushSelection(nullptr);
    for (YXTTreeItem* item : items) browser->GetTree()->SelectAndHighligth(item, WUXModControl);
    programstart::Settle();
  }
  FILE* File() { return browser->GetFileNode() ? browser->GetFileNode()->GetFile() : nullptr; }
  TempDir* home = new TempDir();  // the program keeps its files for the process
  TempDir dir;
  FBMainPanel* browser = nullptr;
};

// A person presses the window's button, or types into the field.
inline void Press(WUXWindow* window, const char* button) {
  ASSERT_NE(window, nullptr);
  WUXElement* b = window->FindElement(button);
  ASSERT_NE(b, nullptr) << button;
  b->SendEvent(new WUXSelectEvent(b));
  programstart::Settle();
}
inline void Type(WUXElement* field, const std::string& text) {
  ASSERT_NE(field, nullptr);
  field->SetText(text.c_str(), 1);
  programstart::Settle();
}

}  // namespace browserprogram
