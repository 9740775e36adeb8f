// Class aggregation as a person reaches it on the X server: the viewer's Aggregation command with no
// meta layer chosen asks for the file, the channel setup takes the typed channels and makes
// "Classification Map", and Apply turns class 3 into aggregate class 7 in the output channel while
// the viewer shows the aggregate's colour on its pixels.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/xom/containers.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
#include "cv/classification/jms_aggregate.h"
#include "cv/classification/postclasssetup.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/fileselector.h"
#include "wux/label.h"
#include "wux/pixmap.h"
#include "wux/window.h"

namespace postclassonx_test {

namespace {

using screenperson::Person;

// Runs the classification windows with a person's clicks and keys on small files whose channel 2
// holds bands of classes. The tests write such a file, close it, start the program on it, and then
// work in WithPerson. There the helpers find an element by window name and path on the program's
// side, turn its middle into a screen position, and leave the click or typing to the person.
// Results come back the same two ways: as state asked from the program, and as colours read off
// the screen. Since the program reacts some time after a click, most checks wait for a condition
// instead of testing it once.
const int kSize = 24;

// Bands four rows high that ignore x: rows 0 to 3 are class 1, rows 4 to 7 class 2, rows 8 to 11
// class 3, and row 12 starts again with 1.
int ClassAt(int, int y) { return 1 + (y / 4) % 3; }

// Gives false for a null element, one without a native window, or a failed conversion, and then
// leaves the caller's point untouched. It reads the element itself, so it belongs in a lambda run
// on the program's side.
bool Middle(WUXElement* element, NWPoint* at) {
  auto* hwnd = element ? static_cast<NWHWND>(element->GetNTVElement()) : nullptr;
  if (!hwnd) return false;
  NWPoint p{element->GetXSize() / 2, element->GetYSize() / 2};
  if (!NWClientToScreen(hwnd, &p)) return false;
  *at = p;
  return true;
}

WUXWindow* Window(const char* name) {
  return dynamic_cast<WUXWindow*>(WUXDisplay::GetDefaultDisplay()->FindElement(name));
}

// The path names nested elements, outer first, joined by "|". Null means that either the window or
// the element in it was not found, which the labelling test uses to show that a list is absent.
WUXElement* Element(const char* window, const char* path) {
  WUXWindow* w = Window(window);
  return w ? w->FindElement(path) : nullptr;
}

// The position is looked up on the program's side and the press is made after that call has
// returned. A failed ASSERT leaves this helper alone: the failure is recorded, but the calling
// test goes on to its next line.
void ClickOn(const Person& p, const char* window, const char* path) {
  NWPoint at{};
  ASSERT_TRUE(screenperson::OnProgramOr([&] { return Middle(Element(window, path), &at); }, false)) << path;
  p.Click(at.x, at.y);
}

// A field that is missing or has no text reads as "?", which differs from the channel numbers the
// tests type. The text is copied into a string while HeapText still holds it.
std::string Typed(const char* window, const char* path) {
  return screenperson::OnProgramOr(
      [&] {
        auto* field = dynamic_cast<WUXTextField*>(Element(window, path));
        HeapText native(field ? field->GetNTVText() : nullptr);
        return std::string(native ? native.get() : "?");
      },
      std::string("?"));
}

// Keys can go astray while a window is still settling, so the result is read back and the typing
// tried up to three times. A field that already holds the text is not touched, and the final
// answer comes from a fresh reading.
bool TypeInto(const Person& p, const char* window, const char* path, const std::string& text) {
  const auto holds = [&] { return Typed(window, path) == text; };
  for (int attempt = 0; attempt < 3 && !holds(); ++attempt) {
    ClickOn(p, window, path);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    p.Key(XK_End);
    // Deletes up to six characters from the end, enough for a channel number. A longer text would
    // keep its beginning, and the next attempt would shorten it further.
    for (int i = 0; i < 6; ++i) p.Key(XK_BackSpace);
    p.Type(text);
    // The outcome is ignored here, as the loop condition reads the field again.
    Person::WaitUntil(holds, std::chrono::seconds(2));
  }
  return holds();
}

// Where the PCT layer's pixel (px, py) shows on the screen.
bool OnScreen(TYRNMapPCTLayer* layer, double px, double py, NWPoint* at) {
  // The position goes through four systems in turn: pixel of the file, georeferenced position,
  // paper position on the map area, and pixel of the view, which the window then turns into a
  // screen point. Leaving one out would give a point that is right at one zoom or map position at
  // best.
  auto* raster = dynamic_cast<TYRNRasterLayer*>(PostClassSourceImage(layer));
  TYRNWUXView* view = ViewerWindow() ? ViewerWindow()->GetView() : nullptr;
  // Checked before the conversions, as they use the raster, the view and the layer's area without
  // further tests.
  if (!raster || !view || !view->GetPixmap() || !layer->GetArea()) return false;
  double gx = 0, gy = 0, x = 0, y = 0, vx = 0, vy = 0;
  raster->GetFileGeorefRef()->RasterToGeoref(px, py, &gx, &gy);
  layer->GetArea()->GeorefToPaper(gx, gy, &x, &y);
  view->MapToRaster(x, y, &vx, &vy);
  NWPoint p{static_cast<int>(vx), static_cast<int>(vy)};
  if (!NWClientToScreen(static_cast<NWHWND>(view->GetPixmap()->GetNTVElement()), &p)) return false;
  *at = p;
  return true;
}

// Colours are cut to their low 24 bits, so the 0xFFFFFFFF given for an empty reading cannot equal
// a real one.
uint32_t PixelAt(const Person& p, NWPoint at) {
  const std::vector<uint32_t> one = p.Pixels(at.x, at.y, 1, 1);
  return one.empty() ? 0xFFFFFFFFu : one[0] & 0xFFFFFFu;
}

}  // namespace

TEST(PostClassOnX, AggregationThroughTheFileSelectorMapsClassThreeToSeven) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string path = dir.file("classes.zyq");
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kSize, kSize, 3, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) pixels[static_cast<size_t>(y * kSize + x)] = static_cast<uint8_t>(ClassAt(x, y));
    // The classes go into channel 2 of three; channel 3 is left for the result.
    int channel = 2;
    GDBByteChanIO(fp, 1, 0, 0, kSize, kSize, pixels.data(), kSize, kSize, 1, &channel);
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path));
    ASSERT_NE(programstart::ShownRGBLayer(), nullptr);
    ASSERT_TRUE(programstart::UntilViewerShown());
    TYRNProject* project = ViewerProject();
    // Detaching the map from its parent takes it out of the project, so that GetCurrentMap moves
    // on and finally gives null. With no map left, the "Classification Map" checked below must
    // come from the command.
    while (TYRNObject* map = project->GetCurrentMap()) {
      map->ChangeParent(nullptr);
      map->DestroyNow();
    }
    programstart::Settle();

    screenperson::WithPerson([&](const Person& p) {
      screenperson::OnProgram([&] {
        // The answer is laid ready before the command runs, because the command, given no meta
        // layer, asks for a file.
        WUXFileSelector::PushResponse(path.c_str());
        TYRNAction* action = FindAction("ClassAggregation");
        // A missing action is not reported here; it shows in the wait for "Channel Setup" below.
        // The value Invoke returns is the caller's to free.
        if (action) FreeValueNode(action->Invoke(nullptr, 0, nullptr));
      });
      ASSERT_NE(p.WaitForWindow("Channel Setup").xid, 0u);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ASSERT_TRUE(TypeInto(p, "PostClSetupPanelW", "PostClSetupInputA|PostClSetup-InputChanTF", "2"));
      ASSERT_TRUE(TypeInto(p, "PostClSetupPanelW", "PostClSetupOutputA|PostClSetup-OutputChanTF", "3"));
      // Moves on from the output field before Accept is pressed.
      p.Key(XK_Tab);
      ClickOn(p, "PostClSetupPanelW", "AcceptB");
      ASSERT_NE(p.WaitForWindow("Aggregate").xid, 0u);
      EXPECT_TRUE(Person::WaitUntil([&] { return !p.Showing("Channel Setup"); }, std::chrono::seconds(10)));
      EXPECT_TRUE(screenperson::OnProgramOr(
          [&] {
            auto* map = dynamic_cast<TYRNMap*>(project->GetCurrentMap());
            return map && std::string(map->GetNameRef()) == "Classification Map";
          },
          false));

      // The aggregate class 7, in magenta, and input class 3 chosen in
      // the two tables as the person's clicks would.
      TYRNMapPCTLayer* classified = nullptr;
      TYRNMapPCTLayer* result = nullptr;
      // The lambda also fills classified and result, which later steps use, so its success is
      // asserted rather than just expected.
      ASSERT_TRUE(screenperson::OnProgramOr(
          [&] {
            JMSAggregatePanel* panel = JMSAggregatePanel::GetPanel();
            if (!panel || !panel->GetAggregateList() || !panel->GetInputList()) return false;
            TYRNClassInfo* seven = panel->GetAggregateList()->AddClass(7, 1);
            TYRNClassInfo* three = panel->GetInputList()->FindClass(3);
            if (!seven || !three) return false;
            // Magenta is 0xFF00FF, the value the screen is compared with at the end.
            seven->SetColor(XOMColor(255, 0, 255), 1);
            panel->GetInputTable()->HighlightClass(three, 1, 1);
            panel->GetAggregateTable()->HighlightClass(seven, 1, 1);
            // The rows were chosen from code, so the buttons are brought up to date by hand before
            // the person presses Add.
            panel->UpdateButtons();
            auto* area = dynamic_cast<TYRNMap*>(project->GetCurrentMap())->GetCurrentArea();
            classified = dynamic_cast<TYRNMapPCTLayer*>(area->FindLayerByName("Classified Image"));
            result = dynamic_cast<TYRNMapPCTLayer*>(area->FindLayerByName("Result Channel"));
            return classified && result;
          },
          false));
      ClickOn(p, "TYRNAggPanelW", "JMSAggAddRemoveA|JMSAggAddB");
      // The press is handled by the program later, so the association is polled instead of read
      // once.
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            return screenperson::OnProgramOr(
                [&] {
                  JMSAggregatePanel* panel = JMSAggregatePanel::GetPanel();
                  return panel->GetInputList()->FindClass(3)->IsAssociated(panel->GetAggregateList()->FindClass(7));
                },
                false);
          },
          std::chrono::seconds(5)));
      ClickOn(p, "TYRNAggPanelW", "ApplyToOutputChannelB");

      // The output channel read back through the data layer's handle.
      const auto mapped = [&] {
        // Compares the whole output channel and gives false at the first difference, so it can
        // serve as a wait condition. Row 10 holds class 3 and must read 7; row 5 holds class 2 and
        // must stay 2.
        return screenperson::OnProgramOr(
            [&] {
              TYRNLayer* image = PostClassSourceImage(result);
              std::vector<uint8_t> out(kSize * kSize);
              int c = image->GetIndex();
              GDBByteChanIO(image->GetFilePointer(), 0, 0, 0, kSize, kSize, out.data(), kSize, kSize, 1, &c);
              for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                  const int in = ClassAt(x, y);
                  if (out[static_cast<size_t>(y * kSize + x)] != (in == 3 ? 7 : in)) return false;
                }
              return true;
            },
            false);
      };
      EXPECT_TRUE(Person::WaitUntil(mapped, std::chrono::seconds(10))) << "every 3 became 7, the rest kept";

      // The viewer shows class 3's pixels in the aggregate's colour, once
      // the window no longer covers them.
      ClickOn(p, "TYRNAggPanelW", "AcceptB");
      EXPECT_TRUE(Person::WaitUntil([&] { return !p.Showing("Aggregate"); }, std::chrono::seconds(10)));
      NWPoint three{}, one{};
      // Centres of pixels in rows 10 and 1, which ClassAt makes class 3 and class 1.
      ASSERT_TRUE(screenperson::OnProgramOr(
          [&] { return OnScreen(classified, 12.5, 10.5, &three) && OnScreen(classified, 12.5, 1.5, &one); }, false));
      EXPECT_TRUE(Person::WaitUntil([&] { return PixelAt(p, three) == 0xFF00FFu; }, std::chrono::seconds(10)))
          << std::hex << PixelAt(p, three);
      // The counterpart: class 1 was not assigned, so magenta here would mean that more than class
      // 3 was recoloured.
      EXPECT_NE(PixelAt(p, one), 0xFF00FFu);
    });
  });
}

}  // namespace postclassonx_test

namespace postclassonx_test {

// "Labelling..." on a selected class meta layer: the channel setup in
// labelling mode on the layer's file, then the class labelling window.
TEST(PostClassOnX, LabellingOnAMetaLayerOpensTheSetupThenTheLabellingWindow) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string path = dir.file("classes.zyq");
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kSize, kSize, 3, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) pixels[static_cast<size_t>(y * kSize + x)] = static_cast<uint8_t>(ClassAt(x, y));
    int channel = 2;
    GDBByteChanIO(fp, 1, 0, 0, kSize, kSize, pixels.data(), kSize, kSize, 1, &channel);
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path));
    ASSERT_NE(programstart::ShownRGBLayer(), nullptr);
    ASSERT_TRUE(programstart::UntilViewerShown());
    // An aggregation meta layer made beforehand through the setup.
    TYRNRasterLayer* shown = nullptr;
    {
      TYRNMapRGBLayer* rgb = programstart::ShownRGBLayer();
      // The array is the caller's to free and goes at the end of the block; the layer taken from
      // it is not owned and is used further on.
      std::unique_ptr<XOMArray> sources(rgb->GetSourceLayers());
      shown = dynamic_cast<TYRNRasterLayer*>((*sources)[0]);
    }
    ASSERT_NE(shown, nullptr);
    // No function for opening a window is passed as the first argument, as this step is wanted
    // just for the meta layer it makes.
    auto* setup = PostClassificationSetupPanel::Open(nullptr, PostClassificationSetupPanel::kAggregation,
                                                     shown->GetTYRNFile(), nullptr);
    programstart::Settle();
    setup->GetControl("PostClSetup-InputChanTF")->SetText("2", 0);
    setup->GetControl("PostClSetup-OutputChanTF")->SetText("3", 0);
    // Called directly, with no person at work yet; 1 means the channels were accepted. Both 2 and
    // 3 are within the three channels of the file.
    ASSERT_EQ(setup->AcceptCB(), 1);
    programstart::Settle();
    auto* map = dynamic_cast<TYRNMap*>(ViewerProject()->GetCurrentMap());
    TYRNObject* meta = map->GetCurrentArea()->GetNamedChild("Class Aggregation MetaLayer");
    ASSERT_NE(meta, nullptr);

    screenperson::WithPerson([&](const Person& p) {
      screenperson::OnProgram([&] {
        TYRNAction* action = FindAction("ClassLabelling");
        if (action) FreeValueNode(action->Invoke(meta, 0, nullptr));
      });
      ASSERT_NE(p.WaitForWindow("Channel Setup").xid, 0u);
      // The fallback is true, the opposite of the wanted answer, so a call that yields the
      // fallback fails the check.
      EXPECT_EQ(
          screenperson::OnProgramOr([] { return Element("PostClSetupPanelW", "PostClSetupOutputA") != nullptr; }, true),
          false)
          << "labelling shows the input list alone";
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ASSERT_TRUE(TypeInto(p, "PostClSetupPanelW", "PostClSetupInputA|PostClSetup-InputChanTF", "2"));
      p.Key(XK_Tab);
      ClickOn(p, "PostClSetupPanelW", "AcceptB");
      EXPECT_NE(p.WaitForWindow("Class Labelling").xid, 0u);
      // The meta layers are looked up by name, because meta pointed to the one that has just been
      // replaced and must not be used any more.
      EXPECT_TRUE(screenperson::OnProgramOr(
          [&] {
            auto* area = map->GetCurrentArea();
            return area->GetNamedChild("Class Labelling MetaLayer") != nullptr &&
                   area->GetNamedChild("Class Aggregation MetaLayer") == nullptr;
          },
          false))
          << "the labelling meta layer replaced the one it was opened on";
    });
  });
}

}  // namespace postclassonx_test

namespace postclassonx_test {

// The aggregation window's "PCT ..." button, clicked on the X server,
// opens the class colour table window; "Region of Interest Settings..."
// opens the spectra extraction configuration.
TEST(PostClassOnX, ColourTableAndSpectraConfigurationWindowsOpenFromTheirControls) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string path = dir.file("classes.zyq");
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kSize, kSize, 3, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) pixels[static_cast<size_t>(y * kSize + x)] = static_cast<uint8_t>(ClassAt(x, y));
    int channel = 2;
    GDBByteChanIO(fp, 1, 0, 0, kSize, kSize, pixels.data(), kSize, kSize, 1, &channel);
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path));
    ASSERT_NE(programstart::ShownRGBLayer(), nullptr);
    ASSERT_TRUE(programstart::UntilViewerShown());
    TYRNRasterLayer* shown = nullptr;
    {
      std::unique_ptr<XOMArray> sources(programstart::ShownRGBLayer()->GetSourceLayers());
      shown = dynamic_cast<TYRNRasterLayer*>((*sources)[0]);
    }
    ASSERT_NE(shown, nullptr);
    // Here JMSAggregatePanel::Open is handed in, and the "Aggregate" window is expected to follow
    // once the setup is accepted.
    auto* setup = PostClassificationSetupPanel::Open(
        JMSAggregatePanel::Open, PostClassificationSetupPanel::kAggregation, shown->GetTYRNFile(), nullptr);
    programstart::Settle();
    setup->GetControl("PostClSetup-InputChanTF")->SetText("2", 0);
    setup->GetControl("PostClSetup-OutputChanTF")->SetText("3", 0);
    ASSERT_EQ(setup->AcceptCB(), 1);
    programstart::Settle();

    screenperson::WithPerson([&](const Person& p) {
      ASSERT_NE(p.WaitForWindow("Aggregate").xid, 0u);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ClickOn(p, "TYRNAggPanelW", "JMSAggInputClassesA|JMSAggInputClassesPCTB");
      EXPECT_NE(p.WaitForWindow("Generate or Import PCT").xid, 0u);

      screenperson::OnProgram([&] {
        TYRNAction* action = FindAction("ROIEditConfig");
        // Inside the lambda a failed ASSERT leaves the lambda alone; the wait below would then
        // fail as well.
        ASSERT_NE(action, nullptr);
        // The name is compared after the lookup of its text, which is what a user reads in the
        // menu.
        EXPECT_STREQ(NLSLookup(action->GetUserNameRef()), "Region of Interest Settings...");
        FreeValueNode(action->Invoke(nullptr, 0, nullptr));
      });
      EXPECT_NE(p.WaitForWindow("Spectra Extraction Configuration").xid, 0u);
    });
  });
}

}  // namespace postclassonx_test
