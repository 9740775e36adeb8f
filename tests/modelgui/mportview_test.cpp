/*
 * Checks how ports are painted on a canvas by drawing them into a pixmap and reading single pixels
 * back. The fixture joins a source module with one output and a sink module with one input in a
 * model, and makes the shared port bitmaps before anything is drawn. Tests change a port's state
 * or connect it, draw it again and compare fill, bevel, outline or label box. The last test needs
 * no window: it asks a set of port icons for its choice by type and state.
 */
#include "modelgui/mportview.h"

#include <gtest/gtest.h>

#include <memory>

#include "../model/modeltest.h"
#include "../wux/win/pixfixture.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "modelgui/mimagecontainer.h"
#include "wux/image.h"

namespace mportview_test {

namespace {

const std::string kRaster = "(Type String \"Raster\")\n";

// The definitions are declared before the model, so they outlive the modules made from them.
class PortViewTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    IDBRegister();
    source_.reset(modeltest::MakeDefinition("(Name String \"Source\")\n" +
                                            modeltest::PortList("OutputPorts", 1, "Out", kRaster)));
    sink_.reset(
        modeltest::MakeDefinition("(Name String \"Sink\")\n" + modeltest::PortList("InputPorts", 1, "In", kRaster)));
    model_ = std::make_unique<MModel>(nullptr, "ports.mod");
    from_ = new MModule(model_->GetNewModuleId(), source_.get(), nullptr);
    model_->AddModule(from_);
    to_ = new MModule(model_->GetNewModuleId(), sink_.get(), nullptr);
    model_->AddModule(to_);
    MCreatePortBitmaps();
  }
  void TearDown() override {
    MDestroyPortBitmaps();
    model_.reset();
    PixmapTest::TearDown();
  }
  // Area 0 holds the inputs and area 1 the outputs, in these modules as in the tests below.
  MPort* In() const { return to_->GetPortAreaAt(0)->GetPort(0); }
  MPort* Out() const { return from_->GetPortAreaAt(1)->GetPort(0); }
  // The port drawn alone at (4, 4), 12 by 12, in a fresh pixmap.
  WUXPixmap* Drawn(MPort* port, int icon) {
    // Closes the window of the previous drawing, so a pixmap returned earlier must have been read
    // before the next call.
    if (window_) window_->DestroyNow();
    const XOMColor white(255, 255, 255);
    // The white ground lets a test tell untouched pixels, 0xFFFFFF, from painted ones.
    WUXPixmap* p = Make(40, 40, wuxBackground, &white, wuxEnd);
    NWTestPumpUntilIdle(1000);
    port->Move(MPoint(4, 4));
    port->Resize(12, 12);
    WUXDrawContext dc(p, wuxEnd);
    MPortView view(&dc, nullptr);
    view.Draw(port, icon);
    // The drawing has to arrive in the window before Front can read it.
    NWTestPumpUntilIdle(1000);
    return p;
  }

  std::unique_ptr<MStaticModule> source_, sink_;
  std::unique_ptr<MModel> model_;
  MModule* from_ = nullptr;
  MModule* to_ = nullptr;
};

// The point (10, 10) lies in the middle of the port, which covers 4 to 15 both ways, so it shows
// the fill and not the bevel. Connecting changes the mandatory input from red to green and leaves
// the output as it was.
TEST_F(PortViewTest, AMandatoryInputTurnsFromRedToGreenAndAnOutputStaysYellow) {
  EXPECT_EQ(Front(Drawn(In(), 0), 10, 10), 0xD70000u);
  EXPECT_EQ(Front(Drawn(Out(), 0), 10, 10), 0xD7D700u);
  ASSERT_TRUE(model_->ConnectPorts(Out(), In()));
  EXPECT_EQ(Front(Drawn(In(), 0), 10, 10), 0x00D700u);
  EXPECT_EQ(Front(Drawn(Out(), 0), 10, 10), 0xD7D700u);
}

TEST_F(PortViewTest, SelectedLooksPressedInsensitiveLighterDisabledBlackWithoutIcon) {
  WUXPixmap* flat = Drawn(Out(), 0);
  // 4 and 15 are the port's first and last pixels, since 4 + 12 - 1 = 15.
  EXPECT_EQ(Front(flat, 4, 4), 0xF5F500u);    // light top left
  EXPECT_EQ(Front(flat, 15, 15), 0x9B9B00u);  // dark bottom right
  Out()->SetSelected(1);
  WUXPixmap* pressed = Drawn(Out(), 0);
  // Selecting swaps the light and the dark edge; the points are one pixel further in than for the
  // flat port.
  EXPECT_EQ(Front(pressed, 5, 5), 0x9B9B00u);
  EXPECT_EQ(Front(pressed, 14, 14), 0xF5F500u);
  Out()->SetSelected(0);
  Out()->SetSensitive(0);
  // The insensitive fill has 110 in red and green where the usual one has 215.
  EXPECT_EQ(Front(Drawn(Out(), 0), 10, 10), 0x6E6E00u);
  Out()->SetSensitive(1);
  // With its icon the port shows its type's mark ("I" for an image) inside
  // the bevel, on the state colour that takes the picture's white.
  WUXPixmap* icon = Drawn(Out(), 1);
  EXPECT_EQ(Front(icon, 5, 5), 0xD7D700u);
  EXPECT_EQ(Front(icon, 9, 8), 0x282828u);
  EXPECT_EQ(Front(icon, 8, 8), 0xD7D700u);
  Out()->SetDisabled(1);
  // The icon is asked for here too, but a disabled port is black regardless.
  EXPECT_EQ(Front(Drawn(Out(), 1), 10, 10), 0u);
}

// The ports of a "Merge" module are wedges: half-width 4 unless a thin
// pipe connects them.
TEST_F(PortViewTest, AMergeInputIsAWedgeHalfWidthFourOnAFatPipeThreeOnAThinOne) {
  std::unique_ptr<MStaticModule> merge(
      modeltest::MakeDefinition("(Name String \"Merge\")\n" + modeltest::PortList("InputPorts", 1, "In", kRaster)));
  auto* module = new MModule(model_->GetNewModuleId(), merge.get(), nullptr);
  model_->AddModule(module);
  module->SetAttachments(0, 1, 2, 3);
  MPort* in = module->GetPortAreaAt(0)->GetPort(0);
  // The narrow end is the port's left column, centred on row 9.
  auto edge = [&](int row) { return Front(Drawn(in, 0), 4, row); };
  // Half-width 4 around row 9 covers rows 5 to 13, which leaves row 4 white.
  EXPECT_NE(edge(5), 0xFFFFFFu);
  EXPECT_NE(edge(13), 0xFFFFFFu);
  EXPECT_EQ(edge(4), 0xFFFFFFu);
  ASSERT_TRUE(model_->ConnectPorts(Out(), in));
  // The thin pipe narrows the wedge to half-width 3, rows 6 to 12, so row 5 turns white.
  EXPECT_EQ(edge(5), 0xFFFFFFu);
  EXPECT_NE(edge(6), 0xFFFFFFu);
  EXPECT_NE(edge(12), 0xFFFFFFu);
  // A second merge fed by a fat output.
  auto* fatModule = new MModule(model_->GetNewModuleId(), merge.get(), nullptr);
  model_->AddModule(fatModule);
  fatModule->SetAttachments(0, 1, 2, 3);
  auto* fatSource = new MModule(model_->GetNewModuleId(), source_.get(), nullptr);
  model_->AddModule(fatSource);
  MPort* fatOut = fatSource->GetPortAreaAt(1)->GetPort(0);
  // Made fat before connecting; the check below confirms that the pipe took it over.
  fatOut->SetFat(1);
  MPort* fatIn = fatModule->GetPortAreaAt(0)->GetPort(0);
  ASSERT_TRUE(model_->ConnectPorts(fatOut, fatIn));
  ASSERT_TRUE(fatIn->GetPipe()->IsFat());
  in = fatIn;
  EXPECT_NE(edge(5), 0xFFFFFFu);
  EXPECT_NE(edge(13), 0xFFFFFFu);
}

TEST_F(PortViewTest, TheLabelBoxShowsTheNameAndWithDebugItsId) {
  const XOMColor white(255, 255, 255);
  WUXPixmap* p = Make(120, 80, wuxBackground, &white, wuxEnd);
  NWTestPumpUntilIdle(1000);
  MPort* in = In();
  in->Move(MPoint(50, 10));
  in->Resize(12, 12);
  // DebugMode is global, so the value found here is put back after the loop for the tests that
  // follow.
  const int saved = DebugMode;
  int plainWidth = 0;
  // The plain label comes first, because its width is what the debug label, longer by the id, is
  // compared with.
  for (int debug : {0, 1}) {
    DebugMode = debug;
    {
      // The inner block ends the drawing context before the pixels are read.
      WUXDrawContext dc(p, wuxEnd);
      MPortView(&dc, nullptr, p).DrawPortLabel(in);
    }
    NWTestPumpUntilIdle(1000);
    const MBBox& box = in->GetLabelRect();
    // The box starts 4 below the port's lower edge: 10 + 12 + 4 = 26. It is centred on the port's
    // middle, 50 + 6 = 56, with one pixel allowed for the halving of an odd width.
    EXPECT_EQ(box.y, 10 + 12 + 4);
    EXPECT_LE(std::abs(box.x + box.width / 2 - 56), 1) << box.width;
    EXPECT_EQ(Front(p, box.x, box.y), 0u);
    EXPECT_EQ(Front(p, box.x + 1, box.y + 1), 0xFFFF90u);
    int ink = 0;
    // Counts black pixels inside the one-pixel border, so that what is found is the text and not
    // the frame.
    for (int x = box.x + 1; x < box.x + box.width - 1; ++x)
      for (int y = box.y + 1; y < box.y + box.height - 1; ++y) ink += Front(p, x, y) == 0;
    EXPECT_GT(ink, 5);
    if (!debug)
      plainWidth = box.width;
    else
      EXPECT_GT(box.width, plainWidth);
  }
  DebugMode = saved;
  {
    WUXDrawContext dc(p, wuxEnd);
    MPortView(&dc, nullptr).Draw(in, 1);
  }
  NWTestPumpUntilIdle(1000);
  EXPECT_TRUE(NWTestWritePNG(Hwnd(p), TestPicturePath(scratch_, "modelgui_port_label.png").c_str()));
  // Without an element to measure with there is no label.
  in->SetLabelRect(MBBox(1, 2, 3, 4));
  {
    // This view is given no third argument, so DrawPortLabel has to leave the rectangle set just
    // above as it is.
    WUXDrawContext dc(p, wuxEnd);
    MPortView(&dc, nullptr).DrawPortLabel(in);
  }
  EXPECT_EQ(in->GetLabelRect().x, 1);
}

TEST(PortBitmaps, IconChoiceAndRecolouringOnce) {
  auto* other = new MImageContainer();
  // The three images can be told apart by what the checks read: the first by its red value 1, the
  // second by its width of 14, the third by its height of 14. The third is white so that
  // recolouring shows in it.
  other->AddBaseImage("m_por009.bmp", new WUXImage(10, 10, XOMColor(1, 2, 3)), 10, 10);
  other->AddBaseImage("m_por010.bmp", new WUXImage(14, 10, XOMColor(4, 5, 6)), 14, 10);
  other->AddBaseImage("m_por011.bmp", new WUXImage(10, 14, XOMColor(255, 255, 255)), 10, 14);
  MPortBitmaps icons(nullptr, other);
  EXPECT_EQ(icons.GetPortImage(172, 1.0, 0, 0, 0, 0, 1)->GetRedData()[0], 1);
  EXPECT_EQ(icons.GetPortImage(172, 1.0, 1, 0, 0, 0, 1)->GetXSize(), 14);
  EXPECT_EQ(icons.GetPortImage(170, 1.0, 1, 0, 1, 0, 1)->GetYSize(), 14);
  // A type without an icon yields null, so callers have to check the result.
  EXPECT_EQ(icons.GetPortImage(999, 1.0, 0, 0, 0, 0, 1), nullptr);
  const XOMColor yellow(215, 215, 0);
  icons.SetOtherColour(yellow);
  // Setting the same colour again must not recolour a second time; the count stays at 1.
  icons.SetOtherColour(yellow);
  EXPECT_EQ(icons.GetRecolourCount(0), 1);
  // The white of the third image has become the yellow, whose red part is 215.
  EXPECT_EQ(icons.GetPortImage(170, 1.0, 1, 0, 1, 0, 1)->GetRedData()[0], 215);
  EXPECT_EQ(GetDefaultPipeColourIndex(172), 6);
  // A type of -1 still gets an index, here 8, rather than an error.
  EXPECT_EQ(GetDefaultPipeColourIndex(-1), 8);
  EXPECT_EQ(GetDefaultPipeColourIndex(116), 1);
}

}  // namespace

}  // namespace mportview_test
