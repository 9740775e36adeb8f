/*
 * Sends toolkit button and motion events to a bare pixmap and checks that a TYRNPixmapCursor on it
 * passes them to its callbacks with the pixel as position; Record copies what arrives into gSeen,
 * which the checks read.
 */
#include "cv/editing/pixmapcursor.h"

#include <gtest/gtest.h>

#include <vector>

#include "../viewfixture.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/appevents.h"
#include "wux/events.h"

namespace pixmapcursor_test {
namespace {

struct Seen {
  int code, button, modifiers, inMap;
  double rasterX, rasterY, mapX, mapY;
};
std::vector<Seen> gSeen;

// The cast is unchecked, so register this only for codes whose events are TKVMouseButtonEvent. The
// values are copied because the checks run after the callback has returned.
void Record(XOMEvent* event) {
  auto* e = static_cast<TKVMouseButtonEvent*>(event);
  gSeen.push_back({e->GetCode(), e->Button, e->Modifiers, e->InMap, e->RasterX, e->RasterY, e->MapX, e->MapY});
}

class PixmapCursorTest : public ViewFixture {};

TEST_F(PixmapCursorTest, APressGivesThePixelAsRasterAndMapPositionWithoutAValidMapPosition) {
  gSeen.clear();
  auto* cursor = new TYRNPixmapCursor(nullptr, "OverviewCursor", pixmap);
  EXPECT_TRUE(cursor->IsA("TYRNAbstractCursor"));
  // Of these codes 1000 comes for the press and 1002 for the motion; the other two would show up
  // as extra entries in gSeen.
  for (int code : {1000, 1001, 1002, 1005}) cursor->AddCallback(code, Record, EvImmediate, nullptr, nullptr);
  auto* press = new WUXButtonPressEvent(pixmap);
  press->x = 10;
  press->y = 20;
  press->button = 1;
  press->modifier = 4;
  pixmap->SendEvent(press);
  auto* motion = new WUXButtonMotionEvent(pixmap);
  motion->x = 11;
  motion->y = 21;
  pixmap->SendEvent(motion);
  Pump();
  ASSERT_EQ(gSeen.size(), 2u);
  const Seen& p = gSeen[0];
  EXPECT_EQ(p.code, 1000);
  EXPECT_EQ(p.button, 1);
  EXPECT_EQ(p.modifiers, 4);
  EXPECT_EQ(p.inMap, 0);
  EXPECT_DOUBLE_EQ(p.rasterX, 10.0);
  EXPECT_DOUBLE_EQ(p.rasterY, 20.0);
  EXPECT_DOUBLE_EQ(p.mapX, 10.0);
  EXPECT_DOUBLE_EQ(p.mapY, 20.0);
  EXPECT_EQ(gSeen[1].code, 1002);
  EXPECT_DOUBLE_EQ(gSeen[1].mapY, 21.0);

  // Gone, it takes its watch on the pixmap along.
  cursor->DestroyNow();
  pixmap->SendEvent(new WUXButtonPressEvent(pixmap));
  Pump();
  EXPECT_EQ(gSeen.size(), 2u);
}

}  // namespace
}  // namespace pixmapcursor_test
