/*
 * Checks the drawing-detail settings a project owns: their defaults, how mode and details combine
 * into a level and a speed, when they count as changed, who is notified, and how they are saved
 * and restored. The level packs everything in bits: 1 for off, 2 for on, neither for custom, then
 * 4 for width and fill, 8 for pattern and 16 for text. The fixture makes an application with a
 * current project, since notification and the lookup without a project depend on which project is
 * current.
 */
#include "cv/mapmodel/wysiwyg.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/project.h"
#include "eventlog.h"

namespace wysiwyg_test {

namespace {

char gProgram[] = "brisel";
// The null entry ends the list as argv requires; the count passed to the application is 1 and
// leaves it out.
char* gArgv[] = {gProgram, nullptr};

// Each test gets its own application and current project. The former application and project hooks
// are kept and put back, so no test leaves its own installed for the next.
class WysiwygTest : public ::testing::Test {
 protected:
  void SetUp() override {
    formerAppLinks = TKVAppInstallProjectHooks();
    app = new TKVApp("Test", 1, gArgv);
    formerApp = SetTKVApp(app);
    current = new TYRNProject(app, "<unnamed project>");
    // Making the project with the application as its parent is enough to make it the current one.
    ASSERT_EQ(app->GetProject(0), current);
  }
  // Takes down in reverse: the project goes first, and Pump handles what that queued while the
  // application still exists. The former hooks return last.
  void TearDown() override {
    app->SetProject(nullptr);
    Pump();
    SetTKVApp(formerApp);
    app->DestroyNow();
    TYRNSetProjectAppHooks(formerAppLinks);
  }
  TYRNWysiwyg* Settings() { return current->GetWysiwyg(); }

  TYRNProject* current = nullptr;
  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  const TYRNProjectAppHooks* formerAppLinks = nullptr;
};

TEST_F(WysiwygTest, AProjectsNewSettingsDrawEveryDetailTrueToSize) {
  TYRNWysiwyg* settings = Settings();
  ASSERT_NE(settings, nullptr);
  EXPECT_STREQ(settings->GetNameRef(), "Wysiwyg");
  EXPECT_EQ(settings->GetParent(), current);
  EXPECT_EQ(settings->GetMode(), TYRNWysiwyg::ModeOn);
  // 30 is 2 for on plus 4, 8 and 16 for the three details.
  EXPECT_EQ(settings->GetLevel(), 30);
  EXPECT_EQ(settings->GetSpeed(), 15);
  EXPECT_TRUE(settings->GetWidthFill() && settings->GetPattern() && settings->GetText());
  EXPECT_EQ(settings->GetScaleMode(), 0);
  EXPECT_EQ(settings->IsChanged(), 0);
  // Renderers ask through the library's interface.
  WysiwygIF* asInterface = settings;
  EXPECT_EQ(asInterface->GetFlags(), 15);
}

// In custom mode the speed is 8 plus 1 for width and fill, 2 for pattern and 4 for text, so text
// only gives 12. Off gives 8 and on gives 15, whatever the details.
TEST_F(WysiwygTest, ModesAndDetailsGiveTheLevelAndSpeed) {
  using Step = std::function<void(TYRNWysiwyg*)>;
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int level, mode, speed;
  };
  auto mode = [](int m) { return Step([m](TYRNWysiwyg* w) { w->SetMode(m); }); };
  auto widthFill = [](int on) { return Step([on](TYRNWysiwyg* w) { w->SetWidthFill(on); }); };
  auto pattern = [](int on) { return Step([on](TYRNWysiwyg* w) { w->SetPattern(on); }); };
  const std::vector<Case> cases = {
      {"custom keeps all three details", {mode(2)}, 28, 2, 15},
      {"custom with text only", {mode(2), widthFill(0), pattern(0)}, 16, 2, 12},
      {"custom with width and fill only", {mode(2), pattern(0), Step([](TYRNWysiwyg* w) { w->SetText(0); })}, 4, 2, 9},
      {"off", {mode(1)}, 29, 1, 8},
      {"off whatever the details", {mode(1), widthFill(0), pattern(0)}, 17, 1, 8},
      {"off then on keeps the details", {mode(1), mode(0)}, 30, 0, 15},
      {"custom then on only adds the mode bit", {mode(2), pattern(0), mode(0)}, 22, 0, 15},
      {"custom then off", {mode(2), mode(1)}, 29, 1, 8},
      {"details never change the mode", {widthFill(0)}, 26, 0, 15},
      {"an unknown mode is ignored", {mode(7)}, 30, 0, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh settings for each case, outside any project, so the steps start from level 30.
    TYRNOwned<TYRNWysiwyg> settings(new TYRNWysiwyg(nullptr, "Free"));
    for (const Step& step : c.steps) step(settings.get());
    EXPECT_EQ(settings->GetLevel(), c.level);
    EXPECT_EQ(settings->GetMode(), c.mode);
    EXPECT_EQ(settings->GetSpeed(), c.speed);
  }
}

// Setting a value already held is no change. Once set, the mark stays even when the value returns
// to what it was.
TEST_F(WysiwygTest, OnlyRealChangesMarkTheSettingsChanged) {
  TYRNWysiwyg* settings = Settings();
  settings->SetWidthFill(1);
  settings->SetMode(TYRNWysiwyg::ModeOn);
  settings->SetScaleMode(0);
  EXPECT_EQ(settings->IsChanged(), 0);
  settings->SetScaleMode(1);
  EXPECT_EQ(settings->IsChanged(), 1);
  settings->SetScaleMode(0);
  EXPECT_EQ(settings->IsChanged(), 1);
}

TEST_F(WysiwygTest, NotifyReachesOnlyTheCurrentProjectAfterAChange) {
  ModelEventLog onCurrent, other;
  onCurrent.Watch(current, JWysiwygModifiedEvent::Code);
  // Made without an application, so this project never becomes the current one.
  TYRNOwned<TYRNProject> otherProject(new TYRNProject(nullptr, "Other"));
  other.Watch(otherProject.get(), JWysiwygModifiedEvent::Code);

  Settings()->NotifyIfChanged();
  EXPECT_EQ(onCurrent.Count(JWysiwygModifiedEvent::Code), 0);

  TYRNWysiwyg* foreign = otherProject->GetWysiwyg();
  foreign->SetMode(TYRNWysiwyg::ModeOff);
  foreign->NotifyIfChanged();
  Pump();
  EXPECT_EQ(other.Count(JWysiwygModifiedEvent::Code), 0);

  Settings()->SetMode(TYRNWysiwyg::ModeOff);
  Settings()->NotifyIfChanged();
  Settings()->NotifyIfChanged();
  Pump();
  // Notifying does not clear the changed mark, so two calls send two events. The total also proves
  // that the call made before any change queued nothing.
  EXPECT_EQ(onCurrent.Count(JWysiwygModifiedEvent::Code), 2);
  EXPECT_EQ(Settings()->IsChanged(), 1);
}

TEST_F(WysiwygTest, TheProjectKeepsOneSettingsObject) {
  TYRNWysiwyg* settings = Settings();
  EXPECT_EQ(GetProjectWysiwyg(current), settings);
  // A null project stands for the current one; at the end of the test there is none, and the
  // answer is null.
  EXPECT_EQ(GetProjectWysiwyg(nullptr), settings);
  EXPECT_EQ(current->GetWysiwyg(), settings);

  // Gone settings are not kept: the next use makes fresh ones.
  delete static_cast<WysiwygIF*>(settings);
  TYRNWysiwyg* fresh = current->GetWysiwyg();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(current->GetNamedChild("Wysiwyg"), fresh);
  EXPECT_EQ(fresh->GetLevel(), 30);

  app->SetProject(nullptr);
  EXPECT_EQ(GetProjectWysiwyg(nullptr), nullptr);
}

TEST_F(WysiwygTest, SavedSettingsComeBackAndMissingKeysKeepTheDefaults) {
  TYRNWysiwyg* settings = Settings();
  settings->SetMode(TYRNWysiwyg::ModeCustom);
  settings->SetText(0);
  settings->SetScaleMode(1);
  PTNSubTree saved("Wysiwyg");
  ASSERT_EQ(settings->Serialize(&saved), 1);
  // Custom without text: 4 + 8 = 12, with no mode bit.
  EXPECT_EQ(saved.GetChildAsInteger("WysiwygLevel"), 12);
  EXPECT_EQ(saved.GetChildAsBool("WysiwygScaleMode"), 1);

  TYRNOwned<TYRNProject> restored(new TYRNProject(nullptr, "Restored"));
  TYRNObject* made = TYRNWysiwyg::CreateFromTree(restored.get(), "Wysiwyg", &saved);
  ASSERT_NE(made, nullptr);
  // The restored object is already the project's own, so asking for the settings does not make a
  // second one.
  EXPECT_EQ(restored->GetWysiwyg(), made);
  EXPECT_EQ(restored->GetWysiwyg()->GetLevel(), 12);
  EXPECT_EQ(restored->GetWysiwyg()->GetScaleMode(), 1);
  // Loading is not a change, although the values differ from the defaults.
  EXPECT_EQ(restored->GetWysiwyg()->IsChanged(), 0);

  PTNSubTree levelOnly("Wysiwyg");
  // 17 is off (1) with text only (16). The scale mode has no key here and stays 0.
  levelOnly.AddChild(new PTNInteger("WysiwygLevel", 17));
  TYRNOwned<TYRNProject> older(new TYRNProject(nullptr, "Older"));
  ASSERT_NE(TYRNWysiwyg::CreateFromTree(older.get(), "Wysiwyg", &levelOnly), nullptr);
  EXPECT_EQ(older->GetWysiwyg()->GetLevel(), 17);
  EXPECT_EQ(older->GetWysiwyg()->GetScaleMode(), 0);
}

// A null tree is refused with 0 or null. The failed creation must not stay behind as a named
// child, or the project would later hand it out instead of making fresh settings.
TEST_F(WysiwygTest, ARefusedTreeLeavesNoSettingsBehind) {
  EXPECT_EQ(Settings()->Serialize(nullptr), 0);
  EXPECT_EQ(Settings()->Deserialize(nullptr), 0);
  TYRNOwned<TYRNProject> project(new TYRNProject(nullptr, "Restored"));
  EXPECT_EQ(TYRNWysiwyg::CreateFromTree(project.get(), "Wysiwyg", nullptr), nullptr);
  EXPECT_EQ(project->GetNamedChild("Wysiwyg"), nullptr);
  TYRNWysiwyg* made = project->GetWysiwyg();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(project->GetNamedChild("Wysiwyg"), made);
}

}  // namespace

}  // namespace wysiwyg_test
