/*
 * Records edits on a fake vector layer, checks the undo entries they leave, then replays those
 * entries backwards and forwards. While recording is on, the layer points at its set through
 * psUndoShapeSet, and the tests read that set's parallel arrays. A set that must outlive the
 * recording is copied before the stop, because stopping clears the layer's pointer. The last test
 * leaves undo aside and copies shapes into a new in-memory layer, then once more into that same
 * layer.
 */
#include "base/gdb/vector/undoshapesets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../topo/topofakes.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorhooks.h"
#include "base/gdb/vector/vectortransfer.h"
#include "base/low/vocabulary.h"
#include "memoryfixture.h"

namespace undoshapesets_test {

using namespace topofakes;

namespace {

class UndoShapeSetTest : public TopoTest {
 protected:
  void SetUp() override {
    TopoTest::SetUp();
    fp = Open("VEC:undo");
    layer = GDBGetLayer(fp, 1);
    // Goes straight into the driver's map before recording starts, so shape 7 with Value 70 is the
    // earlier state to return to and makes no entry itself.
    Seed(layer, 7, {{1, 1, 0}}, 70);
  }
  struct Entry {
    int kind, id;
    bool snapshot;
  };
  static std::vector<Entry> Entries(const GDBUndoShapeSet* set) {
    std::vector<Entry> out;
    for (int i = 0; i < set->nCount; ++i)
      out.push_back({set->panKinds[i], set->panIds[i], set->papSnapshots[i] != nullptr});
    return out;
  }
  int Value(int id) { return static_cast<int>(GDBGetValue(layer, id, GDBGetFieldIndex(layer, "Value"))); }
  // Edits a copy: the change reaches the layer only through GDBSetShape, and the copy is freed
  // here afterwards. The id must exist, since the result is used without a null test.
  void SetValue(int id, int value) {
    GDBShape* s = GDBGetShape(layer, id);
    s->pasRecord[GDBGetFieldIndex(layer, "Value")].i = value;
    GDBSetShape(layer, id, s);
    GDBShapeFree(layer, s);
  }
  FILE* fp = nullptr;
  GDBLayer_t* layer = nullptr;
};

}  // namespace

TEST_F(UndoShapeSetTest, RepeatedChangesOfOneShapeMerge) {
  GDBStartRecordingUndoInfo(layer);
  GDBUndoShapeSet* set = layer->psUndoShapeSet;
  ASSERT_NE(set, nullptr);

  int created = GDBCreateShape(layer, 20);
  SetValue(created, 5);  // create then modify: still one created entry
  SetValue(7, 71);       // modify then delete: one deleted entry, the first snapshot
  GDBDeleteShape(layer, 7);
  GDBDeleteShape(layer, created);  // created then deleted: a second entry
  std::vector<Entry> e = Entries(set);
  ASSERT_EQ(3u, e.size());
  EXPECT_EQ(GDB_UNDO_CREATED, e[0].kind);
  EXPECT_FALSE(e[0].snapshot);
  EXPECT_EQ(GDB_UNDO_DELETED, e[1].kind);
  EXPECT_EQ(7, e[1].id);
  // 70 and not 71: the snapshot dates from before the first change, and the later delete turned
  // the entry from modified to deleted without taking a new one.
  EXPECT_EQ(70, set->papSnapshots[1]->pasRecord[GDBGetFieldIndex(layer, "Value")].i);
  EXPECT_EQ(GDB_UNDO_DELETED, e[2].kind);
  EXPECT_EQ(created, e[2].id);

  // Deleted then created again: two entries for one id.
  GDBUndoShapeSet* other = GDBUndoShapeSetAlloc();
  // Swapping in an empty set by hand restarts the count at zero. Seed below bypasses recording, so
  // only the delete and the create of shape 9 show up.
  layer->psUndoShapeSet = other;
  Seed(layer, 9, {{2, 2, 0}});
  GDBDeleteShape(layer, 9);
  GDBCreateShape(layer, 9);
  e = Entries(other);
  ASSERT_EQ(2u, e.size());
  EXPECT_EQ(GDB_UNDO_DELETED, e[0].kind);
  EXPECT_EQ(GDB_UNDO_CREATED, e[1].kind);
  // The first set goes back before the other is freed, so the layer keeps no pointer to released
  // memory and the stop acts on the set that recording began with.
  layer->psUndoShapeSet = set;
  GDBUndoShapeSetFree(other);
  GDBStopRecordingUndoInfo(layer);
  EXPECT_EQ(nullptr, layer->psUndoShapeSet);
}

TEST_F(UndoShapeSetTest, UndoAndItsRedoRestoreEachOther) {
  GDBStartRecordingUndoInfo(layer);
  int created = GDBCreateShape(layer, 5);
  ASSERT_EQ(5, created);
  SetValue(5, 50);
  SetValue(7, 77);
  GDBUndoShapeSet* undo = GDBUndoShapeSetCopy(layer->psUndoShapeSet);
  GDBStopRecordingUndoInfo(layer);

  // Must come before the undo runs, while shape 5 still exists: undoing its creation removes it,
  // so the redo entry needs a snapshot to bring it back.
  GDBUndoShapeSet* redo = GDBGetRedoInfo(undo);
  std::vector<Entry> r = Entries(redo);
  ASSERT_EQ(2u, r.size());
  EXPECT_EQ(GDB_UNDO_DELETED, r[0].kind);
  EXPECT_TRUE(r[0].snapshot);
  EXPECT_EQ(GDB_UNDO_MODIFIED, r[1].kind);

  GDBProcessUndoInfo(undo);
  EXPECT_EQ(nullptr, GDBGetShapeRef(layer, 5));
  EXPECT_EQ(70, Value(7));

  GDBProcessUndoInfo(redo);
  ASSERT_NE(nullptr, GDBGetShapeRef(layer, 5));
  EXPECT_EQ(50, Value(5));
  EXPECT_EQ(77, Value(7));

  // Concatenation copies the snapshots.
  GDBUndoShapeSet* both = GDBUndoShapeSetCat(GDBUndoShapeSetCopy(nullptr), undo);
  // The set is its own source here, and its 2 entries become 4.
  GDBUndoShapeSetCat(both, both);
  EXPECT_EQ(4, both->nCount);
  // Index 1 is the modified shape 7, which has a snapshot; entry 0 is a creation. Separate
  // snapshots let both sets be freed.
  EXPECT_NE(both->papSnapshots[1], undo->papSnapshots[1]);
  GDBUndoShapeSetFree(both);
  GDBUndoShapeSetFree(redo);
  GDBUndoShapeSetFree(undo);
}

TEST_F(UndoShapeSetTest, TopologicalLayersRecordTogether) {
  Topo t = Make();
  GDBStartRecordingUndoInfo(t.areas);
  GDBUndoShapeSet* arcs = t.arcs->psUndoShapeSet;
  ASSERT_NE(arcs, nullptr);
  EXPECT_NE(t.nodes->psUndoShapeSet, nullptr);
  EXPECT_NE(t.areas->psUndoShapeSet, nullptr);
  // Starting again through another layer of the group keeps the set already there, and a stop
  // through the nodes ends recording for the arcs and areas too.
  GDBStartRecordingUndoInfo(t.arcs);
  EXPECT_EQ(arcs, t.arcs->psUndoShapeSet);
  GDBStopRecordingUndoInfo(t.nodes);
  EXPECT_EQ(nullptr, t.arcs->psUndoShapeSet);
  EXPECT_EQ(nullptr, t.areas->psUndoShapeSet);
}

TEST_F(UndoShapeSetTest, TransferIntoANewMemoryLayer) {
  MemoryFilesScope memory;
  Seed(layer, 4, {{10, 20, 3}}, 40);
  Seed(layer, 9, {{11, 21, 0}, {12, 22, 0}}, 90);
  // Read as the wanted ids and written back as the ids given in the destination, so later lookups
  // go through this array.
  int ids[2] = {4, 9};
  GDBLayer_t* made = GDBVectorTransfer(layer, ids, 2, nullptr, GDB_TRANSFER_COPY_STRUCTURE);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(GDB_FORMAT_MEMORY, fp2type(made->fp));
  EXPECT_STREQ("Vector", made->pszName);
  EXPECT_EQ(std::string("Tranfered from: ") + (layer->pszName ? layer->pszName : ""), made->pszDescription);
  // A new layer grants the wanted ids 4 and 9.
  EXPECT_EQ(4, ids[0]);
  EXPECT_EQ(9, ids[1]);
  EXPECT_EQ(90, static_cast<int>(GDBGetValue(made, 9, GDBGetFieldIndex(made, "Value"))));

  // Reprojection between one projection leaves coordinates alone.
  int again[1] = {4};
  GDBVectorTransfer(layer, again, 1, made, GDB_TRANSFER_REPROJECT);
  ASSERT_NE(-1, again[0]);
  const GDBShape* s = GDBGetShapeRef(made, again[0]);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(10, s->pasVertices[0].x);
  EXPECT_EQ(20, s->pasVertices[0].y);
  EXPECT_EQ(3, s->pasVertices[0].z);
  // The transfer made this data set, so the test closes it itself, while the memory scope still
  // exists.
  GDBClose(made->fp);
}

}  // namespace undoshapesets_test
