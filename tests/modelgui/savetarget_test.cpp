// The save-target check on real files: a bare name is tested as a native
// file, a folder name is unnamed, a new file must not exist in mode 1, and
// mode 0 wants an existing native raster file.
#include "modelgui/savetarget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnobject.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/window.h"

namespace savetarget_test {
namespace {

TEST(SaveTarget, NamesByMode) {
  TempDir dir;
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("scene.zyq").c_str(), 4, 4, 1, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  GDBClose(fp);
  FILE* text = std::fopen(dir.file("notes.txt").c_str(), "w");
  ASSERT_NE(text, nullptr);
  std::fputs("not an image\n", text);
  std::fclose(text);
  TYRNObject layer(nullptr, "Layer");
  struct Case {
    std::string name;
    int mode, accepted;
    std::string tested;
  } const cases[] = {
      {dir.file("scene"), 0, 1, dir.file("scene.zyq")},
      {dir.file("scene.zyq"), 0, 1, dir.file("scene.zyq")},
      {dir.file("notes.txt"), 0, 0, dir.file("notes.txt")},
      {dir.file("missing"), 0, 0, dir.file("missing.zyq")},
      {dir.file("") + "/", 0, 0, ""},
      {dir.file("scene"), 1, 0, dir.file("scene.zyq")},
      {dir.file("fresh"), 1, 1, dir.file("fresh.zyq")},
      {dir.file("scene"), 2, 1, dir.file("scene.zyq")},
  };
  for (const Case& c : cases) {
    std::string tested;
    EXPECT_EQ(MGZCheckSaveTarget(nullptr, c.name.c_str(), &layer, c.mode, &tested), c.accepted)
        << c.name << " " << c.mode;
    EXPECT_EQ(tested, c.tested) << c.name;
  }
  EXPECT_EQ(MGZCheckSaveTarget(nullptr, dir.file("scene").c_str(), nullptr, 0), 0) << "no layer";
  EXPECT_EQ(MGZCheckSaveTarget(nullptr, nullptr, &layer, 0), 0) << "no name";

  // The selector's entries pass the same check for its layer; without one
  // every name passes.
  NWTestReset(800, 600, 24);
  WUXDisplay display("Screen", wuxEnd);
  auto* window = new WUXWindow(&display, "W", wuxEnd);
  auto* selector = new MGZSaveTargetSelector(window, "SaveFS", "zyq");
  EXPECT_EQ(selector->Validate(nullptr, dir.file("missing").c_str()), 1);
  selector->SetLayer(&layer);
  EXPECT_EQ(selector->Validate(nullptr, dir.file("missing").c_str()), 0);
  EXPECT_EQ(selector->Validate(nullptr, dir.file("scene").c_str()), 1);
  EXPECT_EQ(selector->Validate(nullptr, dir.file("notes.txt").c_str()), 0);
  window->DestroyNow();
}

}  // namespace
}  // namespace savetarget_test
