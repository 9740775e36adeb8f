/*
 * Starts the program in a fresh process, opens the panel through its command and presses its
 * buttons by sending select events. The outcome is read from the project's settings and from
 * gModified, which counts the modified events the project receives. The steps share that process
 * and build on each other, so the counter runs on from one to the next.
 */
#include "cv/viewer/wysiwygpanel.h"

#include <gtest/gtest.h>

#include "../panels/elementsearch.h"
#include "base/render/objects/tyrnevents.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/wysiwyg.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/events.h"

namespace wysiwygpanel_test {

namespace {

int gModified = 0;
void ModifiedCB(XOMEvent*) { ++gModified; }

// Null when the command is not registered or no panel exists once the program has settled.
WysiwygPanel* OpenFromCommand() {
  TYRNAction* action = FindAction("WysiwygSetup");
  if (!action) return nullptr;
  action->Invoke(nullptr, 0, nullptr);
  programstart::Settle();
  return WysiwygPanel::Exists() ? WysiwygPanel::Instance() : nullptr;
}

void Press(WUXWindow* panel, const char* name) {
  WUXElement* button = FindBelow(panel, name);
  ASSERT_NE(button, nullptr) << name;
  button->SendEvent(new WUXSelectEvent(button));
  programstart::Settle();
}

TEST(WysiwygPanelInTheProgram, CancelLeavesTheSettingsAndAnUnchangedApplySendsNothing) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    // Done before the start, so the program comes up without a display.
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(dir, 16, 16, 3), nullptr);
    TYRNProject* project = TYRNGetCurrentProject();
    ASSERT_NE(project, nullptr);
    TYRNWysiwyg* settings = GetProjectWysiwyg(project);
    ASSERT_NE(settings, nullptr);
    const int mode = settings->GetMode(), patterned = settings->GetPattern();
    // Registered before the panel first opens, so a stray event from Cancel or an idle Apply would
    // be counted.
    project->AddCallback(JWysiwygModifiedEvent::Code, ModifiedCB, EvImmediate, nullptr, nullptr);

    WysiwygPanel* panel = OpenFromCommand();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetName(), "WysiwygP");
    panel->GetModes()->SetSelection(2, 1, 0);
    auto* pattern = dynamic_cast<WUXCheckBox*>(FindBelow(panel, "PatternCB"));
    ASSERT_NE(pattern, nullptr);
    EXPECT_TRUE(pattern->IsSensitive());
    // Toggling makes a change whatever the stored setting was.
    pattern->SetPressed(!pattern->GetPressed(), 1);
    EXPECT_TRUE(panel->IsModified());
    Press(panel, "CancelB");
    EXPECT_FALSE(WysiwygPanel::Exists());
    EXPECT_EQ(settings->GetMode(), mode);
    EXPECT_EQ(settings->GetPattern(), patterned);
    EXPECT_EQ(gModified, 0);

    panel = OpenFromCommand();
    ASSERT_NE(panel, nullptr);
    Press(panel, "ApplyB");
    EXPECT_EQ(gModified, 0);
    // A change that is applied reaches the project with its event.
    panel->GetModes()->SetSelection(mode == 1 ? 0 : 1, 1, 0);
    Press(panel, "OkB");
    EXPECT_EQ(settings->GetMode(), mode == 1 ? 0 : 1);
    EXPECT_EQ(gModified, 1);

    // An unknown link name falls back to the project.
    EXPECT_EQ(GetActiveObjectOrProject("NoSuchActiveLink"), project);
    EXPECT_NE(GetPanelParentWindow(), nullptr);
  });
}

}  // namespace

}  // namespace wysiwygpanel_test
