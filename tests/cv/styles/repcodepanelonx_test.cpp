// The style-attribute chooser driven by a person at the X server: opened
// from the view's pop-up entry, a code found by typing part of its text and
// applied with the Apply button reaches the selected shape.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/nls.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/tkvlut.h"
#include "base/xom/dispatcher.h"
#include "codedlayerfixture.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/styles/rsttreeitems.h"
#include "cv/viewer/mainview.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "panels/layerpanelfixture.h"
#include "panels/onscreen.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/label.h"
#include "wux/menu.h"
#include "wux/window.h"
#include "wux/yxt/yxttree.h"

namespace repcodepanelonx_test {

namespace {

using layerpanelfixture::Find;
using onscreen::Middle;
using screenperson::Person;

// Starts the program in a fresh process on a small image, adds a layer with the codes 10 and 20 to
// its map, and lets a simulated person work the chooser with pointer and keys. The person's script
// touches toolkit objects only inside OnProgram or OnProgramOr and otherwise relies on clicks,
// keys and timed waits. Only the opening is done by an event sent to the pop-up entry; finding the
// code and applying it go through the screen.
TEST(RepCodeSelectionOnX, TypedTextFindsTheCodeAndApplyGivesItToTheSelectedShape) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ALLRegister();
    // The program shows an image first; the coded layer joins its map.
    const std::string image = dir.file("image.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, image.c_str(), 8, 8, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    // Closed before the start, so that the file is complete when the program opens it.
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "", image));
    // The order of the conditions matters: the toolkit window is asked for only once the viewer
    // exists, and the wait ends only when that window has a native one behind it.
    ASSERT_TRUE(programstart::PumpUntil([] {
      return ViewerWindow() && ViewerCurrentMap() &&
             NWTestNativeWindow(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement())) != 0;
    }));
    programstart::Settle();
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
    codedlayerfixture::CodedLayer coded;
    // The last argument is the index of the selected shape: shape 0 should receive the code and
    // shape 1 should not.
    coded.Make(dir, ViewerCurrentMap(), {{"10", "Road"}, {"20", "Highway"}}, 0);
    // A fatal failure inside Make returns only from Make, so the test has to stop here itself.
    if (::testing::Test::HasFatalFailure()) return;
    const std::string title = NLSLookup("@SetStyleAttribute:Set Style Attribute");

    screenperson::WithPerson([&](const Person& p) {
      const bool opened = screenperson::OnProgram([&] {
        auto* window = dynamic_cast<TYRNMainView*>(ViewerWindow());
        WUXPopupItem* popup = window ? window->BuildViewPopup() : nullptr;
        WUXElement* entry = popup ? popup->FindElement("SetRepCodePI") : nullptr;
        if (entry) entry->SendEvent(new WUXSelectEvent(entry));
        return entry != nullptr;
      });
      ASSERT_TRUE(opened);
      ASSERT_NE(p.WaitForWindow(title).xid, 0u) << title;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      WUXWindow* shown = nullptr;
      NWPoint field{}, apply{};
      const bool found = screenperson::OnProgram([&] {
        // The chooser may hang under the display or under the viewer's window, so both are
        // searched. The two middles are read once and reused for every later click, which requires
        // the window to stay where it is.
        shown = dynamic_cast<WUXWindow*>(Find(GetTKVApp()->GetDisplay(), (title + "W").c_str()));
        if (!shown) shown = dynamic_cast<WUXWindow*>(Find(ViewerWindow()->GetToolkitWindow(), (title + "W").c_str()));
        return shown && Middle(Find(shown, "LookTF"), &field) && Middle(Find(shown, "PropApplyB"), &apply);
      });
      ASSERT_TRUE(found) << "the chooser's controls are not on the screen";
      // The text of the item the tree selects.
      const auto selected = [&] {
        // Answers the item's key, such as "20". No tree, no single selection, an item of another
        // type or no answer from the program all give an empty string, which the loop below takes
        // as not found yet.
        return screenperson::OnProgramOr(
            [&] {
              auto* tree = dynamic_cast<YXTTree*>(Find(shown, "MainTree"));
              auto* item = tree && tree->GetSelectionCount() == 1
                               ? dynamic_cast<RSTGenericItem*>(tree->GetSelection()[0])
                               : nullptr;
              return std::string(item && item->GetKey() ? item->GetKey() : "");
            },
            std::string());
      };
      // The keys go where the server puts the focus, which follows the
      // click a little later: a person looks and types again.
      for (int attempt = 0; attempt < 3 && selected() != "20"; ++attempt) {
        p.Click(field.x, field.y);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        p.Key(XK_End);
        // Twelve deletions from the end clear whatever an earlier try left, since the typed text
        // has only eight characters.
        for (int i = 0; i < 12; ++i) p.Key(XK_BackSpace);
        // Differs from "Highway" in both blanks and letter case, so a match shows that the search
        // ignores the two.
        p.Type("high WAY");
        Person::WaitUntil([&] { return selected() == "20"; }, std::chrono::seconds(3));
      }
      // Gathered before the check so that a failure can tell keys that never reached the field
      // from a search that chose another item.
      const std::string state = screenperson::OnProgramOr(
          [&] {
            auto* tree = dynamic_cast<YXTTree*>(Find(shown, "MainTree"));
            auto* look = dynamic_cast<WUXTextField*>(Find(shown, "LookTF"));
            std::string text = "field \"" + std::string(look && look->GetText() ? look->GetText() : "") + "\"";
            for (int i = 0; tree && i < tree->GetSelectionCount(); ++i)
              text += " [" + std::string(tree->GetSelection()[i]->GetText()) + "]";
            return text;
          },
          std::string("no answer"));
      EXPECT_EQ(selected(), "20") << "typing did not find the code: " << state;
      p.Click(apply.x, apply.y);
      // The click is handled by the program some time later, so the shape's code is polled for up
      // to ten seconds; no answer counts as not applied yet.
      const bool applied =
          Person::WaitUntil([&] { return screenperson::OnProgramOr([&] { return coded.CodeOf(0) == "20"; }, false); },
                            std::chrono::seconds(10));
      EXPECT_TRUE(applied) << "the chosen code did not reach the selected shape";
      EXPECT_TRUE(p.Showing(title)) << "Apply closed the chooser";
      EXPECT_NE(screenperson::OnProgramOr([&] { return coded.CodeOf(1); }, std::string()), "20");
    });
  });
}

}  // namespace

}  // namespace repcodepanelonx_test
