// The legacy vector data and its undo buffer: active vertex and entities,
// the changed area an edit announces, the palette, the ties to contexts,
// the grouping and merging of undo steps and undo/redo on a native file.

#include "cv/viewer/legacyvecdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/legacyundo.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "testsupport.h"

namespace legacyvecdata_test {

namespace {

// Dispatches until the dispatcher has nothing left above the lowest priority. The tests call it
// after SendDestroy, because some effects of a destruction, such as untying contexts, are checked
// after the queue has run.
void Pump() {
  while (XOMGetDispatcher()->Dispatch(EvAllButLowest)) {
  }
}

// The corners stay zero for events that carry no extent, so the code must be checked before first
// and second are read.
struct Seen {
  int code;
  GDBVertex first, second;
};
// Global because Record is a plain function without a fixture pointer. SetUp empties it, and tests
// clear it again just before the step whose events they count.
std::vector<Seen> gSeen;
void Record(XOMEvent* event) {
  Seen seen{event->GetCode(), {0, 0, 0}, {0, 0, 0}};
  if (auto* extent = dynamic_cast<WExtentEvent*>(event)) {
    seen.first = extent->first;
    seen.second = extent->second;
  }
  gSeen.push_back(seen);
}
int Count(int code) {
  int n = 0;
  for (const Seen& s : gSeen) n += s.code == code;
  return n;
}

using Line = std::vector<GDBVertex>;

// Each test works on real files in its own temporary directory and sees the data's events through
// gSeen.
class VecDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WUEnsureDispatcher();
    IDBRegister();
    MRYRegister();
    gSeen.clear();
  }
  // Runs what a test's last SendDestroy left queued, so it is not dispatched during the next test.
  void TearDown() override { Pump(); }

  // A native file with one vector segment of the lines; the segment's
  // number comes back in segment.
  std::string MakeFile(const char* name, const std::vector<Line>& lines, int* segment = nullptr) {
    const std::string path = dir_.file(name);
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
    EXPECT_NE(fp, nullptr);
    GDBLayer_t* layer = GDBCreateLayer(fp, "Lines", "Lines", "");
    for (const Line& line : lines)
      GDBSetVertices(layer, GDBCreateShape(layer, -1), static_cast<int>(line.size()), line.data());
    // Read before GDBClose, since the layer was reached through fp.
    if (segment) *segment = layer->nSegment;
    GDBClose(fp);
    return path;
  }
  // Opens for update, as the tests edit through the layer. The data takes over the file and closes
  // it when destroyed, so callers do not call GDBClose on it.
  GDBVecData* Open(const std::string& path, int segment, FILE** file = nullptr) {
    FILE* fp = GDBOpen(path.c_str(), "r+");
    EXPECT_NE(fp, nullptr);
    if (file) *file = fp;
    GDBLayer_t* layer = GDBGetLayer(fp, segment);
    EXPECT_NE(layer, nullptr);
    GDBVecData* data = CreateGDBVecData(layer);
    // Code -1 records events of differing codes through one registration, and EvImmediate lets a
    // test count them right after a call without pumping. Registered after creation, so events
    // sent while the data is being made are not in gSeen.
    data->AddCallback(-1, Record, EvImmediate, nullptr, nullptr);
    return data;
  }
  // The counter gives every call its own file name (v0.zyq, v1.zyq and so on), so one test can
  // make several data objects in turn.
  GDBVecData* WithLines(const std::vector<Line>& lines, FILE** file = nullptr) {
    int segment = 0;
    const std::string path = MakeFile(("v" + std::to_string(files_++) + ".zyq").c_str(), lines, &segment);
    return Open(path, segment, file);
  }
  TempDir dir_;
  int files_ = 0;
};

const Line kThree = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};

// The first three vertices passed equal the stored ones, so the edit counts as an append and
// announces one area instead of the two sent for a general change.
TEST_F(VecDataTest, AnAppendedVertexMovesTheActiveVertexAndMarksOnlyTheNewSegment) {
  GDBVecData* data = WithLines({kThree, {{100, 100, 0}, {200, 200, 0}}});
  const int id = data->GetFirst();
  const int one[] = {id};
  data->SetActiveEntities(one, 1);
  // The entity has to be made active first; without one, a vertex is refused.
  data->SetActiveVertex(1);
  gSeen.clear();
  Line four = kThree;
  four.push_back({20, 30, 0});
  data->SetVertices(id, 4, four.data(), 1, 0);
  // The active vertex advances by one, from 1 to 2; it does not jump to the appended index 3.
  EXPECT_EQ(data->GetActiveVertex(), 2);
  ASSERT_EQ(Count(WVecDataChangeEvent::Code), 1);
  for (const Seen& s : gSeen) {
    if (s.code != WVecDataChangeEvent::Code) continue;
    // From the old last vertex to the new one, not the whole line.
    EXPECT_EQ(s.first.x, 10);
    EXPECT_EQ(s.first.y, 10);
    EXPECT_EQ(s.second.x, 20);
    EXPECT_EQ(s.second.y, 30);
  }
  EXPECT_EQ(Count(WDataChangeEvent::Code), 1);
  EXPECT_EQ(data->modified, 1);
  int n = 0;
  const GDBVertex* stored = data->GetVerticesRef(id, &n);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(stored[3].y, 30);
  SendDestroy(data);
}

// The line shrinks from three vertices to two. Active vertex 2 steps back to 1, 0 cannot go lower
// and stays, and -1, meaning no active vertex, becomes 0.
TEST_F(VecDataTest, RemovingAVertexDerivesTheActiveVertex) {
  struct Case {
    int active, expected;
  } cases[] = {{0, 0}, {-1, 0}, {2, 1}};
  for (const Case& c : cases) {
    GDBVecData* data = WithLines({kThree});
    const int id = data->GetFirst();
    data->SetActiveEntities(&id, 1);
    data->SetActiveVertex(c.active);
    data->SetVertices(id, 2, kThree.data(), 1, 0);
    EXPECT_EQ(data->GetActiveVertex(), c.expected) << "from " << c.active;
    // Changed vertices everywhere: old and new ones marked, no append.
    EXPECT_EQ(Count(WVecDataChangeEvent::Code), 2);
    // The expected count of 2 is per case, so the record is emptied before the next data is made.
    gSeen.clear();
    SendDestroy(data);
    Pump();
  }
}

TEST_F(VecDataTest, TheSameSingleActiveEntitySendsOneEvent) {
  GDBVecData* data = WithLines({kThree, kThree});
  const int id = data->GetFirst();
  data->SetActiveEntities(&id, 1);
  data->SetActiveEntities(&id, 1);
  EXPECT_EQ(Count(WAEntChangeEvent::Code), 1);
  int n = 0;
  // The caller owns the returned array and frees it. With no active entity the result is null and
  // the count 0, as checked further down.
  int* ids = data->GetActiveEntities(&n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(ids[0], id);
  std::free(ids);
  // Another entity, then none: one event each, and the vertex goes.
  data->SetActiveVertex(1);
  const int other = data->GetNext(id);
  // A vertex index belongs to the entity it was set on, so changing the entity resets it to -1.
  data->SetActiveEntities(&other, 1);
  EXPECT_EQ(data->GetActiveVertex(), -1);
  data->SetActiveEntities(nullptr, 0);
  // A running total: one event from the first selection, none from its repeat, then one for the
  // other entity and one for clearing.
  EXPECT_EQ(Count(WAEntChangeEvent::Code), 3);
  EXPECT_EQ(data->GetActiveEntities(&n), nullptr);
  EXPECT_EQ(n, 0);
  // No active entity: a vertex is refused without an event.
  gSeen.clear();
  data->SetActiveVertex(2);
  EXPECT_EQ(Count(WVertexChangeEvent::Code), 0);
  SendDestroy(data);
}

TEST_F(VecDataTest, DeletingFiveShapesAnnouncesOneAreaCoveringThemAll) {
  std::vector<Line> lines;
  // Shape i runs from (10i, -i) to (10i + 5, i). Shapes 0 to 4 together cover x from 0 to 45 and y
  // from -4 to 4; shape 5 would stretch that to 55 and 5, so an area that wrongly included it
  // would show.
  for (int i = 0; i < 6; i++) lines.push_back({{double(i * 10), double(-i), 0}, {double(i * 10 + 5), double(i), 0}});
  GDBVecData* data = WithLines(lines);
  std::vector<int> ids;
  // The ids are collected before anything is deleted, because GetNext walks on from a shape that
  // still exists.
  for (int id = data->GetFirst(); id != -1 && ids.size() < 5; id = data->GetNext(id)) ids.push_back(id);
  gSeen.clear();
  data->DeleteShapes(ids.data(), 5, 0, 0);
  ASSERT_EQ(Count(WVecDataChangeEvent::Code), 1);
  for (const Seen& s : gSeen) {
    if (s.code != WVecDataChangeEvent::Code) continue;
    EXPECT_EQ(s.first.x, 0);
    EXPECT_EQ(s.first.y, -4);
    EXPECT_EQ(s.second.x, 45);
    EXPECT_EQ(s.second.y, 4);
  }
  EXPECT_EQ(data->GetNumShapes(), 1);
  // The deletion has to leave the batch count balanced at 0.
  EXPECT_EQ(data->batchDepth, 0);
  SendDestroy(data);
}

TEST_F(VecDataTest, NewDataTakesThePaletteInTurnAndTheSeventeenthIsRedAgain) {
  const XOMColor palette[16] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {255, 0, 255},
                                {255, 255, 0}, {0, 255, 255}, {255, 255, 255}, {255, 127, 255},
                                {255, 191, 0}, {0, 127, 0},   {0, 127, 127},   {255, 191, 255},
                                {255, 127, 0}, {0, 191, 0},   {0, 191, 191},   {255, 255, 255}};
  FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "palette", 1, 1, 0, 1, "");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = GDBCreateLayer(fp, "L", "", nullptr);
  // Other cases may have taken colours: find red, then count from it.
  std::vector<GDBVecData*> made;
  // The position in the palette is shared by all data in the process, so the start is unknown, but
  // 16 tries must meet red. Red appears once in the table, whereas white stands at both 6 and 15
  // and could not mark a position.
  for (int i = 0; i < 16; i++) {
    made.push_back(CreateGDBVecData(layer));
    if (made.back()->GetColour() == palette[0]) break;
  }
  ASSERT_TRUE(made.back()->GetColour() == palette[0]);
  // Counting red as the first, i = 16 is the seventeenth data, and 16 % 16 = 0 expects red again.
  for (int i = 1; i <= 16; i++) {
    made.push_back(CreateGDBVecData(layer));
    const XOMColor& c = made.back()->GetColour();
    EXPECT_TRUE(c == palette[i % 16]) << i << ": " << c.red << "," << c.green << "," << c.blue;
  }
  EXPECT_TRUE(made.back()->secondColour == XOMColor(255, 255, 255));
  // Only changes are announced.
  gSeen.clear();
  made.back()->AddCallback(-1, Record, EvImmediate, nullptr, nullptr);
  const XOMColor same = made.back()->GetColour();
  made.back()->SetColours(&same, nullptr);
  // The data is already shown, so setting it shown again is no change. Hiding it below is one, and
  // it is announced by the colour event.
  made.back()->SetShown(1);
  EXPECT_EQ(Count(WColorChangeEvent::Code), 0);
  made.back()->SetShown(0);
  EXPECT_EQ(Count(WColorChangeEvent::Code), 1);
  // They share one memory layer, closed here rather than by each of them.
  for (GDBVecData* data : made) data->layer = nullptr;
  for (GDBVecData* data : made) SendDestroy(data);
  Pump();
  // Closed once, after the queue has run and all the data sharing the layer have been destroyed.
  GDBClose(fp);
}

TEST_F(VecDataTest, DestroyingUnshownDataClosesItsFileAndUntiesItsContexts) {
  FILE* fp = nullptr;
  GDBVecData* data = WithLines({kThree}, &fp);
  data->SetShown(0);
  Context_t* a = CreateNamedContext("VecA", 10, 10, 0);
  Context_t* b = CreateNamedContext("VecB", 20, 10, 0);
  a->TieVecData(data, ContextManager);
  b->TieVecData(data, ContextManager);
  a->SetActiveVecData(data);
  // Tying the data and making it active in a context has given it an undo buffer, which points
  // back at the data.
  ASSERT_NE(data->undoBuffer, nullptr);
  EXPECT_EQ(data->undoBuffer->vectorData, data);
  ASSERT_EQ(data->contexts.size(), 2u);
  // The per-context transforms spread the extents over each context; the
  // file has no projection, so its PIXEL lines run down from the top.
  EXPECT_DOUBLE_EQ(data->ContextGeoref(a)->transform[Georef_t::A], 1.0);
  // The x extents of kThree run from 0 to 10: over 10 pixels that is 1.0 per pixel, over 20 pixels
  // 0.5. Both contexts are 10 high, so E is 1.0. The file's own 8 x 8 size plays no part.
  EXPECT_DOUBLE_EQ(data->ContextGeoref(b)->transform[Georef_t::A], 0.5);
  EXPECT_DOUBLE_EQ(data->ContextGeoref(b)->transform[Georef_t::E], 1.0);
  EXPECT_DOUBLE_EQ(data->ContextGeoref(b)->transform[Georef_t::Y0], 0.0);
  Pump();
  SendDestroy(data);
  Pump();
  EXPECT_TRUE(a->vecData.empty());
  EXPECT_TRUE(b->vecData.empty());
  EXPECT_EQ(a->GetActiveVecData(), nullptr);
  // The handle is no longer valid, which shows that destroying the data closed the file.
  EXPECT_FALSE(IMPHandleValid(fp));
  SendDestroy(a);
  SendDestroy(b);
}

// The reverse of destroying the data: the undo buffer goes with the context, while the data keeps
// its open file and can still count its shapes.
TEST_F(VecDataTest, AContextGoingUntiesItsVectorDataWithoutDestroyingIt) {
  GDBVecData* data = WithLines({kThree});
  Context_t* context = CreateNamedContext("VecC", 10, 10, 0);
  context->TieVecData(data, ContextManager);
  context->SetActiveVecData(data);
  SendDestroy(context);
  Pump();
  EXPECT_TRUE(data->contexts.empty());
  EXPECT_EQ(data->undoBuffer, nullptr);
  EXPECT_EQ(data->GetNumShapes(), 1);
  SendDestroy(data);
}

TEST_F(VecDataTest, WithoutExtentsAContextTakesTheHeightOfItsImageAreaForY) {
  GDBVecData* data = WithLines({});
  Context_t* context = CreateNamedContext("VecD", 100, 50, 0);
  // The context starts at x 1000 with 2 per pixel and at y 5000 with -4 per line. Its 50 lines end
  // at 5000 - 4 * 50 = 4800, which becomes Y0 below, with E turned to +4; the x terms are taken
  // over unchanged.
  GeorefSetTransform(context->georef, 1000, 2, 5000, -4, 0, 0, 0);
  context->TieVecData(data, ContextManager);
  // PIXEL data: from the lowest y down, 200 units over 50 lines.
  const double* t = data->ContextGeoref(context)->transform;
  EXPECT_DOUBLE_EQ(t[Georef_t::X0], 1000);
  EXPECT_DOUBLE_EQ(t[Georef_t::A], 2);
  EXPECT_DOUBLE_EQ(t[Georef_t::Y0], 4800);
  EXPECT_DOUBLE_EQ(t[Georef_t::E], 4);
  context->UntieVecData(data);
  EXPECT_TRUE(data->contexts.empty());
  SendDestroy(context);
  SendDestroy(data);
}

// ---- the undo buffer ----

GDBShape* ShapeOf(GDBLayer_t* layer, const Line& line) {
  GDBShape* shape = GDBShapeAlloc(layer);
  shape->nVertices = static_cast<int>(line.size());
  // The shape gets its own copy of the vertices, because the undo step it is handed to frees it
  // later and the line passed in must survive that.
  shape->pasVertices = GDBVertexCopy(line.data(), shape->nVertices);
  return shape;
}

TEST_F(VecDataTest, AStepAfterTwoUndosEndsTheRedoChain) {
  GDBVecData* data = WithLines({kThree});
  UndoBuffer_t* buffer = CreateUndoBuffer();
  buffer->Tie(data);
  EXPECT_EQ(data->undoBuffer, buffer);
  for (int i = 0; i < 3; i++)
    ASSERT_EQ(
        buffer->AddStep(0, 1, ShapeOf(data->layer, kThree), ShapeOf(data->layer, kThree), -1, -1, "Changed shape"), 1);
  // The counter starts at 1 and each of the three steps closes its own group, giving 4.
  EXPECT_EQ(buffer->groupCounter, 4);
  // Moves the position from index 2 to 0 by hand, as two undos would, without touching the shapes
  // in the layer.
  buffer->currentStep -= 2;
  ASSERT_EQ(buffer->AddStep(0, 1, nullptr, ShapeOf(data->layer, kThree), -1, -1, "Created new shape"), 1);
  // The two undone steps are gone (the sanitizer sees them freed).
  EXPECT_EQ(buffer->stepCount, 2);
  // The new step lands at index 1, right after the current one, in place of the first undone step.
  // Index 2 is cleared, so nothing is left to redo.
  EXPECT_EQ(buffer->currentStep, 1);
  EXPECT_STREQ(buffer->steps[1].text, "Created new shape");
  EXPECT_EQ(buffer->steps[1].group, 4);
  EXPECT_EQ(buffer->steps[2].text, nullptr);
  buffer->Truncate(1);
  EXPECT_EQ(buffer->groupCounter, 1);
  EXPECT_EQ(buffer->stepCount, 0);
  EXPECT_EQ(buffer->currentStep, -1);
  // With 0 the counter moves on to the next group; with 1 it goes back to 1.
  buffer->BumpGroup(0);
  EXPECT_EQ(buffer->groupCounter, 2);
  buffer->BumpGroup(1);
  EXPECT_EQ(buffer->groupCounter, 1);
  // Destroying the buffer also clears the data's pointer to it, so the data can be destroyed
  // afterwards.
  DestroyUndoBuffer(buffer);
  EXPECT_EQ(data->undoBuffer, nullptr);
  SendDestroy(data);
}

TEST_F(VecDataTest, ALineDigitizedVertexByVertexKeepsElevenStepsStartingWithNewLine) {
  GDBVecData* data = WithLines({});
  Context_t* context = CreateNamedContext("VecE", 10, 10, 0);
  context->TieVecData(data, ContextManager);
  context->SetActiveVecData(data);
  UndoBuffer_t* buffer = data->undoBuffer;
  ASSERT_NE(buffer, nullptr);
  // The last argument, 0, leaves the undo group open so the following edits join it; a 1 there
  // closes the group.
  const int id = data->CreateShape(-1, 1, 0);
  ASSERT_NE(id, -1);
  Line line;
  for (int i = 0; i < 11; i++) {
    line.push_back({double(i), double(i * i), 0});
    data->SetVertices(id, static_cast<int>(line.size()), line.data(), 1, 0);
  }
  EXPECT_EQ(buffer->currentStep - buffer->groupStart + 1, 11);
  // One creation and eleven vertex edits make eleven steps, not twelve: the first edit is merged
  // into the creation. That is why the first step has no old shape and a new shape of one vertex.
  EXPECT_EQ(buffer->stepCount, 11);
  const UndoStep_t& first = buffer->steps[buffer->groupStart];
  EXPECT_STREQ(first.text, "New Line");
  EXPECT_EQ(first.oldShape, nullptr);
  ASSERT_NE(first.newShape, nullptr);
  EXPECT_EQ(first.newShape->nVertices, 1);
  for (int i = 1; i < 11; i++) EXPECT_STREQ(buffer->steps[buffer->groupStart + i].text, "Changed vertices");
  // The closing step starts the next group.
  line.push_back({50, 50, 0});
  // This step still belongs to group 1; closing it raises the counter to 2 for the edit after it.
  data->SetVertices(id, static_cast<int>(line.size()), line.data(), 1, 1);
  EXPECT_EQ(buffer->groupCounter, 2);
  data->SetVertices(id, 3, line.data(), 1, 0);
  EXPECT_EQ(buffer->groupStart, buffer->currentStep);
  EXPECT_EQ(buffer->steps[buffer->currentStep].group, 2);
  SendDestroy(context);
  Pump();
  SendDestroy(data);
}

// Vertices are compared byte for byte together with the id, so a shape restored under another id
// counts as different.
struct Stored {
  int id;
  std::vector<unsigned char> bytes;
  bool operator==(const Stored& o) const { return id == o.id && bytes == o.bytes; }
};

// Opens the file a second time for reading, so an edit has to be synced before it is sure to show
// here. A file that cannot be opened gives an empty list.
std::vector<Stored> ReadBack(const std::string& path, int segment) {
  FILE* fp = GDBOpen(path.c_str(), "r");
  std::vector<Stored> out;
  if (!fp) return out;
  GDBLayer_t* layer = GDBGetLayer(fp, segment);
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(layer, id, &n);
    const auto* bytes = reinterpret_cast<const unsigned char*>(v);
    out.push_back({id, std::vector<unsigned char>(bytes, bytes + sizeof(GDBVertex) * n)});
  }
  GDBClose(fp);
  // Sorted by id so that the comparison does not depend on the order in which the layer walks its
  // shapes, which undoing a deletion may change.
  std::sort(out.begin(), out.end(), [](const Stored& a, const Stored& b) { return a.id < b.id; });
  return out;
}

TEST_F(VecDataTest, UndoThenRedoRestoresTheShapesInTheFile) {
  int segment = 0;
  const std::string path = MakeFile("undo.zyq", {kThree, {{5, 5, 0}, {6, 6, 0}}, {{7, 7, 0}, {8, 9, 0}}}, &segment);
  const std::vector<Stored> original = ReadBack(path, segment);
  ASSERT_EQ(original.size(), 3u);

  // Changes, deletes and creates a shape in one undo group: only the last call closes it. A single
  // UndoGroup therefore reverts everything, and the second finds nothing and returns 0.
  auto edit = [&](GDBVecData* data) {
    const int first = data->GetFirst();
    const int second = data->GetNext(first);
    Line moved = {{1, 2, 0}, {3, 4, 0}};
    data->SetVertices(first, 2, moved.data(), 1, 0);
    data->DeleteShapes(&second, 1, 1, 0);
    const int created = data->CreateShape(-1, 1, 0);
    Line fresh = {{40, 40, 0}, {41, 42, 0}, {43, 44, 0}};
    data->SetVertices(created, 3, fresh.data(), 1, 1);
  };
  FILE* fp = nullptr;
  GDBVecData* data = Open(path, segment, &fp);
  UndoBuffer_t* buffer = CreateUndoBuffer();
  buffer->Tie(data);
  edit(data);
  GDBSync(fp);
  const std::vector<Stored> edited = ReadBack(path, segment);
  // If the edit had left the file unchanged, the comparison after the undo would prove nothing.
  ASSERT_NE(edited, original);

  EXPECT_EQ(data->UndoGroup(), 1);
  EXPECT_EQ(data->UndoGroup(), 0);
  GDBSync(fp);
  EXPECT_EQ(ReadBack(path, segment), original);
  EXPECT_EQ(data->RedoGroup(), 1);
  EXPECT_EQ(data->RedoGroup(), 0);
  GDBSync(fp);
  EXPECT_EQ(ReadBack(path, segment), edited);
  SendDestroy(data);
  Pump();
  EXPECT_FALSE(IMPHandleValid(fp));
}

}  // namespace

}  // namespace legacyvecdata_test
