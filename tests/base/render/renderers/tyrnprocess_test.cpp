/*
 * Drives TYRNProcess, which fills output tile layers from the input layers held under the same
 * slot number, through a subclass that simply copies pixels. The tests put layers into slots and
 * ask an output for a region; the process then calls ProcessTile for the tiles that need data, and
 * the recorded calls show which tiles came and how large they were. The opposite direction is
 * covered too: a change in an input makes the outputs invalid, even through a chain of processes.
 * A region request with second argument 1 does its work at once, while one with 0 waits for the
 * dispatcher.
 */
#include "base/render/renderers/tyrnprocess.h"

#include <gtest/gtest.h>

#include <vector>

#include "../objects/tile_testutil.h"
#include "base/render/objects/tyrnprogress.h"
#include "base/xom/dispatcher.h"

namespace tyrnprocess_test {

using tiletest::Codes;
using tiletest::Owner;

namespace {

// Copies the input's pixels into each tile it is asked for and records the
// extents it was given.
class CopyProcess : public TYRNProcess {
 public:
  using TYRNProcess::TYRNProcess;
  // The tile's position in tile columns and rows, with the number of pixels to fill from its top
  // left corner. The extents shrink where the layer ends inside the tile.
  struct Call {
    int col, row, xExtent, yExtent;
  };
  void ProcessTile(TYRNTile* tile, int xExtent, int yExtent) override {
    calls.push_back({tile->GetCol(), tile->GetRow(), xExtent, yExtent});
    // The tile knows only its layer, so the slot is found by looking that layer up among the
    // outputs, and the input is taken from the same slot. The input is used without a null check,
    // which relies on the process not asking for tiles of an output whose input slot is empty.
    const int slot = GetOutputLayersRef().GetIndex(tile->GetTileLayerRef());
    TYRNTileLayer* input = GetInputLayer(slot);
    for (int y = 0; y < yExtent; ++y)
      for (int x = 0; x < xExtent; ++x)
        tile->SetValue(x, y, input->GetValue(tile->GetXOff() + x, tile->GetYOff() + y, nullptr));
  }
  // Grows over the whole life of the process, so a test with two fetches compares running totals.
  std::vector<Call> calls;
};

class ProcessTest : public tiletest::TileTest {
 protected:
  CopyProcess* MakeProcess(const char* name = "Process") {
    CopyProcess* p = new CopyProcess(nullptr, name);
    owned.push_back(p);
    return p;
  }
  // Fills every tile of the layer with one data fetch.
  static void FetchAll(TYRNTileLayer* layer) { layer->GetTileRegion(nullptr, 1, nullptr, 0, 1)->DestroyNow(); }
  // Runs the pending events, among them the work left by region requests made with second argument
  // 0.
  static void Dispatch() {
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
};

TEST_F(ProcessTest, ReplacingAnInputDetachesTheOldOneAndInvalidatesEveryOutput) {
  TYRNTileLayer* first = MakeLayer(100, 100);
  TYRNTileLayer* second = MakeLayer(100, 100);
  TYRNTileLayer* out0 = MakeLayer(100, 100);
  TYRNTileLayer* out1 = MakeLayer(100, 100);
  Owner a(first), b(second);
  CopyProcess* p = MakeProcess();
  p->AddOutputLayer(out0, 0);
  p->AddOutputLayer(out1, 1);
  p->AddInputLayer(first, 0);
  FetchAll(out0);
  FetchAll(out1);
  // Without valid tiles here, the checks after the replacement would pass even if nothing had been
  // invalidated.
  ASSERT_FALSE(out0->IsAllTilesInvalid());

  p->AddInputLayer(second, 0);
  EXPECT_EQ(p->GetInputLayer(0), second);
  EXPECT_TRUE(out0->IsAllTilesInvalid());
  EXPECT_TRUE(out1->IsAllTilesInvalid()) << "every output, not only the paired one";

  FetchAll(out0);
  FetchAll(out1);
  FetchAll(first);
  // Both outputs and the old input were filled again just before, so there is something to
  // invalidate and a leftover connection would show up in out0.
  first->InvalidatePix(nullptr);
  EXPECT_FALSE(out0->IsAllTilesInvalid()) << "the old input no longer reaches the process";
}

TEST_F(ProcessTest, InputChangesInvalidateTheOutputsThroughAChainOfProcesses) {
  // 254 is twice the tile size of 127, which gives two by two tiles; pixel (130, 130) therefore
  // lies in tile (1, 1) and pixel (0, 0) in tile (0, 0).
  TYRNTileLayer* input = MakeLayer(254, 254);
  TYRNTileLayer* middle = MakeLayer(254, 254);
  TYRNTileLayer* last = MakeLayer(254, 254);
  Owner owner(input);
  CopyProcess* p1 = MakeProcess("P1");
  CopyProcess* p2 = MakeProcess("P2");
  p1->AddInputLayer(input, 0);
  p1->AddOutputLayer(middle, 0);
  p2->AddInputLayer(middle, 0);
  p2->AddOutputLayer(last, 0);
  FetchAll(last);
  // Only the last layer was fetched, so a valid tile in the middle shows that p2's read made p1
  // run.
  ASSERT_TRUE(middle->GetTileRef2(1, 1)->IsValid());
  // 200 + 450 is 650, and 650 % 251 is 148.
  EXPECT_EQ(last->GetValue(200, 150, nullptr), (200 + 3 * 150) % 251) << "read through both processes";

  // An invalidation of one input tile reaches the matching tile at the end.
  XOMRect corner(130, 130, 5, 5);
  input->InvalidatePix(&corner);
  EXPECT_FALSE(last->GetTileRef2(1, 1)->IsValid());
  EXPECT_TRUE(last->GetTileRef2(0, 0)->IsValid());

  // A modification event does the same.
  FetchAll(last);
  JTileModifiedEvent* modified = new JTileModifiedEvent(nullptr);
  modified->rect = XOMRect(0, 0, 10, 10);
  input->SendEvent(modified);
  EXPECT_FALSE(last->GetTileRef2(0, 0)->IsValid());
  EXPECT_TRUE(last->GetTileRef2(1, 1)->IsValid());
}

TEST_F(ProcessTest, OnlyInvalidTilesAreProcessedWithTheirExtentInsideTheInput) {
  TYRNTileLayer* input = MakeLayer(300, 200);
  TYRNTileLayer* output = MakeLayer(300, 200);
  Owner owner(input);
  CopyProcess* p = MakeProcess();
  p->AddInputLayer(input, 0);
  p->AddOutputLayer(output, 0);
  // One tile is already valid.
  output->GetTileRef2(1, 0)->SetValid(1);
  // Pixel (5, 6) of the input holds no data.
  FetchAll(input);
  // Done after the fetch, so that the input tile is already filled when its mask is changed.
  input->ClearMaskPixel(5, 6);

  // The recorder has to be in place before the fetch, because the reports are sent while the tiles
  // are processed.
  Codes progress(GetTYRNProgressMonitor());
  TYRNTileRegion* region = output->GetTileRegion(nullptr, 1, nullptr, 0, 1);
  region->DestroyNow();

  // 300 x 200 pixels need three columns and two rows of 127 pixel tiles, six in all, less the one
  // marked valid.
  ASSERT_EQ(p->calls.size(), 5u);
  for (const auto& c : p->calls) {
    EXPECT_FALSE(c.col == 1 && c.row == 0) << "the valid tile is skipped";
    // The last column has 300 - 254 = 46 pixels left and the last row 200 - 127 = 73.
    EXPECT_EQ(c.xExtent, c.col == 2 ? 46 : 127) << c.col;
    EXPECT_EQ(c.yExtent, c.row == 1 ? 73 : 127) << c.row;
  }
  EXPECT_EQ(progress.Count(JProcessProgressEvent::Code), 5) << "one report per processed tile";
  EXPECT_EQ(output->GetValue(299, 199, nullptr), (299 + 3 * 199) % 251);
  EXPECT_FALSE(output->IsMaskSetPixel(5, 6)) << "the input's mask is copied over the region";
  EXPECT_TRUE(output->IsMaskSetPixel(6, 6));
}

TEST_F(ProcessTest, OutputsArePairedWithTheirInputSlot) {
  TYRNTileLayer* input = MakeLayer(50, 50);
  TYRNTileLayer* output = MakeLayer(50, 50);
  TYRNTileLayer* orphan = MakeLayer(50, 50);
  TYRNTileLayer* stranger = MakeLayer(50, 50);
  Owner owner(input);
  // The pattern is never 0, so a pixel that was really read cannot be mistaken for an empty one.
  owner.pattern = [](int x, int y) { return x + y + 1; };
  CopyProcess* p = MakeProcess();
  p->AddInputLayer(input, 1);
  p->AddOutputLayer(output, 1);
  p->AddOutputLayer(orphan, 2);
  EXPECT_EQ(p->GetInputLayer(0), nullptr);
  EXPECT_EQ(p->GetInputLayer(7), nullptr);
  EXPECT_EQ(p->GetInputLayer(-1), nullptr);

  FetchAll(output);
  EXPECT_EQ(output->GetValue(10, 20, nullptr), 31) << "slot 1 read from input slot 1 while slot 0 is empty";

  // An output whose input slot is empty, and a layer the process does not
  // hold, read nothing.
  FetchAll(orphan);
  EXPECT_FALSE(orphan->GetTileRef2(0, 0)->IsValid());
  TYRNTileRegion* region = stranger->GetTileRegion(nullptr, 1, nullptr, 0, 1);
  p->ProcessRegion(region);
  region->DestroyNow();
  // A 50 x 50 layer fits into one tile, so the single call is the one made for the output in slot
  // 1.
  EXPECT_EQ(p->calls.size(), 1u);

  // Invalidation reaches an output in slot 1 with slot 0 empty.
  p->InvalidateOutputRegion(nullptr);
  EXPECT_TRUE(output->IsAllTilesInvalid());
}

TEST_F(ProcessTest, QueuedRequestsAreAnsweredWithReadyAndFetchesAreNot) {
  TYRNTileLayer* input = MakeLayer(100, 100);
  TYRNTileLayer* output = MakeLayer(100, 100);
  Owner owner(input);
  CopyProcess* p = MakeProcess();
  p->AddInputLayer(input, 0);
  p->AddOutputLayer(output, 0);

  TYRNTileRegion* queued = output->GetTileRegion(nullptr, 0, nullptr, 0, 1);
  Codes queuedCodes(queued);
  EXPECT_TRUE(p->calls.empty()) << "a request waits for the dispatcher";
  Dispatch();
  EXPECT_EQ(p->calls.size(), 1u);
  EXPECT_EQ(queuedCodes.Count(JRequestReadyEvent::Code), 1);
  queued->DestroyNow();

  // With its tile still valid the second fetch would have nothing to process, and the count would
  // stay at 1.
  output->InvalidatePix(nullptr);
  TYRNTileRegion* fetched = output->GetTileRegion(nullptr, 1, nullptr, 0, 1);
  // Attached once the fetch has returned, so it counts answers that would still come through the
  // dispatcher.
  Codes fetchedCodes(fetched);
  Dispatch();
  EXPECT_EQ(p->calls.size(), 2u);
  EXPECT_EQ(fetchedCodes.Count(JRequestReadyEvent::Code), 0);
  fetched->DestroyNow();
}

TEST_F(ProcessTest, DestroyedLayersLeaveTheirSlotsAndCleanUpDestroysOutputs) {
  TYRNTileLayer* input = MakeLayer(20, 20);
  TYRNTileLayer* output = MakeLayer(20, 20);
  TYRNTileLayer* spare = MakeLayer(20, 20);
  CopyProcess* p = MakeProcess();
  p->AddInputLayer(input, 0);
  p->AddOutputLayer(output, 0);
  p->AddOutputLayer(spare, 3);
  input->DestroyNow();
  output->DestroyNow();
  EXPECT_EQ(p->GetInputLayer(0), nullptr);
  EXPECT_EQ(p->GetOutputLayer(0), nullptr);

  TYRNTileLayer* again = MakeLayer(20, 20);
  p->AddInputLayer(again, 2);
  p->CleanUpAfterInputLayerModified();
  // The pointer may be dangling by now, so the registry is asked about it instead of the object
  // itself.
  EXPECT_FALSE(GetTYRNRegistry()->Verify(spare, nullptr)) << "outputs are destroyed";
  EXPECT_EQ(p->GetOutputLayer(3), nullptr);
  EXPECT_EQ(p->GetInputLayer(2), nullptr);
  EXPECT_TRUE(GetTYRNRegistry()->Verify(again, nullptr)) << "inputs are only let go";

  // The quit flag is a plain flag: reading it does not clear it.
  p->SetQuitFlag(1);
  EXPECT_EQ(p->WasQuitRequested(), 1);
  EXPECT_EQ(p->WasQuitRequested(), 1);
  EXPECT_EQ(p->IsProcessing(), 0);
}

}  // namespace

}  // namespace tyrnprocess_test
