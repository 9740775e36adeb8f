/*
 * Checks how join and split commands pick an edit mode and how symbol set commands reach their
 * hooks. One test calls JoinSplitMode directly over a table of layer types. The other starts the
 * program in a fresh process, installs a hook table whose lambdas read and record state in
 * namespace-level variables, runs actions by name through Invoke, and then compares what was
 * recorded.
 */
#include "cv/editcommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "cv/cvbase/actionregistry.h"
#include "cv/cvbase/maprgblayer.h"
#include "cv/cvbase/project.h"
#include "cv/cvbase/rst.h"
#include "cv/viewercommands.h"
#include "programstart.h"
#include "testsupport.h"

namespace editcommands_test {

namespace {

TEST(EditCommands, JoinAndSplitTakeThePolygonVariantByLayerTypeAndClosure) {
  // Null means no mode exists. Closure matters for type 0: types 2 and 4 take the polygon variant
  // even with closed 0, while type 1 stays plain with closed 1.
  struct Case {
    int type, closed;
    const char* join;
    const char* split;
  } const cases[] = {{0, 0, "PEDJoin", "PEDSplit"},
                     {0, 1, "PEDJoinPolygon", "PEDSplitPolygon"},
                     {2, 0, "PEDJoinPolygon", "PEDSplitPolygon"},
                     {4, 0, "PEDJoinPolygon", "PEDSplitPolygon"},
                     {1, 1, "PEDJoin", "PEDSplit"},
                     {6, 0, "PEDJoin", "PEDSplit"},
                     {3, 0, nullptr, nullptr},
                     {-1, 0, nullptr, nullptr}};
  for (const Case& c : cases) {
    const char* join = JoinSplitMode(0, c.type, c.closed);
    const char* split = JoinSplitMode(1, c.type, c.closed);
    // Null becomes an empty string first, because building a std::string from a null pointer is
    // undefined.
    EXPECT_EQ(join ? std::string(join) : "", c.join ? std::string(c.join) : "") << c.type << " " << c.closed;
    EXPECT_EQ(split ? std::string(split) : "", c.split ? std::string(c.split) : "") << c.type << " " << c.closed;
  }
}

std::vector<std::string> gModes;
std::vector<int> gUnlinked;
int gNewSymbols = 0;
int gEditedType = 0, gEditedClosed = 0;

// Owns the nodes in values and frees them after the call, along with the result. An unknown name
// fails the assertion, which returns from this helper but not from the calling test.
void Invoke(const char* name, TYRNObject* target = nullptr, std::vector<VORNNode*> values = {}) {
  TYRNAction* action = FindAction(name);
  ASSERT_NE(action, nullptr) << name;
  FreeValueNode(action->Invoke(target, static_cast<int>(values.size()), values.data()));
  for (VORNNode* value : values) FreeValueNode(value);
}

TEST(EditCommands, ModesAndSymbolSetsInTheStartedProgram) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    TYRNMapRGBLayer* layer = programstart::StartOnNewImage(dir, 8, 8, 3);
    ASSERT_NE(layer, nullptr);

    TYRNEditToolHooks hooks{};
    // Static, so the captureless lambda below can return its address.
    static int tool;
    hooks.currentTool = [](TYRNViewWindow*) -> void* { return &tool; };
    hooks.editedLayerType = [](TYRNViewWindow*) { return gEditedType; };
    hooks.editedShapeClosed = [](TYRNViewWindow*) { return gEditedClosed; };
    hooks.installMode = [](TYRNViewWindow*, const char* name) { gModes.push_back(name); };
    hooks.unlinkSymbolSet = [](TYRNObject*, int index) { gUnlinked.push_back(index); };
    hooks.newSymbol = [](TYRNObject*) { ++gNewSymbols; };
    const TYRNEditToolHooks* former = TYRNSetEditToolHooks(&hooks);

    // The join mode of each tool is its own instance.
    char bound[64];
    std::snprintf(bound, sizeof bound, "PEDJoin-%p", static_cast<void*>(&tool));
    Invoke("VETJoin");
    gEditedClosed = 1;
    Invoke("VETJoin");
    // Type 3 has no join mode, so this third call must leave gModes at two entries.
    gEditedType = 3;
    Invoke("VETJoin");
    ASSERT_EQ(gModes.size(), 2u) << "a layer type without a join mode installed one";
    EXPECT_EQ(gModes[0], bound);
    // "PEDJoin" has 7 characters, so bound + 7 is the "-" and pointer suffix shared by both mode
    // names.
    EXPECT_EQ(gModes[1], std::string("PEDJoinPolygon") + (bound + 7));

    // Symbol sets: the number is truncated, a missing one does nothing,
    // and only a style table is acted on.
    RST* table = new RST(1, "Styles", 0);
    Invoke("UnlinkSymbolDatasetByIndex", table, {NewNumberValue(2.7)});
    Invoke("UnlinkSymbolDatasetByIndex", table);
    EXPECT_EQ(gUnlinked, std::vector<int>{2});
    Invoke("CreateSymbolDataset", layer);
    EXPECT_EQ(gNewSymbols, 0);
    Invoke("CreateSymbolDataset", table);
    EXPECT_EQ(gNewSymbols, 1);
    table->DestroyNow();
    // hooks is local to this lambda, so the former table goes back before it leaves scope.
    TYRNSetEditToolHooks(former);
  });
}

}  // namespace

}  // namespace editcommands_test
