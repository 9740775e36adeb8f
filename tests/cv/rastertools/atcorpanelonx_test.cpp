// The atmospheric correction configuration as a person meets it through
// the viewer's "Atcor" command on an X server: without the correction
// library a warning says why once and OK does nothing; with the library's
// stand-in, OK makes the ATCOR meta layer whose "RGB Slot" shows the image,
// and the meta layer's "Run Atmospheric Correction..." runs the correction.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <chrono>
#include <string>

#include "../panels/onscreen.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/render/objects/tyrnlayer.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/rastertools/atcorlib.h"
#include "cv/rastertools/atcormetalayer.h"
#include "cv/rastertools/atcorpanel.h"
#include "cv/rastertools/atcorrunpanel.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/viewercommands.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/element.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/window.h"

namespace atcorpanelonx_test {

namespace {

using screenperson::OnProgramOr;
using screenperson::Person;

const char kTitle[] = "Atmospheric Correction Configuration";
const char kNoLibrary[] =
    "The shared object or DLL libhazefix.so could not be located or its entry point ATCOR_Create.";

// The command as the viewer runs it, from the program's own loop: a
// warning it shows must not hold the person's question up.
class Later : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "AtcorOnXLater"; }
  // Returns at once: the command runs from the event loop about 0.05 s later, so the caller can go
  // on to WithPerson before a warning comes up.
  void Atcor() {
    AddCallback(WRecomputeEvent::Code, Run, EvNormal, this, nullptr);
    SendDelayedEvent(new WRecomputeEvent, 0.05);
  }

 private:
  static void Run(XOMEvent* event) {
    // Taken off before the command runs, so that a further recompute event to this object does not
    // invoke it again.
    static_cast<XOMEvObject*>(event->GetTarget())->RemoveCallback(-1, nullptr, EvAny, nullptr, nullptr);
    // The value Invoke returns is freed here. With no "Atcor" action registered nothing happens,
    // and the test fails later, waiting for a window.
    if (TYRNAction* action = FindAction("Atcor")) FreeValueNode(action->Invoke(nullptr, 0, nullptr));
  }
};

// Looks among the project's direct children and returns the first match; null without a project or
// while no panel exists, which callers that poll rely on.
TYRNAtcorPanel* Panel() {
  TYRNProject* project = dynamic_cast<TYRNProject*>(ViewerProject());
  for (int i = 0; project && i < project->GetChildCount(); ++i)
    if (auto* panel = dynamic_cast<TYRNAtcorPanel*>(project->GetChild(i))) return panel;
  return nullptr;
}

TYRNATRunPanel* RunPanel() {
  // Meta is defined further down, hence the declaration inside the function.
  TYRNAtcorMetaLayer* Meta();
  TYRNAtcorMetaLayer* meta = Meta();
  return meta ? dynamic_cast<TYRNATRunPanel*>(meta->GetNamedChild("RunPanel")) : nullptr;
}

// Searches the current area of the current map. A missing map or area ends the loop before its
// first step and gives null, the same answer as an area without a meta layer.
TYRNAtcorMetaLayer* Meta() {
  TYRNMap* map = ViewerCurrentMap();
  TYRNMapArea* area = map ? map->GetCurrentArea() : nullptr;
  for (int i = 0; area && i < area->GetChildCount(); ++i)
    if (auto* meta = dynamic_cast<TYRNAtcorMetaLayer*>(area->GetChild(i))) return meta;
  return nullptr;
}

// Looks for the text from the program's side, while Person's own Showing is asked about window
// titles.
bool Showing(const char* text) {
  return OnProgramOr([&] { return NWTestFindWindow(nullptr, text, -1, nullptr) != nullptr; }, false);
}

// The program works out the middle of the field, then the person clicks there with the mouse. A
// failed assertion leaves this helper without a click but does not end the calling test.
void ClickOn(const Person& p, const char* name) {
  NWPoint at{};
  ASSERT_TRUE(OnProgramOr([&] { return Panel() && onscreen::Middle(Panel()->GetField(name), &at); }, false)) << name;
  p.Click(at.x, at.y);
}

// The factory of the second test: a library whose sensor list is replaced by a single sensor, so
// the result does not depend on sensor files.
AtcorLib* Seeded() {
  auto* lib = new AtcorLib();
  AtcorSensor tm;
  tm.name = "Landsat-4/5 TM";
  tm.atmDir = tm.calDir = "tm";
  tm.atmPrefix = "tm";
  tm.pixelSize = 30;
  tm.bandCount = 7;
  // First and last are the same, so the thermal range is the single band 6 of the 7.
  tm.firstThermalBand = tm.lastThermalBand = 6;
  lib->GetSetup()->sensors = {tm};
  return lib;
}

// Set by Start; the second test types it into the panel, compares the shown layer's file with it
// and derives the output path from it.
std::string gImage;

// Must come before any other step of a test. The name scene.zyq has to match the file
// StartOnNewImage makes in the directory.
bool Start(TempDir& dir) {
  ALLRegister();
  if (!programstart::StartOnNewImage(dir, 24, 16, 3)) return false;
  gImage = dir.file("scene.zyq");
  return programstart::UntilViewerShown();
}

}  // namespace

TEST(AtcorPanelOnX, WithoutTheLibraryAWarningSaysWhyOnceAndOKDoesNothing) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ASSERT_TRUE(Start(*dir));
    // On the heap because the delayed event still has it as its target after Atcor returns.
    auto* later = new Later;
    later->Atcor();
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(Person::WaitUntil([] { return Showing(kNoLibrary); }, std::chrono::seconds(20)));
      p.Key(XK_Return);
      ASSERT_NE(p.WaitForWindow(kTitle).xid, 0u);
      EXPECT_TRUE(Person::WaitUntil([] { return !Showing(kNoLibrary); }, std::chrono::seconds(10)));
      EXPECT_EQ(OnProgramOr([] { return std::string(Panel()->GetWindow()->GetText()); }, std::string()), kTitle);
      ClickOn(p, "OKB");
      // The condition is never true, so this waits the full 800 ms and gives a second warning time
      // to appear before the next line denies it.
      Person::WaitUntil([] { return false; }, std::chrono::milliseconds(800));
      EXPECT_FALSE(Showing(kNoLibrary)) << "told once";
      EXPECT_TRUE(p.Showing(kTitle));
      // The fallback is true, the failing answer, so a question left unanswered cannot pass for
      // "no meta layer".
      EXPECT_EQ(OnProgramOr([] { return Meta() != nullptr; }, true), false);
      ClickOn(p, "CancelB");
      EXPECT_TRUE(Person::WaitUntil([&] { return !p.Showing(kTitle); }, std::chrono::seconds(10)));
    });
  });
}

TEST(AtcorPanelOnX, OKMakesTheMetaLayerWhoseRGBSlotShowsTheImage) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ASSERT_TRUE(Start(*dir));
    const std::string home = dir->file("install");
    // One level at a time, since mkdir does not create missing parents.
    mkdir(home.c_str(), 0755);
    mkdir((home + "/exe").c_str(), 0755);
    WriteFile(home + "/exe/" + AtcorLib::LibraryFile(), ReadFile(ZYQ_TEST_HAZEFIX));
    const std::string cal = dir->file("tm.cal");
    WriteFile(cal, "7 bands\n");
    // The home and the factory are set before the command is posted, so both are in place when it
    // runs.
    IMPSetZYQHome(home.c_str());
    AtcorLib::SetFactory(Seeded);
    auto* later = new Later;
    later->Atcor();
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_NE(p.WaitForWindow(kTitle).xid, 0u);
      EXPECT_FALSE(Showing(kNoLibrary));
      screenperson::OnProgram([&] {
        Panel()->GetField("ImageFileCB")->SetText(gImage.c_str(), 1);
        Panel()->GetField("CalFileCB")->SetText(cal.c_str(), 1);
      });
      // ClickOn does not look at the button's state, so the test waits until the two file names
      // have made OK sensitive.
      ASSERT_TRUE(
          Person::WaitUntil([] { return OnProgramOr([] { return Panel()->GetField("OKB")->IsSensitive(); }, 0); },
                            std::chrono::seconds(10)));
      ClickOn(p, "OKB");
      ASSERT_TRUE(Person::WaitUntil([] { return OnProgramOr([] { return Meta() != nullptr; }, false); },
                                    std::chrono::seconds(10)));
      EXPECT_TRUE(Person::WaitUntil([&] { return !p.Showing(kTitle); }, std::chrono::seconds(10)));
      // Follows the slot's red port to its layer and that layer's open file. A missing link gives
      // an empty string, which fails the comparison below.
      const std::string shown = OnProgramOr(
          [] {
            TYRNMapLayer* rgb = Meta()->FindMapLayer("RGB Slot");
            TYRNMapLayerPort* port = rgb ? rgb->FindPort("RedImage") : nullptr;
            auto* image = port ? dynamic_cast<TYRNLayer*>(port->GetObject()) : nullptr;
            FILE* fp = image ? image->GetFilePointer() : nullptr;
            return std::string(fp && fp2filename(fp) ? fp2filename(fp) : "");
          },
          std::string());
      EXPECT_EQ(shown, gImage);

      // The meta layer's row offers the run; Run writes the corrected file
      // and its layer joins the meta layer.
      screenperson::OnProgram([] {
        TYRNProjectView* view = TYRNGetProjectView(ViewerWindow());
        auto* root = view ? static_cast<GenericItem*>(view->GetTree(0)->GetRoot()) : nullptr;
        GenericItem* row = root ? root->FindItemFor(Meta()) : nullptr;
        // Leaves quietly; a missing row shows up as the run window that never comes.
        if (!row) return;
        row->BuildPopupMenu();
        if (WUXPopupItem* popup = row->GetPopupMenu())
          if (WUXElement* run = popup->GetChildren().Find("RunAtcorPI")) run->SendEvent(new WUXSelectEvent);
      });
      ASSERT_NE(p.WaitForWindow("Run Atmospheric Correction").xid, 0u);
      // "scene.zyq" has 9 characters, so cutting them off keeps the directory with its slash:
      // /d/scene.zyq becomes /d/corrected.zyq.
      const std::string corrected = gImage.substr(0, gImage.size() - 9) + "corrected.zyq";
      screenperson::OnProgram([&] { RunPanel()->GetField("OutputFileCB")->SetText(corrected.c_str(), 1); });
      NWPoint at{};
      // ClickOn finds its fields in the configuration panel, so the run panel's button is located
      // here in the same way.
      ASSERT_TRUE(
          OnProgramOr([&] { return RunPanel() && onscreen::Middle(RunPanel()->GetField("RunB"), &at); }, false));
      p.Click(at.x, at.y);
      ASSERT_TRUE(Person::WaitUntil(
          [] { return OnProgramOr([] { return Meta()->FindMapLayer("Corrected Image") != nullptr; }, false); },
          std::chrono::seconds(20)));
      EXPECT_TRUE(
          Person::WaitUntil([&] { return !p.Showing("Run Atmospheric Correction"); }, std::chrono::seconds(10)));
      // Tests that the file exists, not what it holds.
      EXPECT_EQ(access(corrected.c_str(), F_OK), 0);
    });
    // Reached even when an assertion in the person's lambda fails, as that returns from the inner
    // lambda alone.
    AtcorLib::SetFactory(nullptr);
  });
}

}  // namespace atcorpanelonx_test
