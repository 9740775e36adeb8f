/*
 * Checks how a module's port areas place their ports, load from a saved subtree and write
 * themselves back. Each test composes definition text, turns it into a module through Placed, and
 * takes areas by index: 0 holds InputPorts, 1 OutputPorts and 3 SecOutputPorts. SetBBox comes
 * before placement, because port boxes are worked out from the area's box. The second test feeds a
 * hand-written tree to Initialize and then inspects what Serialize returns.
 */
#include "model/m_portarea.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/xom/parsetree.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "modeltest.h"

namespace m_portarea_test {

namespace {

using modeltest::MakeDefinition;
using modeltest::PortList;

// The module is built from a raw pointer to the definition, so definition is declared first: it
// exists before the module and is destroyed after it.
struct Placed {
  std::unique_ptr<modeltest::StandInKind> definition;
  std::unique_ptr<MModule> module;
  explicit Placed(const std::string& keys)
      : definition(MakeDefinition("(Name String \"Placed\")\n" + keys)),
        module(new MModule(0, definition.get(), nullptr)) {}
};

}  // namespace

TEST(PortArea, PortsArePackedFromEitherEndOrSpreadEvenly) {
  Placed placed(PortList("InputPorts", 3, "In") + PortList("OutputPorts", 1, "Fat", "(IsFatPort Bool TRUE)\n") +
                PortList("SecOutputPorts", 2, "Side", "(IsSecondary Bool TRUE)\n"));
  MPortArea* left = placed.module->GetPortAreaAt(0);
  left->SetBBox(MBBox(10, 100, 22, 60));
  // Offsets from the area's top, 14 apart. Forward packing starts 3 down; reversed, port 0 sits at
  // 60 - 3 - 12 = 45 and the later ports climb from there.
  struct Case {
    int reverse;
    int y[3];
  } cases[] = {{0, {3, 17, 31}}, {1, {45, 31, 17}}};
  for (const Case& c : cases) {
    left->PlacePorts(c.reverse);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(left->GetPort(i)->GetBBox().y, 100 + c.y[i]) << c.reverse << " " << i;
      EXPECT_EQ(left->GetPort(i)->GetBBox().x, 10 + 5);
      EXPECT_EQ(left->GetPort(i)->GetBBox().width, 12);
    }
  }
  MPortArea* right = placed.module->GetPortAreaAt(1);
  right->SetBBox(MBBox(200, 50, 22, 60));
  right->PlacePorts(0);
  // A fat port is 16 wide instead of 12, so centring it in the 22-wide area gives 200 + (22 - 16)
  // / 2 = 203.
  EXPECT_EQ(right->GetPort(0)->GetBBox().x, 203);
  EXPECT_EQ(right->GetPort(0)->GetBBox().width, 16);
  MPortArea* bottom = placed.module->GetPortAreaAt(3);
  bottom->SetBBox(MBBox(300, 400, 100, 22));
  bottom->PlacePortsCentered(0);
  // Two ports share a width of 100, 50 each; a 12-wide port centred in its share starts (50 - 12)
  // / 2 = 19 in, hence 319 and 369.
  EXPECT_EQ(bottom->GetPort(0)->GetBBox().x, 319);
  EXPECT_EQ(bottom->GetPort(1)->GetBBox().x, 369);
  EXPECT_EQ(bottom->GetPort(0)->GetBBox().y, 405);
  bottom->PlacePortsCentered(1);
  EXPECT_EQ(bottom->GetPort(1)->GetBBox().x, 319);
  // Ids run within an area; a removed port leaves the others packed.
  EXPECT_EQ(left->GetPort(2)->GetPortId(), 2);
  EXPECT_EQ(left->NextPortId(), 3);
  EXPECT_EQ(left->GetPort(3), nullptr);
  EXPECT_EQ(left->GetPort(-1), nullptr);
}

TEST(PortArea, TheModelFileSubtreeSkipsPortsTheDefinitionLacks) {
  Placed placed(PortList("InputPorts", 2, "In") +
                "(InputPorts SubTree\n(MStaticPort SubTree\n(Name String \"Extra\")\n"
                "(IsTemplate Bool TRUE)\n(Type String \"Raster\")\n)\n)\n");
  MPortArea* inputs = placed.module->GetPortAreaAt(0);
  // The template entry yields no port by itself, so only In1 and In2 exist before loading.
  ASSERT_EQ(inputs->GetPortCount(), 2);
  // The "Missing" entry and the empty one are dropped, In2 updates the existing port, and "Extra"
  // matches the template and adds a third port under its own name.
  std::unique_ptr<PTNSubTree> tree(modeltest::ParseText(
      "(PortArea SubTree\n(PortAreaType String \"inputportareatype\")\n(Attachment String \"TopAttachment\")\n"
      "(Ports SubTree\n"
      "(MPort SubTree\n(StaticName String \"Missing\")\n(Name String \"Lost\")\n)\n"
      "(MPort SubTree\n)\n"
      "(MPort SubTree\n(Name String \"In2\")\n(Type String \"Raster\")\n(PortId Integer 7)\n)\n"
      "(MPort SubTree\n(StaticName String \"Extra\")\n(Name String \"InputRaster1\")\n)\n"
      ")\n)\n"));
  inputs->Initialize(tree.get());
  EXPECT_EQ(inputs->GetAttachment(), kMTop);
  EXPECT_EQ(inputs->GetAreaType(), 0);
  ASSERT_EQ(inputs->GetPortCount(), 3);
  EXPECT_EQ(inputs->GetPort(1)->GetPortId(), 7);
  EXPECT_EQ(inputs->GetPort(1)->GetType(), kMPortRaster);
  EXPECT_STREQ(inputs->GetPort(2)->GetName(), "InputRaster1");
  EXPECT_EQ(placed.module->GetNamedPort("inputraster1"), inputs->GetPort(2));

  // The template port is written with its static name; an empty area has
  // no "Ports".
  std::unique_ptr<PTNSubTree> written(inputs->Serialize());
  auto* ports = static_cast<PTNSubTree*>(written->GetChild("Ports", "PTNSubTree"));
  ASSERT_NE(ports, nullptr);
  auto* templ = static_cast<PTNSubTree*>(ports->GetChildren()[2]);
  EXPECT_STREQ(static_cast<PTNString*>(templ->GetChildren()[0])->GetValue(), "Extra");
  std::unique_ptr<PTNSubTree> empty(placed.module->GetPortAreaAt(2)->Serialize());
  EXPECT_EQ(empty->GetChild("Ports"), nullptr);
  EXPECT_STREQ(static_cast<PTNString*>(empty->GetChild("Attachment"))->GetValue(), "TopAttachment");
  // Unknown text and an out-of-range number both fall back to the bottom attachment.
  EXPECT_EQ(MPortArea::ConvertStringToAttachment("sideways"), kMBottom);
  EXPECT_STREQ(MPortArea::ConvertAttachmentToString(9), "BottomAttachment");
}

}  // namespace m_portarea_test
