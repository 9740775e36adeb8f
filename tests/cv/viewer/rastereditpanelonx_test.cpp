// The raster editing panel driven by a person at the X server, opened from
// the viewer's Tools menu over an 8-bit image: 256 is refused with the
// integer range in a warning and the panel stays, 12.7 shows as 12, a line
// width of 0 is refused and 2.9 becomes 2, and OK with 255 writes the
// project's settings.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "../panels/layerpanelfixture.h"
#include "../panels/onscreen.h"
#include "base/low/heap.h"
#include "cv/mapmodel/rasterediting.h"
#include "cv/viewer/rastereditpanel.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/label.h"

namespace rastereditpanelonx_test {

namespace {

using screenperson::Person;

WUXTextField* Field(const char* name) {
  RasterEditPanel* panel = RasterEditPanel::Current();
  return panel ? dynamic_cast<WUXTextField*>(layerpanelfixture::Find(panel, name)) : nullptr;
}

bool Showing(const char* text) {
  return screenperson::OnProgramOr([&] { return NWTestFindWindow(nullptr, text, -1, nullptr) != nullptr; }, false);
}

// A click on the element; in a text field, on its text, left of the spin
// arrows of a numeric one.
void ClickElement(const Person& p, const char* name) {
  NWPoint at{};
  ASSERT_TRUE(screenperson::OnProgramOr(
      [&] {
        RasterEditPanel* panel = RasterEditPanel::Current();
        WUXElement* element = panel ? layerpanelfixture::Find(panel, name) : nullptr;
        if (!element || !onscreen::Hwnd(element)) return false;
        const bool field = dynamic_cast<WUXTextField*>(element) != nullptr;
        at = {field ? element->GetXSize() / 4 : element->GetXSize() / 2, element->GetYSize() / 2};
        return NWClientToScreen(onscreen::Hwnd(element), &at) != 0;
      },
      false))
      << name;
  p.Click(at.x, at.y);
}

// What the field holds as typed, not yet committed.
std::string Typed(const char* name) {
  return screenperson::OnProgramOr(
      [&] {
        WUXTextField* field = Field(name);
        HeapText native(field ? field->GetNTVText() : nullptr);
        return std::string(native ? native.get() : "?");
      },
      std::string("?"));
}

// Types over the field's text; true once the field holds what it should
// make of it.
bool TypeInto(const Person& p, const char* name, const std::string& text, const std::string& held = "") {
  const std::string wanted = held.empty() ? text : held;
  const auto holds = [&] { return Typed(name) == wanted; };
  for (int attempt = 0; attempt < 3 && !holds(); ++attempt) {
    ClickElement(p, name);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    p.Key(XK_End);
    for (int i = 0; i < 12; ++i) p.Key(XK_BackSpace);
    p.Type(text);
    Person::WaitUntil(holds, std::chrono::seconds(2));
  }
  if (!holds()) std::printf("%s holds \"%s\"\n", name, Typed(name).c_str());
  return holds();
}

// What the field shows once the panel took its value (the user moved on).
std::string Shown(const char* name) {
  return screenperson::OnProgramOr(
      [&] {
        WUXTextField* field = Field(name);
        return std::string(field && field->GetText() ? field->GetText() : "?");
      },
      std::string("?"));
}

// Clicks OK while a warning with the text shows up, answers it with
// Return, and tells whether it showed.
bool OkIsRefusedWith(const Person& p, const char* warning) {
  ClickElement(p, "OkB");
  const bool shown = Person::WaitUntil([&] { return Showing(warning); }, std::chrono::seconds(10));
  if (shown) {
    p.Key(XK_Return);
    Person::WaitUntil([&] { return !Showing(warning); }, std::chrono::seconds(10));
  }
  return shown;
}

TEST(RasterEditPanelOnX, AnEightBitLayerTakesWholeValuesUpTo255AndALineWidthAbove0) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir* dir = new TempDir();  // the program keeps its files for the process
    ASSERT_NE(programstart::StartOnNewImage(*dir, 40, 30, 1), nullptr);
    ASSERT_TRUE(programstart::PumpUntil([] {
      return NWTestNativeWindow(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement())) != 0 &&
             !ViewerWindow()->GetView()->IsRasterSizePending();
    }));
    programstart::Settle();
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(onscreen::ChooseFromMenu(p, "Tools", "Raster Editing..."));
      ASSERT_NE(p.WaitForWindow("Raster Editing").xid, 0u);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_EQ(Shown("PixelValueTF"), "1") << "the settings' value, whole on an 8-bit layer";

      ASSERT_TRUE(TypeInto(p, "PixelValueTF", "256"));
      EXPECT_TRUE(OkIsRefusedWith(p, "The pixel value must be between 0 and 255!"));
      EXPECT_NE(RasterEditPanel::Current(), nullptr) << "the panel stays";
      EXPECT_EQ(screenperson::OnProgramOr([] { return GetRasterEditing()->GetPixelValue(); }, -1.0), 1.0);

      ASSERT_TRUE(TypeInto(p, "PixelValueTF", "12.7"));
      ASSERT_TRUE(TypeInto(p, "LineWidthTF", "0"));
      EXPECT_TRUE(Person::WaitUntil([] { return Shown("PixelValueTF") == "12"; }, std::chrono::seconds(5)))
          << Shown("PixelValueTF");
      EXPECT_TRUE(OkIsRefusedWith(p, "The line width must be greater than 0!"));
      EXPECT_NE(RasterEditPanel::Current(), nullptr) << "the panel stays";
      ASSERT_TRUE(TypeInto(p, "LineWidthTF", "2.9"));
      ASSERT_TRUE(TypeInto(p, "PixelValueTF", "255"));
      ClickElement(p, "OkB");
      EXPECT_TRUE(Person::WaitUntil(
          [] { return screenperson::OnProgramOr([] { return RasterEditPanel::Current() == nullptr; }, false); },
          std::chrono::seconds(10)))
          << "OK did not close the panel";
      EXPECT_EQ(screenperson::OnProgramOr([] { return GetRasterEditing()->GetPixelValue(); }, -1.0), 255.0);
      EXPECT_EQ(screenperson::OnProgramOr([] { return GetRasterEditing()->GetLineWidth(); }, -1), 2);
    });
  });
}

}  // namespace

}  // namespace rastereditpanelonx_test
