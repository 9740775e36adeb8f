// The layer selection pop-up on the headless screen over real files: type
// 1 lists every layer but the file's own and its georeferencing, a number
// no listed layer has is refused with the number of the chosen entry
// restored, asking again re-targets the one window, and a file a person
// may only read still lists its layers.
#include "modelgui/layerselect.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../cv/headlessapp.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/project.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/win/winmain.h"

namespace layerselect_test {
namespace {

// A plain global because the getProject hook is a lambda without captures and can reach the
// project only through static storage. SetUp fills it before the hook table goes in, and TearDown
// sets it back to null once the project is destroyed.
TYRNProject* gProject = nullptr;

// The dialogs shown, their lines joined, each answered with its first
// button.
struct Boxes {
  // Static because the dialog function captures nothing and still has to store what it was shown.
  // The constructor clears it, so texts of an earlier Boxes do not count in the next test.
  static inline std::vector<std::string> texts;
  WUXDialogShower former = nullptr;
  Boxes() {
    texts.clear();
    former = WUXSetDialogShower([](WUXDisplay*, WUXDialogType, const char*, char** lines, char**, int) {
      std::string text;
      for (int i = 0; lines && lines[i]; ++i) text += lines[i];
      texts.push_back(text);
      return 1;
    });
  }
  ~Boxes() { WUXSetDialogShower(former); }
};

class LayerSelectTest : public HeadlessAppTest {
 protected:
  void SetUp() override {
    HeadlessAppTest::SetUp();
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    ALLRegister();
    gProject = new TYRNProject(nullptr, "Project");
    // The table is handed over by its address, so it is static and stays alive after SetUp
    // returns, until TearDown puts the former hooks back.
    static const TYRNProjectAppHooks links = [] {
      TYRNProjectAppHooks table{};
      table.getProject = [](TKVApp*) { return gProject; };
      return table;
    }();
    formerLinks = TYRNSetProjectAppHooks(&links);
  }
  void TearDown() override {
    // The pop-up is one shared window that outlives the test body. It goes first, while the hooks
    // and the project it may ask for still exist, and so that the next test starts without it.
    if (PLayerSelect* popup = PLayerSelect::Current()) popup->DestroyNow();
    TYRNSetProjectAppHooks(formerLinks);
    gProject->DestroyNow();
    gProject = nullptr;
    HeadlessAppTest::TearDown();
  }
  std::string Scene(const char* name, int channels) {
    const std::string path = dir.file(name);
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, channels, 1, "BAND");
    EXPECT_NE(fp, nullptr);
    if (fp) GDBClose(fp);
    return path;
  }
  // Packs type and number of each listed layer into one integer, in list order: a raster layer
  // (type 2) with number 3 becomes 2 * 100 + 3 = 203. One vector comparison then checks which
  // layers are listed and their order.
  static std::vector<int> Listed(PLayerSelect* popup) {
    std::vector<int> out;
    for (int i = 0; i < popup->GetListedCount(); ++i)
      out.push_back(popup->GetListedLayer(i)->GetLayerType() * 100 + popup->GetListedLayer(i)->GetLayerNumber());
    return out;
  }
  TempDir dir;
  const TYRNProjectAppHooks* formerLinks = nullptr;
};

TEST_F(LayerSelectTest, TypesPickTheLayersAndANumberNoneHasIsRefused) {
  const std::string path = Scene("scene.zyq", 3);
  Boxes boxes;
  const int any[] = {1}, channels[] = {2}, georef[] = {150};
  PLayerSelect* popup = ShowLayerSelect(path.c_str(), any, 1, 2);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Listed(popup), (std::vector<int>{201, 202, 203})) << "neither the file nor its georeferencing";
  EXPECT_STREQ(popup->GetNumberField()->GetText(), "2") << "the current layer is chosen";
  EXPECT_EQ(popup->GetList()->GetSelection(), 1);
  EXPECT_TRUE(boxes.texts.empty());

  // The file has layers 1 to 3, so 7 is refused with one dialog. The list still has index 1
  // selected, which is layer 2, and the field goes back to that number.
  popup->GetNumberField()->SetText("7", 1);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_NE(boxes.texts[0].find("Not a valid layer number.Reverting to old value"), std::string::npos);
  EXPECT_STREQ(popup->GetNumberField()->GetText(), "2") << "restored from the list's choice";
  popup->GetNumberField()->SetText("3", 1);
  EXPECT_EQ(popup->GetList()->GetSelection(), 2);

  // OK keeps the choice and tells the requester; Cancel keeps none.
  int heard = 0;
  popup->AddCallback(
      WUXPopdownEvent::Code, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr, &heard);
  popup->Finish(1);
  EXPECT_EQ(heard, 1);
  ASSERT_NE(popup->GetSelectedLayer(), nullptr);
  EXPECT_EQ(popup->GetSelectedLayer()->GetLayerNumber(), 3);
  popup->Finish(0);
  EXPECT_EQ(popup->GetSelectedLayer(), nullptr);

  // The result is not needed: the call re-targets the window that popup already points to.
  ShowLayerSelect(path.c_str(), channels, 1, 1);
  EXPECT_EQ(Listed(popup), (std::vector<int>{201, 202, 203}));
  boxes.texts.clear();
  // The count of 0 decides, whatever the array holds, so the list is empty and the dialog tells
  // it.
  ShowLayerSelect(path.c_str(), georef, 0, 1);
  EXPECT_EQ(popup->GetListedCount(), 0) << "no types accept nothing";
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_NE(boxes.texts[0].find("No layer matching desired type was found."), std::string::npos);
}

TEST_F(LayerSelectTest, AskingAgainReTargetsTheOnePopupAndItsRequester) {
  const std::string first = Scene("first.zyq", 1), second = Scene("second.zyq", 4);
  ASSERT_EQ(::chmod(second.c_str(), 0444), 0) << "read-only files list their layers too";
  const int channels[] = {2};
  PLayerSelect* popup = ShowLayerSelect(first.c_str(), channels, 1, 1);
  int heard = 0;
  popup->AddCallback(
      WUXPopdownEvent::Code, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr, &heard);
  // The fourth argument is the current layer, so layer 4 of the second file is the one shown in
  // the number field.
  EXPECT_EQ(ShowLayerSelect(second.c_str(), channels, 1, 4), popup) << "one pop-up at a time";
  EXPECT_EQ(popup->GetFileName(), second);
  EXPECT_EQ(popup->GetListedCount(), 4);
  EXPECT_STREQ(popup->GetNumberField()->GetText(), "4");
  popup->Finish(1);
  EXPECT_EQ(heard, 0) << "the first requester no longer listens";
  EXPECT_EQ(ShowLayerSelect(nullptr, channels, 1, 1), nullptr);
}

}  // namespace
}  // namespace layerselect_test
