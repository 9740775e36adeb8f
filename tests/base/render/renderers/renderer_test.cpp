/*
 * Runs renderers over small tiled layers and checks which tiles get drawn, marked valid, locked,
 * cached and packed. A renderer reads its inputs from ports, draws the tiles its rectangle touches
 * into three output layers, and passes the rectangle on to the renderer linked behind it. A cache
 * may sit before or after a renderer's own drawing, and changes of an input turn into modified
 * events that run down the same chain. The later tests drive a cache directly, without a renderer.
 * Locks are counted throughout, because each one taken on a tile must be given back, also after a
 * cancel or an error.
 */
#include "base/render/renderers/renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../objects/tile_testutil.h"
#include "base/low/imperror.h"
#include "base/omxrst/pixmap.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnprogress.h"
#include "base/render/objects/tyrntask.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/render/renderers/rendercache.h"
#include "base/render/renderers/renderport.h"

namespace renderer_test {

namespace {

using tiletest::TileTest;

// A renderer that paints a square of every tile it is asked to draw with
// one value in all three channels, and records what it was asked.
class PaintRenderer : public TYRNRenderer {
 public:
  // By default the port has exactly one slot, which must be filled before rendering; tests of
  // other port rules pass their own limits and class.
  PaintRenderer(const char* name, unsigned char value, const char* portClass = "TYRNTileLayer", int minimum = 1,
                int maximum = 1)
      : TYRNRenderer(nullptr, name), value(value) {
    port = new TYRNRenderPort(this, "Image", minimum, maximum, portClass);
    SetPort(port, 0);
  }
  void RenderImageLayer(TYRNTileLayer* r, TYRNTileLayer* g, TYRNTileLayer* b, const XOMRect* pixels,
                        TYRNTileLayer* packed, PMHPreferPixmap* pixmap) override {
    // Counted before the base class does its work, so a call that ends up drawing no tile is still
    // seen.
    ++layerCalls;
    TYRNRenderer::RenderImageLayer(r, g, b, pixels, packed, pixmap);
  }
  // Called once per tile position with the three channel tiles. One byte per pixel is written,
  // with rows one tile width apart.
  void RenderImage(TYRNTile* r, TYRNTile* g, TYRNTile* b, const XOMRect* part) override {
    drawn.push_back({r, g, b});
    // The square (paintX, paintY, paintSize) of the tile, cut to the part.
    const XOMRect square = XOMRect(paintX, paintY, paintSize, paintSize).RectIntersect(*part);
    for (TYRNTile* t : {r, g, b})
      for (int y = square.y; y < square.y + square.height; ++y)
        std::memset(t->GetDataRef() + y * t->GetXSize() + square.x, value, square.width);
    // Cancels from inside the drawing, after the tile has been painted, so the caller meets the
    // cancel with a finished tile in hand.
    if (cancelAt && static_cast<int>(drawn.size()) == cancelAt) TYRNTaskCancel();
  }
  // An answer of 1 tells the renderer before this one in the chain that its tile would be hidden
  // completely and need not be drawn.
  int DoI_CoverYOU(int, int, const XOMRect*) override { return covers; }
  TYRNByteRendererFactory* GetFactory() override { return nullptr; }
  void PortUpdated(TYRNRenderPort* p, int index, TYRNObject* o, TYRNObject* n) override {
    ++portUpdates;
    TYRNRenderer::PortUpdated(p, index, o, n);
  }
  using TYRNRenderer::UpdateForTileGridMode;

  TYRNRenderPort* port;
  unsigned char value;
  // The default square of 127 fills a whole tile; a smaller one leaves part of what lies
  // underneath visible.
  int paintX = 0, paintY = 0, paintSize = 127;
  int covers = 0;
  // The number of the drawn tile at which to cancel, counted from 1; 0 means do not cancel.
  int cancelAt = 0;
  int layerCalls = 0;
  int portUpdates = 0;
  // One entry per RenderImage call, holding the red, green and blue tile, so its size is the
  // number of tiles drawn.
  std::vector<std::vector<TYRNTile*>> drawn;
};

// The rectangles of the renderer-modified events an object sends.
struct ModifiedLog {
  std::vector<XOMRect> rects;
  static void Record(XOMEvent* e) {
    static_cast<ModifiedLog*>(e->GetUserData())->rects.push_back(static_cast<XOMRectEvent*>(e)->rect);
  }
  // The log's own address is the user data of the callback, so the log must stay where it is while
  // events arrive. Immediate delivery lets a test check it right after sending.
  void Watch(TYRNObject* o) { o->AddCallback(JRendererModifiedEvent::Code, Record, EvImmediate, nullptr, this); }
};

class RendererTest : public TileTest {
 protected:
  void SetUp() override {
    TileTest::SetUp();
    // 381 is 3 * 127, so each layer has 3 x 3 full tiles and no partial ones at the edges.
    red = MakeLayer(381, 381, 1, 127, 3, 0, "Red");
    green = MakeLayer(381, 381, 1, 127, 3, 0, "Green");
    blue = MakeLayer(381, 381, 1, 127, 3, 0, "Blue");
    // Only red gets a fill byte that can be recognised; the cancel test looks for it in all three
    // channels.
    red->InitializeTile(1, 0xEE);
    input = MakeLayer(381, 381, 1, 127, 3, 0, "Input");
  }
  PaintRenderer* Make(const char* name, unsigned char value) {
    auto* r = new PaintRenderer(name, value);
    owned.push_back(r);
    // Filling the slot already counts as one port update, and it marks the renderer's whole area
    // as invalid until the next render.
    r->port->SetLayer(input, 0);
    return r;
  }
  void Render(TYRNRenderer* r, XOMRect rect, TYRNTileLayer* packed = nullptr, PMHPreferPixmap* pixmap = nullptr) {
    r->RenderImageLayer(red, green, blue, &rect, packed, pixmap);
  }
  // Reads one pixel without creating its tile; a position that was never allocated reads as 0.
  // Pixel (380, 380) lies in tile (2, 2) at offset (126, 126).
  unsigned char At(TYRNTileLayer* layer, int x, int y) {
    TYRNTile* t = layer->GetAllocTileRef2(x / 127, y / 127);
    return t ? t->GetDataRef()[(y % 127) * 127 + x % 127] : 0;
  }
  // Counts red positions that are both valid and unlocked, so a forgotten lock lowers the result
  // just as a missing tile does; 9 is the most possible.
  int ValidOutputTiles() {
    int n = 0;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        TYRNTile* t = red->GetAllocTileRef2(c, r);
        n += t && t->IsValid() && t->GetLockCount() == 0;
      }
    return n;
  }

  TYRNTileLayer *red, *green, *blue, *input;
};

TEST_F(RendererTest, PortsCheckIndexAndClass) {
  // With a maximum of -1 a port takes any index from 0 up; otherwise the index must be below the
  // maximum. Negative indexes are refused in both cases.
  struct Case {
    int minimum, maximum, index;
    bool accepted;
  } cases[] = {{1, 1, 0, true},     {1, 1, 1, false}, {1, 1, -1, false}, {-1, -1, 7, true},
               {-1, -1, -1, false}, {0, 1, 0, true},  {0, 1, -1, false}, {0, 1, 1, false}};
  for (const Case& c : cases) {
    PaintRenderer* r = new PaintRenderer("R", 1, "TYRNTileLayer", c.minimum, c.maximum);
    owned.push_back(r);
    // IMPTrap gives 1 when the code runs through and 0 when a fatal error breaks it off, so a
    // refused index shows up as a result instead of ending the test.
    const int ok = IMPTrap([&] { r->port->SetLayer(input, c.index); });
    EXPECT_EQ(ok == 1, c.accepted) << c.minimum << "/" << c.maximum << " index " << c.index;
    if (c.accepted) {
      EXPECT_EQ(r->port->GetLayerRef(c.index), input);
    }
  }

  PaintRenderer* r = Make("R", 1);
  EXPECT_EQ(r->portUpdates, 1);
  r->port->SetLayer(input, 0);
  EXPECT_EQ(r->portUpdates, 1) << "the same object again changes nothing";

  // The port was made for tile layers, so an object of another class raises an error. The slot
  // keeps its former layer and the renderer is not told of any update.
  TYRNLUT* lut = new TYRNLUT(nullptr, "Lut");
  owned.push_back(lut);
  EXPECT_EQ(IMPTrap([&] { r->port->SetLayer(lut, 0); }), 0);
  EXPECT_NE(std::string(imp_errstring).find("Layer 0 could not be set in rendering port."), std::string::npos)
      << imp_errstring;
  EXPECT_EQ(r->port->GetLayerRef(0), input);
  EXPECT_EQ(r->portUpdates, 1);
}

// An object destroyed while a port holds it leaves its slot empty: the
// renderer that made a warper may go before the one that reads it, which
// then empties its port on its own way out.
TEST_F(RendererTest, APortForgetsAnObjectThatGoes) {
  // No slot is required and there is no upper limit, so the slots can be filled, emptied and
  // replaced freely below.
  TYRNRenderPort* port = new TYRNRenderPort(nullptr, "Warpers", 0, -1, "TYRNTileLayer");
  owned.push_back(port);
  TYRNGeoref* g = new TYRNGeoref(nullptr, "G");
  g->SetXYSize(8, 8);
  auto* going = new TYRNTileLayer(nullptr, "Going", g, 1, 3, 0, 4, 4);
  g->DestroyNow();
  port->SetLayer(going, 0);
  port->SetLayer(input, 1);
  port->SetLayer(input, 2);
  going->DestroyNow();
  EXPECT_EQ(port->GetLayerRef(0), nullptr);
  // Clearing a slot that emptied itself must be harmless, as nothing is left in it to let go of.
  port->SetLayer(nullptr, 0);
  // Replacing one of two slots of the same object keeps the other.
  port->SetLayer(red, 1);
  EXPECT_EQ(port->GetLayerRef(1), red);
  EXPECT_EQ(port->GetLayerRef(2), input);
}

// A minimum of 0 lets an empty port pass. A minimum of -1 asks for every slot up to the highest
// one in use, so a gap at 1 between 0 and 2 fails until it is filled.
TEST_F(RendererTest, TestPortNeedsLeadingOrEverySlot) {
  TYRNRenderPort* optional = new TYRNRenderPort(nullptr, "Optional", 0, 1, "TYRNTileLayer");
  TYRNRenderPort* every = new TYRNRenderPort(nullptr, "Every", -1, -1, "TYRNTileLayer");
  owned.push_back(optional);
  owned.push_back(every);
  EXPECT_EQ(optional->TestPort(), 1);
  every->SetLayer(input, 0);
  every->SetLayer(red, 2);
  EXPECT_EQ(every->TestPort(), 0) << "slot 1 is empty";
  every->SetLayer(green, 1);
  EXPECT_EQ(every->TestPort(), 1);

  PaintRenderer* r = new PaintRenderer("Unset", 1);
  owned.push_back(r);
  EXPECT_EQ(IMPTrap([&] { Render(r, XOMRect(0, 0, 10, 10)); }), 0);
  EXPECT_NE(std::string(imp_errstring).find("The render ports have not been properly configured."), std::string::npos);
}

TEST_F(RendererTest, RenderValidatesTouchedTilesAndSkipsValidOnes) {
  PaintRenderer* r = Make("R", 9);
  std::vector<std::pair<double, double>> progress;
  // A callback is a plain function, so the lambda captures nothing and reaches the vector through
  // the event's user data.
  auto record = [](XOMEvent* e) {
    auto* p = static_cast<JProgressEvent*>(e);
    static_cast<std::vector<std::pair<double, double>>*>(e->GetUserData())->push_back({p->GetCurrent(), p->GetTotal()});
  };
  GetTYRNProgressMonitor()->AddCallback(JRenderProgressEvent::Code, record, EvImmediate, nullptr, &progress);
  Render(r, XOMRect(0, 0, 381, 381));
  // The monitor outlives this test's vector, so the callback has to go before the vector does.
  GetTYRNProgressMonitor()->RemoveCallback(JRenderProgressEvent::Code, record, EvAny, nullptr, &progress);

  EXPECT_EQ(r->drawn.size(), 9u);
  EXPECT_EQ(ValidOutputTiles(), 9) << "valid, locks back at 0";
  EXPECT_EQ(At(blue, 380, 380), 9);
  ASSERT_EQ(progress.size(), 9u);
  // The current value is the index of the tile and the total is the last index, so nine tiles
  // report 0 of 8 up to 8 of 8.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(progress[i], std::make_pair(double(i), 8.0));
  EXPECT_EQ(r->GetTilesToValidateBag()->GetCount(), 0);

  Render(r, XOMRect(0, 0, 381, 381));
  EXPECT_EQ(r->drawn.size(), 9u) << "valid tiles of an uncached renderer are not drawn again";
  EXPECT_EQ(ValidOutputTiles(), 9);
}

TEST_F(RendererTest, EmptyWorkRectangleStillFollowsTheLink) {
  PaintRenderer* first = Make("First", 1);
  PaintRenderer* link = Make("Link", 2);
  first->SetRenderLink(link);
  // The active area starts at 1000 and does not meet the rectangle drawn below, which leaves the
  // first renderer without any work.
  XOMRect area(1000, 1000, 10, 10);
  first->SetActiveArea(&area);
  Render(first, XOMRect(0, 0, 100, 100));
  EXPECT_TRUE(first->drawn.empty());
  EXPECT_EQ(link->layerCalls, 1);
  EXPECT_EQ(link->drawn.size(), 1u) << "the link gets the unclipped rectangle";
  EXPECT_EQ(first->GetTilesToValidateBag()->GetCount(), 0);
}

TEST_F(RendererTest, CancelLeavesTouchedTilesInvalidAndFilled) {
  PaintRenderer* r = Make("R", 9);
  // Four of the nine tiles are painted with 9 before the cancel. They must not stay half-finished
  // on view, so they are filled again and left invalid, and the next render will draw them anew.
  r->cancelAt = 4;
  TYRNTask* task = new TYRNTask(nullptr, "Render");
  owned.push_back(task);
  // The cancel call inside RenderImage names no task; it reaches the one installed as current.
  task->InstallAsCurrent();
  Render(r, XOMRect(0, 0, 381, 381));
  task->Uninstall();

  ASSERT_EQ(r->drawn.size(), 4u);
  for (const auto& tiles : r->drawn)
    for (TYRNTile* t : tiles) {
      EXPECT_FALSE(t->IsValid());
      EXPECT_EQ(t->GetLockCount(), 0);
      EXPECT_EQ(t->GetDataRef()[0], 0xEE) << "the red layer's fill byte";
      EXPECT_EQ(t->GetDataRef()[t->GetMemSize() - 1], 0xEE);
    }
  EXPECT_EQ(ValidOutputTiles(), 0);
}

TEST_F(RendererTest, ErrorInsideRenderImageGivesLocksBack) {
  struct Failing : PaintRenderer {
    Failing() : PaintRenderer("Failing", 1) {}
    void RenderImage(TYRNTile*, TYRNTile*, TYRNTile*, const XOMRect*) override {
      // The fatal error leaves the drawing in the middle, with the tiles still locked and the list
      // of touched tiles still filled. Both have to be cleaned up on the way out to the trap.
      IMPError(-1, IMP_FATAL, "unsupported data type");
    }
  };
  auto* r = new Failing;
  owned.push_back(r);
  r->port->SetLayer(input, 0);
  EXPECT_EQ(IMPTrap([&] { Render(r, XOMRect(0, 0, 200, 10)); }), 0);
  TYRNTile* t = red->GetAllocTileRef2(0, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetLockCount(), 0);
  EXPECT_EQ(r->GetTilesToValidateBag()->GetCount(), 0);
}

TEST_F(RendererTest, CoveringLinkSparesTheTile) {
  PaintRenderer* below = Make("Below", 1);
  PaintRenderer* above = Make("Above", 2);
  above->covers = 1;
  below->SetupCache(RCT_CACHE_AFTER);
  below->GetCacheRef()->InitializeCache(red, green, blue);
  // Puts the whole layer inside the cache regions. Without it the tile would stay uncached anyway,
  // and the check for an uncached tile would prove nothing.
  below->InvalidateCache(nullptr, 1);
  below->SetRenderLink(above);
  Render(below, XOMRect(0, 0, 127, 127));
  EXPECT_TRUE(below->drawn.empty());
  EXPECT_EQ(above->drawn.size(), 1u);
  EXPECT_EQ(below->GetCacheRef()->IsTileCached(0, 0), 0) << "no cache update, no cache validity";
  // 2 is the value of the covering renderer; the 1 of the renderer below was never drawn.
  EXPECT_EQ(At(red, 0, 0), 2);
}

TEST_F(RendererTest, CacheBeforeRestoresThePictureUnderTheHighlight) {
  PaintRenderer* base = Make("Base", 10);
  PaintRenderer* highlight = Make("Highlight", 200);
  highlight->SetupCache(RCT_CACHE_BEFORE);
  // Positions are cached only inside the last invalidated regions.
  highlight->GetCacheRef()->InitializeCache(red, green, blue);
  highlight->InvalidateCache(nullptr, 1);
  // A square of 10 pixels leaves the rest of the tile to the base, so both values can be read from
  // the same tile.
  highlight->paintSize = 10;
  base->SetRenderLink(highlight);
  Render(base, XOMRect(0, 0, 127, 127));
  EXPECT_EQ(At(red, 0, 0), 200);
  EXPECT_EQ(At(green, 50, 50), 10);
  TYRNTileLayer* cached = highlight->GetCacheRef()->GetCacheLayer(0);
  EXPECT_EQ(At(cached, 0, 0), 10) << "the cache holds what lies under the highlight";
  EXPECT_EQ(highlight->GetCacheRef()->IsTileCached(0, 0), 1);

  // The highlight moves: the old square disappears, the picture under it
  // comes back from the cache without drawing the base again.
  highlight->paintX = highlight->paintY = 100;
  // Rendering starts at the highlight, not at the base. Its cache puts the value 10 back over the
  // whole tile, then the square is drawn at pixels 100 to 109.
  Render(highlight, XOMRect(0, 0, 127, 127));
  EXPECT_EQ(base->drawn.size(), 1u);
  EXPECT_EQ(At(red, 0, 0), 10);
  EXPECT_EQ(At(red, 105, 105), 200);
}

TEST_F(RendererTest, CacheAfterKeepsItsOwnDrawing) {
  // A cache placed after the renderer copies the tile once it is drawn, so unlike the cache placed
  // before, it holds the renderer's own value. Layer 2 is the blue copy.
  PaintRenderer* r = Make("R", 77);
  r->SetupCache(RCT_CACHE_AFTER);
  r->GetCacheRef()->InitializeCache(red, green, blue);
  r->InvalidateCache(nullptr, 1);
  Render(r, XOMRect(0, 0, 127, 127));
  EXPECT_EQ(At(r->GetCacheRef()->GetCacheLayer(2), 3, 3), 77);
  EXPECT_EQ(r->GetCacheRef()->IsTileCached(0, 0), 1);
  XOMRect corner(0, 0, 10, 10);
  EXPECT_EQ(r->IsCacheValid(&corner), 1);
}

TEST_F(RendererTest, BottomUpPackingPutsRowZeroLast) {
  PaintRenderer* r = Make("R", 0x34);
  // A packed tile holds the three channels of one output tile together, four bytes per pixel, so
  // it is four times as wide and equally high.
  TYRNTileLayer* packed = MakeLayer(381 * 4, 381, 1, 127 * 4, 3, 0, "Packed", 127);
  PMHPreferPixmap pixmap{};
  pixmap.bytesPerPixel = 4;
  pixmap.rowAlignment = 8;
  pixmap.redShift = 16;
  pixmap.greenShift = 8;
  pixmap.blueShift = 0;
  // With rows running bottom up, the tile rows are mirrored as well: output row 0 of three goes to
  // packed row 2, and packed row 0 stays unallocated.
  pixmap.rowsTopDown = 0;
  Render(r, XOMRect(0, 0, 127, 127), packed, &pixmap);
  EXPECT_EQ(pixmap.rowAlignment, 8) << "restored after packing";
  EXPECT_EQ(packed->GetAllocTileRef2(0, 0), nullptr);
  TYRNTile* t = packed->GetAllocTileRef2(0, 2);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->IsValid());
  EXPECT_EQ(t->GetLockCount(), 0);
  EXPECT_EQ(t->GetDataRef()[0], 0x34);
  // The shifts of 16, 8 and 0 fill the lower three bytes of each pixel; the fourth belongs to no
  // channel and stays 0.
  EXPECT_EQ(t->GetDataRef()[3], 0x00);
  EXPECT_TRUE(t->GetMaskRef()->IsAllSet());
}

// The bytes of a rectangle over a region: each from its tile, zero left
// of and above the layer and past the region's tiles.
TEST_F(RendererTest, RegionBytesAreTheTilesOrZero) {
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      std::memset(input->GetTileRef2(col, row)->GetDataRef(), 10 * row + col + 1, 127 * 127);
  const XOMRect tiles(0, 0, 254, 254);
  TYRNTileRegion* region = input->GetTileRegionPix(&tiles, 1);
  ASSERT_NE(region, nullptr);
  // Starts two pixels left of the layer and runs past the region, which ends at 254 both ways.
  // Columns 0, 1 and 256 to 259 must be zero, and so must the last two rows, 254 and 255.
  const XOMRect pixels(-2, 252, 260, 4);
  unsigned char* bytes = TilesToUChar(region, &pixels);
  // The returned bytes are a copy of their own, which outlives the region and is released with
  // free.
  region->DestroyNow();
  ASSERT_NE(bytes, nullptr);
  std::vector<int> wrong;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 260; ++x) {
      const int px = x - 2, py = 252 + y;
      const int expected = px < 0 || px >= 254 || py >= 254 ? 0 : 10 * (py / 127) + px / 127 + 1;
      if (bytes[y * 260 + x] != expected) wrong.push_back(y * 260 + x);
    }
  std::free(bytes);
  // The message is built only when the check fails, and then the list has a first element to read.
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " bytes wrong, the first at " << wrong.front();
}

TEST_F(RendererTest, TileGridFrameIsRedOnEveryBorder) {
  PaintRenderer* r = Make("R", 0);
  TYRNTileLayer* wide[3];
  // Tiles of 20 x 10 are wider than high, so mixing up width and height would put the frame in the
  // wrong place. The last pixel is at 9 * 20 + 19 = 199.
  for (auto& l : wide) l = MakeLayer(300, 300, 1, 20, 3, 0, "Wide", 10);
  TYRNTile* t[3];
  for (int i = 0; i < 3; ++i) t[i] = wide[i]->GetTileRef2(0, 0);
  r->UpdateForTileGridMode(t[0], t[1], t[2]);
  const unsigned char* d = t[0]->GetDataRef();
  EXPECT_EQ(d[0], 255);
  EXPECT_EQ(d[19], 255);
  EXPECT_EQ(d[9 * 20 + 19], 255) << "the last pixel of the last row of a wide tile";
  EXPECT_EQ(d[5 * 20 + 5], 0);
  EXPECT_EQ(t[1]->GetDataRef()[0], 0);
}

TEST_F(RendererTest, InputChangesBecomeModifiedEvents) {
  // The port takes any object in any number, so layers, lookup tables and georeferencing can sit
  // side by side in one renderer.
  PaintRenderer* r = new PaintRenderer("R", 1, "TYRNObject", -1, -1);
  owned.push_back(r);
  TYRNLUT* lut = new TYRNLUT(nullptr, "Lut");
  TYRNPCT* pct = new TYRNPCT(nullptr, "Pct");
  TYRNGeoref* georef = new TYRNGeoref(nullptr, "Georef");
  owned.insert(owned.end(), {lut, pct, georef});
  XOMRect area(10, 10, 100, 100);
  r->SetActiveArea(&area);
  ModifiedLog log;
  log.Watch(r);
  r->port->SetLayer(input, 0);
  r->port->SetLayer(lut, 1);
  r->port->SetLayer(pct, 2);
  r->port->SetLayer(georef, 3);
  EXPECT_EQ(log.rects.size(), 4u) << "one event per filled slot";
  log.rects.clear();

  auto invalidate = [&] {
    auto* e = new JTileInvalidatedEvent(input);
    e->rect = XOMRect(0, 0, 50, 50);
    input->SendEvent(e);
  };
  invalidate();
  lut->SendEvent(new JLUTChangedEvent(lut));
  EXPECT_TRUE(log.rects.empty()) << "the whole area is already invalid";

  // Rendering clears the invalid area, and only then can a new change be reported. The tile event
  // covers 0 to 50, the active area starts at 10, so 40 pixels remain.
  Render(r, XOMRect(0, 0, 381, 381));
  invalidate();
  ASSERT_EQ(log.rects.size(), 1u);
  EXPECT_EQ(log.rects[0].x, 10);
  EXPECT_EQ(log.rects[0].width, 40) << "clipped to the active area";
  EXPECT_EQ(log.rects[0].height, 40);

  struct Source {
    TYRNObject* object;
    XOMEvent* event;
  } sources[] = {{lut, new JLUTChangedEvent(lut)},
                 {pct, new JPCTChangedEvent(pct)},
                 {pct, new JPCTVisibilityChangedEvent(pct)},
                 {georef, new JProjectionChangedEvent(georef)},
                 {georef, new JTransformChangedEvent(georef)},
                 {georef, new JResizeEvent(georef)}};
  for (const Source& s : sources) {
    log.rects.clear();
    // Read before sending, because the event is not to be touched once it has been handed over.
    const int code = s.event->GetCode();
    s.object->SendEvent(s.event);
    ASSERT_EQ(log.rects.size(), 1u) << code;
    EXPECT_EQ(log.rects[0].width, 100) << "the whole active area, code " << code;
    // The whole area is invalid now; the next render clears that.
    Render(r, XOMRect(0, 0, 10, 10));
  }
  log.rects.clear();
  r->port->SetLayer(nullptr, 3);
  EXPECT_TRUE(log.rects.empty()) << "clearing a slot sends nothing";
  georef->SendEvent(new JResizeEvent(georef));
  EXPECT_TRUE(log.rects.empty()) << "the georeferencing left its slot";
}

TEST_F(RendererTest, ModifiedEventTravelsDownTheChain) {
  PaintRenderer* first = Make("First", 1);
  PaintRenderer* second = Make("Second", 2);
  PaintRenderer* third = Make("Third", 3);
  first->SetRenderLink(second);
  second->SetRenderLink(third);
  // Filling the ports left every renderer's area invalid, which would swallow the event; one
  // render through the chain clears all three.
  Render(first, XOMRect(0, 0, 10, 10));
  ModifiedLog log;
  log.Watch(third);
  // The event is sent at the first renderer but watched at the third, so it has to pass through
  // the second with its rectangle unchanged.
  auto* e = new JRendererModifiedEvent(first);
  e->rect = XOMRect(1, 2, 3, 4);
  first->SendEvent(e);
  ASSERT_EQ(log.rects.size(), 1u);
  EXPECT_EQ(log.rects[0].y, 2);
}

// ---- the cache on its own ----

class CacheTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    // Set up over the same output layers as the renderer tests, so each copy belongs to the output
    // tile in the same row and column.
    cache = new TYRNRenderCache(nullptr, "Cache", RCT_CACHE_BEFORE);
    owned.push_back(cache);
    cache->InitializeCache(red, green, blue);
  }
  // Takes row before column, as the cache does, while the layer wants the column first. A missing
  // output tile is created.
  TYRNTile* Output(TYRNTileLayer* l, int row, int col) { return l->GetTileRef2(col, row); }
  void Update(int row, int col) {
    cache->UpdateCache(Output(red, row, col), Output(green, row, col), Output(blue, row, col), row, col, 0);
  }
  TYRNRenderCache* cache;
};

TEST_F(CacheTest, ValidUntilInvalidatedAndDropsEverything) {
  XOMRect some(0, 0, 10, 10);
  // Before anything has been invalidated a given rectangle counts as valid, although no tile is
  // cached yet; a null rectangle does not.
  EXPECT_EQ(cache->IsCacheValid(&some), 1);
  EXPECT_EQ(cache->IsCacheValid(nullptr), 0);

  cache->InvalidateCache(nullptr, 1);
  for (const XOMRect* region : {cache->GetRegion1(), cache->GetRegion2()}) {
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->width, 381);
    EXPECT_EQ(region->height, 381);
  }
  // Allocating copies and marking them valid are separate steps, and both cover tiles 0 to 2 in
  // each direction. The rectangle is valid again only after the second.
  cache->UpdateCache(0, 0, 2, 2);
  cache->SetTileValidity(1, 0, 0, 2, 2);
  EXPECT_EQ(cache->IsCacheValid(&some), 1);
  TYRNTile* copy = cache->GetCacheLayer(1)->GetAllocTileRef2(2, 2);
  ASSERT_NE(copy, nullptr);
  // The cache keeps one lock on each copy so that its memory is not taken away for other tiles.
  EXPECT_EQ(copy->GetLockCount(), 1);

  cache->InvalidateCache(nullptr, 1);
  for (int i = 0; i < 3; ++i)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(cache->GetCacheLayer(i)->GetAllocTileRef2(c, r), nullptr);
  EXPECT_EQ(copy->GetLockCount(), 0) << "a dropped tile gives its lock back";
  EXPECT_EQ(cache->IsCacheValid(&some), 0);
}

TEST_F(CacheTest, UnallocatedPositionsFillOnlyInsideTheRegions) {
  XOMRect corner(0, 0, 10, 10);
  // Tile (0, 0) meets the 10 x 10 region, while tile (2, 2) starts at pixel 254 and does not, so
  // updating it allocates nothing.
  cache->InvalidateCache(&corner, 1);
  Update(2, 2);
  EXPECT_EQ(cache->IsTileAllocated(2, 2), 0);
  Update(0, 0);
  EXPECT_EQ(cache->IsTileAllocated(0, 0), 1);
  XOMRect outside(5000, 5000, 10, 10);
  cache->InvalidateCacheRegion2(&outside, 1);
  EXPECT_EQ(cache->IsTileAllocated(0, 0), 1) << "an empty region drops nothing";
}

TEST_F(CacheTest, DestroyedOutputTileDropsItsCopy) {
  cache->InvalidateCache(nullptr, 1);
  Update(0, 0);
  TYRNTile* copy = cache->GetCacheLayer(0)->GetAllocTileRef2(0, 0);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->GetLockCount(), 1);
  // Freed tiles are destroyed rather than kept for reuse.
  TYRNMemoryManager::SetTotalMemLimit(1, 1);
  // Handing red to the manager and taking it out again frees its tiles. The cache follows each
  // output tile's destruction and drops the copy made from it.
  manager->AddTileLayer(red);
  manager->RemoveTileLayer(red, 0);
  EXPECT_EQ(cache->GetCacheLayer(0)->GetAllocTileRef2(0, 0), nullptr);
  EXPECT_EQ(copy->GetLockCount(), 0);
}

TEST_F(CacheTest, SourceSizeFollowsOnLaterCalls) {
  EXPECT_EQ(cache->GetCacheLayer(0)->GetTileXSize(), 127);
  // Only red changes its size, yet all three cache layers follow, so the size is taken from the
  // first source. The second call adapts the layers that exist already.
  red->Resize(500, 200);
  cache->InitializeCache(red, green, blue);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cache->GetCacheLayer(i)->GetXSize(), 500);
    EXPECT_EQ(cache->GetCacheLayer(i)->GetYSize(), 200);
  }
}

}  // namespace

}  // namespace renderer_test
