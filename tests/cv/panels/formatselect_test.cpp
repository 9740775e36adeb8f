#include "cv/panels/formatselect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/layersaveas.h"
#include "cv/viewer/optionseditorpanel.h"
#include "cv/viewer/optionseditors.h"
#include "elementsearch.h"
#include "guitestsupport.h"
#include "platform/nw/nw.h"
#include "programstart.h"
#include "projectfixture.h"
#include "shapefilefixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/win/winmain.h"
#include "wux/yxt/yxtfilecombo.h"

// An outside reader of the native file's header.
#include "../../base/gdbfrmts/zyqdsk/zyqdsk_reader.h"

namespace formatselect_test {

namespace {

// Two formats of our own at spare numbers: one whose record names an
// extension in capitals, one that names none and goes by its short code.
struct SpareFormats {
  int capitals = -1, coded = -1;
};
const SpareFormats& Spares() {
  static SpareFormats spares = [] {
    SpareFormats s;
    for (int f = GDB_MAX_FORMATS - 1; f > 100 && s.coded < 0; --f) {
      if (IMPWithoutFatal([&] { return GDBGetFormatInfo(f); })) continue;
      GDBInfo_s* d = GDBRegister(f);
      if (!d) continue;
      if (s.capitals < 0) {
        s.capitals = f;
        std::strcpy(d->ShortName, "CAPS");
        std::strcpy(d->Extension, "ABC");
        d->Description = "Capitals test format";
      } else {
        s.coded = f;
        std::strcpy(d->ShortName, "CODE");
        std::strcpy(d->Extension, "");
        d->Description = "Coded test format";
      }
    }
    return s;
  }();
  return spares;
}

int gChanges = 0;
void CountChange(XOMEvent*) { ++gChanges; }

class FormatSelectTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    // The native layer, so that windows really pop up and down; each case
    // runs in a process of its own.
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    ProjectFixture::SetUp();
    GDBInstallOptionsEditorPanel();
    gChanges = 0;
  }
  void TearDown() override {
    if (selector) selector->DestroyNow();
    YXTSetFormatOptionsEditorHooks(nullptr);
    ProjectFixture::TearDown();
  }
  YXTFormatComboSelector* Make(const char* file) {
    selector = new YXTFormatComboSelector(window, "FormatA", file);
    selector->AddCallback(WUXValueChangedEvent::Code, CountChange, EvImmediate, nullptr, nullptr);
    return selector;
  }
  static void Press(WUXElement* button) {
    ASSERT_NE(button, nullptr);
    button->SendEvent(new WUXSelectEvent(button));
    projectfixture::Deliver();
  }
  YXTFormatComboSelector* selector = nullptr;
  OwnDispatcher dispatcher;
  ProgramWidgets widgets;
};

}  // namespace

// The extension is the record's in lower case, else its short code; none
// outside 1..199; one buffer serves every call.
TEST_F(FormatSelectTest, TheExtensionIsTheRecordsInLowerCaseElseTheShortCode) {
  const SpareFormats& spares = Spares();
  ASSERT_GT(spares.coded, 0);
  const struct Case {
    int format;
    const char* extension;
  } cases[] = {{GDB_FORMAT_NATIVE, "zyq"},
               {spares.capitals, "abc"},
               {spares.coded, "code"},
               {0, ""},
               {-4, ""},
               {200, ""},
               {1000, ""}};
  for (const Case& c : cases) EXPECT_STREQ(YXTFormatComboSelector::GetExtension(c.format), c.extension) << c.format;
  const char* first = YXTFormatComboSelector::GetExtension(GDB_FORMAT_NATIVE);
  const char* second = YXTFormatComboSelector::GetExtension(spares.capitals);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "abc");
}

// A new name selects the format its extension names, a pick of the user
// tells the selector's listeners (214); an extension that differs only in
// case keeps the selected format.
TEST_F(FormatSelectTest, TheSelectionFollowsTheFileNamesExtensionAndAPickIsTold) {
  Make(nullptr);
  selector->SetSegmentType(4063348);
  const int shapes = GDBFilename2Format("x.shp");
  ASSERT_GT(shapes, 0);
  const HeapText entry(GDBFormatMaskEntry(shapes));
  ASSERT_GE(selector->GetMenu()->GetOptionItemIndex(entry.get()), 0) << entry.get();
  selector->SetFileName(dir.file("roads.shp").c_str());
  projectfixture::Deliver();
  EXPECT_EQ(selector->GetFormatIndex(), shapes);
  EXPECT_STREQ(selector->GetExtension(), "shp");
  EXPECT_GE(gChanges, 1);
  const int told = gChanges;
  selector->SetFileName(dir.file("ROADS.SHP").c_str());
  projectfixture::Deliver();
  EXPECT_EQ(selector->GetFormatIndex(), shapes);
  EXPECT_EQ(gChanges, told) << "nothing changed";
  selector->SelectFormat(0);
  EXPECT_EQ(selector->GetFormatIndex(), shapes);
}

// "Options..." opens the options window for the format; Cancel gives back
// the text it was given, OK the edited text; picking another format pops
// an open window down and drops the options.
TEST_F(FormatSelectTest, TheOptionsWindowKeepsTheTextOnCancelTakesItOnOkAndGoesWithTheFormat) {
  Make(dir.file("new.zyq").c_str());
  ASSERT_EQ(selector->GetFormatIndex(), GDB_FORMAT_NATIVE);
  WUXButton* options = selector->GetOptionsButton();
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(options->IsSensitive()) << "a new native file has creation options";
  EXPECT_STREQ(selector->GetOptions(), "");

  auto open = [&]() -> GDBOptionsEditorPanel* {
    Press(options);
    return dynamic_cast<GDBOptionsEditorPanel*>(selector->GetOptionsEditor());
  };
  GDBOptionsEditorPanel* panel = open();
  ASSERT_NE(panel, nullptr);
  EXPECT_STREQ(panel->GetText(), "GDB Options Editor");
  EXPECT_EQ(panel->GetFormat(), GDB_FORMAT_NATIVE);
  panel->GetEditor()->SetOptions("TILED64");
  Press(FindBelow(panel, "CancelB"));
  EXPECT_EQ(selector->GetOptionsEditor(), nullptr);
  EXPECT_STREQ(selector->GetOptions(), "");

  panel = open();
  ASSERT_NE(panel, nullptr);
  panel->GetEditor()->SetOptions("TILED64");
  const std::string edited = panel->GetEditor()->GetOptions();
  ASSERT_NE(edited.find("TILED64"), std::string::npos);
  Press(FindBelow(panel, "OkB"));
  EXPECT_EQ(selector->GetOptionsEditor(), nullptr);
  EXPECT_EQ(selector->GetOptions(), edited);

  panel = open();
  ASSERT_NE(panel, nullptr);
  selector->SetFileName(dir.file("new.shp").c_str());
  projectfixture::Deliver();
  EXPECT_NE(selector->GetFormatIndex(), GDB_FORMAT_NATIVE);
  EXPECT_EQ(selector->GetOptionsEditor(), nullptr) << "the window went with its format";
  EXPECT_STREQ(selector->GetOptions(), "");
}

// The project's end takes an open options window with it.
TEST_F(FormatSelectTest, TheOptionsWindowGoesWithTheProject) {
  Make(dir.file("new.zyq").c_str());
  Press(selector->GetOptionsButton());
  ASSERT_NE(selector->GetOptionsEditor(), nullptr);
  project->DestroyNow();
  project = styletabletest::gCurrent = new TYRNProject(GetTKVApp(), "<unnamed project>");
  EXPECT_EQ(selector->GetOptionsEditor(), nullptr);
}

// The options chosen in the window reach the driver: the save-as item's
// new native file is laid out as asked, as its header says on disk.
TEST_F(FormatSelectTest, TheChosenOptionsReachTheFileTheSaveMakes) {
  TYRNMap* map = NewMap("Map");
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  std::vector<int> segments;
  const std::string source =
      shapefilefixture::WriteShapeFile(dir, "squares.zyq", {{shapefilefixture::Square(0)}}, &segments);
  TYRNMapVectorLayer* layer = shapefilefixture::ShowLayer(project, map, area, source, segments[0]);
  LYRSaveAsPanel* panel = LYRSaveAsPanel::Instance(layer, 0, 0);
  ASSERT_NE(panel, nullptr);
  LYRSaveAsEntry* item = panel->GetItem(0);
  const std::string output = dir.file("laid out.zyq");
  item->GetFileSelector()->SetText(output.c_str(), 1);
  projectfixture::Deliver();
  YXTFormatComboSelector* format = item->GetFormatSelector();
  ASSERT_EQ(format->GetFormatIndex(), GDB_FORMAT_NATIVE);
  Press(format->GetOptionsButton());
  auto* options = dynamic_cast<GDBOptionsEditorPanel*>(format->GetOptionsEditor());
  ASSERT_NE(options, nullptr);
  options->GetEditor()->SetOptions("PIXEL");
  Press(FindBelow(options, "OkB"));
  ASSERT_NE(std::string(format->GetOptions()).find("PIXEL"), std::string::npos) << format->GetOptions();
  ASSERT_EQ(item->Save(), 1);
  EXPECT_EQ(zyqtest::Trim(zyqtest::Slurp(output).substr(360, 8)), "PIXEL");
  panel->DestroyNow();
}

}  // namespace formatselect_test
