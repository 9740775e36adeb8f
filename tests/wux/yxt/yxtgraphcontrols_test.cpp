// The graph controls window on the headless screen: the range fields, the
// export into files read back independently, and the legend, background
// and size options.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/bmp/bmp.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/nls.h"
#include "panelfixture.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/menu.h"
#include "wux/yxt/yxtfilesel.h"
#include "wux/yxt/yxtgraph.h"
#include "wux/yxt/yxtgraphcontrols.h"
#include "wux/yxt/yxtgraphiclist.h"
#include "wux/yxt/yxthelp.h"

namespace yxtgraphcontrols_test {

// The colour panel's stand-in: made once, answering a fixed colour.
struct StandInPanel {
  // Static counters outlast a test, so a test that reads them sets them to 0 first.
  static inline int made = 0, shown = 0;
  static WUXElement* Create(WUXParent* parent, const char* name, const XOMColor*) {
    ++made;
    return new WUXLabel(parent, name, wuxText, "colours", wuxEnd);
  }
  static void Popup(WUXElement*) { ++shown; }
  // This differs from the background colours the test sets otherwise, so finding it on the graph
  // proves that it came through the hook.
  static XOMColor Color(WUXElement*) { return XOMColor(10, 200, 30); }
};
const YXTColorPanelHooks kStandIn = {StandInPanel::Create, StandInPanel::Popup, StandInPanel::Color};

// The body does not matter: the tests check only whether a callback was installed, which decides
// if the print button is made.
void Printed(XOMEvent*) {}

class GraphControlsTest : public PanelTest {
 protected:
  YXTGraph* Make() {
    // The file drivers are registered first, because the export tests both write data sets and
    // open them again.
    IDBRegister();
    BMPDBRegister();
    auto* g = new YXTGraph(OpenWindow(420, 320), "Graph", wuxXOff, 0, wuxYOff, 0, wuxXSize, 400, wuxYSize, 300, wuxEnd);
    Show();
    g->SetXRange(0, 100);
    g->SetYRange(0, 100);
    Settle();
    return g;
  }
  // Axis 0 is X and 1 is Y; max picks the lower end with 0 and the upper with 1.
  static std::string Field(YXTGraphControls* c, int axis, int max) { return c->GetRangeField(axis, max)->GetText(); }
  static void Type(YXTGraphControls* c, int axis, int max, const char* text) {
    // The tests look at the graph straight after this call without settling, so they count on the
    // field being handled within SetText.
    c->GetRangeField(axis, max)->SetText(text, 1);
  }
};

TEST_F(GraphControlsTest, ThePopupOpensTheWindowWhosePrintButtonComesOnlyWithAnEarlyCallback) {
  YXTGraph* g = Make();
  ASSERT_TRUE(g->HasControls());
  EXPECT_EQ(g->GetControls()->DrawLegend(), 1);
  g->EnablePopupControl(3, 0);
  WUXElement* item = g->GetPopupControl()->FindElement("GraphControls");
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(NLSLookup(item->GetText()), "Graph Controls...");
  // Stands for choosing the entry in the menu. Opening this way puts the fields in view-range
  // mode, as the later GetViewMode check shows.
  item->SendEvent(new WUXSelectEvent);
  Settle();
  YXTGraphControls* c = g->GetControls();
  WUXWindow* w = c->GetWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(w->GetName(), "GraphControlsW");
  EXPECT_STREQ(NLSLookup(w->GetText()), "Graph Controls");
  EXPECT_TRUE(w->IsShowing());
  EXPECT_EQ(c->GetViewMode(), 1);
  for (const char* name : {"CloseB", "ExportB", "HelpB"}) EXPECT_NE(w->FindElement(name), nullptr) << name;
  EXPECT_EQ(w->FindElement("PrintB"), nullptr);
  // The window and its buttons exist by now, so a callback that arrives late adds no button, even
  // when the window is closed and opened again.
  g->InstallPrintCB(Printed, g);
  w->Popdown();
  g->OpenGraphControls(1);
  EXPECT_EQ(w->FindElement("PrintB"), nullptr);

  // A callback installed before the first opening gives the button.
  auto* other = new YXTGraph(window_, "Other", wuxXSize, 200, wuxYSize, 100, wuxEnd);
  other->InstallPrintCB(Printed, other);
  other->OpenGraphControls(0);
  EXPECT_NE(other->GetControls()->GetWindow()->FindElement("PrintB"), nullptr);
}

TEST_F(GraphControlsTest, RangeFieldsAreParsedClampedAndRefused) {
  YXTGraph* g = Make();
  g->OpenGraphControls(1);
  YXTGraphControls* c = g->GetControls();
  EXPECT_EQ(Field(c, 0, 0), "0.00");
  EXPECT_EQ(Field(c, 0, 1), "100.00");
  // Letters restore all four fields from the graph.
  Type(c, 0, 0, "abc");
  EXPECT_EQ(Field(c, 0, 0), "0.00");
  EXPECT_EQ(Field(c, 1, 1), "100.00");
  // In view-range mode the window stays inside the data.
  Type(c, 0, 0, "50");
  Type(c, 0, 1, "200");
  double lo, hi;
  g->GetCurXRange(&lo, &hi);
  EXPECT_DOUBLE_EQ(lo, 50);
  EXPECT_DOUBLE_EQ(hi, 100);
  EXPECT_EQ(Field(c, 0, 1), "100.00");
  // The window was held at 100, and the data range behind it has not been widened by the typed 200
  // either.
  g->GetXRange(&lo, &hi);
  EXPECT_DOUBLE_EQ(hi, 100);
  // A span of 2 is refused and the text restored.
  Type(c, 1, 1, "2");
  g->GetCurYRange(&lo, &hi);
  EXPECT_DOUBLE_EQ(hi, 100);
  EXPECT_EQ(Field(c, 1, 1), "100.00");

  // Outside view-range mode the fields set the data ranges.
  YXTGraph* data = new YXTGraph(window_, "Data", wuxXSize, 200, wuxYSize, 100, wuxEnd);
  data->SetXRange(0, 100);
  data->SetYRange(0, 100);
  data->OpenGraphControls(0);
  YXTGraphControls* d = data->GetControls();
  // 400 lies beyond the former end of 100 and is accepted, because here the field moves the data
  // range itself instead of a window inside it.
  Type(d, 0, 1, "400");
  data->GetXRange(&lo, &hi);
  EXPECT_DOUBLE_EQ(hi, 400);
  Type(d, 1, 1, "2");
  data->GetYRange(&lo, &hi);
  EXPECT_DOUBLE_EQ(hi, 100);
  EXPECT_EQ(Field(d, 1, 1), "100.00");

  // A rubber band leaves the data only where the fields edit the data.
  for (YXTGraph* graph : {g, data}) {
    // The range is put back first, since the second graph still ends at 400. The band from -50 to
    // 50 then starts at 0 on the graph in view-range mode and at -50 on the other.
    graph->SetXRange(0, 100);
    graph->BoxDrag(-50, 10, 50, 90, 0);
    graph->GetCurXRange(&lo, &hi);
    EXPECT_DOUBLE_EQ(lo, graph == g ? 0 : -50) << graph->GetName();
  }
}

TEST_F(GraphControlsTest, ExportWarnsAsksAndWritesFilesThatReadBackAsTheGraph) {
  YXTGraph* g = Make();
  g->Refresh(1);
  g->OpenGraphControls(1);
  YXTGraphControls* c = g->GetControls();
  YXTFileSel* file = c->GetFileSel();
  EXPECT_STREQ(file->GetFileName(), "graph.zyq");

  struct Refusal {
    std::string name, message;
  } refusals[] = {{scratch_.file("no/such/dir/g.zyq"), "Invalid Path Name"},
                  {scratch_.file("") + "/", "Please specify a filename to export to."}};
  // Both names are turned down before anything is written: one dialog of type 3 appears and Export
  // answers 0.
  for (const Refusal& r : refusals) {
    dialogs_.clear();
    file->SetFileName(r.name.c_str(), 0);
    EXPECT_EQ(c->Export(), 0) << r.name;
    ASSERT_EQ(dialogs_.size(), 1u) << r.name;
    EXPECT_EQ(dialogs_[0].text, r.message);
    EXPECT_EQ(dialogs_[0].type, 3);
  }

  // The format menu names the file and its mask.
  const char* extensions[] = {"zyq", "tif", "bmp", "ps"};
  // The name is reset on each pass, so a pass shows the extension being replaced on its own.
  // Counting down, the loop ends with entry 0, zyq, selected.
  for (int i = 3; i >= 0; --i) {
    file->SetFileName(scratch_.file("shot.zyq").c_str(), 0);
    c->GetFormatMenu()->SetSelection(i, 1, 0);
    EXPECT_EQ(file->GetFileName(), scratch_.file(std::string("shot.") + extensions[i])) << i;
    EXPECT_EQ(file->GetFileMask(), std::string("*.") + extensions[i]) << i;
  }

  const int pw = g->GetPixmap()->GetXSize(), ph = g->GetPixmap()->GetYSize();
  // Taken before the exports, this image is the reference for both files.
  std::unique_ptr<WUXImage> shown(g->GetImage(WUXImageRGB, 0, 0, pw, ph));
  ASSERT_NE(shown, nullptr);
  const unsigned char* want[3] = {shown->GetRedData(), shown->GetGreenData(), shown->GetBlueData()};
  // These are the zyq and bmp entries, which can be opened again as data sets. PostScript is
  // compared as text below. No dialog is expected, since neither file exists yet.
  for (int entry : {0, 2}) {
    c->GetFormatMenu()->SetSelection(entry, 1, 0);
    dialogs_.clear();
    ASSERT_EQ(c->Export(), 1) << entry;
    EXPECT_TRUE(dialogs_.empty());
    FILE* fp = GDBOpen(file->GetFileName(), "r");
    ASSERT_NE(fp, nullptr) << entry;
    std::vector<uint8_t> plane(static_cast<size_t>(pw) * ph);
    for (int ch = 1; ch <= 3; ++ch) {
      GDBByteChanIO(fp, 0, 0, 0, pw, ph, plane.data(), pw, ph, 1, &ch);
      EXPECT_EQ(std::vector<uint8_t>(want[ch - 1], want[ch - 1] + plane.size()), plane) << entry << " " << ch;
    }
    GDBClose(fp);
  }
  c->GetFormatMenu()->SetSelection(3, 1, 0);
  ASSERT_EQ(c->Export(), 1);
  ASSERT_EQ(g->CreatePSFile(scratch_.file("direct.ps").c_str()), 1);
  // Byte for byte the same although the names differ: the export goes the same way as CreatePSFile
  // and the text depends on neither name.
  EXPECT_EQ(ReadFile(file->GetFileName()), ReadFile(scratch_.file("direct.ps")));

  // An existing file asks first, No by default, and No writes nothing.
  std::ofstream(file->GetFileName()) << "keep me";
  dialogs_.clear();
  answers_ = {0};
  EXPECT_EQ(c->Export(), 0);
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].title, "Overwrite Confirm");
  EXPECT_EQ(dialogs_[0].text, "The specified file already exists.\nDo you wish to overwrite the file?.");
  EXPECT_EQ(dialogs_[0].buttons, "Yes|No");
  EXPECT_EQ(ReadFile(file->GetFileName()), "keep me");

  // No TIFF driver yet: the failed export is reported, not passed over.
  c->GetFormatMenu()->SetSelection(1, 1, 0);
  dialogs_.clear();
  EXPECT_EQ(c->Export(), 0);
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_NE(dialogs_[0].text.find(file->GetFileName()), std::string::npos) << dialogs_[0].text;
}

TEST_F(GraphControlsTest, LegendBackgroundAndSizeOptions) {
  // The hooks are global to the program, so the former ones are kept and put back at the end of
  // the test.
  const YXTColorPanelHooks* former = YXTSetColorPanelHooks(&kStandIn);
  StandInPanel::made = StandInPanel::shown = 0;
  YXTGraph* g = Make();
  const char* texts[] = {"one", "two", nullptr};
  g->SetLegendText(texts);
  // This size must come back when the legend is switched on again: the box turns 80 by 60 into 0
  // by 0 and later restores it.
  g->SetLegendSize(80, 60);
  g->OpenGraphControls(1);
  YXTGraphControls* c = g->GetControls();
  WUXCheckBox* legend = c->GetShowLegendBox();
  EXPECT_EQ(legend->GetPressed(), 1);
  legend->SetPressed(0, 1);
  int w = -1, h = -1;
  g->GetLegendSize(&w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  // New texts do not bring a switched-off legend back.
  g->SetLegendText(texts);
  g->GetLegendSize(&w, &h);
  EXPECT_EQ(w, 0);
  legend->SetPressed(1, 1);
  g->GetLegendSize(&w, &h);
  EXPECT_EQ(w, 80);
  EXPECT_EQ(h, 60);

  // A standard sample becomes the background; More opens the panel once.
  YXTGraphicList* list = c->GetBackgroundList();
  list->SetSelection(15, 1);
  EXPECT_EQ(g->GetGraphBackground(), XOMColor(255, 0, 0));
  list->SetSelection(-1, 1);
  // Moves off the More entry without notifying, so the second -1 is a change of selection again.
  // The panel is then shown a second time but not made anew.
  list->SetSelection(3, 0);
  list->SetSelection(-1, 1);
  EXPECT_EQ(StandInPanel::made, 1);
  EXPECT_EQ(StandInPanel::shown, 2);
  ASSERT_NE(c->GetColorPanel(), nullptr);
  EXPECT_STREQ(c->GetColorPanel()->GetName(), "ColorPanel");
  // The event carries no colour: on hearing it the controls ask the panel through the Color hook,
  // then update both the graph and the list's field, where (10, 200, 30) reads 0x0AC81E.
  c->GetColorPanel()->SendEvent(new WUXValueChangedEvent);
  EXPECT_EQ(g->GetGraphBackground(), XOMColor(10, 200, 30));
  EXPECT_EQ(Back(list->GetMainPixmap(), 4, 4), 0x0AC81Eu);

  // The window widens but keeps its height.
  WUXWindow* win = c->GetWindow();
  const int w0 = win->GetXSize(), h0 = win->GetYSize();
  win->Resize(w0 + 80, h0 + 40);
  Settle();
  EXPECT_EQ(win->GetXSize(), w0 + 80);
  EXPECT_EQ(win->GetYSize(), h0);
  // The opening width is also the smallest: 50 pixels less is answered by going back to w0.
  win->Resize(w0 - 50, h0);
  Settle();
  EXPECT_EQ(win->GetXSize(), w0);
  YXTSetColorPanelHooks(former);
}

}  // namespace yxtgraphcontrols_test
