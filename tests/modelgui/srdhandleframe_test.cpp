// The handle frame on a realised pixmap: each handle's anchor is the
// matching point of the rectangle, larger indexes are ignored, and a move
// takes the anchors along.
#include "modelgui/srdhandleframe.h"

#include <gtest/gtest.h>

#include "../wux/win/pixfixture.h"

namespace srdhandleframe_test {
namespace {

class HandleFrameTest : public PixmapTest {};

TEST_F(HandleFrameTest, EachHandlesAnchorIsTheMatchingPointOfTheRectangle) {
  WUXPixmap* p = Make(200, 150);
  NWTestPumpUntilIdle(1000);
  SRDHandleFrame frame(p);
  frame.Setup(20, 30, 100, 60);
  ASSERT_EQ(frame.GetHandleCount(), 9);
  struct Case {
    int handle, x, y;
  } const cases[] = {{0, 20, 30},  {1, 70, 30}, {2, 120, 30}, {3, 20, 60}, {4, 70, 60},
                     {5, 120, 60}, {6, 20, 90}, {7, 70, 90},  {8, 120, 90}};
  for (const Case& c : cases) {
    frame.SelectHandle(c.handle);
    int x = -1, y = -1;
    frame.GetAnchorPoint(&x, &y);
    EXPECT_EQ(x, c.x) << c.handle;
    EXPECT_EQ(y, c.y) << c.handle;
  }
  frame.SelectHandle(9);
  EXPECT_EQ(frame.GetSelectedHandle(), 8) << "a handle past the nine is ignored";
  frame.SelectHandle(4);
  frame.Move(40, 50);
  int x = 0, y = 0;
  frame.GetPosition(&x, &y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 50);
  frame.GetAnchorPoint(&x, &y);
  EXPECT_EQ(x, 40 + 5 + 50);
  EXPECT_EQ(y, 50 + 5 + 30);
}

}  // namespace
}  // namespace srdhandleframe_test
