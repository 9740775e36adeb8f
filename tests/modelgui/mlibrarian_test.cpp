// The module librarian on the headless screen: its lists follow the
// library's categories, items sort by name and keep their definitions, the
// search and the selection prepare a module for the canvas, and Load
// Example opens the module's example model read-only.
#include "modelgui/mlibrarian.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../model/modeltest.h"
#include "../wux/win/pixfixture.h"
#include "base/low/imperror.h"
#include "base/xom/dispatcher.h"
#include "gearkit/wuutil.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_staticmodule.h"
#include "model/m_staticport.h"
#include "modelgui/mcanvas.h"
#include "modelgui/modelapp.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"

namespace mlibrarian_test {
namespace {

// Text of the dialogs raised during a test. It lives outside the fixture because the dialog hook
// captures nothing and so cannot reach a member.
std::string gWarned;

// Writes one module with a single raster output in the definition syntax. The category is a path
// from the top, such as LibTestImagery|Filters. The arguments are pasted unescaped, so a double
// quote in one would end its string early.
std::string Module(const char* name, const char* comment, const char* category) {
  return std::string("(MSBatchModule SubTree\n(MStaticModule SubTree\n(Name String \"") + name +
         "\")\n(Comment String \"" + comment + "\")\n(CategoryList String \"" + category +
         "\")\n(OutputPorts SubTree\n(MStaticPort SubTree\n(Name String \"Out1\")\n(Type String "
         "\"Raster\")\n)\n)\n)\n)\n";
}

// Two top categories, the first with two sub-categories; the long name
// is cut in the list.
const std::string kLibrary =
    "(Root SubTree\n"
    "(MCategory SubTree\n(Name String \"LibTestImagery\")\n(ChildrenType String \"Image Tasks\")\n"
    "(Children SubTree\n(MCategory SubTree\n(Name String \"Filters\")\n(ChildrenType String \"Filter Modules\")\n)\n"
    "(MCategory SubTree\n(Name String \"Arithmetic\")\n)\n)\n)\n"
    "(MCategory SubTree\n(Name String \"LibTestVector\")\n(Children SubTree\n"
    "(MCategory SubTree\n(Name String \"Lines\")\n)\n)\n)\n" +
    Module("Band", "Picks a band", "LibTestImagery|Filters") +
    Module("angle", "Measures angles", "LibTestImagery|Filters") +
    Module("LIBANG", "Angles of the library test", "LibTestImagery|Filters") +
    Module("ANG", "Angular filter", "LibTestImagery|Filters") +
    Module("VeryLongModuleName", "Has a long name", "LibTestImagery|Filters") +
    Module("Sum", "Adds", "LibTestImagery|Arithmetic") + ")\n";

// Gives each test a canvas with a new model and an open librarian. The module definitions are read
// once for the whole process, while application, canvas and librarian are made afresh.
class LibrarianTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    if (IsSkipped()) return;
    // Uses a dispatcher that is already there and makes one only if there is none, so dispatcher_
    // may stay null.
    if (!XOMGetDispatcher()) {
      dispatcher_ = std::make_unique<XOMDispatcher>();
      dispatcher_->InstallAppDispatcher([](int) { return 0; });
    }
    static bool read = false;
    // Brings back the categories that the previous test's TearDown put away; it has to come before
    // the librarian opens and fills its lists.
    Parked().Unpark();
    // Each test has its own fixture object, so only a static flag can stop a second read from
    // defining the same modules again.
    if (!read) {
      TempDir dir;
      WriteFile(dir.file("lib.def"), kLibrary);
      MStaticModule::ReadModuleDefinitions(dir.file("lib.def").c_str());
      read = true;
    }
    gWarned.clear();
    // Takes the place of the dialogs, so that a warning is recorded and answered with 0 instead of
    // waiting for a user. The line array may be null and otherwise ends with a null entry.
    WUXSetDialogShower([](WUXDisplay*, WUXDialogType, const char*, char** lines, char**, int) {
      for (int i = 0; lines && lines[i]; ++i) gWarned += lines[i];
      return 0;
    });
    OpenDisplay();
    app_ = GetModelApp();
    app_->SetDisplay(display_);
    canvas_ = new MCanvas(app_);
    canvas_->OpenWindow();
    canvas_->FileNewModel(nullptr);
    Pump();
    // This command opens the librarian when it is down and closes it when it is up, so it must run
    // just once here.
    canvas_->HandleLibrarianCB();
    Pump();
    // Stays null if the librarian did not open or is of another type; the tests assert it before
    // use.
    librarian_ = dynamic_cast<ModuleLibrarian*>(app_->Librarian().object);
  }
  static modeltest::ParkedCategories& Parked() {
    // Never destroyed: the categories stay reachable to the end.
    static auto* parked = new modeltest::ParkedCategories({"LibTestImagery", "LibTestVector"});
    return *parked;
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // The categories are put away before the application goes down. The events are then pumped
      // while the dialog hook is still in place, so a late warning cannot open a real dialog.
      Parked().Park();
      // FindModelApp only looks, where GetModelApp in SetUp may create the application, so nothing
      // is made just to be destroyed.
      if (FindModelApp()) FindModelApp()->DestroyNow();
      Pump();
      WUXSetDialogShower(nullptr);
    }
    PixmapTest::TearDown();
    // Comes last, after the base class has closed its windows, because events may still need the
    // dispatcher until then.
    dispatcher_.reset();
  }
  // Handling a dispatched event can raise window events and the other way round, so the two queues
  // are emptied in turn. The rounds are fixed at five, which also keeps events that renew
  // themselves from hanging a test.
  void Pump() {
    for (int i = 0; i < 5; ++i) {
      if (XOMGetDispatcher()) XOMGetDispatcher()->DispatchLoop(EvAllButLowest);
      NWTestPumpUntilIdle(1000);
    }
  }
  // Copies the null-terminated item array. A name that is missing or is not a list gives an empty
  // result rather than a crash.
  std::vector<std::string> Items(const char* list) const {
    std::vector<std::string> out;
    auto* l = dynamic_cast<WUXList*>(librarian_->Find(list));
    for (char** s = l ? l->GetList() : nullptr; s && *s; ++s) out.push_back(*s);
    return out;
  }
  // The selection is an index from 0, with a negative value for none; no selection or an index
  // past the end gives an empty string.
  std::string Selected(const char* list) const {
    auto* l = dynamic_cast<WUXList*>(librarian_->Find(list));
    const int n = l ? l->GetSelection() : -1;
    const std::vector<std::string> items = Items(list);
    return n >= 0 && n < static_cast<int>(items.size()) ? items[n] : std::string();
  }
  // Goes through the button as a user would, so the list, the status line and the canvas are all
  // updated by the time it returns.
  void Search(const char* text) {
    librarian_->Find("SearchTF")->SetText(text, 0);
    librarian_->Find("SearchB")->SendEvent(new WUXSelectEvent);
    Pump();
  }
  std::string Status() const { return librarian_->Find("StatusL")->GetText(); }
  // Goes straight to the category by its path, so the tests do not depend on what the librarian
  // shows when it opens.
  void ShowFilters() {
    librarian_->SetCategory(MCategory::FindCategory("LibTestImagery|Filters"));
    Pump();
  }

  std::unique_ptr<XOMDispatcher> dispatcher_;
  ModelApp* app_ = nullptr;
  MCanvas* canvas_ = nullptr;
  ModuleLibrarian* librarian_ = nullptr;
};

TEST_F(LibrarianTest, TheListsFollowTheCategoriesAndItemsSortByNameIgnoringCase) {
  ASSERT_NE(librarian_, nullptr);
  ASSERT_TRUE(librarian_->IsUp());
  ShowFilters();
  const std::vector<std::string> tops = Items("TopPane");
  // The position is looked up, not assumed, as the library may hold other top categories too.
  int imagery = -1;
  for (size_t i = 0; i < tops.size(); ++i)
    if (tops[i] == "LibTestImagery") imagery = static_cast<int>(i);
  ASSERT_GE(imagery, 0);
  EXPECT_NE(std::find(tops.begin(), tops.end(), "LibTestVector"), tops.end());
  EXPECT_EQ(Selected("TopPane"), "LibTestImagery");
  EXPECT_EQ(Items("BottomPane"), (std::vector<std::string>{"Filters", "Arithmetic"}));
  EXPECT_EQ(Selected("BottomPane"), "Filters");
  EXPECT_STREQ(librarian_->Find("Tasks2L")->GetText(), "Image Tasks");
  EXPECT_STREQ(librarian_->Find("Tasks3L")->GetText(), "Filter Modules");
  // Each item is a space, the name padded or cut to twelve characters, a bar and the comment. ANG
  // gets nine spaces, and VeryLongModuleName loses its last six letters. Case is ignored in the
  // order: by byte value Band would come before angle.
  EXPECT_EQ(Items("EndPane"),
            (std::vector<std::string>{" ANG         | Angular filter", " angle       | Measures angles",
                                      " Band        | Picks a band", " LIBANG      | Angles of the library test",
                                      " VeryLongModu| Has a long name"}));

  // Choosing the other sub-category by its list refills the modules.
  auto* bottom = dynamic_cast<WUXList*>(librarian_->Find("BottomPane"));
  // Item 1 is Arithmetic, the second sub-category.
  bottom->SetSelection(1, 1, 0);
  Pump();
  EXPECT_EQ(librarian_->GetSubCategory(), MCategory::FindCategory("LibTestImagery|Arithmetic"));
  EXPECT_EQ(Items("EndPane"), (std::vector<std::string>{" Sum         | Adds"}));
  // The top category's list takes its first sub-category.
  auto* top = dynamic_cast<WUXList*>(librarian_->Find("TopPane"));
  for (size_t i = 0; i < tops.size(); ++i)
    if (tops[i] == "LibTestVector") top->SetSelection(static_cast<int>(i), 1, 0);
  Pump();
  EXPECT_EQ(Items("BottomPane"), (std::vector<std::string>{"Lines"}));
  // Lines has no modules, so the items of the previous category must be gone.
  EXPECT_TRUE(Items("EndPane").empty());
  // LibTestVector names no children type, so the label falls back to the general word.
  EXPECT_STREQ(librarian_->Find("Tasks2L")->GetText(), "Modules");

  // The same command closes it; the categories survive.
  canvas_->HandleLibrarianCB();
  Pump();
  // Closing takes the window down but keeps the object, so librarian_ can still be used.
  EXPECT_FALSE(librarian_->IsUp());
  canvas_->HandleLibrarianCB();
  Pump();
  // Opened again, it still shows the category chosen before it was closed.
  EXPECT_EQ(Items("BottomPane"), (std::vector<std::string>{"Lines"}));
}

TEST_F(LibrarianTest, SearchFindsNamesByTheirStartEvenPastTheCutAndPreparesThePlacement) {
  ASSERT_NE(librarian_, nullptr);
  ShowFilters();
  // Both ANG and angle start with these letters in either case, and the first in list order wins.
  // LIBANG only contains them, so it does not count.
  Search("an");
  EXPECT_EQ(Selected("EndPane"), " ANG         | Angular filter");
  // The status line has the uncut name and the comment, without the padding of the list item.
  EXPECT_EQ(Status(), "ANG Angular filter");
  ASSERT_NE(canvas_->GetModuleToPlace(), nullptr);
  EXPECT_STREQ(canvas_->GetModuleToPlace()->GetShortName(), "ANG");
  ASSERT_NE(librarian_->GetShownModule(), nullptr);
  EXPECT_STREQ(librarian_->GetShownModule()->GetShortName(), "ANG");
  // A selection in the list does not yet put the canvas into placement.
  EXPECT_EQ(canvas_->GetMode(), int(MCanvas::kNormalMode));

  // The full name of a module whose list text is cut finds it, and it is
  // the module itself that is taken.
  testing::internal::CaptureStderr();
  // The list holds only the first twelve letters, so the match must be made on the module's own
  // name. The captured output shows that the selection was also resolved without a complaint.
  Search("verylongmodulename");
  const std::string warned = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Selected("EndPane"), " VeryLongModu| Has a long name");
  EXPECT_EQ(warned.find("Unable to find"), std::string::npos) << warned;
  ASSERT_NE(canvas_->GetModuleToPlace(), nullptr);
  EXPECT_STREQ(canvas_->GetModuleToPlace()->GetShortName(), "VeryLongModuleName");

  // No match keeps the selection; an empty text takes the first item.
  Search("zz");
  // A failed search changes only the status line; the module chosen before stays selected.
  EXPECT_EQ(Status(), "Module Not Found!");
  EXPECT_EQ(Selected("EndPane"), " VeryLongModu| Has a long name");
  Search("");
  EXPECT_EQ(Selected("EndPane"), " ANG         | Angular filter");

  // A press on the picture enters placement mode; the next selection ends
  // the placement of the module not yet placed.
  librarian_->Find("ModuleViewP")->SendEvent(new WUXButtonPressEvent);
  Pump();
  EXPECT_EQ(canvas_->GetMode(), int(MCanvas::kPlacementMode));
  Search("band");
  EXPECT_EQ(canvas_->GetMode(), int(MCanvas::kNormalMode));
  EXPECT_STREQ(canvas_->GetModuleToPlace()->GetShortName(), "Band");
}

TEST_F(LibrarianTest, LoadExampleOpensTheModulesExampleModelReadOnly) {
  ASSERT_NE(librarian_, nullptr);
  // The group folder comes from ZYQGROUP when it is set.
  static TempDir group;
  // The last argument makes setenv replace a value that is already there, so the example comes
  // from this folder.
  setenv("ZYQGROUP", group.path().c_str(), 1);
  mkdir(group.file("models").c_str(), 0755);
  // The file name is in lower case although the module is called LIBANG; the button below has to
  // find it all the same.
  const std::string example = group.file("models/libang.mod");
  // One module goes into the saved model, so that the count tells later whether this file was the
  // one loaded.
  canvas_->GetModel()->AddModule(new MModule(1, MStaticModule::GetNamedStaticModule("Band"), nullptr));
  ASSERT_TRUE(canvas_->SaveModel(example.c_str()));
  std::string found;
  ASSERT_TRUE(ModuleLibrarian::FindExampleModel("libang", &found));
  EXPECT_NE(found.find("/models/libang.mod"), std::string::npos) << found;
  // With no file of that name the search answers false.
  EXPECT_FALSE(ModuleLibrarian::FindExampleModel("nosuchexample", &found));

  // A new model replaces the one just saved, so the single module counted below has to come from
  // the example.
  canvas_->FileNewModel(nullptr);
  Pump();
  ShowFilters();
  Search("LIBANG");
  librarian_->Find("LoadExampleB")->SendEvent(new WUXSelectEvent);
  Pump();
  ASSERT_NE(app_->GetCurrentModel(), nullptr);
  EXPECT_EQ(app_->GetCurrentModel()->GetModuleCount(), 1);
  // No permission bits means that the model may not be changed, and the canvas shows this in its
  // state text.
  EXPECT_EQ(app_->GetCurrentModel()->GetPermissions(), 0);
  EXPECT_STREQ(canvas_->GetStateText(), " ReadOnly");
  unsetenv("ZYQGROUP");
}

}  // namespace
}  // namespace mlibrarian_test
