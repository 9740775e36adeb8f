#include "cv/styles/symeditactions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/render/objects/tyrnregistry.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/layoutguide.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewercommands.h"
#include "programstart.h"
#include "testsupport.h"

namespace symeditactions_test {
namespace {

std::vector<std::string> gRuns;

// A symbol editor panel and a symbol editor window as the actions see them.
class StandInEditor : public TYRNObject {
 public:
  StandInEditor() : TYRNObject(nullptr, "Editor") { mcRegisterTYRNClass("SYMEdit", "TYRNObject", nullptr); }
  const char* GetClassName() const override { return "SYMEdit"; }
};
class StandInView : public TYRNObject {
 public:
  explicit StandInView(TYRNObject* editor) : TYRNObject(nullptr, "View"), editor(editor) {
    mcRegisterTYRNClass("TYRNSYMView", "TYRNObject", nullptr);
  }
  const char* GetClassName() const override { return "TYRNSYMView"; }
  TYRNObject* editor;
};

const SYMEditActionHooks kRecording = {
    [](TYRNObject* editor, int operation) {
      gRuns.push_back(std::string(editor->GetNameRef()) + " " + std::to_string(operation));
    },
    [](TYRNObject* view) { return static_cast<StandInView*>(view)->editor; },
    [](TYRNObject* view) { gRuns.push_back(std::string("redraw ") + view->GetNameRef()); },
};

void InvokeAction(const char* name, TYRNObject* target) {
  TYRNAction* action = FindAction(name);
  ASSERT_NE(action, nullptr) << name;
  FreeValueNode(action->Invoke(target, 0, nullptr));
}

// In the started program: without a symbol editor window an action with
// no target does nothing; a panel or a window target runs the operation on
// the panel; the representation-code aliases run the set-up without a
// target; the guide toggles back with a second invocation.
TEST(SymbolEditorActions, DispatchAliasesAndTheGuide) {
  IN_FRESH_PROCESS([] {
    TempDir* dir = new TempDir();  // the program keeps its files for the process
    ASSERT_NE(programstart::StartOnNewImage(*dir, 20, 10, 1), nullptr);
    SYMSetEditActionHooks(&kRecording);
    EXPECT_EQ(GetActiveSymbolView(), nullptr);
    InvokeAction("SymbolEditorSave", nullptr);
    InvokeAction("SymbolEditorRedraw", nullptr);
    InvokeAction("SymbolEditorChangeRepCode", nullptr);
    EXPECT_TRUE(gRuns.empty()) << gRuns[0];

    StandInEditor* editor = new StandInEditor();
    StandInView* view = new StandInView(editor);
    InvokeAction("SymbolEditorSave", editor);
    InvokeAction("SymbolEditorDelete", view);
    InvokeAction("SymbolEditorAttributes", ViewerCurrentMap());
    InvokeAction("SymbolEditorRedraw", view);
    EXPECT_EQ(gRuns, (std::vector<std::string>{"Editor " + std::to_string(kSYMEditSave),
                                               "Editor " + std::to_string(kSYMEditDelete), "redraw View"}));

    TYRNMap* map = ViewerCurrentMap();
    ASSERT_NE(map, nullptr);
    const int shown = IsLayoutGuideShown(map);
    InvokeAction("SymbolEditorShowGuide", nullptr);
    EXPECT_EQ(IsLayoutGuideShown(map), !shown);
    InvokeAction("SymbolEditorShowGuide", nullptr);
    EXPECT_EQ(IsLayoutGuideShown(map), shown);
    SYMSetEditActionHooks(nullptr);
    view->DestroyNow();
    editor->DestroyNow();
  });
}

}  // namespace
}  // namespace symeditactions_test
