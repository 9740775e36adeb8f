/*
 * Checks the records that hold old values for undo, and then their replay through an owner. The
 * first cases pin each record's accounted size and class name, that it copies what it is given,
 * and how lists, burn limits and growing sequences behave. The replay cases use Probe, whose
 * setters record the old value before changing it and which replays a delta by calling those same
 * setters, so an undo records what the redo needs. The DeltaReplay fixture supplies the undo
 * manager and a root object, and at the end of each case checks that the memory account is back
 * where it began.
 */
#include "cv/mapmodel/deltas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/mat3d.h"
#include "base/gdb/vector/undoshapesets.h"
#include "base/render/objects/tyrnregistry.h"

namespace deltas_test {

namespace {

// ---- the records ----

// A layer record with a string, a counted-list and a double field.
struct FieldLayer {
  FieldLayer() {
    // The record is zeroed before the first field is added, so that the field count and array
    // pointer start from nothing.
    std::memset(&layer, 0, sizeof layer);
    const struct {
      const char* name;
      int type;
    } fields[] = {{"Name", GDB_FIELD_STRING}, {"Parts", GDB_FIELD_COUNTED_INT}, {"Height", GDB_FIELD_DOUBLE}};
    for (const auto& f : fields) {
      GDBDefn* defn = GDBAddFieldDefn(&layer);
      // The name is allocated with strdup because the destructor releases it with free.
      defn->pszName = strdup(f.name);
      defn->nType = f.type;
    }
  }
  ~FieldLayer() {
    for (int i = 0; i < layer.nFields; ++i) std::free(layer.pasFieldDefn[i].pszName);
    std::free(layer.pasFieldDefn);
  }
  GDBLayer_t layer;
};

TEST(DeltaRecords, SizesAndClassNames) {
  FieldLayer fields;
  GDBField text;
  text.s = const_cast<char*>("abcd");
  // The first element of a counted list is its length: 3 is followed by three values, so the list
  // takes four integers, 16 bytes.
  int32_t list[] = {3, 7, 8, 9};
  GDBField parts;
  parts.l = list;
  GDBField height;
  height.d = 2.5;
  GDBVertex vertices[3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
  GDBField record[3] = {text, parts, height};
  GDBShape shape{vertices, 3, record};
  GDBShape bareShape{vertices, 3, nullptr};
  int32_t ids[] = {4, 5, 6};
  auto lists = std::make_unique<DeltaShapeLists>();
  lists->AddIdList(ids, 3, 11);
  lists->AddIdList(ids, 2, 12);
  Mat3D matrix;
  const double anchor[3] = {1, 2, 0};
  auto withMatrix = std::make_unique<DeltaShapeLists>(&matrix, 1, anchor, 0.5);
  withMatrix->AddIdList(ids, 1, 11);
  GDBUndoShapeSet* set = GDBUndoShapeSetAlloc();

  struct Case {
    const char* what;
    std::unique_ptr<Delta> delta;
    int64_t size;
    const char* name;
  };
  // Sizes follow the content. "Roads" takes 5 characters and a terminator, 6, and a null string
  // still 1. Three vertices take 3 * 24 = 72 bytes and three field values 3 * 8 = 24. The burn is
  // (1600 + 4) * 3 + 48 = 4860, and the two id lists with 3 and 2 ids add 4 * 5. A field index
  // beyond the layer's three fields adds nothing to the 48.
  Case cases[] = {
      {"bare", std::make_unique<Delta>(), 20, "Delta"},
      {"string", std::make_unique<DeltaString>("Roads"), 6, "DeltaString"},
      {"null string", std::make_unique<DeltaString>(nullptr), 1, "DeltaString"},
      {"shape text", std::make_unique<DeltaGDBText>(9, "abc"), 8, "DeltaGDBText"},
      {"angle", std::make_unique<DeltaGDBAngle>(9, 45.0), 13, "DeltaGDBAngle"},
      {"integer", std::make_unique<DeltaInteger>(7), 4, "DeltaInteger"},
      {"flag", std::make_unique<DeltaTBool>(1), 4, "DeltaTBool"},
      {"double", std::make_unique<DeltaDouble>(1.5), 8, "DeltaDouble"},
      {"position", std::make_unique<DeltaXYPosition>(1, 2), 16, "DeltaXYPosition"},
      {"range", std::make_unique<DeltaXYRange>(1, 2, 3, 4), 32, "DeltaXYRange"},
      {"symbol", std::make_unique<DeltaSymbol>(3, "Circle with a long name"), 8, "DeltaSymbol"},
      {"null shape", std::make_unique<DeltaGDBShape>(nullptr, 5, &fields.layer), 40, "DeltaGDBShape"},
      {"shape with fields", std::make_unique<DeltaGDBShape>(&shape, 5, &fields.layer), 40 + 12 + 72 + 24,
       "DeltaGDBShape"},
      {"shape without values", std::make_unique<DeltaGDBShape>(&bareShape, 5, &fields.layer), 40 + 12 + 72,
       "DeltaGDBShape"},
      {"vertex list", std::make_unique<DeltaGDBShape>(vertices, 3, 5), 40 + 12 + 72, "DeltaGDBShape"},
      {"empty vertex list", std::make_unique<DeltaGDBShape>(vertices, 0, 5), 40 + 12, "DeltaGDBShape"},
      {"string field", std::make_unique<DeltaGDBField>(5, 0, &text, &fields.layer), 48 + 5, "DeltaGDBField"},
      {"list field", std::make_unique<DeltaGDBField>(5, 1, &parts, &fields.layer), 52 + 12, "DeltaGDBField"},
      {"double field", std::make_unique<DeltaGDBField>(5, 2, &height, &fields.layer), 48, "DeltaGDBField"},
      {"field beyond the layer", std::make_unique<DeltaGDBField>(5, 9, &text, &fields.layer), 48, "DeltaGDBField"},
      {"burn", std::make_unique<DeltaBurn>(XOMRect(0, 0, 10, 20), 3), (10 * 20 * 8 + 4) * 3 + 48, "DeltaBurn"},
      {"shape lists", std::move(lists), 272 + 4 * 5, "Delta"},
      {"shape lists with a matrix", std::move(withMatrix), 272 + 4, "Delta"},
      {"group", std::make_unique<DeltaGroupUngroup>(&fields.layer, 2), 272, "Delta"},
      {"empty undo set", std::make_unique<DeltaGDBUndoShapeSet>(set), 40, "DeltaGDBUndoShapeSet"},
      {"layer without a set", std::make_unique<DeltaLayerUndoInfo>(&fields.layer), 40, "DeltaLayerUndoInfo"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.delta->GetMemSize(), c.size) << c.what;
    EXPECT_STREQ(c.delta->GetClassName(), c.name) << c.what;
  }
  GDBUndoShapeSetFree(set);

  // The saved values are copies: the caller's may change or go.
  auto* field = static_cast<DeltaGDBField*>(cases[16].delta.get());
  EXPECT_NE(field->GetValue()->s, text.s);
  EXPECT_STREQ(field->GetValue()->s, "abcd");
  EXPECT_EQ(field->GetFieldType(), GDB_FIELD_STRING);
  auto* copied = static_cast<DeltaGDBShape*>(cases[12].delta.get());
  EXPECT_NE(copied->GetShape()->pasRecord[1].l, list);
  // Element 3 is the last value of the list, so this shows that the copy covers the length and all
  // three values.
  EXPECT_EQ(copied->GetShape()->pasRecord[1].l[3], 9);
  EXPECT_DOUBLE_EQ(copied->GetShape()->pasVertices[1].y, 1.0);
}

// Two lists under key 7 are both kept, but a search answers with the first. An empty list is
// stored as well, so a count of 0 for key 8 means an empty list and -1 for key 9 means no list.
TEST(DeltaRecords, ShapeListsFindTheFirstListOfAKey) {
  int32_t first[] = {1, 2};
  int32_t second[] = {3};
  DeltaShapeLists lists;
  lists.AddIdList(first, 2, 7);
  lists.AddIdList(second, 1, 7);
  lists.AddIdList(nullptr, 0, 8);
  first[0] = 99;
  ASSERT_NE(lists.FindIdList(7), nullptr);
  EXPECT_EQ(lists.FindIdList(7)[0], 1) << "the list holds a copy";
  EXPECT_EQ(lists.FindIdCount(7), 2);
  EXPECT_EQ(lists.FindIdCount(8), 0);
  EXPECT_EQ(lists.FindIdList(9), nullptr);
  EXPECT_EQ(lists.FindIdCount(9), -1);
  EXPECT_EQ(lists.GetIdListCount(), 3);
}

// The size tested is bands * width * height * 8 bytes: 3 * 1000 * 1100 * 8 is refused and 1 * 3276
// * 1000 * 8 accepted, so the limit lies between them. 65536 * 65536 would wrap to 0 in 32 bits
// and look small, and zero bands are refused too.
TEST(DeltaRecords, BurnsBeyondTheLimitAreNotRecordable) {
  EXPECT_EQ(DeltaBurn::IsRecordable(3, 1000, 1100), 0) << "26,400,000 bytes";
  EXPECT_EQ(DeltaBurn::IsRecordable(1, 1000, 1100), 1);
  EXPECT_EQ(DeltaBurn::IsRecordable(1, 3276, 1000), 1) << "26,208,000 bytes";
  EXPECT_EQ(DeltaBurn::IsRecordable(1, 65536, 65536), 0) << "no overflow";
  EXPECT_EQ(DeltaBurn::IsRecordable(0, 10, 10), 0);
  DeltaBurn burn(XOMRect(5, 6, 4, 2), 2);
  // The 4 by 2 rectangle has 8 cells, so 7 is the last. Writing it in one buffer leaves the other
  // at its initial zero.
  burn.GetBuffer(1)[7] = 3.0;
  EXPECT_EQ(burn.GetBuffer(0)[7], 0.0);
  EXPECT_EQ(burn.GetRect().x, 5);
}

// Sixty entries need three enlargements, by 14, 19 and 27 places, each larger than the one before.
// The accounted size is 24 plus 4 for each DeltaInteger and does not depend on the spare capacity.
TEST(DeltaRecords, LayerSequencesGrowGeometrically) {
  LayerUndoState state(nullptr);
  std::vector<int> capacities;
  for (int i = 0; i < 60; ++i) {
    state.sequence.Append(i, new DeltaInteger(i));
    if (capacities.empty() || capacities.back() != state.sequence.capacity)
      capacities.push_back(state.sequence.capacity);
  }
  EXPECT_EQ(capacities, (std::vector<int>{10, 24, 43, 70}));
  EXPECT_EQ(state.sequence.count, 60);
  EXPECT_EQ(state.AccountedMemSize(), 24 + 60 * 4);
  EXPECT_EQ(state.sequence.entries[59]->kind, 59);
}

// ---- replay through an owner ----

// An undoable object with two properties, recorded as the map model's
// owners record theirs: kind 1 a double, kind 2 a text.
class Probe : public DeltaStepOwner<TYRNUndo> {
 public:
  Probe(TYRNObject* parent, const char* name, int marksItself)
      : DeltaStepOwner<TYRNUndo>(parent, name), marksItself(marksItself) {
    mcRegisterTYRNClass("Probe", "TYRNUndo", nullptr);
    EnableUndo(1);
  }
  // The stack is emptied here while CountsDeltas still answers for Probe; once a base destructor
  // runs, the virtual call no longer reaches this class.
  ~Probe() override {
    if (countDeltas) CleanupUndoStack();
  }
  const char* GetClassName() const override { return "Probe"; }

  // The delta is made from the old value, so it must be added before the assignment. A change
  // below 1e-9 counts as none and records nothing.
  void SetValue(double to) {
    if (std::fabs(to - value) < 1e-9) return;
    AddDelta(1, new DeltaDouble(value));
    value = to;
  }
  void SetText(const char* to) {
    if (text == to) return;
    AddDelta(2, new DeltaString(text.c_str()));
    text = to;
  }
  // An owner that marks itself does so before each delta, so that there is a step to append to.
  // Repeated marks within one manager step still share a single step on the object.
  void AddDelta(int kind, Delta* delta) {
    if (marksItself) UndoMark();
    AppendDelta(kind, delta);
  }
  DeltaStep* Current() const { return static_cast<DeltaStep*>(Peek()); }

  double value = 0;
  std::string text = "start";
  std::vector<std::string> replayed;
  int countDeltas = 0;

 protected:
  // Replay goes through the setters on purpose: each records the value it replaces, and those
  // records form the step for the opposite direction.
  void ReplayDelta(int kind, const Delta& delta) override {
    replayed.push_back(std::to_string(kind));
    if (kind == 1) SetValue(static_cast<const DeltaDouble&>(delta).GetValue());
    if (kind == 2) SetText(static_cast<const DeltaString&>(delta).GetString());
  }
  void ReplayMissingDelta(int kind) override { replayed.push_back("missing " + std::to_string(kind)); }
  int CountsDeltas() const override { return countDeltas; }

 private:
  int marksItself;
};

class DeltaReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    // The limit and the quota below are set far above what the cases record, so that memory limits
    // play no part in the results.
    savedLimit = TYRNMemoryManager::SetTotalMemLimit(int64_t{1} << 62, 1);
    TYRNUndoManager::SetCurrent("DeltaReplay");
    manager = TYRNUndoManager::Get();
    // The qualified name calls the base class's version of the function, whatever the manager's
    // own class declares.
    manager->TYRNMemoryManager::SetMemQuota(int64_t{1} << 40);
    startUsed = manager->GetMemUsed();
    root = new TYRNObject(nullptr, "DeltaRoot");
  }
  void TearDown() override {
    // The root goes before the account is read, so that steps still held by probes under it have
    // been given back by then.
    root->DestroyNow();
    EXPECT_EQ(manager->GetMemUsed(), startUsed) << "every step gives back what it took";
    manager->DestroyNow();
    TYRNMemoryManager::SetTotalMemLimit(savedLimit, 1);
  }
  int64_t savedLimit = 0;
  int64_t startUsed = 0;
  TYRNUndoManager* manager = nullptr;
  TYRNObject* root = nullptr;
};

// The step holds the old values 0, 1 and "start". Undo replays them backwards and meanwhile
// records "second", 2 and 1; redo replays those backwards as 1, 2 and "second", hence the kinds 1,
// 1, 2.
TEST_F(DeltaReplay, UndoEndsBeforeTheFirstChangeAndRedoReplaysTheOpposite) {
  for (int marksItself : {0, 1}) {
    SCOPED_TRACE(marksItself ? "the owner marks" : "the caller marks");
    Probe* probe = new Probe(root, "Probe", marksItself);
    manager->StartNewUndoStep("@Edit:Edit");
    probe->UndoMark();
    probe->SetValue(1);
    probe->SetValue(2);
    probe->SetText("second");
    ASSERT_NE(probe->Current(), nullptr);
    EXPECT_EQ(probe->Current()->count, 3);

    EXPECT_EQ(manager->Undo(), 1);
    EXPECT_EQ(probe->value, 0);
    EXPECT_EQ(probe->text, "start");
    EXPECT_EQ(probe->replayed, (std::vector<std::string>{"2", "1", "1"})) << "newest first";
    // The redo step holds the opposite deltas, in reverse order.
    probe->replayed.clear();
    EXPECT_EQ(manager->Redo(), 1);
    EXPECT_EQ(probe->value, 2);
    EXPECT_EQ(probe->text, "second");
    EXPECT_EQ(probe->replayed, (std::vector<std::string>{"1", "1", "2"}));
    // The redo left a step for the next undo.
    EXPECT_EQ(manager->CanUndo(), 1);
    EXPECT_EQ(manager->Undo(), 1);
    EXPECT_EQ(probe->value, 0);
    EXPECT_EQ(manager->Redo(), 1);
    EXPECT_EQ(probe->value, 2);
    probe->DestroyNow();
  }
}

TEST_F(DeltaReplay, UnchangedValuesAndMissingStepsRecordNothing) {
  Probe* probe = new Probe(root, "Probe", 0);
  // No step on the object: the delta goes at once, the change still happens.
  probe->SetValue(4);
  EXPECT_EQ(probe->value, 4);
  EXPECT_EQ(probe->Current(), nullptr);

  manager->StartNewUndoStep("@Edit:Edit");
  probe->UndoMark();
  probe->SetValue(4);
  // The difference of 1e-10 is below the setter's tolerance, so the value stays exactly 4 and the
  // step stays empty.
  probe->SetValue(4 + 1e-10);
  probe->SetText("start");
  EXPECT_EQ(probe->Current()->count, 0);
  EXPECT_EQ(probe->value, 4);

  // An entry without a delta reaches the owner as such.
  probe->Current()->Append(16, nullptr);
  manager->Undo();
  EXPECT_EQ(probe->replayed, std::vector<std::string>{"missing 16"});

  // With undo off the setter changes the value and keeps no record.
  probe->EnableUndo(0);
  probe->SetValue(5);
  EXPECT_EQ(probe->value, 5);
}

TEST_F(DeltaReplay, CountedDeltasBalanceTheUndoAccount) {
  Probe* probe = new Probe(root, "Probe", 1);
  // Counting is switched on before the first delta, so that whatever is later given back has also
  // been charged.
  probe->countDeltas = 1;
  manager->StartNewUndoStep("@Edit:Edit");
  probe->SetValue(1);
  probe->SetText("twelve chars");
  // The deltas charge for the old values: 8 for the double and 6 for "start" with its terminator.
  // The length of the new text does not matter.
  EXPECT_EQ(manager->GetMemUsed() - startUsed, DeltaStep::kAccountedSize + 8 + 6);
  manager->StartNewUndoStep("@Edit:Edit");
  probe->SetValue(3);
  manager->Undo();
  manager->Undo();
  manager->Redo();
  EXPECT_EQ(probe->value, 1);
  // The remaining steps go with the object; TearDown checks the account.
}

}  // namespace

}  // namespace deltas_test
