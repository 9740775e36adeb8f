// The accuracy assessment as a person reaches it on the X server: "Accuracy Assessment..." on a
// selected class meta layer shows the channel setup, and its Accept the assessment window.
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
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/xom/containers.h"
#include "cv/classification/jms_accuracy.h"
#include "cv/classification/metalayer.h"
#include "cv/classification/postclasssetup.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewercommands.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/label.h"
#include "wux/window.h"

namespace jms_accuracyonx_test {

namespace {

using screenperson::Person;

// Drives the accuracy assessment with a simulated person's mouse and keyboard on an X server. The
// case first makes a class meta layer through the setup panel's own calls, then invokes the
// command on it and works the setup by hand until the assessment window shows. Input comes from
// the person's side, while widgets and layers are read through OnProgram or OnProgramOr, whose
// fallback value stands in when there is no answer. ClickOn, Typed and TypeInto build on Element
// and Middle, which therefore belong inside such a call.
const int kSize = 16;

WUXElement* Element(const char* window, const char* path) {
  auto* w = dynamic_cast<WUXWindow*>(WUXDisplay::GetDefaultDisplay()->FindElement(window));
  return w ? w->FindElement(path) : nullptr;
}

// Gives the centre in screen coordinates, which the pointer needs: an element of 80 by 24 is hit
// at (40, 12) from its corner. Without a native window it returns false and leaves the point
// untouched.
bool Middle(WUXElement* element, NWPoint* at) {
  auto* hwnd = element ? static_cast<NWHWND>(element->GetNTVElement()) : nullptr;
  if (!hwnd) return false;
  NWPoint p{element->GetXSize() / 2, element->GetYSize() / 2};
  if (!NWClientToScreen(hwnd, &p)) return false;
  *at = p;
  return true;
}

void ClickOn(const Person& p, const char* window, const char* path) {
  NWPoint at{};
  ASSERT_TRUE(screenperson::OnProgramOr([&] { return Middle(Element(window, path), &at); }, false)) << path;
  p.Click(at.x, at.y);
}

std::string Typed(const char* window, const char* path) {
  // Reads the native field's text, so it shows what the keys really entered. "?" stands for a
  // missing field, missing text or no answer, and HeapText frees the copy.
  return screenperson::OnProgramOr(
      [&] {
        auto* field = dynamic_cast<WUXTextField*>(Element(window, path));
        HeapText native(field ? field->GetNTVText() : nullptr);
        return std::string(native ? native.get() : "?");
      },
      std::string("?"));
}

// Tries up to three times, because keys sent before the field has the focus can be lost. Text that
// is already right is left alone.
bool TypeInto(const Person& p, const char* window, const char* path, const std::string& text) {
  const auto holds = [&] { return Typed(window, path) == text; };
  for (int attempt = 0; attempt < 3 && !holds(); ++attempt) {
    ClickOn(p, window, path);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    p.Key(XK_End);
    // Six deletions from the end empty a field of up to six characters; a longer text would leave
    // a rest and the comparison would fail.
    for (int i = 0; i < 6; ++i) p.Key(XK_BackSpace);
    p.Type(text);
    Person::WaitUntil(holds, std::chrono::seconds(2));
  }
  return holds();
}

}  // namespace

TEST(PostClassOnX, AccuracyAssessmentOnAMetaLayerOpensTheSetupThenTheAssessmentWindow) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string path = dir.file("classes.zyq");
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kSize, kSize, 3, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) pixels[static_cast<size_t>(y * kSize + x)] = static_cast<uint8_t>(1 + y % 3);
    int channel = 2;
    GDBByteChanIO(fp, 1, 0, 0, kSize, kSize, pixels.data(), kSize, kSize, 1, &channel);
    // Closed first, because the program opens the file again by its path.
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path));
    ASSERT_NE(programstart::ShownRGBLayer(), nullptr);
    ASSERT_TRUE(programstart::UntilViewerShown());
    // A class meta layer made beforehand through the setup.
    TYRNRasterLayer* shown = nullptr;
    {
      // The array is released at the end of this block while the layer taken from it is used
      // further on.
      std::unique_ptr<XOMArray> sources(programstart::ShownRGBLayer()->GetSourceLayers());
      shown = dynamic_cast<TYRNRasterLayer*>((*sources)[0]);
    }
    ASSERT_NE(shown, nullptr);
    // This labelling meta layer is preparation, so it is accepted by a direct call; the person's
    // part begins with the command.
    auto* setup = PostClassificationSetupPanel::Open(nullptr, PostClassificationSetupPanel::kLabelling,
                                                     shown->GetTYRNFile(), nullptr);
    programstart::Settle();
    setup->GetControl("PostClSetup-InputChanTF")->SetText("2", 0);
    ASSERT_EQ(setup->AcceptCB(), 1);
    programstart::Settle();
    auto* map = dynamic_cast<TYRNMap*>(ViewerProject()->GetCurrentMap());
    TYRNObject* meta = map->GetCurrentArea()->GetNamedChild("Class Labelling MetaLayer");
    ASSERT_NE(meta, nullptr);

    screenperson::WithPerson([&](const Person& p) {
      screenperson::OnProgram([&] {
        TYRNAction* action = FindAction("ClassAccuracy");
        // The value the action returns belongs to the caller and is freed here.
        if (action) FreeValueNode(action->Invoke(meta, 0, nullptr));
      });
      // A window that has not come in time has the id 0.
      ASSERT_NE(p.WaitForWindow("Channel Setup").xid, 0u);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ASSERT_TRUE(TypeInto(p, "PostClSetupPanelW", "PostClSetupInputA|PostClSetup-InputChanTF", "2"));
      // Tab moves the focus out of the field before Accept is clicked.
      p.Key(XK_Tab);
      ClickOn(p, "PostClSetupPanelW", "AcceptB");
      EXPECT_NE(p.WaitForWindow("Accuracy Assessment").xid, 0u);
      // The window can show before the layers are exchanged, so this is polled for up to ten
      // seconds. It holds once the panel is on channel 2, the new meta layer is in the area and
      // the labelling one is gone.
      const auto replaced = [&] {
        return screenperson::OnProgramOr(
            [&] {
              JMSAccuracyAssessment* panel = JMSAccuracyAssessment::GetPanel();
              auto* area = map->GetCurrentArea();
              return panel && panel->GetClassifiedChannel() == 2 &&
                     area->GetNamedChild("Accuracy Assessment MetaLayer") != nullptr &&
                     area->GetNamedChild("Class Labelling MetaLayer") == nullptr;
            },
            false);
      };
      EXPECT_TRUE(Person::WaitUntil(replaced, std::chrono::seconds(10)))
          << "the assessment's meta layer replaced the one it was opened on";
    });
  });
}

}  // namespace jms_accuracyonx_test
