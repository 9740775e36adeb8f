// The class list initialisation panel: class-list text files, the
// classes of a channel, the overwrite choice and an accept with nothing
// read.
#include "cv/classification/classinitpanel.h"

#include <gtest/gtest.h>

#include <string>

#include "wux/button.h"
#include "wux/list.h"
#include "wux/window.h"

#include "../wux/win/pixfixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/xom/dispatcher.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
#include "cv/classification/sessionevents.h"
#include "gearkit/wuevents.h"
#include "testsupport.h"

namespace classinitpanel_test {
namespace {

// Gives a test an open panel whose target list already holds class 3, named Old, so that a file
// which also defines 3 shows whether Accept keeps or replaces it. The inits counter records how
// many times the panel announced an initialisation.
class ClassInitPanelTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    // A skip raised in the base SetUp only leaves that function, so it has to be checked again
    // before the display is used.
    if (IsSkipped()) return;
    OpenDisplay();
    target = new TYRNClassInfoList(nullptr, 0, nullptr);
    TYRNClassInfo* old = target->AddClass(3, 0);
    old->SetName("Old", 0);
    old->SetColor(XOMColor(1, 2, 3), 0);
    panel = new JMSClassListInitPanel(display_, nullptr);
    panel->SetTargetList(target);
    panel->AddCallback(WClassInfoListInitEvent::Code, Count, EvImmediate, nullptr, &inits);
    panel->SendEvent(new WPopupEvent(panel));
  }
  void TearDown() override {
    // The panel points at the target list, so it goes first. After a skipped SetUp both pointers
    // are still null, hence the test on target.
    delete panel;
    if (target) target->DestroyNow();
    // Events still queued are run here, the low ones last, while the display of the base fixture
    // still exists.
    XOMGetDispatcher()->InstallAppDispatcher([](int) { return 0; });
    XOMGetDispatcher()->DispatchLoop(EvAllButLowest);
    XOMGetDispatcher()->DispatchLoop(EvLow);
    PixmapTest::TearDown();
  }
  static void Count(XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }
  // Writes the lines to classes.txt and returns its path. A second call in the same test
  // overwrites the first file.
  std::string Text(const char* lines) {
    const std::string path = dir.file("classes.txt");
    WriteFile(path, lines);
    return path;
  }
  TempDir dir;
  TYRNClassInfoList* target = nullptr;
  JMSClassListInitPanel* panel = nullptr;
  int inits = 0;
};

TEST_F(ClassInitPanelTest, TextFilesAndOverwrite) {
  if (IsSkipped()) return;
  ASSERT_NE(panel->GetWindow(), nullptr);
  EXPECT_STREQ(panel->GetWindow()->GetText(), "Class Initialization");
  panel->SelectTab(1);
  // Tab 1 is the text file tab. With no file read, Accept returns 0, leaves a warning and sends no
  // event.
  EXPECT_EQ(panel->Accept(), 0);
  EXPECT_EQ(std::string(panel->GetLastWarning()), "No classes chosen.");
  EXPECT_EQ(inits, 0);

  // Fields are value, name, red, green, blue and description. Class 3 comes twice and the later
  // line wins, so five lines leave two classes, 3 and 4.
  panel->TextFileChosen(Text("3|Sea|9|9|9|First\n0|Null|1|1|1|x\n255|Tied|1|1|1|y\n3|Water|0|0|255|Lakes and rivers\n"
                             "4|Forest|0|128|0|Woods\n")
                            .c_str());
  TYRNClassInfoList* read = panel->GetTextList();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetClassCount(), 2) << "codes 0 and 255 add nothing";
  TYRNClassInfo* water = read->FindClass(3);
  ASSERT_NE(water, nullptr);
  EXPECT_STREQ(water->GetName(), "Water");
  EXPECT_STREQ(water->GetDescription(), "Lakes and rivers");
  EXPECT_EQ(water->GetColor(), XOMColor(0, 0, 255));
  // The text box shows the file as it was read, including the Sea line that the later one
  // replaced.
  EXPECT_EQ(std::string(panel->GetControl("CILInitTextFileTB")->GetText()).substr(0, 16), "3|Sea|9|9|9|Firs");

  // Overwrite off: the target's class 3 stays, class 4 comes.
  EXPECT_EQ(panel->Accept(), 1);
  EXPECT_EQ(inits, 1);
  EXPECT_STREQ(target->FindClass(3)->GetName(), "Old");
  ASSERT_NE(target->FindClass(4), nullptr);
  EXPECT_STREQ(target->FindClass(4)->GetName(), "Forest");
  EXPECT_EQ(panel->GetTextList(), nullptr) << "closing drops the preview";

  // Overwrite on.
  panel->SendEvent(new WPopupEvent(panel));
  panel->TextFileChosen(dir.file("classes.txt").c_str());
  static_cast<WUXCheckBox*>(panel->GetControl("CILInitInitTypeCB"))->SetPressed(1, 0);
  panel->SelectTab(1);
  EXPECT_EQ(panel->Accept(), 1);
  EXPECT_STREQ(target->FindClass(3)->GetName(), "Water");
  EXPECT_EQ(target->FindClass(3)->GetColor(), XOMColor(0, 0, 255));

  panel->SendEvent(new WPopupEvent(panel));
  // A file that cannot be opened leaves no preview list behind, only the warning.
  panel->TextFileChosen(dir.file("missing.txt").c_str());
  EXPECT_EQ(panel->GetTextList(), nullptr);
  EXPECT_EQ(std::string(panel->GetLastWarning()), "Invalid filename.");
}

// The channel tab lists the channels of a file and previews the classes
// kept with the chosen one.
TEST_F(ClassInitPanelTest, ChannelClasses) {
  if (IsSkipped()) return;
  ALLRegister();
  TYRNInstallDataAccessHooks();
  const std::string path = dir.file("classes.zyq");
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 4, 4, 2, 1, "BAND");
  StringList md = nullptr;
  for (const char* e : {"Class_7_Name: Urban", "Class_7_Color: (RGB:10 20 30)", "Class_9_Name: Bare"})
    md = AddStringToList(md, e);
  // The entries go to channel 2 alone, so the preview is right only if the panel reads the chosen
  // channel.
  GDBMetaDataIO(fp, 1, GDB_LAYERTYPE_IMAGE, 2, md);
  DestroyStringList(md);
  // Closed first, because the panel opens the file again by its path and must find the entries
  // there.
  GDBClose(fp);

  panel->ChannelFileChosen("");
  EXPECT_EQ(std::string(panel->GetLastWarning()), "Invalid filename.");
  panel->ChannelFileChosen(path.c_str());
  auto* lines = static_cast<WUXList*>(panel->GetControl("CILInitChanFileST"));
  ASSERT_NE(lines, nullptr);
  ASSERT_NE(lines->GetList(), nullptr);
  EXPECT_EQ(CountStringList(lines->GetList()), 2);
  EXPECT_EQ(std::string(lines->GetList()[1]).substr(0, 10), "   2 [8u]:");
  // The argument is the row in the list, counted from 0, so 1 means channel 2.
  panel->ChannelChosen(1);
  ASSERT_NE(panel->GetChannelList(), nullptr);
  EXPECT_EQ(panel->GetChannelList()->GetClassCount(), 2);
  EXPECT_EQ(panel->GetChannelList()->FindClass(7)->GetColor(), XOMColor(10, 20, 30));
  // Accept takes its classes from the selected tab, and tab 0 is the channel tab.
  panel->SelectTab(0);
  EXPECT_EQ(panel->Accept(), 1);
  EXPECT_STREQ(target->FindClass(9)->GetName(), "Bare");
  EXPECT_STREQ(target->FindClass(3)->GetName(), "Old");
}

// The class list table's Init command makes one panel for the table's
// list; accepting a text file fills that list.
TEST_F(ClassInitPanelTest, TableInitCommand) {
  if (IsSkipped()) return;
  window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
  auto* table = new TYRNYXTClassListTable(window_, "ClassTable", wuxXOff, 0, wuxYOff, 0, wuxXSize, 300, wuxYSize, 200);
  table->SetClassList(target);
  table->OpenInitPanel();
  JMSClassListInitPanel* made = table->GetInitPanel();
  ASSERT_NE(made, nullptr);
  table->OpenInitPanel();
  EXPECT_EQ(table->GetInitPanel(), made) << "one panel per table";
  EXPECT_EQ(made->GetTargetList(), target);
  ASSERT_NE(made->GetWindow(), nullptr);
  EXPECT_TRUE(made->GetWindow()->IsShowing());
  // This panel belongs to the table and is not the fixture's own, but both fill the same target.
  made->TextFileChosen(Text("6|Marsh|0|90|90|Wet ground\n").c_str());
  made->SelectTab(1);
  EXPECT_EQ(made->Accept(), 1);
  ASSERT_NE(target->FindClass(6), nullptr);
  EXPECT_STREQ(target->FindClass(6)->GetName(), "Marsh");
  EXPECT_FALSE(made->GetWindow()->IsShowing());
  // The table is not destroyed here, while TearDown destroys target, so the table lets go of the
  // list first.
  table->SetClassList(nullptr);
}

}  // namespace
}  // namespace classinitpanel_test
