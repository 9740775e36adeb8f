/*
 * Checks where a module's body, ports and port areas lie, how its four attachment sides change,
 * and which events a move sends. Each test builds a Laid, which makes a definition from text and a
 * module from that definition, then compares boxes or side digits with fixed numbers. Steps within
 * a test build on each other, since rotations and the compact look start from the sides left by
 * the step before.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/m_event.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "modeltest.h"

namespace m_modlayout_test {

namespace {

using modeltest::MakeDefinition;
using modeltest::PortList;

// The order of the two fields matters: the definition is built first because the module's
// constructor uses it, and it is destroyed last because the module was given a raw pointer to it.
struct Laid {
  std::unique_ptr<modeltest::StandInKind> definition;
  std::unique_ptr<MModule> module;
  Laid(const char* name, const std::string& ports)
      : definition(MakeDefinition(std::string("(Name String \"") + name + "\")\n" + ports)),
        module(new MModule(0, definition.get(), nullptr)) {}
};

void ExpectBox(const MBBox& box, int x, int y, int width, int height, const char* what) {
  EXPECT_EQ(box.x, x) << what;
  EXPECT_EQ(box.y, y) << what;
  EXPECT_EQ(box.width, width) << what;
  EXPECT_EQ(box.height, height) << what;
}

}  // namespace

TEST(ModuleLayout, BodySizesFollowThePortCounts) {
  Laid ordinary("Blend", PortList("InputPorts", 2, "In") + PortList("OutputPorts", 1, "Out"));
  // The side areas each add 22 to the next box: 169 - 22 = 147 for its left edge and 62 + 2 * 22 =
  // 106 for its width. No ports sit above or below, so y and height stay those of the body.
  ExpectBox(ordinary.module->GetBody(), 169, 70, 62, 60, "two in, one out");
  // The areas with ports widen the bounding box on their sides.
  ExpectBox(ordinary.module->GetBBox(), 147, 70, 106, 60, "bounding box");
  MPortArea* inputs = ordinary.module->GetPortAreaAt(0);
  EXPECT_EQ(inputs->GetPort(0)->GetBBox().y, 73);
  EXPECT_EQ(inputs->GetPort(0)->GetBBox().x, 152);

  Laid tall("Tall", PortList("InputPorts", 6, "In"));
  EXPECT_EQ(tall.module->GetBody().height, 88);
  EXPECT_EQ(tall.module->GetBody().width, 62);

  Laid merge("Merge", PortList("InputPorts", 3, "In") + PortList("OutputPorts", 1, "Out"));
  EXPECT_EQ(merge.module->GetBody().width, 41);
  EXPECT_EQ(merge.module->GetBody().height, 68);
  // Heightened by 4 above and 5 below.
  EXPECT_EQ(merge.module->GetBBox().height, 68 + 9);

  Laid comment("Comment", "");
  // The minimum of 80 x 50 replaces a size that is too small both ways, as 30 x 20 is. One large
  // enough side keeps the request as it is: 30 x 60 passes on its height, 120 x 10 on its width.
  struct Case {
    int width, height, expectWidth, expectHeight;
  } sizes[] = {{30, 20, 80, 50}, {30, 60, 30, 60}, {120, 10, 120, 10}};
  for (const Case& c : sizes) {
    EXPECT_TRUE(comment.module->ResizeComment(c.width, c.height));
    EXPECT_EQ(comment.module->GetBody().width, c.expectWidth) << c.width << "x" << c.height;
    EXPECT_EQ(comment.module->GetBody().height, c.expectHeight) << c.width << "x" << c.height;
  }
  EXPECT_FALSE(ordinary.module->ResizeComment(10, 10));
  const MBBox& box = comment.module->GetBBox();
  EXPECT_TRUE(comment.module->IsOnCommentResizeHandle(MPoint(box.x + box.width - 1, box.y + box.height - 1)));
  EXPECT_FALSE(comment.module->IsOnCommentResizeHandle(MPoint(box.x, box.y)));
}

TEST(ModuleLayout, AttachmentsRefuseSharedSidesAndRotateBack) {
  Laid laid("Blend", PortList("InputPorts", 1, "In") + PortList("OutputPorts", 1, "Out"));
  MModule& module = *laid.module;
  EXPECT_FALSE(module.SetAttachments(kMLeft, kMLeft, kMTop, kMBottom));
  EXPECT_TRUE(module.SetAttachments(kMTop, kMBottom, kMLeft, kMRight));
  EXPECT_EQ(module.GetPortAreaAt(0)->GetAttachment(), kMTop);
  EXPECT_TRUE(module.SetAttachments(kMLeft, kMRight, kMTop, kMBottom));

  // Puts the sides of the input, output, secondary input and secondary output areas into one
  // string, so 2310 means input on side 2, output on 3, secondary input on 1 and secondary output
  // on 0.
  auto sides = [&] {
    return std::to_string(module.GetInputAreaAttachment()) + std::to_string(module.GetOutputAreaAttachment()) +
           std::to_string(module.GetSecInputAreaAttachment()) + std::to_string(module.GetSecOutputAreaAttachment());
  };
  std::string start = sides();
  module.Rotate(1);
  EXPECT_EQ(sides(), "2310");
  for (int i = 0; i < 3; ++i) module.Rotate(1);
  EXPECT_EQ(sides(), start);
  module.Rotate(0);
  EXPECT_EQ(sides(), "3201");

  // The look brings its own sides: the 3201 left by the last rotation becomes 2310, and switching
  // back below gives 3201 again.
  module.SetCompactLook(1);
  EXPECT_EQ(module.GetShadeWidth(), 1);
  EXPECT_EQ(sides(), "2310");
  EXPECT_FALSE(module.SetAttachments(kMLeft, kMRight, kMTop, kMBottom));
  EXPECT_FALSE(module.SetAttachments(kMTop, kMTop, kMLeft, kMRight));
  std::string compact = sides();
  // Compact turns alternate between 2310 and 3201, so two of them come full circle where the
  // ordinary look needs four.
  module.Rotate(1);
  EXPECT_EQ(sides(), "3201");
  module.Rotate(1);
  EXPECT_EQ(sides(), compact);
  // Compact: 58 wide, 20 high, areas 22 away on all four sides.
  EXPECT_EQ(module.GetBody().width, 58);
  EXPECT_EQ(module.GetBody().height, 20);
  module.SetCompactLook(0);
  EXPECT_EQ(sides(), "3201");
  EXPECT_EQ(module.GetShadeWidth(), 2);
}

TEST(ModuleLayout, AMoveSendsOneEventBeforeAndOneAfter) {
  Laid laid("Blend", PortList("InputPorts", 1, "In"));
  MModule& module = *laid.module;
  // Static so that lambdas without captures can reach them. They keep their values between runs of
  // the test, hence the reset that follows.
  static int pre, post;
  pre = post = 0;
  module.AddCallback(
      MPreModuleChangeEvent::Code, [](XOMEvent*) { ++pre; }, EvImmediate, nullptr, nullptr);
  module.AddCallback(
      MModuleChangedEvent::Code, [](XOMEvent*) { ++post; }, EvImmediate, nullptr, nullptr);
  module.MoveTopLeft(MPoint(10, 20));
  EXPECT_EQ(pre, 1);
  EXPECT_EQ(post, 1);
  EXPECT_EQ(module.GetBBox().x, 10);
  EXPECT_EQ(module.GetBBox().y, 20);
  // The move places the bounding box, not the body; the input area takes 22 on the left, so the
  // body starts at 10 + 22 = 32.
  EXPECT_EQ(module.GetBody().x, 32);
}

}  // namespace m_modlayout_test
