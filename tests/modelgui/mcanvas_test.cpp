/*
 * Drives the model editor's canvas window through events and commands, and checks its painted
 * pixels, its texts and its models. CanvasTest gives each test an app, an open canvas and a new
 * model, and answers questions from a queue; CanvasMouseTest adds pointer events and
 * CanvasMenuTest menu choices. Add puts modules in the shown model, and Pump delivers what is
 * queued before results are read. Tests that use the process-wide module library run in a fresh
 * process. An adding model is run from the canvas and from a script, and the last test ends a
 * whole workbench through its canvas.
 */
#include "modelgui/mcanvas.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../cv/programstart.h"
#include "../model/modeltest.h"
#include "../model/pftest.h"
#include "../wux/win/pixfixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/fmowner.h"
#include "cv/shell/commandpanel.h"
#include "cv/shellbase/scriptrun.h"
#include "cv/viewer/fileviewer.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/viewerpanels.h"
#include "gearkit/wpref.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_pipe.h"
#include "model/m_pipenet.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_scriptclasses.h"
#include "model/m_staticmodule.h"
#include "modelgui/mcacheview.h"
#include "modelgui/mdrawprims.h"
#include "modelgui/mimagecontainer.h"
#include "modelgui/mlogger.h"
#include "modelgui/mmessagebar.h"
#include "modelgui/mmodelview.h"
#include "modelgui/modelapp.h"
#include "modelgui/mpipeportcolour.h"
#include "modelgui/mportview.h"
#include "modelgui/mpreferences.h"
#include "slvorn/vornsession.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/image.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/region.h"
#include "wux/scrollbar.h"
#include "wux/window.h"
#include "wux/yxt/yxtaboutpanel.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttabcontrol.h"

namespace mcanvas_test {

namespace {

const std::string kRaster = "(Type String \"Raster\")\n";
std::string gReported;
// Answers for the coming questions, used up from the front. What a number means depends on the
// question: when a model is closed, 0 saves, 1 asks for a name, 2 discards and 3 cancels, while
// closing the window uses 3 to discard and 4 to cancel.
std::vector<int> gAnswers;
int gAsked = 0;
std::string gQuestion;  // the last question's title and text

// Gives a palette colour at a shade level as 0xRRGGBB, the form in which Pixel returns what was
// painted. Expected colours thus come from the same palette the drawing uses.
uint32_t Shade(int index, int amount) {
  XOMColor c;
  MShadedColour(index, amount, &c);
  return (uint32_t(c.GetRed()) << 16) | (uint32_t(c.GetGreen()) << 8) | c.GetBlue();
}

// The longest horizontal segment of a path.
int LongestRow(MPipePath* path) {
  // The result is the index of the segment's first vertex, so callers read it and the one after
  // it. For the points 0,0 then 10,0 then 10,5 then 40,5 the rows are 10 and 30 long and the
  // answer is 2. On a tie the first row wins; a path without a row gives -1.
  int best = -1, length = 0;
  for (int i = 0; i + 1 < path->GetVertexCount(); ++i) {
    const MPoint p = path->GetVertex(i), q = path->GetVertex(i + 1);
    if (p.y == q.y && std::abs(q.x - p.x) > length) {
      length = std::abs(q.x - p.x);
      best = i;
    }
  }
  return best;
}

class CanvasTest : public PixmapTest {
 protected:
  // Builds in the order of need: dispatcher, handlers, module kinds, display, app, canvas, model.
  // The handlers are in place before the canvas exists, so nothing it reports or asks while
  // opening is lost or waits for a person.
  void SetUp() override {
    PixmapTest::SetUp();
    // The base fixture can skip the test. Nothing is built then, and TearDown makes the same check
    // before it takes anything down.
    if (IsSkipped()) return;
    // A dispatcher that already exists is used as it is. One made here belongs to the fixture and
    // is the last thing TearDown destroys, since closing windows still needs it.
    if (!XOMGetDispatcher()) {
      dispatcher_ = std::make_unique<XOMDispatcher>();
      dispatcher_->InstallAppDispatcher([](int) { return 0; });
    }
    gReported.clear();
    gAnswers.clear();
    gAsked = 0;
    InstallIMPWarningHandler([](const char* text) { gReported += text; });
    savedGui_ = SetIMPReportErrorGUI(1);
    gQuestion.clear();
    // The function captures nothing, so the answers, the count and the question's text live in
    // globals. With no answer queued it returns 3 rather than failing, so a test that asks more
    // often than planned shows it in gAsked.
    formerQuestion_ = MCanvasSetQuestion([](const char* title, const char* message, const char*) {
      ++gAsked;
      gQuestion = std::string(title) + "|" + message;
      if (gAnswers.empty()) return 3;
      const int a = gAnswers.front();
      gAnswers.erase(gAnswers.begin());
      return a;
    });
    source_.reset(modeltest::MakeDefinition("(Name String \"Source\")\n" +
                                            modeltest::PortList("OutputPorts", 1, "Out", kRaster)));
    sink_.reset(
        modeltest::MakeDefinition("(Name String \"Sink\")\n" + modeltest::PortList("InputPorts", 1, "In", kRaster)));
    OpenDisplay();
    app_ = GetModelApp();
    app_->SetDisplay(display_);
    canvas_ = new MCanvas(app_);
    canvas_->OpenWindow();
    canvas_->FileNewModel(nullptr);
    Pump();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // Looked up again and not taken from app_, because some tests end the editor themselves and
      // leave no app. The question function stays installed until the app is gone, so a question
      // asked while closing is still answered here.
      if (FindModelApp()) FindModelApp()->DestroyNow();
      Pump();
      MCanvasSetQuestion(formerQuestion_);
      SetIMPReportErrorGUI(savedGui_);
      PopIMPWarningHandler();
    }
    PixmapTest::TearDown();
    dispatcher_.reset();
  }
  // Two queues feed each other: an event handled by the dispatcher can cause window messages, and
  // a window message can send events. Alternating between them for five rounds lets such chains
  // run out before a test looks at the result.
  void Pump() {
    for (int i = 0; i < 5; ++i) {
      if (XOMGetDispatcher()) XOMGetDispatcher()->DispatchLoop(EvAllButLowest);
      NWTestPumpUntilIdle(1000);
    }
  }
  // Adds a module to the shown model, which holds it from then on, and moves it to the given place
  // in model units. The id comes from the model, so ids stay distinct within it.
  MModule* Add(MStaticModule* kind, MPoint at) {
    auto* m = new MModule(Model()->GetNewModuleId(), kind, nullptr);
    Model()->AddModule(m);
    Model()->MoveModule(m, at);
    return m;
  }
  MModel* Model() const { return canvas_->GetModel(); }
  // Reads the pixmap's own store, not the window. Outlines and labels drawn on the window alone do
  // not show here; tests for those read Front.
  uint32_t Pixel(int x, int y) const { return Back(canvas_->GetPixmap(), x, y); }

  std::unique_ptr<XOMDispatcher> dispatcher_;
  std::unique_ptr<MStaticModule> source_, sink_;
  ModelApp* app_ = nullptr;
  MCanvas* canvas_ = nullptr;
  MCanvasQuestion formerQuestion_ = nullptr;
  int savedGui_ = 0;
};

TEST_F(CanvasTest, AModuleIsABevelledBoxLighterWhenInsensitiveAndItsFrameLeavesWithIt) {
  MModule* m = Add(source_.get(), MPoint(40, 40));
  canvas_->Repaint();
  Pump();
  const MBBox body = m->GetBody();
  const int cx = body.x + body.width / 2, cy = body.y + body.height / 2;
  // Three levels of palette colour 1 make the box: 65 for the fill, 25 along the left edge and 130
  // along the right. The same three points are read again below with the levels of an insensitive
  // module.
  EXPECT_EQ(Pixel(cx, cy), Shade(1, 65));
  EXPECT_EQ(Pixel(body.x, body.y + body.height / 2), Shade(1, 25));
  EXPECT_EQ(Pixel(body.x + body.width - 1, cy), Shade(1, 130));
  m->SetSensitive(0);
  canvas_->Repaint();
  Pump();
  EXPECT_EQ(Pixel(cx, cy), Shade(1, 145));
  EXPECT_EQ(Pixel(body.x, cy), Shade(1, 105));
  EXPECT_EQ(Pixel(body.x + body.width - 1, cy), Shade(1, 185));

  // Selected, its 2-pixel frame is drawn; moved away, no trace is left.
  m->SetSensitive(1);
  m->SetSelected(1);
  canvas_->Repaint();
  Pump();
  const MBBox box = m->GetBBox();
  EXPECT_EQ(Pixel(box.x, box.y + box.height / 2), Shade(5, 0));
  // A move damages the old and the new place, yet both must be painted in a single draw, so the
  // count may rise by one only.
  const int before = canvas_->GetModelView()->GetDrawCount();
  Model()->MoveModule(m, MPoint(300, 250));
  Pump();
  EXPECT_EQ(canvas_->GetModelView()->GetDrawCount(), before + 1);
  // Samples the old place at every third pixel, with a margin of 2 on all sides for the selection
  // frame.
  for (int x = box.x - 2; x < box.x + box.width + 2; x += 3)
    for (int y = box.y - 2; y < box.y + box.height + 2; y += 3) {
      const uint32_t p = Pixel(x, y);
      ASSERT_TRUE(p == 0xA0A0A0u || p == Shade(5, 0)) << x << "," << y << " " << std::hex << p;
    }
  EXPECT_EQ(Pixel(box.x, box.y + 3), 0xA0A0A0u);
}

TEST_F(CanvasTest, APipeIsShadedFromItsCentreLineAndABurstOfDamagePaintsOnce) {
  MModule* a = Add(source_.get(), MPoint(20, 100));
  MModule* b = Add(sink_.get(), MPoint(300, 100));
  // In a module's port areas 0 holds the inputs and 1 the outputs. The tests in this file rely on
  // that wherever they pick ports by number.
  ASSERT_TRUE(Model()->ConnectPorts(a->GetPortAreaAt(1)->GetPort(0), b->GetPortAreaAt(0)->GetPort(0)));
  canvas_->Repaint();
  Pump();
  ASSERT_EQ(Model()->GetPipeCount(), 1);
  MPipe* pipe = Model()->GetPipeAt(0, 1);
  MPipePath* path = pipe->GetNetwork()->GetPath(0, 1);
  ASSERT_GE(path->GetVertexCount(), 2);
  // The longest horizontal segment, looked at in its middle.
  const int best = LongestRow(path);
  ASSERT_GE(best, 0);
  const MPoint p = path->GetVertex(best), q = path->GetVertex(best + 1);
  const int mx = (p.x + q.x) / 2;
  const int colour = canvas_->GetPipeColourIndex(pipe->GetPortDataType());
  // Half-width 4 at scale 1: four lines, darker by 63 towards the edges.
  EXPECT_EQ(Pixel(mx, p.y), Shade(colour, 0));
  // The shade grows by 63 with each line away from the centre: 1 * 63 = 63 one pixel off and 3 *
  // 63 = 189 three pixels off. Five pixels off lies outside the tube and shows the canvas.
  EXPECT_EQ(Pixel(mx, p.y + 1), Shade(colour, 63));
  EXPECT_EQ(Pixel(mx, p.y - 3), Shade(colour, 189));
  EXPECT_EQ(Pixel(mx, p.y + 5), 0xA0A0A0u);

  // A box inside one already listed is not kept again.
  MModelView* view = canvas_->GetModelView();
  view->AddRedrawArea(MBBox(10, 10, 40, 40));
  view->AddRedrawArea(MBBox(10, 10, 40, 40));
  view->AddRedrawArea(MBBox(20, 20, 5, 5));
  EXPECT_EQ(view->GetRedrawCount(), 1);
  // This box overlaps the first, which covers 10 to 49, but reaches to 54, so it is not contained
  // and has to be kept as a second entry.
  view->AddRedrawArea(MBBox(45, 45, 10, 10));
  EXPECT_EQ(view->GetRedrawCount(), 2);
  // Clears the boxes added by hand, so that the count that follows starts from an undamaged view.
  view->ResetDamage();

  const int before = canvas_->GetModelView()->GetDrawCount();
  // A hundred notices are sent before the loop gets to run. The damage is gathered and painted
  // once when Pump delivers it.
  for (int i = 0; i < 100; ++i) Model()->SendChanged(a);
  Pump();
  EXPECT_EQ(canvas_->GetModelView()->GetDrawCount(), before + 1);
}

TEST_F(CanvasTest, ZoomInStopsAtOneUnitPerPixelAndZoomOutAtTheModelsExtent) {
  MViewTransform* t = canvas_->GetViewTransform();
  EXPECT_EQ(canvas_->IsZoomInSensitive(), 0);
  canvas_->ZoomIn();
  EXPECT_DOUBLE_EQ(t->GetScaleX(), 1.0);
  Add(source_.get(), MPoint(20, 20));
  // The second module lies beyond the window's edge, which makes the model larger than the view;
  // without it there would be nothing to zoom out to.
  Add(sink_.get(), MPoint(900, 700));
  ASSERT_EQ(canvas_->IsZoomOutSensitive(), 1);
  canvas_->ZoomOut();
  // One step is a factor of 1.25, and 1 / 1.25 = 0.8.
  EXPECT_NEAR(t->GetScaleX(), 0.8, 0.01);
  EXPECT_EQ(canvas_->IsZoomInSensitive(), 1);
  // 1.25 would pass one unit per pixel: the factor becomes 1/sx.
  canvas_->ZoomIn();
  EXPECT_NEAR(t->GetScaleX(), 1.0, 0.005);
  // Once the whole model fits, Zoom Out does nothing.
  for (int i = 0; i < 30 && canvas_->IsZoomOutSensitive(); ++i) canvas_->ZoomOut();
  // The bound of 30 steps is there to end the loop should Zoom Out stay sensitive. Thirty steps
  // would bring the scale to about 0.001, far below what this model needs.
  ASSERT_EQ(canvas_->IsZoomOutSensitive(), 0);
  const double fitted = t->GetScaleX();
  canvas_->ZoomOut();
  EXPECT_DOUBLE_EQ(t->GetScaleX(), fitted);
  canvas_->ZoomIn();
  canvas_->ZoomIn();
  // A point outside the pixmap is ignored.
  const double before = t->GetScaleX();
  // The point -1,5 lies left of the pixmap, so the factor is not applied at all.
  canvas_->ZoomAboutPoint(0.8, MPoint(-1, 5));
  EXPECT_DOUBLE_EQ(t->GetScaleX(), before);
  // Past one unit per pixel (an overview of a small model) Zoom In is
  // insensitive too.
  t->Fit(MBBox(0, 0, 100, 100), MBBox(0, 0, 300, 300), 1);
  // Fitting 100 units into 300 pixels gives a scale of 3, above the limit of one unit per pixel.
  EXPECT_EQ(canvas_->IsZoomInSensitive(), 0);
  canvas_->HandleOverviewCB();
  const MBBox m = Model()->GetBBox();
  MBBox shown = m;
  t->Forward(shown);
  // The overview has to bring the model's whole box into the pixmap. The 1 added at the far edges
  // allows for rounding in the transform.
  EXPECT_GE(shown.x, 0);
  EXPECT_LE(shown.x + shown.width, canvas_->GetPixmapBBox().width + 1);
  EXPECT_LE(shown.y + shown.height, canvas_->GetPixmapBBox().height + 1);
}

TEST_F(CanvasTest, AWindowMadeTooSmallSpringsBack) {
  WUXWindow* w = canvas_->GetWindow();
  ASSERT_NE(w, nullptr);
  // The least client size is 356 by 256, and the two directions are held separately: 200 by 100
  // becomes 356 by 256, while 300 by 500 keeps its height and becomes 356 by 500.
  w->ResizeClientRegion(200, 100);
  Pump();
  EXPECT_EQ(w->GetClientXSize(), 356);
  EXPECT_EQ(w->GetClientYSize(), 256);
  w->ResizeClientRegion(300, 500);
  Pump();
  EXPECT_EQ(w->GetClientXSize(), 356);
  EXPECT_EQ(w->GetClientYSize(), 500);
  w->ResizeClientRegion(640, 480);
  Pump();
  // The pixmap leaves room for the tool buttons above it, the bars at its
  // right and foot and the status bar under them; hiding the status area
  // or the tool buttons gives their room to the pixmap.
  const int v = canvas_->GetVerticalBar()->GetXSize(), h = canvas_->GetHorizontalBar()->GetYSize();
  const int status = canvas_->GetStatusBar()->GetYSize();
  ASSERT_NE(canvas_->GetButtonBar(), nullptr);
  const int tools = canvas_->GetButtonBar()->GetYSize();
  ASSERT_GT(v, 0);
  ASSERT_GT(status, 0);
  ASSERT_GT(tools, 0);
  // The parts must use up the 640 by 480 client area exactly: the vertical bar takes from the
  // width, and the tool buttons, the status bar and the horizontal bar from the height.
  EXPECT_EQ(canvas_->GetPixmapBBox().width, 640 - v);
  EXPECT_EQ(canvas_->GetPixmapBBox().height, 480 - tools - status - h);
  EXPECT_EQ(canvas_->GetDrawingArea()->GetYOff(), tools);
  EXPECT_EQ(canvas_->GetButtonBar()->GetYOff(), 0);
  EXPECT_EQ(canvas_->GetButtonBar()->GetXSize(), 640);
  EXPECT_EQ(canvas_->GetVerticalBar()->GetXOff(), 640 - v);
  // This offset is counted from the top of the drawing area, which itself starts below the tool
  // buttons. The status bar's offset in the next check is counted from the top of the window, so
  // tools is not subtracted there.
  EXPECT_EQ(canvas_->GetHorizontalBar()->GetYOff(), 480 - tools - status - h);
  EXPECT_EQ(canvas_->GetStatusBar()->GetYOff(), 480 - status);
  canvas_->HandleShowStatusAreaCB();
  Pump();
  EXPECT_EQ(canvas_->GetPixmapBBox().height, 480 - tools - h);
  canvas_->HandleShowButtonBarCB();
  Pump();
  EXPECT_FALSE(canvas_->GetButtonBar()->IsVisible());
  EXPECT_EQ(canvas_->GetPixmapBBox().height, 480 - h);
  // The pixmap's own store has to grow with the visible box, or the room gained could not be
  // painted.
  EXPECT_EQ(canvas_->GetPixmap()->GetYSize(), 480 - h);
  EXPECT_EQ(canvas_->GetDrawingArea()->GetYOff(), 0);
}

TEST_F(CanvasTest, NewModelsAreNumberedAndTheLastModelIsNeverClosed) {
  // The application's first model is the canvas's own.
  ASSERT_EQ(app_->GetModelCount(), 1);
  // With one model left the close is refused with 0, so the canvas still has something to show.
  EXPECT_EQ(canvas_->FileCloseModel(), 0);
  EXPECT_EQ(app_->GetModelCount(), 1);
  for (int i = 0; i < 3; ++i) canvas_->HandleNewCB();
  // The canvas shows the newest model. The app's list keeps the order of creation, with the
  // canvas's own first model at 0 and the numbered ones after it.
  EXPECT_STREQ(Model()->GetFileName(), "Untitled3.mod");
  EXPECT_STREQ(app_->GetModel(1)->GetFileName(), "Untitled1.mod");
  EXPECT_STREQ(app_->GetModel(2)->GetFileName(), "Untitled2.mod");
  EXPECT_STREQ(canvas_->GetStatusHint(), "new model created");

  // Closing shows the application's last model.
  EXPECT_EQ(canvas_->FileCloseModel(), 1);
  EXPECT_STREQ(Model()->GetFileName(), "Untitled2.mod");
  EXPECT_EQ(app_->GetCurrentModel(), Model());
  // That model still reports its changes to the canvas.
  Pump();
  // The model came back into view without being opened again, so one change sent by it and one
  // draw counted prove that the canvas is attached to it.
  const int before = canvas_->GetModelView()->GetDrawCount();
  Model()->SendChanged(MBBox(0, 0, 10, 10));
  Pump();
  EXPECT_EQ(canvas_->GetModelView()->GetDrawCount(), before + 1);

  // Cancel keeps a modified model, Discard Changes closes it unsaved.
  Model()->SetModified(1);
  // 3 cancels the close question and 2 discards. The refused close returns 0 and leaves the same
  // model shown.
  gAnswers = {3};
  EXPECT_EQ(canvas_->FileCloseModel(), 0);
  EXPECT_STREQ(Model()->GetFileName(), "Untitled2.mod");
  gAnswers = {2};
  EXPECT_EQ(canvas_->FileCloseModel(), 1);
  EXPECT_EQ(gAsked, 2);
  EXPECT_STREQ(Model()->GetFileName(), "Untitled1.mod");
  // The name is relative to the current directory, and discarding must not have created the file.
  EXPECT_EQ(access("Untitled2.mod", F_OK), -1);

  // Save chosen but the file cannot be written: the model stays open.
  canvas_->FileNewModel("missing/dir/kept.mod");
  Model()->SetModified(1);
  // 0 chooses Save, but the folder in the model's name does not exist. A failed save must count as
  // a refusal to close, or the changes would be lost.
  gAnswers = {0};
  EXPECT_EQ(canvas_->FileCloseModel(), 0);
  EXPECT_STREQ(Model()->GetFileName(), "missing/dir/kept.mod");
  EXPECT_STREQ(canvas_->GetStatusHint(), "no model loaded");
}

TEST_F(CanvasTest, OpeningKeepsTheShownModelOnAFailureAndReadOnlyFilesStayReadOnly) {
  MModel* shown = Model();
  { std::ofstream("notes.txt") << "just some text\n"; }
  // The text file is not a model, so the open returns 0. Both the shown model and the number of
  // models stay as they were, which means that nothing of the failed attempt is kept.
  EXPECT_EQ(canvas_->OpenModel("notes.txt"), 0);
  EXPECT_NE(gReported.find("Unable to read model.\nInvalid file type."), std::string::npos);
  EXPECT_EQ(Model(), shown);
  EXPECT_EQ(app_->GetModelCount(), 1);

  ASSERT_EQ(canvas_->SaveModel("saved.mod"), 1);
  EXPECT_STREQ(canvas_->GetStatusHint(), "model saved");
  // Of the four modes 0644 alone has the owner's write bit. The state text and the model's
  // permissions must both follow it, whatever the group and others may do.
  for (mode_t mode : {0644, 0444, 0440, 0400}) {
    ASSERT_EQ(chmod("saved.mod", mode), 0);
    ASSERT_EQ(canvas_->OpenModel("saved.mod"), 1) << std::oct << mode;
    EXPECT_STREQ(canvas_->GetStateText(), mode == 0644 ? " Writeable" : " ReadOnly") << std::oct << mode;
    EXPECT_EQ(Model()->GetPermissions(), mode == 0644 ? 1 : 0);
  }
  // The switch moves only the owner's write bit.
  ASSERT_EQ(chmod("saved.mod", 0400), 0);
  // The switch turns 0400 into 0600: the bit 0200 is added, and the group and others still get
  // nothing.
  canvas_->HandleReadWriteCB();
  struct stat st;
  ASSERT_EQ(stat("saved.mod", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_STREQ(canvas_->GetStateText(), " Writeable");
}

// A model whose modules cannot be looked up because the module library
// is missing fails to open; the program goes on.
TEST_F(CanvasTest, AModelThatCannotBeReadForItsModulesLibraryFailsOnlyItsOpen) {
  IN_FRESH_PROCESS([this] {
    TempDir dir;
    const std::string path = dir.file("one.mod");
    // The model has to hold a module, because the failure arises when the saved module is looked
    // up by name on reading; an empty model would not need the library.
    Add(source_.get(), MPoint(20, 100));
    ASSERT_EQ(canvas_->SaveModel(path.c_str()), 1);
    EXPECT_EQ(canvas_->OpenModel(path.c_str()), 0);
    // The half-read model is gone, the saved one stays; the canvas shows a
    // model still.
    int named = 0;
    // The model saved above carries this file name and counts as one. A half-read model left
    // behind would carry it too and make two.
    for (int i = 0; i < app_->GetModelCount(); ++i) named += app_->GetModel(i)->GetFileName() == path;
    EXPECT_EQ(named, 1);
    EXPECT_NE(Model(), nullptr);
  });
}

// The Open and Save As dialogs answered as a user would: a chosen name is
// saved to and opened from; a dialog given up saves nothing and, asked
// from the close question, keeps the model.
TEST_F(CanvasTest, TheOpenAndSaveAsDialogsSaveToAndOpenFromTheChosenFile) {
  TempDir dir;
  const std::string path = dir.file("chosen.mod");
  Model()->SetModified(1);
  // The response is queued for the next file dialog, so it is pushed before the call that opens
  // the dialog. The answer <cancel> stands for a dialog given up.
  WUXFileSelector::PushResponse("<cancel>");
  // The argument 1 asks for a name. A dialog given up gives 0, which callers take as not saved.
  EXPECT_EQ(canvas_->FileSaveModel(1), 0);
  WUXFileSelector::PushResponse(path.c_str());
  ASSERT_EQ(canvas_->FileSaveModel(1), 1);
  EXPECT_NE(ReadFile(path).find("Model"), std::string::npos);
  EXPECT_STREQ(canvas_->GetStatusHint(), "model saved");
  EXPECT_NE(std::string(canvas_->GetWindow()->GetText()).find("chosen.mod"), std::string::npos)
      << canvas_->GetWindow()->GetText();

  const int models = app_->GetModelCount();
  WUXFileSelector::PushResponse(path.c_str());
  canvas_->FileOpenModel();
  Pump();
  // Opening adds a model to the app and does not replace the one it was saved from, so two models
  // now bear this file's name.
  ASSERT_EQ(app_->GetModelCount(), models + 1);
  EXPECT_NE(std::string(Model()->GetFileName()).find("chosen.mod"), std::string::npos);
  EXPECT_STREQ(canvas_->GetStateText(), " Writeable");

  // Save As from the close question: given up keeps the model, a name
  // saves it there and closes it.
  canvas_->FileNewModel(nullptr);
  Model()->SetModified(1);
  const std::string other = dir.file("other.mod");
  // 1 is Save As in the close question. The canvas then opens the file dialog, which takes the
  // response pushed in the next line.
  gAnswers = {1};
  WUXFileSelector::PushResponse("<cancel>");
  EXPECT_EQ(canvas_->FileCloseModel(), 0);
  EXPECT_STREQ(Model()->GetFileName(), "Untitled.mod");
  gAnswers = {1};
  WUXFileSelector::PushResponse(other.c_str());
  EXPECT_EQ(canvas_->FileCloseModel(), 1);
  EXPECT_NE(ReadFile(other).find("Model"), std::string::npos);
  // The model opened from the file remains, and the new one that was saved to the other file has
  // been closed.
  EXPECT_EQ(app_->GetModelCount(), models + 1);
}

TEST_F(CanvasTest, ProgressShowsItsHintAndOnlyReportsInRangeHonourAbort) {
  // Values outside 0 to 1 are clamped for the text, 1.5 to 100% and -0.2 to 0%, with the number
  // set to a width of three. Such values do not move the progress display, so shown is 0 for them.
  struct Case {
    double x;
    const char* hint;
    int shown;
  } cases[] = {{1.5, "100% step", 0}, {-0.2, "  0% step", 0}, {0.5, " 50% step", 1}};
  YXTMessageBar1* bar = canvas_->GetStatusBar();
  for (const Case& c : cases) {
    const int before = canvas_->GetProgressShown();
    const int cells = bar->GetMonitor()->GetCellsDrawn();
    // A result of 1 tells the running work to go on and 0 tells it to stop.
    EXPECT_EQ(MCanvas::ProgressCB(c.x, "step", canvas_), 1);
    EXPECT_STREQ(canvas_->GetStatusHint(), c.hint);
    EXPECT_STREQ(bar->GetText(), c.hint);
    EXPECT_EQ(canvas_->GetProgressShown() - before, c.shown);
    // Only a report in range moves the progress display.
    EXPECT_EQ(bar->GetMonitor()->GetCellsDrawn() != cells, c.shown == 1) << c.x;
  }
  // The stop asked for here takes effect at the next report within range: 1.5 still returns 1, and
  // 0.25 returns 0.
  canvas_->HandleStepCB();
  EXPECT_EQ(MCanvas::ProgressCB(1.5, nullptr, canvas_), 1);
  EXPECT_EQ(MCanvas::ProgressCB(0.25, nullptr, canvas_), 0);
}

TEST_F(CanvasTest, ARunWritesItsBannerToTheConsoleAndTheLog) {
  canvas_->FileNewModel("abcdef.mod");
  canvas_->HandleRun();
  const std::string text = canvas_->GetConsole()->GetText();
  const std::string rule = "/* " + std::string(68, '-') + " */";
  // The search must succeed at position 0, so the run begins the console with the banner and
  // nothing comes before it. The name stands between two rules of 68 dashes, after 31 blanks.
  EXPECT_EQ(text.find("\n" + rule + "\n" + std::string(31, ' ') + "abcdef.mod\n" + rule + "\n"), 0u) << text;
  EXPECT_STREQ(canvas_->GetStatusHint(), "Execution Complete");
  canvas_->GetConsole()->Clear();
  EXPECT_STREQ(canvas_->GetConsole()->GetText(), "");
}

TEST_F(CanvasTest, TheConsoleWindowIsBuiltOnceShowsTheLogAndSpringsBack) {
  MConsole* console = canvas_->GetConsole();
  canvas_->HandleConsolePopup();
  WUXWindow* w = console->GetWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(w->GetName(), "MainW");
  // The second request has to bring back the same window, otherwise each use of the command would
  // leave one more behind.
  canvas_->HandleConsolePopup();
  EXPECT_EQ(console->GetWindow(), w);
  console->Write("first line\n");
  // The console's own text changes at once, while the text block in the window is looked at after
  // the queued events have been delivered.
  Pump();
  EXPECT_EQ(std::string(console->GetTextBlock()->GetText()), "first line\n");
  console->Clear();
  Pump();
  EXPECT_EQ(std::string(console->GetTextBlock()->GetText()), "");
  console->Write("new");
  Pump();
  EXPECT_EQ(std::string(console->GetTextBlock()->GetText()), "new");
  const int width = w->GetClientXSize(), height = w->GetClientYSize();
  // The size at opening is also the least size, so halving both directions brings the window back
  // to it.
  w->ResizeClientRegion(width / 2, height / 2);
  Pump();
  EXPECT_EQ(w->GetClientXSize(), width);
  EXPECT_EQ(w->GetClientYSize(), height);
}

// Comes through the dispatcher while the model runs, as a user's command
// would.
class Poke : public MPlainEvent<2299> {
 public:
  using MPlainEvent::MPlainEvent;
  XOMEvent* Duplicate() const override { return new Poke(*this); }
};

TEST_F(CanvasTest, EachModuleLogsToTheConsoleAndACloseDuringTheRunWaitsForItsEnd) {
  MModule* a = Add(source_.get(), MPoint(20, 100));
  MModule* b = Add(sink_.get(), MPoint(300, 100));
  ASSERT_TRUE(Model()->ConnectPorts(a->GetPortAreaAt(1)->GetPort(0), b->GetPortAreaAt(0)->GetPort(0)));
  // A run connects each module's log to the console for its duration. The count must be the same
  // afterwards, or every run would add listeners and the lines would appear more than once.
  const int registered = a->CountRegistrations();
  canvas_->HandleRun();
  Pump();
  // Every module's own log lines, each on a line of its own after a tab.
  const std::string text = canvas_->GetConsole()->GetText();
  EXPECT_NE(text.find("\n\tModule Source "), std::string::npos) << text;
  EXPECT_NE(text.find("\n\tModule Sink "), std::string::npos) << text;
  EXPECT_NE(text.find("\nSource: " + std::to_string(a->GetModuleId()) + "\n"), std::string::npos) << text;
  EXPECT_EQ(a->CountRegistrations(), registered);

  // Asked during the run, the close waits for the run to return.
  Model()->SendChanged(a);
  // Both modules are marked to run again, since the first run has already brought them up to date.
  a->SetModuleDirty(1);
  b->SetModuleDirty(1);
  // Static because the callback captures nothing; its user data is already taken by the canvas.
  // They are set to -1 so that a callback that does not run cannot pass for one that saw 0.
  static int runningWhenAsked;
  static int canvasesWhenAsked;
  runningWhenAsked = canvasesWhenAsked = -1;
  canvas_->AddCallback(
      2299,
      [](XOMEvent* e) {
        auto* canvas = static_cast<MCanvas*>(e->GetUserData());
        gAnswers = {0};
        canvas->HandleCloseRequest();
        runningWhenAsked = canvas->IsRunning();
        canvasesWhenAsked = canvas->GetApp()->GetCanvasCount();
      },
      EvNormal, nullptr, canvas_);
  // Queued before the run starts and delivered by the event handling inside the run, so the close
  // request arrives while IsRunning is 1.
  canvas_->SendEvent(new Poke(canvas_));
  const int asked = gAsked;
  canvas_->HandleRun();
  EXPECT_EQ(gAsked, asked + 1);
  EXPECT_EQ(runningWhenAsked, 1);
  // Inside the run the canvas is still counted, because destroying it there would pull it away
  // from under the running code. After HandleRun returns the count is 0.
  EXPECT_EQ(canvasesWhenAsked, 1);
  EXPECT_EQ(app_->GetCanvasCount(), 0);
  // The canvas has destroyed itself, so the pointer is dropped and nothing later in the fixture
  // can use it.
  canvas_ = nullptr;
}

TEST_F(CanvasTest, TheStatusStripShowsTheRunStateAndARunningModulesProgress) {
  MModule* m = Add(source_.get(), MPoint(40, 40));
  const MBBox body = m->GetBody();
  const int shade = m->GetShadeWidth();
  // The strip lies inside the bevel, 5 pixels above its lower edge. It has a black frame one pixel
  // wide, so what it shows starts at x + 1 and ends at x + w - 2.
  const int x = body.x + shade, y = body.y + body.height - shade - 5, w = body.width - 2 * shade;
  // A module that cannot run is red; running, it is white with a blue bar
  // of the fraction past the last whole (2.25: a quarter).
  m->SetExecutionState(MModule::kNotRunnable);
  canvas_->Repaint();
  Pump();
  EXPECT_EQ(Pixel(x + w / 2, y + 2), Shade(3, 0));
  EXPECT_EQ(Pixel(x, y), Shade(0, 0));
  m->SetExecutionState(MModule::kRunning);
  m->SetProgress(2.25, nullptr);
  canvas_->Repaint();
  Pump();
  // The inner width is w - 2 and a quarter of it is blue. The last blue pixel is x + bar and the
  // next one is white; at the far end x + w - 2 is still white.
  const int bar = static_cast<int>(0.25 * (w - 2));
  EXPECT_EQ(Pixel(x + 1, y + 2), Shade(5, 0));
  EXPECT_EQ(Pixel(x + bar, y + 2), Shade(5, 0));
  EXPECT_EQ(Pixel(x + bar + 1, y + 2), Shade(1, 0));
  EXPECT_EQ(Pixel(x + w - 2, y + 2), Shade(1, 0));
  // Above the strip the body keeps its fill.
  EXPECT_EQ(Pixel(x + w / 2, y - 1), Shade(1, 65));
}

// The library's adding module between two imports and an export, as a
// model file, the way the user opens it and presses Run.
std::string AddingModel(const TempDir& dir) {
  using pftest::Key;
  using pftest::Tree;
  // Builds a parameter list from names and values. The names have to match parameters declared in
  // AddingDefinitions.
  auto values = [](const std::vector<std::pair<const char*, std::string>>& list) {
    std::string body;
    for (auto& [name, value] : list)
      body += Tree("MParameter", Key("Name", "String", name) + Key("Value", "String", value));
    return Tree("InputParameters", body);
  };
  // A module's port area as a saved model stores it. The static name is the template port of the
  // definition, and the second name is the port made from it, the one that pipes refer to.
  auto area = [](const char* key, const char* staticName, const char* name) {
    return Tree(key, Tree("PortArea", Tree("Ports", Tree("MPort", Key("StaticName", "String", staticName) +
                                                                      Key("Name", "String", name) +
                                                                      Key("Type", "String", "Raster")))));
  };
  auto module = [](int id, const char* name, const std::string& body) {
    return Tree("MModule", Key("Name", "String", name) + "(ModuleId Integer " + std::to_string(id) + ")\n" + body);
  };
  auto import = [&](int id, const std::string& file) {
    return module(id, "Import",
                  area("OutputPortArea", "Output", "OutputRaster1") +
                      values({{"Filename", file}, {"LayerSelection", file + "|1^1|1^2"}}));
  };
  // Seen from the pipe, the incoming port is the one it takes data from, an output of a module,
  // and the outgoing port is the one it feeds. Swapping the two would join the wrong ends.
  auto pipe = [&](int id, const char* from, int fromModule, const char* to, int toModule) {
    return Tree("MPipe", "(PipeId Integer " + std::to_string(id) + ")\n" + Key("PortDataType", "String", "Raster") +
                             Key("IncomingPortName", "String", from) + "(IncomingModuleId Integer " +
                             std::to_string(fromModule) + ")\n" + Key("OutgoingPortName", "String", to) +
                             "(OutgoingModuleId Integer " + std::to_string(toModule) + ")\n");
  };
  // Modules 0 and 1 import, 2 adds and 3 exports, so the pipes run 0 to 2, 1 to 2 and 2 to 3. The
  // Add module has an empty body: its ports come from the definition and are not made from a
  // template.
  return Tree(
      "Model",
      Tree("DrawOrderedModules", import(0, dir.file("a.zyq")) + import(1, dir.file("b.zyq")) + module(2, "Add", "") +
                                     module(3, "Export",
                                            area("InputPortArea", "Input", "InputRaster1") +
                                                values({{"Filename", dir.file("sum.zyq")}, {"OutputFormat", ""}}))) +
          Tree("DrawOrderedPipes", pipe(0, "OutputRaster1", 0, "Input1", 2) + pipe(1, "OutputRaster1", 1, "Input2", 2) +
                                       pipe(2, "Result1", 2, "InputRaster1", 3)));
}

// The definitions of the three kinds, as the module library gives them.
std::string AddingDefinitions() {
  using pftest::Key;
  using pftest::Tree;
  auto port = [](const char* name, const std::string& extra) {
    return Tree("MStaticPort", Key("Name", "String", name) + Key("Type", "String", "Raster") + extra);
  };
  auto parameter = [](const char* name, const std::string& extra) {
    return Tree("MStaticParameter", Key("Name", "String", name) + extra);
  };
  auto batch = [](const char* name, const char* function, const char* config, const std::string& body) {
    return Tree("MSBatchModule", Key("ProcessFunc", "String", function) +
                                     Tree("MStaticModule", Key("Name", "String", name) +
                                                               Key("ConfigChangePF", "String", config) + body));
  };
  // Marks a template port that is optional and takes up to 1024 layers. Import and Export use it,
  // so their real ports appear only when a model names them.
  const std::string dynamic = "(IsTemplate Bool TRUE)\n(IsMandatory Bool FALSE)\n(LayerMax Integer 1024)\n";
  const std::string optional = "(IsMandatory Bool FALSE)\n";
  // The names here are the other half of AddingModel: modules, ports and parameters are matched by
  // name, so a change on one side needs the same change on the other. Input2 and Result1 name
  // Input1 as their master port.
  return Tree(
      "Root",
      batch("Import", "ImportPF", "ImportConfigPF",
            Tree("OutputPorts", port("Output", dynamic)) +
                Tree("InputParameters",
                     parameter("Filename", "(IsMandatory Bool TRUE)\n") + parameter("LayerSelection", optional))) +
          batch("Export", "ExportPF", "ExportConfigPF",
                Tree("InputPorts", port("Input", dynamic)) +
                    Tree("InputParameters", parameter("Filename", "(IsMandatory Bool TRUE)\n") +
                                                parameter("OutputFormat", optional) +
                                                parameter("OverWrite", Key("Value", "String", "1")))) +
          Tree("MSStreamingModule",
               Key("ProcessFunc", "String", "ImageAddPF") + Key("StreamingPort", "String", "Input1") +
                   "(StreamingDataTypes StringList \"32R\")\n" +
                   Tree("MStaticModule",
                        Key("Name", "String", "Add") +
                            Tree("InputPorts",
                                 port("Input1", "(LayerMin Integer 1)\n(LayerMax Integer 3)\n") +
                                     port("Input2", "(LayerMax Integer 3)\n" + Key("MasterPort", "String", "Input1"))) +
                            Tree("OutputPorts",
                                 port("Result1", "(LayerMax Integer 3)\n" + Key("MasterPort", "String", "Input1"))))));
}

// Closing the canvas's window is the editor's exit: a modified model is
// offered for saving first, and Cancel keeps the window, its model and the
// editor; Discard Changes ends the editor.
TEST_F(CanvasTest, ClosingTheWindowAsksAboutAModifiedModelBeforeTheEditorEnds) {
  // Joins the app to the canvas code for this test, so that closing the window reaches the
  // editor's exit. The former link goes back at the end.
  const ModelAppCanvasLink* former = ModelAppSetCanvasLink(MCanvasLink());
  Model()->SetModified(1);
  WUXWindow* window = canvas_->GetWindow();
  // 4 cancels this question and 3 discards, one more than in the question asked when a single
  // model is closed.
  gAnswers = {4};
  window->SendEvent(new WUXCloseRequestEvent);
  Pump();
  EXPECT_EQ(gAsked, 1);
  EXPECT_EQ(gQuestion, " ZYQ Modeler Warning|Untitled.mod has been modified!  Save?");
  // After Cancel nothing may have been taken down yet: app, window and model are all checked,
  // since the exit has to ask before it destroys anything.
  ASSERT_NE(FindModelApp(), nullptr);
  EXPECT_TRUE(window->IsVisible());
  EXPECT_STREQ(Model()->GetFileName(), "Untitled.mod");
  gAnswers = {3};
  window->SendEvent(new WUXCloseRequestEvent);
  Pump();
  EXPECT_EQ(gAsked, 2);
  EXPECT_EQ(FindModelApp(), nullptr);
  // The canvas went with the app. TearDown finds no app either and passes over that step.
  canvas_ = nullptr;
  ModelAppSetCanvasLink(former);
}

// The two imports, the module library of the adding model and the model.
void WriteAddingInputs(const TempDir& dir, int width, int height) {
  // The largest sum for 5 by 3 pixels is at 4,2 in channel 2: 80 + 4 + 20 = 104 and 2 + 8 + 2 =
  // 12, together 116. It stays below 256, so the 8-bit output does not cut it off.
  pftest::WriteRaster(dir.file("a.zyq"), width, height, 2, 1, [](int c, int x, int y) { return 40 * c + x + 10 * y; });
  pftest::WriteRaster(dir.file("b.zyq"), width, height, 2, 1, [](int c, int x, int y) { return c + 2 * x + y; });
  WriteFile(dir.file("kinds.def"), AddingDefinitions());
  // The first request for the list tries to load the library, which is not there; the trap keeps
  // that error from ending the process. The definitions are read into the list afterwards.
  IMPTrapHere([] { MStaticModule::GetStaticModuleList(); });
  MStaticModule::ReadModuleDefinitions(dir.file("kinds.def").c_str());
  WriteFile(dir.file("add.mod"), AddingModel(dir));
}

// The adding model's output holds the sum of its imports.
void ExpectSumWritten(const TempDir& dir, int width, int height) {
  FILE* sum = GDBOpen(dir.file("sum.zyq").c_str(), "r");
  ASSERT_NE(sum, nullptr);
  // The values are gathered into two strings and compared once, so a failure prints the whole
  // picture next to the expected one. Both strings are filled in the same order: channel, line,
  // pixel.
  std::string read, expected;
  for (int c = 1; c <= 2; ++c)
    for (int y = 0; y < height; ++y) {
      std::vector<uint8_t> line(width);
      GDBByteChanIO(sum, 0, 0, y, width, 1, line.data(), width, 1, 1, &c);
      for (int x = 0; x < width; ++x) {
        read += std::to_string(line[x]) + " ";
        expected += std::to_string(40 * c + x + 10 * y + c + 2 * x + y) + " ";
      }
    }
  GDBClose(sum);
  EXPECT_EQ(read, expected);
}

TEST_F(CanvasTest, AModelOpenedAndRunFromTheCanvasWritesTheSumOfItsImports) {
  // The library's module list is the process's own: a fresh process keeps
  // these kinds away from the other cases.
  IN_FRESH_PROCESS([this] {
    ALLRegister();
    TempDir dir;
    const int width = 5, height = 3;
    WriteAddingInputs(dir, width, height);
    ASSERT_EQ(canvas_->OpenModel(dir.file("add.mod").c_str()), 1) << gReported;
    ASSERT_EQ(Model()->GetModuleCount(), 4);
    // A small log buffer: the run's older lines go to the log file.
    auto* log = dynamic_cast<MLogger*>(app_->GetLogger());
    ASSERT_NE(log, nullptr);
    // The buffer is cut to 200 characters after the model is open and then cleared, so the run
    // alone overflows it and sends its older lines to the file.
    log->SetCapacity(200);
    log->Clear();
    canvas_->HandleRun();
    Pump();
    const std::string console = canvas_->GetConsole()->GetText();
    const std::string file = ReadFile(log->GetFileName());
    // The file holds the older lines and the console the newer ones, so joined in this order they
    // give the whole log of the run.
    const std::string all = file + console;
    size_t last = 0;
    // The position of each message must not lie before the last one found, which proves the order
    // import, add, export. A missing message leaves the position unchanged, so it fails on its own
    // without upsetting the next check.
    for (const char* name : {"Import", "Add", "Export"}) {
      const size_t at = all.find(std::string("Module ") + name + " executed successfully.");
      EXPECT_NE(at, std::string::npos) << name << "\n" << all;
      EXPECT_GE(at, last) << name;
      last = at == std::string::npos ? last : at;
    }
    EXPECT_NE(file.find("Module Import executed successfully."), std::string::npos) << file;
    // The log starts again with the run's banner.
    EXPECT_EQ(file.find("\n/* " + std::string(68, '-') + " */\n"), 0u) << file;
    EXPECT_NE(file.find("/add.mod\n"), std::string::npos) << file;
    struct stat st;
    ASSERT_EQ(stat(log->GetFileName(), &st), 0);
    // The log file may be read and written by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ExpectSumWritten(dir, width, height);
  });
}

// A script loads the same model and runs it without the canvas.
TEST_F(CanvasTest, AScriptLoadsTheModelAndRunsIt) {
  // The case captures nothing of the fixture: the script needs the registered formats, the module
  // library and the script classes, but no canvas.
  IN_FRESH_PROCESS([] {
    ALLRegister();
    TempDir dir;
    const int width = 5, height = 3;
    WriteAddingInputs(dir, width, height);
    MRegisterModelScriptClasses();
    // The script checks that the second input is joined and that Execute answers TRUE. If either
    // fails it calls NotRun, which it does not define, so the failure comes back from RunMacro as
    // an error text.
    const std::string script =
        "LOCAL MModel PTR m\nm = LoadMModel(\"" + dir.file("add.mod") +
        "\")\nIF m.GetModule(\"Add\").Input2.IsConnected() <> 1 OR m.Execute() <> \"TRUE\" THEN\n"
        "CALL NotRun()\nENDIF\n";
    const char* error = RunMacro(script.c_str(), VORNCurrentSession());
    EXPECT_EQ(error, nullptr) << error;
    ExpectSumWritten(dir, width, height);
  });
}

// The store holds a wide red icon and the name image of the stand-in
// type, as the icon loading leaves them.
void StockIcons(const char* type, int width, int height) {
  // The store is shared by the process and finds images by type name, and the name image under the
  // same name with -ModName added. A test has to stock it before it paints the module.
  MImageContainer* store = MGetImageContainer();
  ASSERT_NE(store, nullptr);
  // The colour has its red part in the low byte, so 0x0000FF is the red that Pixel reads back as
  // 0xFF0000.
  store->AddBaseImage(type, CreateSolidImage(width, height, 0x0000FF), width, height);
  store->AddBaseImage((std::string(type) + "-ModName").c_str(), MakeModuleNameImage(type), 58, 8);
}

TEST_F(CanvasTest, AModulesIconNameStripFailureMarkAndLabelShowWhereTheyBelong) {
  StockIcons("Source", 58, 40);
  MModule* m = Add(source_.get(), MPoint(40, 40));
  canvas_->Repaint();
  Pump();
  const MBBox body = m->GetBody();
  // The icon fills the body inside its bevel; a 58 x 40 icon carries the
  // name image (grey 190) over its foot, 15 pixels above the inset bottom.
  EXPECT_EQ(Pixel(body.x + 30, body.y + 20), 0xFF0000u);
  // Row 43 of the body: 2 for the inset, 56 for its height, less 15. 0xBEBEBE is the grey 190 of
  // the name image.
  EXPECT_EQ(Pixel(body.x + 2, body.y + 2 + 56 - 15), 0xBEBEBEu);
  m->SetSensitive(0);
  canvas_->Repaint();
  Pump();
  EXPECT_EQ(Pixel(body.x + 30, body.y + 20), 0xAF0000u);  // greyed icon
  EXPECT_EQ(Pixel(body.x, body.y + 30), Shade(1, 105));
  m->SetSensitive(1);
  // Without the icon the name strip shows alone on the body's fill.
  m->SetIconVisible(0);
  // Switching the icon off leaves the name strip, so the middle shows the fill again while the row
  // of the name stays grey.
  canvas_->Repaint();
  Pump();
  EXPECT_EQ(Pixel(body.x + 30, body.y + 20), Shade(1, 65));
  EXPECT_EQ(Pixel(body.x + 2, body.y + 2 + 56 - 15), 0xBEBEBEu);

  // The failure mark: a crack through the middle shows the canvas.
  const MBBox box = m->GetBBox();
  const int mx = box.x + (box.width - 1) / 2, my = box.y + (box.height - 1) / 2;
  // Checked before the failure is set, so that the canvas colour found afterwards is known to come
  // from the crack and not from an unpainted module.
  EXPECT_NE(Pixel(mx, my), 0xA0A0A0u);
  m->SetFailed(1);
  canvas_->Repaint();
  Pump();
  EXPECT_EQ(Pixel(mx, my), 0xA0A0A0u);

  // The hover label: a black-edged pale yellow box 4 pixels under the
  // module, its box kept in the module.
  canvas_->GetModelView()->GetModuleView()->DrawNameLabel(m);
  const MBBox label = m->GetLabelBox();
  EXPECT_EQ(label.y, box.y + box.height + 4);
  EXPECT_GT(label.width, 10);
  EXPECT_EQ(Pixel(label.x, label.y), Shade(0, 0));
  EXPECT_EQ(Pixel(label.x + 1, label.y + 1), Shade(12, 0));
}

TEST_F(CanvasTest, TheCompactLookJoinsTheBodyToItsPortStrips) {
  MModule* m = Add(source_.get(), MPoint(60, 60));
  m->SetCompactLook(1);
  canvas_->Repaint();
  Pump();
  // In the compact look the inputs stand on top of the body and not at its side, so the joint to
  // look at is the strip's last row and the body's first.
  ASSERT_EQ(m->GetInputAreaAttachment(), kMTop);
  const MBBox body = m->GetBody();
  const MBBox in = m->GetPortAreaAt(0)->GetBBox();
  // The source has no inputs at all, so the strip seen below is drawn for its shape alone.
  ASSERT_EQ(m->GetPortAreaAt(0)->GetPortCount(), 0);
  // The empty input strip is drawn; where it meets the body neither shows
  // an edge line, so the two read as one shape.
  EXPECT_EQ(Pixel(in.x + in.width / 2, in.y + in.height / 2), Shade(1, 65));
  EXPECT_EQ(Pixel(in.x + in.width / 2, in.y + in.height - 1), Shade(1, 65));
  EXPECT_EQ(Pixel(body.x + body.width / 2, body.y), Shade(1, 65));
  // The edge line remains where the joined shape ends: along the top of the strip and down the
  // side of the body.
  EXPECT_EQ(Pixel(in.x + in.width / 2, in.y), Shade(1, 25));
  EXPECT_EQ(Pixel(body.x, body.y + body.height / 2), Shade(1, 25));
}

TEST_F(CanvasTest, CommentAndMergeModulesHaveTheirOwnLooks) {
  std::unique_ptr<MStaticModule> comment(modeltest::MakeDefinition(
      "(Name String \"Comment\")\n" +
      modeltest::InputGroup(modeltest::Parameter("(Name String \"Text\")\n(ValueType String \"String\")\n"))));
  std::unique_ptr<MStaticModule> merge(
      modeltest::MakeDefinition("(Name String \"Merge\")\n" + modeltest::PortList("InputPorts", 2, "In", kRaster) +
                                modeltest::PortList("OutputPorts", 1, "Out", kRaster)));
  MModule* note = Add(comment.get(), MPoint(40, 40));
  MModule* join = Add(merge.get(), MPoint(250, 40));
  canvas_->Repaint();
  Pump();
  // The note sheet: white inside, the back sheet's black edge at the right.
  const MBBox c = note->GetBody();
  EXPECT_EQ(Pixel(c.x + 10, c.y + 20), Shade(1, 0));
  EXPECT_EQ(Pixel(c.x + c.width - 1, c.y + c.height / 2), Shade(0, 0));
  // The merge cylinder: its centre line in the raster pipe colour, mid
  // grey when insensitive.
  const MBBox j = join->GetBody();
  const int centre = j.x + (j.width - 1) / 2;
  // Colour index 2 names the raster data type here. The next line fixes that it stands for palette
  // colour 4, so that this check does not merely compare two equal mistakes.
  EXPECT_EQ(Pixel(centre, j.y + j.height / 2), Shade(canvas_->GetPipeColourIndex(2), 0));
  EXPECT_EQ(canvas_->GetPipeColourIndex(2), 4);
  join->SetSensitive(0);
  canvas_->Repaint();
  Pump();
  EXPECT_EQ(Pixel(centre, j.y + j.height / 2), Shade(10, 0));
}

TEST_F(CanvasTest, ACommentIsWrappedAtBlanksOrInsideALongWord) {
  // The measure used below takes 10 per character. A width of 35 holds three, so abcdefgh breaks
  // after abc and def. At 45 the text ab cd would need 50 and breaks at the blank, which is
  // dropped. A line break in the text starts a new line, and an empty line is kept.
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"abcdefgh", 35, {"abc", "def", "gh"}},
      {"ab cd ef", 45, {"ab", "cd", "ef"}},
      {"a\nb", 100, {"a", "b"}},
      {"abc\n\nd", 100, {"abc", "", "d"}},
  };
  for (const Case& c : cases) {
    const auto lines = MWrapCommentText(
        c.text, c.width, [](const std::string& line, void*) { return 10 * static_cast<int>(line.size()); }, nullptr);
    EXPECT_EQ(lines, c.lines) << c.text;
  }
}

TEST_F(CanvasTest, ATubeThinsToOneLineThenNoneAsTheViewZoomsOut) {
  MModule* a = Add(source_.get(), MPoint(20, 100));
  // The sink stands 1000 units away so that the longest row stays many pixels long even at a fifth
  // of its size.
  MModule* b = Add(sink_.get(), MPoint(1000, 100));
  ASSERT_TRUE(Model()->ConnectPorts(a->GetPortAreaAt(1)->GetPort(0), b->GetPortAreaAt(0)->GetPort(0)));
  MPipe* pipe = Model()->GetPipeAt(0, 1);
  MPipePath* path = pipe->GetNetwork()->GetPath(0, 1);
  const int row = LongestRow(path);
  ASSERT_GE(row, 0);
  const MPoint p = path->GetVertex(row), q = path->GetVertex(row + 1);
  const int colour = canvas_->GetPipeColourIndex(pipe->GetPortDataType());
  // The tube's half-width is 4 at scale 1. At 0.25 it is 4 * 0.25 = 1, a single line in the pipe's
  // colour or in colour 5 when selected. At 0.2 it is 0.8, less than one line, and nothing is
  // drawn.
  struct Case {
    double scale;
    int selected;
    uint32_t centre;
  } cases[] = {{0.25, 0, Shade(colour, 0)}, {0.25, 1, Shade(5, 0)}, {0.2, 0, 0xA0A0A0u}};
  for (const Case& c : cases) {
    path->SetSelected(c.selected);
    MViewTransform* t = canvas_->GetViewTransform();
    // Fitting a square of 1000 units into 1000 * scale pixels sets the scale exactly: 250 pixels
    // for 0.25.
    t->Fit(MBBox(0, 0, 1000, 1000), MBBox(0, 0, static_cast<int>(1000 * c.scale), static_cast<int>(1000 * c.scale)), 1);
    canvas_->Repaint();
    Pump();
    // The path is in model units, so its middle goes through the view transform before a pixel is
    // read.
    MPoint mid((p.x + q.x) / 2, p.y);
    t->Forward(mid);
    EXPECT_EQ(Pixel(mid.x, mid.y), c.centre) << c.scale << " " << c.selected;
    // One line only: what lies two pixels off it is the canvas.
    EXPECT_EQ(Pixel(mid.x, mid.y - 2), 0xA0A0A0u) << c.scale;
  }
}

TEST_F(CanvasTest, ACachedPipeBulgesShortOfItsInputAndATeeMarksItsFork) {
  MModule* a = Add(source_.get(), MPoint(20, 150));
  MModule* b = Add(sink_.get(), MPoint(300, 40));
  MModule* c = Add(sink_.get(), MPoint(300, 260));
  MPort* out = a->GetPortAreaAt(1)->GetPort(0);
  ASSERT_TRUE(Model()->ConnectPorts(out, b->GetPortAreaAt(0)->GetPort(0)));
  ASSERT_TRUE(Model()->ConnectPorts(out, c->GetPortAreaAt(0)->GetPort(0)));
  // The second connection starts from the same output port and becomes another path of the first
  // pipe, not a pipe of its own. The shared beginning is what gives the network its fork.
  ASSERT_EQ(Model()->GetPipeCount(), 1);
  MPipe* pipe = Model()->GetPipeAt(0, 1);
  MPipeNetwork* network = pipe->GetNetwork();
  ASSERT_EQ(network->GetPathCount(), 2);
  const int colour = canvas_->GetPipeColourIndex(pipe->GetPortDataType());
  canvas_->Repaint();
  Pump();
  MPipePath* path = network->GetPath(0, 1);
  const int n = path->GetVertexCount();
  const MPoint e = path->GetVertex(n - 1), s = path->GetVertex(n - 2);
  // The bulge is looked for on the last stretch before the input, so that stretch must be level
  // and longer than the 19 units the bulge and its gap take up.
  ASSERT_EQ(e.y, s.y);
  ASSERT_GT(e.x, s.x + 30);
  // Thin tube: the bulge peaks 5 pixels off the centre line between 0.42
  // and 0.68 of its 14 units, which end 5 units before the port.
  const int peak = e.x - 19 + 7;
  // Without data there is no bulge, and the same pixel shows the canvas. The check after SetLayer
  // therefore tests the cached state and not the tube.
  EXPECT_EQ(Pixel(peak, e.y - 5), 0xA0A0A0u);
  // A layer without a file is enough to count as cached, provided that the pipe is not stale.
  pipe->SetLayer(nullptr, 1, pipe->GetPortDataType(), 0);
  pipe->SetStale(0);
  ASSERT_TRUE(pipe->HasValidData());
  Pump();
  canvas_->Repaint();
  Pump();
  EXPECT_EQ(Pixel(peak, e.y - 5), Shade(colour, 189));
  EXPECT_EQ(Pixel(peak, e.y + 5), Shade(colour, 189));
  // The bulge begins 5 + 14 = 19 units before the port, so a point 22 units before it lies on the
  // plain tube's side, where the canvas shows.
  EXPECT_EQ(Pixel(e.x - 22, e.y - 5), 0xA0A0A0u);

  // The fork: a tee symbol whose outer frame (shade level 3) is turned
  // with the node.
  const MPipeNode* tee = nullptr;
  for (int i = 0; i < network->GetNodeCount(); ++i)
    if (network->GetNode(i)->GetKind() == 2) tee = network->GetNode(i);
  ASSERT_NE(tee, nullptr);
  // A point of the symbol's outer frame on a grid of 15 by 15, for the symbol as it is not turned.
  // The switch gives the matching point for the other three orientations.
  int gx = 0, gy = 2;
  switch (tee->GetOrientation()) {
    case 1:
      gx = 2, gy = 14;
      break;
    case 2:
      gx = 14, gy = 12;
      break;
    case 3:
      gx = 12, gy = 0;
      break;
    default:
      break;
  }
  const MBBox nb = tee->GetBBox();
  // Carries the grid point over to the node's box in pixels. The 0.01 keeps a product that comes
  // out just under a whole number from being cut to the pixel before: with a width of 15 and gx 14
  // the result is 14.
  const int px = nb.x + static_cast<int>(nb.width * gx / 15.0 + 0.01);
  const int py = nb.y + static_cast<int>(nb.height * gy / 15.0 + 0.01);
  EXPECT_EQ(Pixel(px, py), Shade(colour, 186)) << tee->GetOrientation();
}

TEST_F(CanvasTest, TheScrollBarsFollowAModelLargerThanTheWindow) {
  MModule* far = Add(source_.get(), MPoint(1400, 900));
  canvas_->Repaint();
  Pump();
  WUXScrollBar* h = canvas_->GetHorizontalBar();
  WUXScrollBar* v = canvas_->GetVerticalBar();
  ASSERT_TRUE(h->IsVisible());
  const int pw = canvas_->GetPixmapBBox().width;
  const MBBox m = Model()->GetBBox();
  MBBox u = m;
  // The scrolled range is the model's box together with the window, so empty room that is in view
  // still counts.
  u.Unite(MBBox(0, 0, pw, canvas_->GetPixmapBBox().height));
  EXPECT_EQ(h->GetMax(), pw - 1);
  // The thumb has the same share of the bar as the window has of the whole range, rounded to the
  // nearest pixel: a window of 600 over a range of 1500 gives 600 * 600 / 1500 = 240.
  EXPECT_EQ(h->GetViewLength(), static_cast<int>(static_cast<double>(pw) * pw / u.width + 0.5));
  EXPECT_EQ(h->GetValue(), 0);
  EXPECT_LT(v->GetViewLength(), v->GetMax());
  // Dragged to their ends, the far module comes into view.
  h->SetValue(h->GetMax(), 1);
  v->SetValue(v->GetMax(), 1);
  Pump();
  // The view has moved by now, so the module's box in model units is sent through the transform
  // before it is compared with the pixmap.
  MBBox shown = far->GetBody();
  canvas_->GetViewTransform()->Forward(shown);
  ASSERT_TRUE(canvas_->GetPixmapBBox().Contains(shown.x + shown.width / 2, shown.y + shown.height / 2))
      << shown.x << "," << shown.y;
  EXPECT_EQ(Pixel(shown.x + shown.width / 2, shown.y + 10), Shade(1, 65))
      << shown.x << "," << shown.y << " " << canvas_->GetViewTransform()->GetOffsetX() << " "
      << canvas_->GetPixmapBBox().width << "x" << canvas_->GetPixmapBBox().height << " pix "
      << canvas_->GetPixmap()->GetXSize() << "x" << canvas_->GetPixmap()->GetYSize();
  // Without a model the bars are hidden.
  MModel* model = Model();
  // Model() asks the canvas, so the pointer was taken before the detach; without it the model
  // could not be attached again. Detaching does not destroy the model.
  canvas_->DetachModel();
  EXPECT_FALSE(h->IsVisible());
  EXPECT_FALSE(v->IsVisible());
  canvas_->AttachModel(model);
  EXPECT_TRUE(h->IsVisible());
}

TEST_F(CanvasTest, ColourNamesAndPreferencesGoBothWays) {
  // Names are matched without regard to case, and an unknown name such as Orange gives 1, which is
  // White. The back column shows what the index is called afterwards.
  struct Case {
    const char* name;
    int index;
    const char* back;
  } cases[] = {{"black", 0, "Black"}, {"Grey", 11, "Grey"}, {"Orange", 1, "White"}, {"CYAN", 8, "Cyan"}};
  for (const Case& c : cases) {
    EXPECT_EQ(MCanvas::ColourIndexOfName(c.name), c.index) << c.name;
    EXPECT_STREQ(MCanvas::ColourNameOfIndex(c.index), c.back);
  }
  // The way back is not unique: indexes 2 and 11 are both called Grey, while the name Grey leads
  // to 11. Going from index to name and back can therefore change the index.
  EXPECT_STREQ(MCanvas::ColourNameOfIndex(2), "Grey");
  EXPECT_STREQ(MCanvas::ColourNameOfIndex(9), "Blue");
  EXPECT_EQ(canvas_->GetPipeColourIndex(121), 7);
  // Codes 170 and 172 share one colour, and an unknown code such as 999 gives 0, black.
  EXPECT_EQ(canvas_->GetPipeColourIndex(172), canvas_->GetPipeColourIndex(170));
  EXPECT_EQ(canvas_->GetPipeColourIndex(999), 0);

  // Everything Save Preferences writes goes again at the end, so that
  // later windows open as before.
  const char* keys[] = {"Background",
                        "DoubleClick",
                        "ButtonBar",
                        "StatusArea",
                        "ResizeToModelBnds",
                        "Grid",
                        "SnapToGrid",
                        "GridXSize",
                        "GridYSize",
                        "WindowX",
                        "WindowY",
                        "ModuleColour",
                        "ModuleSelection",
                        "PipeSelection",
                        "Raster",
                        "Vector",
                        "Table",
                        "Point",
                        "Line",
                        "Area",
                        "GEO",
                        "Bitmap",
                        "PCT",
                        "LUT",
                        "Text",
                        "SIG",
                        "BIN",
                        "Array",
                        "GCP",
                        "ORB",
                        "Any",
                        "Unknown",
                        "Level"};
  canvas_->SetPipeColourIndex(121, 3);
  canvas_->SetPipeColourIndex(1, 6);
  canvas_->SetModuleColourIndex(11);
  canvas_->SetBackgroundColourName("Black");
  canvas_->SetDoubleClickTime(0.5);
  canvas_->HandleSavePreferenceCB();
  EXPECT_STREQ(WPrefFetch("DoubleClick"), "0.50");
  EXPECT_STREQ(WPrefFetch("ModuleColour"), "Grey");
  // The saved values are overwritten before loading, so finding 3 and 6 again proves that they
  // came from the preferences and were not simply left in place.
  canvas_->SetPipeColourIndex(121, 1);
  canvas_->SetPipeColourIndex(1, 1);
  canvas_->SetBackgroundColourName("Grey");
  // The words yes and no are not taken as on and off: the grid stays hidden and the button bar
  // stays shown.
  WPrefSet("Grid", "yes");
  WPrefSet("ButtonBar", "no");
  canvas_->LoadPreferenceFile();
  EXPECT_EQ(canvas_->GetPipeColourIndex(121), 3);
  EXPECT_EQ(canvas_->GetPipeColourIndex(1), 6);
  EXPECT_EQ(canvas_->GetModuleColourIndex(), 11);
  EXPECT_EQ(canvas_->GetBackgroundColour(), XOMColor(0, 0, 0));
  EXPECT_DOUBLE_EQ(canvas_->GetDoubleClickTime(), 0.5);
  EXPECT_EQ(canvas_->IsShowGrid(), 0);
  EXPECT_EQ(canvas_->IsButtonBarShown(), 1);
  // Setting a key to null takes its value away. The load after the loop brings the canvas back to
  // what it uses without preferences.
  for (const char* key : keys) WPrefSet(key, nullptr);
  canvas_->LoadPreferenceFile();
}

TEST_F(CanvasTest, TheGridIsDrawnOnlyInsideTheErasedBox) {
  Pump();
  // Grid points stand where both coordinates are multiples of 16.
  Model()->SetGridSpacing(16, 16);
  Model()->SetShowGrid(1);
  MModelView* view = canvas_->GetModelView();
  // A box holding the column at 16 gets its points; one between two
  // columns gets none, and nothing outside either box is touched.
  canvas_->ClearPixmap();
  view->AddEraseArea(MBBox(10, 0, 10, 50));
  view->AddEraseArea(MBBox(37, 0, 10, 50));
  // The first box covers columns 10 to 19 and holds 16. The second covers 37 to 46 and lies
  // between 32 and 48. Point 32,16 is on the grid but in neither box, so it has to stay unpainted.
  canvas_->Draw(0, 0);
  EXPECT_EQ(Pixel(16, 16), 0x0000FFu);
  EXPECT_EQ(Pixel(16, 32), 0x0000FFu);
  EXPECT_EQ(Pixel(17, 16), 0xA0A0A0u);
  for (int x = 37; x < 47; ++x)
    for (int y = 0; y < 50; ++y) ASSERT_EQ(Pixel(x, y), 0xA0A0A0u) << x << "," << y;
  EXPECT_EQ(Pixel(32, 16), 0xA0A0A0u);
}

TEST_F(CanvasTest, AFatPipeIsWideOnlyWhileItCarriesMoreThanOneLayer) {
  std::unique_ptr<MStaticModule> fat(modeltest::MakeDefinition(
      "(Name String \"Wide\")\n" +
      modeltest::PortList("OutputPorts", 1, "Out", kRaster + "(IsFatPort Bool TRUE)\n(LayerMax Integer 4)\n")));
  MModule* a = Add(fat.get(), MPoint(20, 100));
  MModule* b = Add(sink_.get(), MPoint(400, 100));
  ASSERT_TRUE(Model()->ConnectPorts(a->GetPortAreaAt(1)->GetPort(0), b->GetPortAreaAt(0)->GetPort(0)));
  MPipe* pipe = Model()->GetPipeAt(0, 1);
  // IsFat tells what the port's definition allows and is true from the start. The drawn width
  // depends on the layers carried, which the two paintings below show.
  ASSERT_TRUE(pipe->IsFat());
  MPipePath* path = pipe->GetNetwork()->GetPath(0, 1);
  const int row = LongestRow(path);
  ASSERT_GE(row, 0);
  const MPoint p = path->GetVertex(row), q = path->GetVertex(row + 1);
  const int mx = (p.x + q.x) / 2;
  const int colour = canvas_->GetPipeColourIndex(pipe->GetPortDataType());
  // Thin: four lines each side of the centre; fat: five, darker by 47.
  canvas_->Repaint();
  Pump();
  EXPECT_EQ(Pixel(mx, p.y + 3), Shade(colour, 189));
  EXPECT_EQ(Pixel(mx, p.y + 4), 0xA0A0A0u);
  for (int i = 0; i < 2; ++i) pipe->SetLayer(nullptr, i + 1, pipe->GetPortDataType(), i);
  pipe->SetStale(0);
  canvas_->Repaint();
  Pump();
  // The shade grows by 47 for each line of the fat tube: 3 * 47 = 141 and 4 * 47 = 188. The thin
  // one has 3 * 63 = 189 at the third line and nothing at the fourth.
  EXPECT_EQ(Pixel(mx, p.y + 3), Shade(colour, 141));
  EXPECT_EQ(Pixel(mx, p.y + 4), Shade(colour, 188));
  EXPECT_EQ(Pixel(mx, p.y - 4), Shade(colour, 188));
  EXPECT_EQ(Pixel(mx, p.y + 5), 0xA0A0A0u);
}

TEST_F(CanvasTest, JunctionsCloserThanASymbolGetNone) {
  MModule* a = Add(source_.get(), MPoint(20, 150));
  MPort* out = a->GetPortAreaAt(1)->GetPort(0);
  MModule* b = Add(sink_.get(), MPoint(300, 150));
  MModule* c = Add(sink_.get(), MPoint(300, 300));
  // The first sink a little lower than the source: its route turns just
  // after the fork.
  Model()->MoveModule(b, MPoint(300, 158));
  ASSERT_TRUE(Model()->ConnectPorts(out, b->GetPortAreaAt(0)->GetPort(0)));
  // The second path leaves the same output, so its fork falls close to the turn that the first
  // path makes for the difference of 8 in height.
  ASSERT_TRUE(Model()->ConnectPorts(out, c->GetPortAreaAt(0)->GetPort(0)));
  MPipe* pipe = Model()->GetPipeAt(0, 1);
  MPipeNetwork* network = pipe->GetNetwork();
  canvas_->Repaint();
  Pump();
  const int colour = canvas_->GetPipeColourIndex(pipe->GetPortDataType());
  int crowded = 0, shown = 0;
  for (int i = 0; i < network->GetNodeCount(); ++i) {
    const MPipeNode* node = network->GetNode(i);
    // A node counts as crowded if another one is less than 14 away in both directions. One
    // direction alone is not enough, since symbols side by side at a distance do not touch.
    bool near = false;
    for (int j = 0; j < network->GetNodeCount(); ++j) {
      const MPoint& u = node->GetPoint();
      const MPoint& w = network->GetNode(j)->GetPoint();
      if (j != i && std::abs(u.x - w.x) < 14 && std::abs(u.y - w.y) < 14) near = true;
    }
    // Every symbol has level-3 (darkest) strokes somewhere in its box.
    const MBBox box = node->GetBBox();
    // The whole box is searched because the place of the darkest strokes depends on the kind and
    // turning of the symbol. Finding them must agree with near for each node.
    bool dark = false;
    for (int x = box.x; x < box.x + box.width; ++x)
      for (int y = box.y; y < box.y + box.height; ++y)
        if (Pixel(x, y) == Shade(colour, 186)) dark = true;
    EXPECT_EQ(dark, !near) << i << " kind " << node->GetKind();
    (near ? crowded : shown)++;
  }
  // Makes sure that the layout really gave both sorts of node; with no crowded ones the loop would
  // prove nothing about them.
  EXPECT_GE(crowded, 2);
  EXPECT_GE(shown, 2);
}

std::string gTrace;

TEST_F(CanvasTest, TheStateDumpWritesTheTransformAndBothBoxesInBothSystems) {
  Add(source_.get(), MPoint(20, 20));
  Add(source_.get(), MPoint(900, 500));
  canvas_->ZoomOut();
  Pump();
  gTrace.clear();
  // The dump is a trace: it shows while tracing is on.
  DebugON();
  InstallDebugHandler([](const char* text) { gTrace += text; });
  // The handler is installed just for this call and taken out before tracing is restored, so no
  // other trace text gets into the comparison.
  canvas_->DumpState();
  InstallDebugHandler(nullptr);
  DebugRESTORE();
  const MViewTransform* t = canvas_->GetViewTransform();
  const MBBox p = canvas_->GetPixmapBBox();
  MBBox pm = p, m = Model()->GetBBox(), mv = m;
  // Inverse and Forward change the box they are given, hence the copies: pm is the pixmap in model
  // units and mv is the model in pixels.
  t->Inverse(pm);
  t->Forward(mv);
  char expected[1024];
  std::snprintf(expected, sizeof expected,
                "Start dump of MCanvas current state ------------------------------\n"
                "View transform: %f %f %f %f\n"
                "Pixmap BBox VCS: %d %d %d %d\nPixmap BBox MCS: %d %d %d %d\n"
                "Model BBox MCS: %d %d %d %d\nModel BBox VCS: %d %d %d %d\n"
                "End dump of MCanvas current state --------------------------------\n",
                t->GetScaleX(), t->GetScaleY(), t->GetOffsetX(), t->GetOffsetY(), p.x, p.y, p.width, p.height, pm.x,
                pm.y, pm.width, pm.height, m.x, m.y, m.width, m.height, mv.x, mv.y, mv.width, mv.height);
  EXPECT_EQ(gTrace, expected);
  // The zoom must have taken hold. At scale 1 with no offset both systems would agree, and swapped
  // boxes would go unnoticed.
  EXPECT_LT(t->GetScaleX(), 0.9);
}

TEST_F(CanvasTest, AMegaModuleShowsItsCurrentInnerModulesStateAndFailure) {
  // Inner modules are found in the library's list, the process's own.
  IN_FRESH_PROCESS([this] {
    std::unique_ptr<MStaticModule> first(modeltest::MakeDefinition(
        "(Name String \"InnerA\")\n" + modeltest::PortList("OutputPorts", 1, "Out", kRaster)));
    std::unique_ptr<MStaticModule> second(modeltest::MakeDefinition(
        "(Name String \"InnerB\")\n" + modeltest::PortList("OutputPorts", 1, "Out", kRaster)));
    // Without a library file the list starts empty.
    IMPTrapHere([] { MStaticModule::GetStaticModuleList(); });
    MStaticModule::ReadModuleDefinitions("/nonexistent/modules.def");
    // The two inner kinds are added to the library before the mega module is made, because it
    // finds them there by the names in its own list.
    XOMArray* library = MStaticModule::GetStaticModuleList();
    ASSERT_NE(library, nullptr);
    library->Add(first.get());
    library->Add(second.get());
    modeltest::StandInKind kind;
    kind.MakeMega("InnerA|InnerB");
    MModule* mega = Add(&kind, MPoint(60, 60));
    ASSERT_EQ(mega->GetInnerModules().GetCount(), 2);
    // The mega module and its inner module are given different states, red and green, so that the
    // strip's colour tells which of the two was read.
    mega->SetExecutionState(MModule::kNotRunnable);
    mega->GetCurrentModule()->SetExecutionState(MModule::kRunnable);
    canvas_->Repaint();
    Pump();
    const MBBox body = mega->GetBody();
    const int shade = mega->GetShadeWidth();
    // The strip tells the inner module's state (green), not the mega's.
    EXPECT_EQ(Pixel(body.x + body.width / 2, body.y + body.height - shade - 3), Shade(4, 0));
    EXPECT_EQ(Pixel(body.x, body.y + body.height / 2), Shade(1, 25));
    // Another inner module that failed marks the whole mega module.
    mega->SetCurrentIndex(1);
    // The failure is set on the inner module alone. The mark must appear over the middle of the
    // whole mega module, where the crack shows the canvas.
    mega->GetCurrentModule()->SetFailed(1);
    canvas_->Repaint();
    Pump();
    const MBBox box = mega->GetBBox();
    EXPECT_EQ(Pixel(box.x + (box.width - 1) / 2, box.y + (box.height - 1) / 2), 0xA0A0A0u);
  });
}

TEST_F(CanvasTest, ColourMenusSetByPositionExceptTheModuleColourWhichGoesByName) {
  WUXWindow* w = canvas_->GetWindow();
  const char* colours = "Black|White|Grey|Red|Green|Blue|Yellow|Magenta|Cyan";
  // Makes a colour menu on the canvas's window and chooses Grey in it. The name matters: the pipe
  // colour handler tells from VectorOM or BINOM which data types to colour.
  auto menu = [&](const char* name, XOMEventCallback handler) {
    auto* m = new WUXOptionMenu(w, name, wuxTokenString, colours, wuxEnd);
    m->AddCallback(WUXSelectEvent::Code, handler, EvImmediate, canvas_, canvas_);
    m->SetSelection(2, 1, 0);  // Grey
    Pump();
    return m;
  };
  menu("ModuleOM", MCanvas::HandleModuleColourCB);
  // The module colour goes by the name Grey, which leads to index 11. The selection colour takes
  // the menu's position as its index, and Grey stands at 2 counted from 0.
  EXPECT_EQ(canvas_->GetModuleColourIndex(), 11);
  menu("SelectionOM", MCanvas::HandleModuleSelectionColourCB);
  EXPECT_EQ(canvas_->GetModuleSelectionColourIndex(), 2);
  menu("VectorOM", MCanvas::HandleChangePipeColourCB);
  // The vector menu colours all five vector codes together, while the raster code 2 keeps its
  // colour 4.
  for (int code : {116, 262260, 65652, 524404, 131188}) EXPECT_EQ(canvas_->GetPipeColourIndex(code), 2) << code;
  EXPECT_EQ(canvas_->GetPipeColourIndex(2), 4);
  menu("BINOM", MCanvas::HandleChangePipeColourCB);
  EXPECT_EQ(canvas_->GetPipeColourIndex(180), 2);
  EXPECT_EQ(canvas_->GetPipeColourIndex(181), 2);
  EXPECT_STREQ(MCanvas::ColourNameOfIndex(canvas_->GetPipeColourIndex(181)), "Grey");
}

TEST_F(CanvasTest, AnXorOutlineInvertsTheWindowOnlyAndGoesWhenDrawnAgain) {
  canvas_->Repaint();
  Pump();
  WUXPixmap* p = canvas_->GetPixmap();
  // Front reads the window and Back the stored picture. The outline may change only the first, so
  // that the window can be restored without painting the model again.
  const uint32_t before = Front(p, 20, 30);
  ASSERT_EQ(before, 0xA0A0A0u);
  canvas_->DrawXorRectangle(MBBox(20, 30, 40, 20), 2);
  EXPECT_NE(Front(p, 20, 30), before);
  EXPECT_EQ(Back(p, 20, 30), before);
  // Drawing the same outline with exclusive or twice gives back the former pixels. The second call
  // must therefore have the same box and width as the first.
  canvas_->DrawXorRectangle(MBBox(20, 30, 40, 20), 2);
  EXPECT_EQ(Front(p, 20, 30), before);
  // Afterwards drawing goes to the pixmap's store only, copying.
  const WUXDCAttrib* a = canvas_->GetDrawContext()->GetDCAttrib();
  EXPECT_EQ(a->function, WUXDrawCopy);
  EXPECT_EQ(a->lineStyle, 0);
  EXPECT_EQ(a->bufferMask, WUXDrawBack);
}

// The pointer on the canvas's pixmap, as the toolkit reports it.
class CanvasMouseTest : public CanvasTest {
 protected:
  template <class E>
  void Send(int x, int y, int modifier = 0, int button = 1) {
    // The event is given up to the dispatcher when it is sent. The coordinates are pixels of the
    // pixmap; the tests pass model positions directly, which works as long as the view is neither
    // zoomed nor scrolled.
    auto* e = new E(canvas_->GetPixmap());
    e->x = x;
    e->y = y;
    e->button = button;
    e->modifier = modifier;
    canvas_->GetPixmap()->SendEvent(e);
    Pump();
  }
  void Press(MPoint p, int modifier = 0) { Send<WUXButtonPressEvent>(p.x, p.y, modifier); }
  void Move(MPoint p) { Send<WUXButtonMotionEvent>(p.x, p.y); }
  void Release(MPoint p) { Send<WUXButtonReleaseEvent>(p.x, p.y); }
  // Moves halfway first and then to the end, so the outline is drawn, erased and drawn again
  // before the release, as in a real drag.
  void Drag(MPoint from, MPoint to) {
    Press(from);
    Move(MPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
    Move(to);
    Release(to);
  }
  static MPoint Centre(const MBBox& b) { return MPoint(b.x + b.width / 2, b.y + b.height / 2); }
  // The first port of an area: area 1 for an output and area 0 for an input.
  static MPort* PortOf(MModule* m, int area) { return m->GetPortAreaAt(area)->GetPort(0); }
  // The stand-in kinds the canvas finds by name in the module library.
  void UseLibrary() {
    IMPTrapHere([] { MStaticModule::GetStaticModuleList(); });
    MStaticModule::ReadModuleDefinitions("/nonexistent/modules.def");
    XOMArray* library = MStaticModule::GetStaticModuleList();
    import_.reset(modeltest::MakeDefinition("(Name String \"Import\")\n" +
                                            modeltest::PortList("OutputPorts", 1, "Out", kRaster)));
    export_.reset(
        modeltest::MakeDefinition("(Name String \"Export\")\n" + modeltest::PortList("InputPorts", 1, "In", kRaster)));
    for (MStaticModule* kind : {import_.get(), export_.get(), source_.get(), sink_.get()}) library->Add(kind);
  }
  std::unique_ptr<MStaticModule> import_, export_;
};

TEST_F(CanvasMouseTest, SnappingPutsTheReferencePointOnTheNearestGridLineForEitherSign) {
  Model()->SetGridSpacing(16, 16);
  Model()->SetSnapAlignment(0);
  const MBBox box(0, 0, 60, 40);
  // Spacing is 16 and the reference point is the upper left corner. 25 is nearer to 32, while 24
  // lies halfway and goes down to 16. The same rule holds below zero: -8 goes down to -16 and not
  // towards 0.
  struct Case {
    int to, expected;
  } cases[] = {{24, 16}, {25, 32}, {8, 0}, {-12, -16}, {-8, -16}, {-7, 0}, {-9, -16}, {32, 32}};
  for (const Case& c : cases) {
    const MPoint t = canvas_->SnapToGrid(box, MPoint(c.to, c.to));
    EXPECT_EQ(t.x, c.expected) << c.to;
    EXPECT_EQ(t.y, c.expected) << c.to;
  }
  // By the bottom-right corner: x + 59 lands on a line.
  Model()->SetSnapAlignment(3);
  const MPoint t = canvas_->SnapToGrid(box, MPoint(24, 24));
  EXPECT_EQ((t.x + 59) % 16, 0);
  // The lower right corner would stand at 24 + 59 = 83. The nearest line is 80, so the box starts
  // at 80 - 59 = 21.
  EXPECT_EQ(t.x, 21);
}

TEST_F(CanvasMouseTest, DraggingMovesTheSelectionOnReleaseAndAPressReleasedInPlaceMovesNothing) {
  MModule* a = Add(source_.get(), MPoint(40, 40));
  canvas_->Repaint();
  Pump();
  const MBBox before = a->GetBBox();
  const MPoint grip = Centre(a->GetBody());
  Press(grip);
  EXPECT_EQ(canvas_->GetMode(), MCanvas::kDraggingMode);
  EXPECT_STREQ(canvas_->GetStateText(), "Dragging Mode");
  EXPECT_EQ(canvas_->GetCursor(), MCanvas::kMoveCursor);
  EXPECT_TRUE(a->IsSelected());
  // The pointer has not moved between press and release. The module stays selected and the drag
  // ends without a move, so a plain click cannot shift a module.
  Release(grip);
  EXPECT_EQ(canvas_->GetMode(), MCanvas::kNormalMode);
  EXPECT_EQ(a->GetBBox().x, before.x);
  EXPECT_EQ(a->GetBBox().y, before.y);
  EXPECT_EQ(canvas_->GetCursor(), MCanvas::kArrowCursor);

  Drag(grip, MPoint(grip.x + 50, grip.y + 30));
  EXPECT_EQ(a->GetBBox().x, before.x + 50);
  EXPECT_EQ(a->GetBBox().y, before.y + 30);
  // The window shows no outline left behind.
  for (int x = before.x + 50; x < before.x + 50 + before.width; x += 7)
    ASSERT_EQ(Front(canvas_->GetPixmap(), x, before.y + 30 - 1), Back(canvas_->GetPixmap(), x, before.y + 30 - 1));

  // With the grid: a top-left at 24 + 16k lands on 16 + 16k.
  Model()->SetSnapToGrid(1);
  Model()->SetGridSpacing(16, 16);
  Model()->MoveModule(a, MPoint(64, 64));
  Pump();
  const MPoint g = Centre(a->GetBody());
  Drag(g, MPoint(g.x + 24, g.y + 25));
  // The box starts at 64,64. Moved by 24 it would stand at 88, halfway between lines, and goes
  // down to 80; moved by 25 it would stand at 89 and goes up to 96.
  EXPECT_EQ(a->GetBBox().x, 80);
  EXPECT_EQ(a->GetBBox().y, 96);
}

TEST_F(CanvasMouseTest, ControlPressTogglesOneModuleAndABandSelectsWhatItTouchesEitherWay) {
  MModule* a = Add(source_.get(), MPoint(40, 40));
  MModule* b = Add(sink_.get(), MPoint(200, 40));
  MModule* c = Add(sink_.get(), MPoint(200, 220));
  Pump();
  Press(Centre(a->GetBody()));
  Release(Centre(a->GetBody()));
  // With Control the press changes this one module and leaves the rest of the selection alone. The
  // same press on a selected module takes it out again.
  Press(Centre(b->GetBody()), WUXModControl);
  Release(Centre(b->GetBody()));
  EXPECT_TRUE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  EXPECT_EQ(Model()->GetSelectedModuleCount(), 2);
  Press(Centre(a->GetBody()), WUXModControl);
  Release(Centre(a->GetBody()));
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  EXPECT_EQ(Model()->GetSelectedModuleCount(), 1);

  // A band over a and b from above left, and the same band from below right.
  const MBBox ab = a->GetBBox(), bb = b->GetBBox();
  // The band starts 5 pixels inside the left side of a and ends 5 pixels inside b, so it contains
  // neither. Touching is enough to be selected.
  const MPoint topLeft(ab.x + 5, ab.y - 5), bottomRight(bb.x + 5, bb.y + bb.height + 5);
  // The second round draws the band from its lower right to its upper left corner, which gives
  // negative sizes until they are put in order.
  for (auto band : {std::make_pair(topLeft, bottomRight), std::make_pair(bottomRight, topLeft)}) {
    Press(MPoint(5, ab.y + ab.height + 60));  // empty canvas: nothing stays selected
    Release(MPoint(5, ab.y + ab.height + 60));
    EXPECT_EQ(Model()->GetSelectedModuleCount(), 0);
    Press(band.first);
    EXPECT_EQ(canvas_->GetMode(), MCanvas::kSelectionMode);
    Move(band.second);
    Release(band.second);
    EXPECT_EQ(canvas_->GetMode(), MCanvas::kNormalMode);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(c->IsSelected());
    // The window and the stored picture agree at the starting corner, so the band's outline has
    // been taken off again.
    EXPECT_EQ(Front(canvas_->GetPixmap(), band.first.x, band.first.y),
              Back(canvas_->GetPixmap(), band.first.x, band.first.y));
  }
}

TEST_F(CanvasMouseTest, ACommentResizesFromItsCornerButNotBelowItsLeastSize) {
  std::unique_ptr<MStaticModule> comment(modeltest::MakeDefinition(
      "(Name String \"Comment\")\n" +
      modeltest::InputGroup(modeltest::Parameter("(Name String \"Text\")\n(ValueType String \"String\")\n"))));
  MModule* note = Add(comment.get(), MPoint(40, 40));
  Pump();
  const MBBox box = note->GetBBox();
  // Three pixels inside the lower right corner is within the grip, as the cursor shows before
  // anything is pressed.
  const MPoint corner(box.x + box.width - 3, box.y + box.height - 3);
  Move(corner);
  EXPECT_EQ(canvas_->GetCursor(), MCanvas::kResizeCursor);
  Press(corner);
  EXPECT_EQ(canvas_->GetMode(), MCanvas::kResizeMode);
  EXPECT_STREQ(canvas_->GetStatusHint(), "Resize Module Mode");
  Move(MPoint(box.x + 150, box.y + 100));
  Move(MPoint(box.x + 40, box.y + 20));  // below 80 by 50: the outline stays
  Release(MPoint(box.x + 40, box.y + 20));
  EXPECT_EQ(canvas_->GetMode(), MCanvas::kNormalMode);
  EXPECT_EQ(note->GetBBox().x, box.x);
  // The release itself happened at a refused size, so the last accepted outline counts. The corner
  // was at 150,100, and with both ends included that makes 151 by 101.
  EXPECT_EQ(note->GetBBox().width, 151);
  EXPECT_EQ(note->GetBBox().height, 101);
  // Straight to a small size: the least one is kept.
  const MBBox big = note->GetBBox();
  const MPoint c2(big.x + big.width - 2, big.y + big.height - 2);
  Press(c2);
  // 80 by 50 is the least size and still accepted, giving 81 by 51. The move after it, 79 by 10,
  // is below it and changes nothing.
  Move(MPoint(big.x + 80, big.y + 50));
  Move(MPoint(big.x + 79, big.y + 10));
  Release(MPoint(big.x + 10, big.y + 10));
  EXPECT_EQ(note->GetBBox().width, 81);
  EXPECT_EQ(note->GetBBox().height, 51);
}

TEST_F(CanvasMouseTest, AClickRightAfterChoosingAModulePlacesItAtTheClick) {
  IN_FRESH_PROCESS([this] {
    UseLibrary();
    canvas_->StartPlacingModule("Import");
    const MPoint at(200, 150);
    // There is no move before this press, so the place has to come from the press itself and not
    // from an outline that followed the pointer.
    Press(at);
    Release(at);
    ASSERT_EQ(Model()->GetModuleCount(), 1);
    const MPoint centre = Model()->GetModuleAt(0, 0)->GetBBox().GetCenter();
    // A box with an even size has no middle pixel, so the centre may be one off.
    EXPECT_LE(std::abs(centre.x - at.x), 1);
    EXPECT_LE(std::abs(centre.y - at.y), 1);
  });
}

TEST_F(CanvasMouseTest, PlacingAndConnectingWithTheMouse) {
  IN_FRESH_PROCESS([this] {
    UseLibrary();
    // A press on the canvas places the chosen module centred there.
    canvas_->StartPlacingModule("Import");
    EXPECT_EQ(canvas_->GetMode(), MCanvas::kPlacementMode);
    EXPECT_STREQ(canvas_->GetStateText(), "Placement Mode");
    EXPECT_EQ(canvas_->GetCursor(), MCanvas::kCrossCursor);
    const MPoint at(120, 100);
    Move(MPoint(110, 90));
    Move(at);
    Press(at);
    Release(at);
    ASSERT_EQ(Model()->GetModuleCount(), 1);
    MModule* imp = Model()->GetModuleAt(0, 0);
    EXPECT_STREQ(imp->GetShortName(), "Import");
    EXPECT_TRUE(imp->IsSelected());
    EXPECT_EQ(canvas_->GetMode(), MCanvas::kNormalMode);
    const MPoint centre = imp->GetBBox().GetCenter();
    EXPECT_LE(std::abs(centre.x - at.x), 1);
    EXPECT_LE(std::abs(centre.y - at.y), 1);
    canvas_->Repaint();
    Pump();
    EXPECT_EQ(Pixel(Centre(imp->GetBody()).x, Centre(imp->GetBody()).y), Shade(1, 65));

    // From its output port to a second module's input: a pipe.
    MModule* sink = Add(sink_.get(), MPoint(300, 80));
    Pump();
    Press(Centre(PortOf(imp, 1)->GetBBox()));
    Release(Centre(PortOf(imp, 1)->GetBBox()));
    // A click on an output port selects it and waits for the other end. The state text tells the
    // mode until the connection is made and then returns to the model's state.
    EXPECT_EQ(Model()->GetSelectedPort(), PortOf(imp, 1));
    EXPECT_STREQ(canvas_->GetStateText(), "In Connection Mode");
    Press(Centre(PortOf(sink, 0)->GetBBox()));
    Release(Centre(PortOf(sink, 0)->GetBBox()));
    ASSERT_EQ(Model()->GetPipeCount(), 1);
    // Both ports hold the same pipe, which is how a connection is seen from either side.
    EXPECT_EQ(PortOf(sink, 0)->GetPipe(), PortOf(imp, 1)->GetPipe());
    EXPECT_EQ(Model()->GetSelectedPort(), nullptr);
    EXPECT_STREQ(canvas_->GetStateText(), " Writeable");

    // Shift on an output port, then a press: an Export joined to it.
    Press(Centre(PortOf(imp, 1)->GetBBox()), WUXModShift);
    EXPECT_EQ(canvas_->GetMode(), MCanvas::kPlacementMode);
    Move(MPoint(200, 250));
    Press(MPoint(200, 250));
    Release(MPoint(200, 250));
    ASSERT_EQ(Model()->GetModuleCount(), 3);
    // Modules are counted in the order they were added, so the third one is the Export just
    // placed.
    MModule* exp = Model()->GetModuleAt(2, 0);
    EXPECT_STREQ(exp->GetShortName(), "Export");
    ASSERT_NE(PortOf(exp, 0)->GetPipe(), nullptr);
    EXPECT_EQ(PortOf(exp, 0)->GetPipe()->GetIncomingPort(), PortOf(imp, 1));

    // Choosing again while placing ends the mode and places nothing.
    canvas_->StartPlacingModule("Import");
    // The same choice a second time acts as a switch and ends the placement. The press that
    // follows is then an ordinary one on empty canvas.
    canvas_->StartPlacingModule("Import");
    EXPECT_EQ(canvas_->GetMode(), MCanvas::kNormalMode);
    Press(MPoint(400, 300));
    Release(MPoint(400, 300));
    EXPECT_EQ(Model()->GetModuleCount(), 3);

    // An unknown kind is told; the next press leaves the mode.
    gReported.clear();
    canvas_->StartPlacingModule("NoSuchKind");
    EXPECT_NE(gReported.find("Unable to find MStaticModule NoSuchKind"), std::string::npos) << gReported;
    Press(MPoint(400, 300));
    EXPECT_EQ(canvas_->GetMode(), MCanvas::kNormalMode);
    EXPECT_EQ(Model()->GetModuleCount(), 3);

    // Duplicate places a copy of the first selected module.
    Model()->DeselectAll();
    imp->SetSelected(1);
    // A module's own mark and the model's list of selected modules are separate, so a selection
    // made by hand has to set both.
    Model()->AddSelectedModule(imp);
    canvas_->DuplicateSelectedModuleCB();
    Move(MPoint(120, 300));
    Press(MPoint(120, 300));
    ASSERT_EQ(Model()->GetModuleCount(), 4);
    EXPECT_STREQ(Model()->GetModuleAt(3, 0)->GetShortName(), "Import");
    // A copy is a module of its own, so it needs a new id; pipes in a saved model refer to modules
    // by id.
    EXPECT_NE(Model()->GetModuleAt(3, 0)->GetModuleId(), imp->GetModuleId());
  });
}

// A kind whose run calls back, so that a case can look at the canvas
// while the model runs.
class WatchedKind : public modeltest::StandInKind {
 public:
  // Runs during, if a test has set it, in the middle of the model's run, and reports success. An
  // empty function is passed over.
  int Execute(MModule*) override {
    if (during) during();
    return 1;
  }
  std::function<void()> during;
};

class CanvasMenuTest : public CanvasMouseTest {
 protected:
  // Finds the entry by name and sends it the event of a user's choice, so the canvas's real
  // handler runs. An entry that does not exist fails the test at once.
  void Choose(const char* name) {
    WUXElement* item = canvas_->FindEntry(name);
    ASSERT_NE(item, nullptr) << name;
    item->SendEvent(new WUXSelectEvent(item));
    Pump();
  }
  // Gives -1 for an entry that does not exist, so a missing entry is not mistaken for an
  // insensitive one.
  int Sensitive(const char* name) {
    WUXElement* item = canvas_->FindEntry(name);
    return item ? item->IsSensitive() : -1;
  }
  void Select(std::initializer_list<MModule*> modules) {
    // Starts from an empty selection and sets both the module's mark and the model's list.
    // SetMenuBar comes last because the entries' states are worked out when it is called, not when
    // the selection changes.
    Model()->DeselectAll();
    for (MModule* m : modules) {
      m->SetSelected(1);
      Model()->AddSelectedModule(m);
    }
    canvas_->SetMenuBar();
  }
};

TEST_F(CanvasMenuTest, TheMenuBarFollowsTheUsersMenuPreferencesAndEditStartsWithALine) {
  WUXWindow* w = canvas_->GetWindow();
  auto* edit = dynamic_cast<WUXParent*>(canvas_->FindEntry("EditMI"));
  ASSERT_NE(edit, nullptr);
  ASSERT_GT(edit->GetChildren().GetCount(), 1);
  EXPECT_STREQ(static_cast<WUXElement*>(edit->GetChildren()[0])->GetName(), "SEPARATOR");
  EXPECT_STREQ(static_cast<WUXElement*>(edit->GetChildren()[1])->GetName(), "CopyMI");
  EXPECT_NE(w->FindElement("EditMI|RotateMI"), nullptr);

  // A second canvas made after the preferences were set.
  WPrefAdd("disable-menu", "EditMI RotateMI");
  WPrefAdd("menu", "proc Extra ExtraMI");
  // The preferences are read when a canvas builds its menu, so the open canvas keeps its entries
  // and a second one has to be made to see the change.
  auto* second = new MCanvas(app_);
  second->OpenWindow();
  Pump();
  WUXWindow* w2 = second->GetWindow();
  EXPECT_EQ(w2->FindElement("EditMI|RotateMI"), nullptr);
  EXPECT_EQ(second->FindEntry("RotateMI"), nullptr);
  EXPECT_NE(w2->FindElement("EditMI|CopyMI"), nullptr);
  const WUXArray& top = w2->GetChildren();
  int help = -1, extra = -1;
  for (int i = 0; i < top.GetCount(); ++i) {
    const char* name = static_cast<WUXElement*>(top[i])->GetName();
    if (std::strcmp(name, "HelpMI") == 0) help = i;
    if (std::strcmp(name, "ExtraMI") == 0) extra = i;
  }
  EXPECT_GE(help, 0);
  if (extra >= 0) EXPECT_GT(extra, help);
  // Its states are set without reaching the removed entry.
  second->SetMenuBar();
  // Preferences outlive the test, so both keys are removed, or later canvases would lack the
  // Rotate entry.
  WPrefDeleteKeys("disable-menu", 0);
  WPrefDeleteKeys("menu", 0);
  second->DestroyNow();
  Pump();
}

TEST_F(CanvasMenuTest, CopyAndPasteMakeNewSelectedModulesBesideTheOriginals) {
  IN_FRESH_PROCESS([this] {
    UseLibrary();
    MModule* a = Add(source_.get(), MPoint(40, 40));
    MModule* b = Add(sink_.get(), MPoint(200, 60));
    Select({a, b});
    EXPECT_EQ(Sensitive("CopyMI"), 1);
    // Nothing has been copied yet. Paste becomes available when the copy is made and does not
    // depend on the selection.
    EXPECT_EQ(Sensitive("PasteMI"), 0);
    Choose("CopyMI");
    EXPECT_EQ(Sensitive("PasteMI"), 1);
    // The highest id in use before pasting; both copies must lie above it, which rules out reused
    // ids.
    const int top = std::max(a->GetModuleId(), b->GetModuleId());
    Choose("PasteMI");
    ASSERT_EQ(Model()->GetModuleCount(), 4);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    EXPECT_EQ(Model()->GetSelectedModuleCount(), 2);
    for (int i = 0; i < 2; ++i) {
      MModule* original = i == 0 ? a : b;
      MModule* copy = Model()->GetModuleAt(2 + i, 0);
      EXPECT_STREQ(copy->GetShortName(), original->GetShortName());
      EXPECT_TRUE(copy->IsSelected());
      EXPECT_GT(copy->GetModuleId(), top);
      const MPoint c = original->GetBBox().GetCenter();
      // The copy's upper left corner goes to the centre of its original, 5 units further right and
      // down, so the original stays partly in view.
      EXPECT_EQ(copy->GetBBox().x, c.x + 5);
      EXPECT_EQ(copy->GetBBox().y, c.y + 5);
    }
    EXPECT_NE(Model()->GetModuleAt(2, 0)->GetModuleId(), Model()->GetModuleAt(3, 0)->GetModuleId());
  });
}

TEST_F(CanvasMenuTest, EntriesFollowTheSelectionAndTheRun) {
  MModule* a = Add(source_.get(), MPoint(40, 40));
  MModule* b = Add(sink_.get(), MPoint(200, 60));
  Select({a});
  EXPECT_EQ(Sensitive("DuplicateModPI"), 1);
  EXPECT_EQ(Sensitive("HelpPI"), 1);
  EXPECT_EQ(Sensitive("RotateMI"), 1);
  Select({a, b});
  EXPECT_EQ(Sensitive("DuplicateModPI"), 0);
  EXPECT_EQ(Sensitive("HelpPI"), 0);
  // Select All is insensitive here because both modules of the model are already selected.
  EXPECT_EQ(Sensitive("SelectAllMI"), 0);
  Select({});
  EXPECT_EQ(Sensitive("SelectAllMI"), 1);
  EXPECT_EQ(Sensitive("DeleteMI"), 0);
  Choose("SelectAllMI");
  EXPECT_EQ(Model()->GetSelectedModuleCount(), 2);

  WatchedKind kind;
  int runDuring = -1, abortDuring = -1;
  kind.during = [&] {
    // The states are brought up to date from inside the run and read there, since they have
    // changed back by the time Choose returns.
    canvas_->SetMenuBar();
    runDuring = Sensitive("ActivateMI");
    abortDuring = Sensitive("AbortMI");
  };
  Add(&kind, MPoint(300, 200));
  Choose("ActivateMI");
  EXPECT_EQ(runDuring, 0);
  EXPECT_EQ(abortDuring, 1);
  EXPECT_EQ(Sensitive("ActivateMI"), 1);
  EXPECT_EQ(Sensitive("AbortMI"), 0);
}

TEST_F(CanvasMenuTest, TheToolButtonsStandInOrderRunTheirCommandsAndFollowTheRun) {
  YXTButconBar* bar = canvas_->GetButtonBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_STREQ(bar->GetName(), "ModellerButtonBarBCB");
  EXPECT_TRUE(bar->IsVisible());
  const char* const shown[] = {"NewModelBCD", "OpenModelBCD", "CloseModelBCD", "SaveModelBCD", "CopyBCD",  "PasteBCD",
                               "DeleteBCD",   "RotateBCD",    "LibrarianBCD",  "ActivateBCD",  "AbortBCD", "HelpBCD"};
  const XOMArray& buttons = bar->GetButcons();
  // The order on the bar is fixed as well as the number, so each button is compared by its
  // definition's name.
  ASSERT_EQ(buttons.GetCount(), 12);
  for (int i = 0; i < 12; ++i) {
    auto* button = static_cast<YXTButcon*>(buttons[i]);
    EXPECT_STREQ(button->GetDefinition()->GetName(), shown[i]) << i;
  }
  // Made with the others, not on the bar.
  for (const char* spare : {"CloseCanvasBCD", "SaveModelAsBCD"}) {
    auto* tool = dynamic_cast<YXTButconDefn*>(canvas_->FindEntry(spare));
    ASSERT_NE(tool, nullptr) << spare;
    EXPECT_EQ(tool->FindButcon(bar), nullptr) << spare;
    EXPECT_TRUE(tool->BelongsToGroup("Modeller"));
  }
  // The event goes to the tool's definition, which all its buttons share, and not to one button on
  // the bar. Tools that are on no bar can be chosen the same way.
  auto press = [&](const char* name) {
    WUXElement* tool = canvas_->FindEntry(name);
    ASSERT_NE(tool, nullptr) << name;
    tool->SendEvent(new YXTButconSelectEvent(tool));
    Pump();
  };

  MModule* a = Add(source_.get(), MPoint(40, 40));
  Select({});
  EXPECT_EQ(Sensitive("CopyBCD"), 0);
  EXPECT_EQ(Sensitive("RotateBCD"), 0);
  EXPECT_EQ(Sensitive("DeleteBCD"), 0);
  Select({a});
  EXPECT_EQ(Sensitive("CopyBCD"), 1);
  EXPECT_EQ(Sensitive("DeleteBCD"), 1);
  EXPECT_EQ(Sensitive("PasteBCD"), 0);
  // A read-only model copies from the menu but not from the bar.
  Model()->SetPermissions(0);
  canvas_->SetMenuBar();
  EXPECT_EQ(Sensitive("CopyMI"), 1);
  EXPECT_EQ(Sensitive("CopyBCD"), 0);
  Model()->SetPermissions(1);
  press("CopyBCD");
  EXPECT_EQ(Sensitive("PasteBCD"), 1);
  EXPECT_GT(app_->GetNumCopiedModules(), 0);

  WatchedKind kind;
  int runDuring = -1, abortDuring = -1;
  kind.during = [&] {
    canvas_->SetMenuBar();
    // Run and Abort exchange their states while the model runs and change back at its end, as the
    // two menu entries do.
    runDuring = Sensitive("ActivateBCD");
    abortDuring = Sensitive("AbortBCD");
  };
  Add(&kind, MPoint(300, 200));
  press("ActivateBCD");
  EXPECT_EQ(runDuring, 0);
  EXPECT_EQ(abortDuring, 1);
  EXPECT_EQ(Sensitive("ActivateBCD"), 1);
  EXPECT_EQ(Sensitive("AbortBCD"), 0);

  // The View menu's check box hides and shows the bar.
  Choose("ButtonBarCB");
  EXPECT_FALSE(bar->IsVisible());
  EXPECT_FALSE(canvas_->IsButtonBarShown());
  Choose("ButtonBarCB");
  EXPECT_TRUE(bar->IsVisible());
}

TEST_F(CanvasMenuTest, UtilityAboutAndTheScriptCommandsAreReachedFromTheMenus) {
  // "Utility..." opens the file utilities without a chosen file.
  static std::string asked;
  static FILE* given;
  asked.clear();
  // A value that is not null and is never used as a file. It shows that the hook was called with
  // null and that the variable was not null from the start.
  given = reinterpret_cast<FILE*>(1);
  TYRNViewerPanelHooks hooks{};
  hooks.fileUtility = [](const char* command, TYRNProject*, FILE* file) {
    asked = command;
    given = file;
  };
  // The table is a local variable, so the former hooks go back before the test leaves this scope.
  const TYRNViewerPanelHooks* former = TYRNSetViewerPanelHooks(&hooks);
  WUXWindow* w = canvas_->GetWindow();
  EXPECT_NE(w->FindElement("FileMI|BrowseMI"), nullptr);
  Choose("BrowseMI");
  EXPECT_EQ(asked, "FileUtility");
  EXPECT_EQ(given, nullptr);
  TYRNSetViewerPanelHooks(former);

  // About makes a new panel on each choice, after a line in the Help menu.
  auto* help = dynamic_cast<WUXParent*>(canvas_->FindEntry("HelpMI"));
  ASSERT_NE(help, nullptr);
  const WUXArray& items = help->GetChildren();
  ASSERT_GE(items.GetCount(), 2);
  EXPECT_STREQ(static_cast<WUXElement*>(items[items.GetCount() - 1])->GetName(), "AboutMI");
  EXPECT_STREQ(static_cast<WUXElement*>(items[items.GetCount() - 2])->GetName(), "SEPARATOR");
  // Counts the About panels among the window's children by their type and checks name and text of
  // each on the way. A second panel beside the first gives 2.
  auto abouts = [&] {
    int n = 0;
    for (int i = 0; i < w->GetChildren().GetCount(); ++i)
      if (auto* panel = dynamic_cast<YXTAboutPanel*>(static_cast<WUXElement*>(w->GetChildren()[i]))) {
        EXPECT_STREQ(panel->GetName(), "MAboutPanel");
        EXPECT_NE(std::string(panel->GetText()).find("About Terravane Modeler"), std::string::npos) << panel->GetText();
        ++n;
      }
    return n;
  };
  Choose("AboutMI");
  EXPECT_EQ(abouts(), 1);
  Choose("AboutMI");
  EXPECT_EQ(abouts(), 2);

  // The script commands entry is there only while debugging.
  EXPECT_EQ(canvas_->FindEntry("CommandMI"), nullptr);
  DebugON();
  // The menu is built when a canvas is made, so tracing is switched on first and a second canvas
  // is used. The first one keeps its menu without the entry.
  auto* second = new MCanvas(app_);
  second->OpenWindow();
  Pump();
  WUXElement* commands = second->FindEntry("CommandMI");
  ASSERT_NE(commands, nullptr);
  EXPECT_STREQ(commands->GetText(), "VORN Commands...");
  EXPECT_NE(second->GetWindow()->FindElement("FileMI|CommandMI"), nullptr);
  commands->SendEvent(new WUXSelectEvent(commands));
  Pump();
  ASSERT_NE(GetCommandPanel(), nullptr);
  EXPECT_NE(GetCommandPanel()->GetWindow(), nullptr);
  // The command panel does not go with the second canvas, so it is closed here on its own.
  DestroyCommandPanel();
  DebugRESTORE();
  second->DestroyNow();
  Pump();
}

TEST_F(CanvasMenuTest, TheButtonBarPreferenceHidesTheBarOnlyWhenOff) {
  // The value off hides the bar, in capitals too. The word no does not, so the bar stays shown as
  // with on.
  struct Case {
    const char* value;
    bool shown;
  } cases[] = {{"no", true}, {"OFF", false}, {"on", true}};
  for (const Case& c : cases) {
    WPrefSet("ButtonBar", c.value);
    auto* second = new MCanvas(app_);
    second->OpenWindow();
    Pump();
    ASSERT_NE(second->GetButtonBar(), nullptr) << c.value;
    EXPECT_EQ(second->GetButtonBar()->IsVisible() != 0, c.shown) << c.value;
    // Without the bar the drawing area starts at the top of the window and not below an empty
    // strip.
    EXPECT_EQ(second->GetDrawingArea()->GetYOff(), c.shown ? second->GetButtonBar()->GetYSize() : 0) << c.value;
    second->DestroyNow();
    Pump();
  }
  // Set back to on, since the preference would otherwise reach the canvases of later tests.
  WPrefSet("ButtonBar", "on");
}

TEST_F(CanvasMenuTest, APortsArrowPointsOutOfItsModuleForAnOutputAndIntoItForAnInput) {
  MModule* a = Add(source_.get(), MPoint(40, 40));
  MModule* b = Add(sink_.get(), MPoint(200, 60));
  MPort* out = PortOf(a, 1);
  MPort* in = PortOf(b, 0);
  // Outputs on the right and inputs on the left: both point right. In the
  // compact look inputs stand on top and outputs below: both point down.
  EXPECT_EQ(MPortArrowDirection(out), 3);
  EXPECT_EQ(MPortArrowDirection(in), 3);
  canvas_->HandleCompactModeCB();
  Pump();
  ASSERT_TRUE(a->IsCompactLook());
  EXPECT_EQ(MPortArrowDirection(out), 1);
  EXPECT_EQ(MPortArrowDirection(in), 1);
  canvas_->HandleCompactModeCB();
  Pump();

  // The arrow is drawn on the window in palette colour 8 for a mandatory
  // input without a pipe.
  Pump();
  const MBBox box = in->GetBBox();
  // The arrow is drawn on the window alone, so the pixels are counted in Front. More than three
  // hits are asked for, as the exact shape depends on the port's size.
  canvas_->HandleArrowPortDisplay(in);
  ASSERT_EQ(canvas_->GetHighlightedPort(), in);
  XOMColor warn;
  MPaletteColour(8, &warn);
  int hits = 0;
  for (int y = box.y; y < box.y + box.height; ++y)
    for (int x = box.x; x < box.x + box.width; ++x) hits += Front(canvas_->GetPixmap(), x, y) == Rgb(warn);
  EXPECT_GT(hits, 3);
}

TEST_F(CanvasMenuTest, AModuleOrPortLabelShowsAfterTwoSecondsOfHoverAndGoesWhenThePointerLeaves) {
  MModule* a = Add(source_.get(), MPoint(60, 60));
  Pump();
  // Lets real time pass while events keep being handled. The 20 milliseconds between the rounds
  // spare the processor, and each round delivers timers that have come due.
  auto waitFor = [&](double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
      Pump();
      usleep(20000);
    }
  };
  XOMColor pale;
  MPaletteColour(12, &pale);
  const MBBox body = a->GetBody();
  Move(Centre(body));
  EXPECT_EQ(canvas_->GetHoveredModule(), a);
  waitFor(1.0);
  // A label that is not shown has a box no wider than 1. One second of waiting is half the delay;
  // the 1.4 seconds that follow bring it to 2.4 and past the limit.
  EXPECT_LE(a->GetLabelBox().width, 1) << "a label before two seconds";
  waitFor(1.4);
  const MBBox label = a->GetLabelBox();
  ASSERT_GT(label.width, 2);
  // Under the module, pale yellow inside a black frame, on the window only.
  EXPECT_GE(label.y, body.y + body.height);
  const int lx = label.x + 2, ly = label.y + 2;
  EXPECT_EQ(Front(canvas_->GetPixmap(), lx, ly), Rgb(pale));
  EXPECT_EQ(Front(canvas_->GetPixmap(), label.x, label.y), 0u);
  EXPECT_NE(Back(canvas_->GetPixmap(), lx, ly), Rgb(pale));

  // Off the module the label goes at once.
  Move(MPoint(body.x + body.width + 150, body.y + body.height + 150));
  EXPECT_EQ(canvas_->GetHoveredModule(), nullptr);
  Pump();
  EXPECT_NE(Front(canvas_->GetPixmap(), lx, ly), Rgb(pale));
  // Waits out a whole delay again, so a timer still pending from the first hover would have
  // brought the label back by now.
  waitFor(2.3);
  EXPECT_LE(a->GetLabelBox().width, 1);

  // A port's label likewise; a pointer that left and came back within the
  // two seconds waits again.
  MPort* out = PortOf(a, 1);
  const MBBox pb = out->GetBBox();
  Move(Centre(pb));
  EXPECT_EQ(canvas_->GetHoveredPort(), out);
  waitFor(2.4);
  // The port keeps its own label box, as the module does. The box is copied, because leaving the
  // port resets it and its place is needed to see that the window is clean again.
  const MBBox portLabel = out->GetLabelRect();
  ASSERT_GT(portLabel.width, 2);
  EXPECT_EQ(Front(canvas_->GetPixmap(), portLabel.x + 2, portLabel.y + 2), Rgb(pale));
  Move(MPoint(pb.x + 200, pb.y + 200));
  EXPECT_EQ(canvas_->GetHoveredPort(), nullptr);
  EXPECT_LE(out->GetLabelRect().width, 1);
  Pump();
  EXPECT_NE(Front(canvas_->GetPixmap(), portLabel.x + 2, portLabel.y + 2), Rgb(pale));

  // A hovered module deleted before its time draws nothing.
  Move(Centre(body));
  ASSERT_EQ(canvas_->GetHoveredModule(), a);
  Select({a});
  canvas_->Delete();
  Pump();
  // The timer started by the hover comes due after the module has been deleted. Reaching the end
  // of the wait without a crash is the actual test.
  waitFor(2.3);
  EXPECT_EQ(Model()->GetModuleCount(), 0);
}

TEST_F(CanvasMenuTest, ViewCommandsChangeTheModelsLooksAndRotateLeavesAComment) {
  std::unique_ptr<MStaticModule> comment(modeltest::MakeDefinition(
      "(Name String \"Comment\")\n" +
      modeltest::InputGroup(modeltest::Parameter("(Name String \"Text\")\n(ValueType String \"String\")\n"))));
  MModule* note = Add(comment.get(), MPoint(40, 40));
  MModule* a = Add(source_.get(), MPoint(200, 60));
  // Both are selected, so the rotation is asked for the comment as well and has to leave it alone.
  Select({note, a});
  const int side = a->GetOutputAreaAttachment();
  const MBBox noteBox = note->GetBBox();
  Choose("RotateMI");
  EXPECT_NE(a->GetOutputAreaAttachment(), side);
  EXPECT_EQ(note->GetBBox().width, noteBox.width);
  EXPECT_EQ(note->GetBBox().x, noteBox.x);

  const int snap = Model()->IsSnapToGrid();
  Choose("SnapGridCB");
  // The menu changes the setting of the shown model. The canvas's own value, the one kept as a
  // preference, must not follow it.
  EXPECT_EQ(Model()->IsSnapToGrid(), !snap);
  EXPECT_EQ(canvas_->IsSnapToGrid(), snap);  // the preference stays
  auto* box = dynamic_cast<WUXCheckBox*>(canvas_->FindEntry("SnapGridCB"));
  ASSERT_NE(box, nullptr);
  Choose("CompactCB");
  EXPECT_TRUE(Model()->IsCompactLook());
  EXPECT_TRUE(a->IsCompactLook());
  Choose("IconVisibleCB");
  // The model hands the setting on to its modules, so the two have to agree whichever way it was
  // switched.
  EXPECT_EQ(a->IsIconVisible(), Model()->IsIconVisible());
  const int grid = Model()->IsShowGrid();
  Choose("GridCB");
  EXPECT_EQ(Model()->IsShowGrid(), !grid);

  // Delete takes the selection; the key does the same.
  Select({a});
  canvas_->HandleKey(WUXKeyDelete, 0);
  EXPECT_EQ(Model()->GetModuleCount(), 1);
  Select({note});
  Choose("DeleteMI");
  EXPECT_EQ(Model()->GetModuleCount(), 0);
}

TEST_F(CanvasMenuTest, APipesContentsListShowsItsFirst32Layers) {
  TempDir dir;
  const std::string path = dir.file("many.zyq");
  pftest::WriteRaster(path, 4, 4, 40, 1, [](int c, int x, int y) { return c + x + y; });
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  MModule* a = Add(source_.get(), MPoint(20, 100));
  MModule* b = Add(sink_.get(), MPoint(300, 100));
  ASSERT_TRUE(Model()->ConnectPorts(a->GetPortAreaAt(1)->GetPort(0), b->GetPortAreaAt(0)->GetPort(0)));
  MPipe* pipe = Model()->GetPipeAt(0, 0);
  // Layers 1 to 40 go to positions 0 to 39, more than the list shows.
  for (int i = 0; i < 40; ++i) pipe->SetLayer(fp, i + 1, 2, i);
  ASSERT_EQ(pipe->GetLayerCount(), 40);
  Model()->SetSelectedPipe(pipe);
  canvas_->SetPopupMenuState();
  // 32 layers and one closing entry that tells of the limit. The entries are named by position
  // from 0, while their texts show the channel counted from 1.
  ASSERT_EQ(canvas_->GetPipeContentsItemCount(), 33);
  EXPECT_STREQ(canvas_->GetPipeContentsItem(0)->GetName(), "0");
  EXPECT_NE(std::string(canvas_->GetPipeContentsItem(0)->GetText()).find("[1]"), std::string::npos)
      << canvas_->GetPipeContentsItem(0)->GetText();
  EXPECT_STREQ(canvas_->GetPipeContentsItem(32)->GetName(), "32");
  EXPECT_STREQ(canvas_->GetPipeContentsItem(32)->GetText(), "...Only First 32 Layers shown.");
  // Built again, the old items go.
  canvas_->SetPopupMenuState();
  EXPECT_EQ(canvas_->GetPipeContentsItemCount(), 33);
  // The pipe lets go of its layers before the file they belong to is closed.
  pipe->ClearLayers();
  Model()->SetSelectedPipe(nullptr);
  GDBClose(fp);
}

TEST_F(CanvasMenuTest, TheHiddenSequenceRunsOnTimedEventsWithoutHoldingTheLoop) {
  const auto start = std::chrono::steady_clock::now();
  canvas_->HandleKey('t', WUXModAlt);
  canvas_->HandleKey('x', WUXModAlt);  // other letters keep the step
  // The sequence is t, v, m, each with Alt. The step counts the letters found so far, and a wrong
  // letter neither advances nor resets it.
  EXPECT_EQ(canvas_->GetHiddenStep(), 1);
  canvas_->HandleKey('v', WUXModAlt);
  canvas_->HandleKey('v', 0);  // without Alt: nothing
  EXPECT_EQ(canvas_->GetHiddenStep(), 2);
  canvas_->HandleKey('m', WUXModAlt);
  // The last letter starts the show and sets the step back to 0, so the sequence could be entered
  // again.
  EXPECT_EQ(canvas_->GetHiddenStep(), 0);
  EXPECT_TRUE(canvas_->IsSlideShowRunning());
  Pump();
  // The show goes on by timed events, so a Pump returns while it is still running. A version that
  // waited between pictures would hold the loop and miss this limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(canvas_->IsSlideShowRunning());
  EXPECT_STREQ(canvas_->GetBackgroundColourName(), "black");
}

TEST_F(CanvasMenuTest, TheStatusBarSplitsItsWidthAndItsProgressStopsAfterAbortUntilReset) {
  auto* bar = new YXTMessageBar1(canvas_->GetWindow(), "TestBar", wuxEnd);
  EXPECT_EQ(bar->GetYSize(), 32);
  EXPECT_EQ(bar->GetSpacing(), 4);
  bar->Resize(408, 32);
  bar->ChangeGeometry();
  // Two gaps of 4 leave 400 of the 408 pixels, shared as 1 to 2 to 1: 100, 200 and 100. The parts
  // then start at 0, at 100 + 4 = 104 and at 104 + 200 + 4 = 308.
  EXPECT_EQ(bar->GetLeftMessage()->GetXSize(), 100);
  EXPECT_EQ(bar->GetRightMessage()->GetXSize(), 200);
  EXPECT_EQ(bar->GetMonitor()->GetXSize(), 100);
  EXPECT_EQ(bar->GetRightMessage()->GetXOff(), 104);
  EXPECT_EQ(bar->GetMonitor()->GetXOff(), 308);

  EXPECT_EQ(YXTMessageBar1Progress(0.8, "eighty", bar), 1);
  const int eighty = bar->GetMonitor()->GetCellsDrawn();
  EXPECT_GT(eighty, 0);
  EXPECT_STREQ(bar->GetLeftMessage()->GetText(), "eighty");
  bar->UpdateMonitor(0.3);  // starts afresh below the last value
  EXPECT_LT(bar->GetMonitor()->GetCellsDrawn(), eighty);
  bar->SetAborted(1);
  // After an abort the report is refused with 0 and its text is not shown. This holds for further
  // reports too, until ResetMonitor clears the mark.
  EXPECT_EQ(YXTMessageBar1Progress(0.9, "late", bar), 0);
  EXPECT_STREQ(bar->GetLeftMessage()->GetText(), "eighty");
  EXPECT_EQ(YXTMessageBar1Progress(0.95, "later", bar), 0);
  bar->ResetMonitor();
  EXPECT_EQ(YXTMessageBar1Progress(0.1, "again", bar), 1);
  EXPECT_STREQ(bar->GetLeftMessage()->GetText(), "again");
  bar->DestroyNow();

  // The canvas's own bar: hints right, the mode left; Abort marks it.
  YXTMessageBar1* own = canvas_->GetStatusBar();
  canvas_->SetStatusHint("a hint");
  canvas_->SetStateText("Selection Mode");
  EXPECT_STREQ(own->GetRightMessage()->GetText(), "a hint");
  EXPECT_STREQ(own->GetLeftMessage()->GetText(), "Selection Mode");
  Choose("AbortMI");
  EXPECT_TRUE(own->IsAborted());
}

TEST_F(CanvasMenuTest, TheConsoleEntryOpensOneWindowAndModuleReportsCopyOnlyWhatTheyHold) {
  Choose("ConsoleMI");
  MConsole* console = canvas_->GetConsole();
  WUXWindow* first = console->GetWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetText(), "Warning Messages");
  Choose("ConsoleMI");
  EXPECT_EQ(console->GetWindow(), first);
  console->Clear();
  Pump();
  // A module with an empty log writes nothing; one with lines, each after
  // a tab.
  MModule* m = Add(source_.get(), MPoint(40, 40));
  auto* report = new MModuleLogEvent(m);
  m->AddCallback(MModuleLogEvent::Code, MConsole::ShowModuleLog, EvImmediate, console, console);
  // The log is emptied before the event, as making the module may have written to it. The report
  // then has nothing to copy and must not leave even a tab behind.
  m->ClearLog();
  m->SendEvent(report);
  Pump();
  EXPECT_STREQ(console->GetText(), "");
  m->WriteToLog("first\nsecond", 1);
  m->SendEvent(new MModuleLogEvent(m));
  Pump();
  const std::string text = console->GetText();
  EXPECT_NE(text.find("\n\tfirst"), std::string::npos) << text;
  EXPECT_NE(text.find("\n\tsecond"), std::string::npos) << text;
  EXPECT_STREQ(console->GetTextBlock()->GetText(), console->GetText());
  // The removal names the same function, owner and data as the registration, since that is how the
  // entry is found.
  m->RemoveCallback(MModuleLogEvent::Code, MConsole::ShowModuleLog, EvAny, console, console);
}

// Filled by a viewer function without captures. That function returns null, so no window has to be
// closed afterwards.
std::vector<MFileViewRequest> gViewed;

TEST_F(CanvasMenuTest, ThePopupViewsTheSelectedPipesCacheAndClearAllEmptiesEveryCache) {
  gViewed.clear();
  MFileViewerFunc former = MSetFileViewer([](const MFileViewRequest& r) -> XOMEvObject* {
    gViewed.push_back(r);
    return nullptr;
  });
  TempDir dir;
  const std::string path = dir.file("one.zyq");
  pftest::WriteRaster(path, 4, 4, 2, 1, [](int c, int x, int y) { return c + x + y; });
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  MModule* a = Add(source_.get(), MPoint(20, 100));
  MModule* b = Add(sink_.get(), MPoint(300, 100));
  ASSERT_TRUE(Model()->ConnectPorts(a->GetPortAreaAt(1)->GetPort(0), b->GetPortAreaAt(0)->GetPort(0)));
  MPipe* pipe = Model()->GetPipeAt(0, 0);

  // No pipe chosen: nothing at all.
  gReported.clear();
  Choose("ViewCachePI");
  // Without a selected pipe the command ends before it reaches the cache, so there is no warning
  // either. An empty cache, by contrast, is told to the user.
  EXPECT_TRUE(gViewed.empty());
  EXPECT_EQ(gReported, "");
  // An empty cache is told.
  Model()->SetSelectedPipe(pipe);
  Choose("ViewCachePI");
  EXPECT_TRUE(gViewed.empty());
  EXPECT_NE(gReported.find("No layers currently in the cache, view failed."), std::string::npos) << gReported;
  // One raster layer viewed whole: grey.
  pipe->SetLayer(fp, 2, 2, 0);
  Choose("ViewCachePI");
  ASSERT_EQ(gViewed.size(), 1u);
  EXPECT_EQ(gViewed[0].red, 2);
  EXPECT_EQ(gViewed[0].green, 2);
  EXPECT_EQ(gViewed[0].blue, 2);
  // A channel the file lacks opens nothing.
  canvas_->ViewRasterLayer(fp, pipe, 1, 2, 9);
  // The file has two channels, so a view that names channel 9 adds no request.
  EXPECT_EQ(gViewed.size(), 1u);

  canvas_->SetMenuBar();
  EXPECT_EQ(Sensitive("ClearCacheMI"), 1);
  Choose("ClearCacheMI");
  // Clearing empties the cache of the pipe though it was done from the main menu. The entry then
  // becomes insensitive, as there is nothing left to clear.
  EXPECT_EQ(pipe->GetLayerCount(), 0);
  EXPECT_EQ(Sensitive("ClearCacheMI"), 0);
  Model()->SetSelectedPipe(nullptr);
  GDBClose(fp);
  MSetFileViewer(former);
}

// Without another viewer installed, a pipe's raster cache opens the quick
// image viewer, whose window shows the layer in grey.
FileViewer* gOpened = nullptr;

TEST_F(CanvasMenuTest, APipesRasterCacheOpensInTheQuickViewer) {
  // Setting null hands back the function in force, which shows that the canvas had installed the
  // quick viewer by itself.
  const MFileViewerFunc installed = MSetFileViewer(nullptr);
  EXPECT_EQ(installed, MOpenFileViewer) << "the canvas installs the quick viewer";
  gOpened = nullptr;
  MSetFileViewer([](const MFileViewRequest& r) -> XOMEvObject* {
    // Passes the request on to the real viewer and keeps the window it returns, since the canvas's
    // command gives no access to it.
    XOMEvObject* viewer = MOpenFileViewer(r);
    gOpened = dynamic_cast<FileViewer*>(viewer);
    return viewer;
  });
  TempDir dir;
  const std::string path = dir.file("grey.zyq");
  pftest::WriteRaster(path, 6, 4, 2, 1, [](int c, int x, int y) { return 20 * c + 10 * x + y; });
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  MModule* a = Add(source_.get(), MPoint(20, 100));
  MModule* b = Add(sink_.get(), MPoint(300, 100));
  ASSERT_TRUE(Model()->ConnectPorts(a->GetPortAreaAt(1)->GetPort(0), b->GetPortAreaAt(0)->GetPort(0)));
  MPipe* pipe = Model()->GetPipeAt(0, 0);
  pipe->SetLayer(fp, 2, 2, 0);
  Model()->SetSelectedPipe(pipe);
  Choose("ViewCachePI");
  ASSERT_NE(gOpened, nullptr);
  ASSERT_NE(gOpened->GetWindow(), nullptr);
  EXPECT_TRUE(gOpened->GetWindow()->IsVisible());
  ImageWindow_t* image = gOpened->GetImageWindow();
  ASSERT_NE(image, nullptr);
  // The window takes the size of the picture, 6 by 4, so one screen pixel shows one picture pixel
  // and positions need no conversion.
  EXPECT_EQ(std::make_pair(image->windowWidth, image->windowHeight), std::make_pair(6, 4));
  // The cursor is drawn over the picture and would hide pixels that are compared below.
  image->cursorVisible[0] = 0;
  // Minus 1 in all four places stands for the whole window.
  const XOMRect whole(-1, -1, -1, -1);
  RepaintImageWindow(image, &whole);
  Pump();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      // Channel 2 is shown, so its value is 20 * 2 + 10 * x + y. At 5,3 that is 93, the same in
      // red, green and blue.
      const uint32_t v = 40 + 10 * x + y;
      EXPECT_EQ(Front(image->pixmap, x, y), v << 16 | v << 8 | v) << x << "," << y;
    }
  // The model closes the viewer when it is cleaned up; the file stays open
  // for the pipe.
  Model()->SetSelectedPipe(nullptr);
  // The viewer is destroyed before the file is read once more: closing it must not close a file
  // that the pipe is still using.
  gOpened->DestroyNow();
  Pump();
  EXPECT_EQ(GDBChanXSize(fp), 6);
  pipe->ClearLayers();
  GDBClose(fp);
  MSetFileViewer(installed);
}

// A viewer module's tables reach the picture: a pseudo-colour table in the
// pseudo-colour mode, lookup tables in place of the planes' own.
TEST_F(CanvasMenuTest, TheQuickViewerShowsARequestsTables) {
  TempDir dir;
  const std::string path = dir.file("tables.zyq");
  pftest::WriteRaster(path, 6, 4, 1, 1, [](int, int x, int y) { return 10 * x + y; });
  MFileViewRequest request;
  request.file = path;
  request.red = request.green = request.blue = 1;
  request.pct.resize(768);
  // The table has three runs of 256 entries: red falls as 255 - i, green rises as i / 2 and blue
  // is 7 throughout. No mix-up of the runs can give the right colour.
  for (int i = 0; i < 256; ++i) {
    request.pct[static_cast<size_t>(i)] = static_cast<unsigned char>(255 - i);
    request.pct[static_cast<size_t>(256 + i)] = static_cast<unsigned char>(i / 2);
    request.pct[static_cast<size_t>(512 + i)] = 7;
  }
  for (auto& table : request.lut)
    for (int i = 0; i < 256; ++i) table.push_back(static_cast<unsigned char>(i < 128 ? 2 * i : 255));
  struct Case {
    int flags;
    bool pct;
  } const cases[] = {{4, true}, {16, false}};
  for (const Case& c : cases) {
    // Each case works on a copy and empties the table it is not about, so the colours can come
    // from one kind of table only.
    MFileViewRequest asked = request;
    asked.flags = c.flags;
    if (c.pct)
      for (auto& table : asked.lut) table.clear();
    else
      asked.pct.clear();
    auto* viewer = dynamic_cast<FileViewer*>(MOpenFileViewer(asked));
    ASSERT_NE(viewer, nullptr);
    ImageWindow_t* image = viewer->GetImageWindow();
    image->cursorVisible[0] = 0;
    Pump();
    const XOMRect whole(-1, -1, -1, -1);
    RepaintImageWindow(image, &whole);
    Pump();
    for (int y : {0, 3})
      for (int x : {0, 5}) {
        const int v = 10 * x + y;
        // At 5,3 the value is 53. The pseudo-colour table turns it into 255 - 53 = 202, 26 and 7,
        // and the lookup tables double it to 106 in all three parts.
        const uint32_t want = c.pct ? uint32_t(255 - v) << 16 | uint32_t(v / 2) << 8 | 7u : uint32_t(2 * v) * 0x010101u;
        EXPECT_EQ(Front(image->pixmap, x, y), want) << c.flags << " " << x << "," << y;
      }
    viewer->DestroyNow();
    Pump();
  }
}

TEST_F(CanvasMenuTest, ThePipeColourPanelSetsGroupsRestoresDefaultsAndOutlivesItsSources) {
  auto* window = new WUXWindow(display_, "PrefW", wuxTitle, "Preferences", wuxEnd);
  auto* tab = new WUXArea(window, "PipeColoursA", wuxEnd);
  // The panel is built inside an area of its own window and works on the app's current canvas. It
  // starts by showing the colours that canvas uses.
  auto* panel = new MPipePortColour(app_, tab);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  Pump();
  EXPECT_STREQ(canvas_->GetStatusHint(), "Edit Pipe/Port Colours");
  ASSERT_NE(panel->GetMenu("RasterOM"), nullptr);
  EXPECT_EQ(panel->GetMenu("RasterOM")->GetSelection(), canvas_->GetPipeColourIndex(2));
  // Cyan for Binary colours both binary kinds.
  panel->GetMenu("BINOM")->SetSelection(8, 1, 0);
  Pump();
  EXPECT_EQ(canvas_->GetPipeColourIndex(180), 8);
  EXPECT_EQ(canvas_->GetPipeColourIndex(181), 8);
  panel->GetMenu("ORBOM")->SetSelection(3, 1, 0);
  panel->GetMenu("VectorOM")->SetSelection(6, 1, 0);
  Pump();
  // Vector types are coloured as a group, so one of the codes stands for the others here. The
  // defaults further down are checked for all five.
  EXPECT_EQ(canvas_->GetPipeColourIndex(262260), 6);

  // Set to Defaults redraws at once, Orbital black.
  MModule* a = Add(source_.get(), MPoint(20, 100));
  MModule* b = Add(sink_.get(), MPoint(300, 100));
  ASSERT_TRUE(Model()->ConnectPorts(a->GetPortAreaAt(1)->GetPort(0), b->GetPortAreaAt(0)->GetPort(0)));
  Pump();
  const int draws = canvas_->GetModelView()->GetDrawCount();
  panel->GetDefaultButton()->SendEvent(new WUXSelectEvent(panel->GetDefaultButton()));
  // The count is read before any Pump, so the redraw has to happen inside the button's handler and
  // not through a queued event.
  EXPECT_GT(canvas_->GetModelView()->GetDrawCount(), draws);
  EXPECT_EQ(canvas_->GetPipeColourIndex(160), 0);
  EXPECT_EQ(panel->GetMenu("ORBOM")->GetSelection(), 0);
  for (int code : {116, 65652, 131188, 262260, 524404}) EXPECT_EQ(canvas_->GetPipeColourIndex(code), 1) << code;
  // The defaults leave the binary types as they were chosen, so 180 is still 8 from the step
  // above.
  EXPECT_EQ(canvas_->GetPipeColourIndex(180), 8);
  EXPECT_EQ(canvas_->GetPipeColourIndex(2), 4);

  // The current model changes; the panel still leaves the model it
  // listened to, and no later notice reaches it once it is gone.
  MModel* first = Model();
  canvas_->FileNewModel(nullptr);
  Pump();
  // The panel was built while the first model was current. Now it has to leave that model when it
  // is destroyed, not the one shown.
  ASSERT_NE(Model(), first);
  panel->DestroyNow();
  // Sent to the model and the canvas after the panel is gone. A registration left behind would
  // call into the destroyed panel here.
  first->SendEvent(new MModelChangedEvent(first));
  canvas_->SendEvent(new MCanvasChangedEvent(canvas_));
  Pump();
  // Built again and its model closed first: the panel forgets it.
  auto* again = new MPipePortColour(app_, tab);
  canvas_->FileCloseModel();
  Pump();
  // The model this panel listened to was closed before it, so the panel must not try to leave it
  // on destruction.
  again->DestroyNow();
  Pump();
  window->DestroyNow();
  Pump();
}

class PreferenceTest : public CanvasMenuTest {
 protected:
  // Opens the preferences through the menu and takes the object from the app. The object outlives
  // its window, so a later call shows it again with newly built pages.
  MMainPreference* Open() {
    Choose("MainPreferenceMI");
    auto* preference = dynamic_cast<MMainPreference*>(app_->MainPreference().object);
    EXPECT_NE(preference, nullptr);
    return preference;
  }
  // Types the text and confirms it with Enter, as the field reports it.
  static void Enter(WUXElement* field, const char* text) {
    ASSERT_NE(field, nullptr);
    // The text is set without a notice, and the select event then stands for Enter. The page thus
    // checks the value once, when it is confirmed.
    field->SetText(text, 0);
    field->SendEvent(new WUXSelectEvent(field));
  }
};

TEST_F(PreferenceTest, TypedValuesAreTakenInRangeAndRefusedWithTheirMessageOutside) {
  MMainPreference* preference = Open();
  ASSERT_NE(preference, nullptr);
  ASSERT_NE(preference->GetWindow(), nullptr);
  EXPECT_STREQ(preference->GetWindow()->GetText(), "Main Preferences");
  EXPECT_EQ(preference->GetTabControl()->GetNumTabs(), 4);
  MCanvasPreference* page = preference->GetCanvasPage();
  MWindowPreference* window = preference->GetWindowPage();
  // The limits are included: 16 to 128 for the grid, 64 to 4096 for the cache window and 0.1 to
  // 0.75 for the double click. Text is read as a number first, so 32px is 32 and abc is 0. A
  // refused number stays in the field.
  struct Case {
    const char* field;
    const char* text;
    bool taken;
    const char* shown;  // the field afterwards
  } cases[] = {
      {"GridXTF", "16", true, "16"},
      {"GridXTF", "128", true, "128"},
      {"GridXTF", "15", false, "15"},
      {"GridXTF", "129", false, "129"},
      {"GridXTF", "abc", false, "0"},
      {"GridXTF", "32px", true, "32"},
      {"CacheWindowSizeXTF", "64", true, "64"},
      {"CacheWindowSizeXTF", "4096", true, "4096"},
      {"CacheWindowSizeXTF", "63", false, "63"},
      {"CacheWindowSizeXTF", "4097", false, "4097"},
      {"DoubleClickTF", "0.1", true, "0.10"},
      {"DoubleClickTF", "0.75", true, "0.75"},
      {"DoubleClickTF", "0.09", false, "0.09"},
      {"DoubleClickTF", "0.76", false, "0.76"},
  };
  for (const Case& c : cases) {
    // The fields are spread over two pages. Whatever the canvas page does not have is taken from
    // the window page.
    MPreferencePage* owner = page->Find(c.field) ? static_cast<MPreferencePage*>(page) : window;
    gReported.clear();
    Enter(owner->Find(c.field), c.text);
    Pump();
    EXPECT_STREQ(owner->Find(c.field)->GetText(), c.shown) << c.field << " " << c.text;
    if (c.taken) {
      EXPECT_EQ(gReported, "") << c.field << " " << c.text;
    } else {
      EXPECT_NE(gReported.find("valid"), std::string::npos) << c.field << " " << c.text << ": " << gReported;
    }
  }
  int gx = 0, gy = 0;
  Model()->GetGridSpacing(&gx, &gy);
  // The last accepted values are in force, 32, 4096 and 0.75, so none of the refused ones got
  // through to the model, the app or the canvas.
  EXPECT_EQ(gx, 32);
  EXPECT_EQ(app_->GetCacheWindowWidth(), 4096);
  EXPECT_DOUBLE_EQ(canvas_->GetDoubleClickTime(), 0.75);
  // An empty X field tells only the X message.
  gReported.clear();
  page->Find("GridXTF")->SetText("", 0);
  // The check stops at the first field that is empty, so the Y message must not follow the X
  // message.
  page->KeyPressGrid();
  EXPECT_NE(gReported.find("Please specify the X-axis grid spacing"), std::string::npos) << gReported;
  EXPECT_EQ(gReported.find("Y-axis"), std::string::npos) << gReported;
}

TEST_F(PreferenceTest, CancelRestoresTheColourAtOpeningAndTheFrameDestroysThePages) {
  canvas_->SetModuleColourIndex(MCanvas::ColourIndexOfName("Grey"));
  MMainPreference* preference = Open();
  ASSERT_NE(preference, nullptr);
  MGeneralPreference* general = preference->GetGeneralPage();
  WUXElement* colour = general->Find("ModuleColourOM");
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->GetSelection(), 2);  // Grey, shown by name
  colour->SetSelection(3, 1, 0);         // Red
  Pump();
  // The choice takes effect at once, before the window is closed. Cancel therefore has to undo it
  // from the value noted at opening.
  EXPECT_EQ(canvas_->GetModuleColourIndex(), 3);
  preference->Cancel();
  Pump();
  EXPECT_EQ(canvas_->GetModuleColourIndex(), 11);
  EXPECT_STREQ(MCanvas::ColourNameOfIndex(canvas_->GetModuleColourIndex()), "Grey");
  // Cancel takes the window away but leaves the preference object, which the rest of the test goes
  // on using.
  EXPECT_EQ(preference->GetWindow(), nullptr);

  // Reopened: new pages; closed from the frame: the pages go, nothing is
  // taken or dropped.
  Open();
  ASSERT_NE(preference->GetCanvasPage(), nullptr);
  canvas_->SetModuleColourIndex(4);
  WUXWindow* w = preference->GetWindow();
  // Closing from the frame is neither Accept nor Cancel: the colour 4 set in the meantime stays,
  // while the pages and the window go and their pointers become null.
  w->SendEvent(new WUXCloseRequestEvent(w));
  Pump();
  EXPECT_EQ(preference->GetCanvasPage(), nullptr);
  EXPECT_EQ(preference->GetWindow(), nullptr);
  EXPECT_EQ(canvas_->GetModuleColourIndex(), 4);
  Open();
  EXPECT_NE(preference->GetCanvasPage(), nullptr);
  EXPECT_NE(preference->GetColourPage(), nullptr);
  // Accept keeps what is in force.
  preference->Close();
  Pump();
  EXPECT_EQ(canvas_->GetModuleColourIndex(), 4);
}

}  // namespace

// In the workbench, closing the editor's window ends the program: first
// the editor's modified model is offered for saving, then the workbench's
// modified project, and the program ends once both were answered.
std::string gExitLog;

// Opens, appends and closes the file for each line. What was noted is then on the disk even if the
// process ends right afterwards, and the parent can read it.
void Note(const std::string& line) { std::ofstream(gExitLog, std::ios::app) << line << "\n"; }

TEST(ModelEditorExit, ClosingTheCanvasAsksAboutTheModelAndTheProjectAndEndsTheProgram) {
  // The fresh process runs the case again from its start: it takes the
  // parent's log by the environment it inherits.
  TempDir dir;
  // The last argument 0 keeps a value that is already set. The parent sets the path of its own
  // log, and the fresh process, coming through here again with a new temporary folder, still gets
  // the parent's.
  setenv("ZYQ_TEST_EXIT_LOG", dir.file("asked.txt").c_str(), 0);
  gExitLog = getenv("ZYQ_TEST_EXIT_LOG");
  IN_FRESH_PROCESS([] {
    // Without this variable the program has no X display to connect to and works without a real
    // screen.
    unsetenv("DISPLAY");
    TempDir home;
    ASSERT_NE(programstart::StartOnNewImage(home, 8, 8, 1), nullptr);
    TYRNProject* project = GetTKVApp()->GetProject(0);
    ASSERT_NE(project, nullptr);
    StartModelEditor(nullptr);
    ASSERT_TRUE(programstart::PumpUntil([] { return FindModelApp() && FindModelApp()->GetCanvasCount() == 1; }));
    auto* canvas = dynamic_cast<MCanvas*>(FindModelApp()->GetCanvas(0));
    ASSERT_NE(canvas, nullptr);
    // Both the model and the project are marked as modified, so both questions have to come up.
    canvas->GetModel()->SetModified(1);
    SetModifiedAndNotify(project, 1);
    MCanvasSetQuestion([](const char* title, const char* message, const char*) {
      Note(std::string("model:") + title + "|" + message);
      return 3;  // Discard Changes
    });
    WUXSetDialogShower([](WUXDisplay*, WUXDialogType, const char* title, char** lines, char**, int) {
      std::string text = std::string("project:") + (title ? title : "");
      for (int i = 0; lines && lines[i]; ++i) text += std::string("|") + lines[i];
      Note(text);
      return 0;  // No: end without saving
    });
    // Notes the end of the program itself, which shows that it left through its regular exit after
    // the last answer.
    IMPAtExit([] { Note("ended"); });
    // What went wrong so far must not pass as the program's own end.
    if (::testing::Test::HasFailure()) _exit(1);
    canvas->GetWindow()->SendEvent(new WUXCloseRequestEvent);
    // The condition is never true, so the loop is left only by the program's end. If it gives up
    // and returns, the failure after it is reported.
    programstart::PumpUntil([] { return false; });
    ADD_FAILURE() << "the program did not end";
  });
  unsetenv("ZYQ_TEST_EXIT_LOG");
  const std::string asked = ReadFile(gExitLog);
  // The model's question must be the very first line. The project's question is searched for after
  // it, and the end is searched for from the project's line on, which fixes the order of all
  // three.
  EXPECT_EQ(asked.find("model: ZYQ Modeler Warning|Untitled.mod has been modified!  Save?\n"), 0u) << asked;
  const size_t project = asked.find("\nproject:Save and Exit||You have modified your project:");
  EXPECT_NE(project, std::string::npos) << asked;
  EXPECT_NE(asked.find("\nended\n", project), std::string::npos) << asked;
}

}  // namespace mcanvas_test
