// A map sheet's surround printed whole: a title, a legend, a scale bar, a
// north arrow and a grid made through the layout's own calls, written and
// read back as a project keeps them, then printed by the viewer's Print
// command to a PDF queue of the tests' own print server; pdftoppm shows
// each element's ink where the layout put it, and nothing elsewhere, and
// pdftotext reads its texts back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/gdb/vector/shapes.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/tkvlut.h"
#include "base/xom/parsetree.h"
#include "cv/layout/srdgrid.h"
#include "cv/layout/srdlegend.h"
#include "cv/layout/srdlgditem.h"
#include "cv/layout/srdnortharrow.h"
#include "cv/layout/srdscalebar.h"
#include "cv/layout/srdstyles.h"
#include "cv/layout/srdtitle.h"
#include "cv/mapmodel/rst.h"
#include "cv/printing/printview.h"
#include "cv/viewer/viewwindow.h"
#include "dialogdriver.h"
#include "gearkit/gdidevice.h"
#include "glyphfont.h"
#include "layouttestfixture.h"
#include "platform/nw/nwprint.h"
#include "platform/nw/nwtest.h"
#include "printserver.h"
#include "testsupport.h"
#include "windowseams.h"
#include "wux/display.h"
#include "wux/win/winmain.h"

namespace srdsheetprint_test {
namespace {

using layouttest::LayoutApp;

// A picture pdftoppm wrote, rows from the top.
struct Page {
  int width = 0, height = 0;
  std::string rgb;
  bool Inked(int column, int row) const {
    const size_t at = (static_cast<size_t>(row) * width + column) * 3;
    return static_cast<unsigned char>(rgb[at]) < 200 || static_cast<unsigned char>(rgb[at + 1]) < 200 ||
           static_cast<unsigned char>(rgb[at + 2]) < 200;
  }
  // The millimetre box of the ink within a paper rectangle (y up from the
  // foot of a sheet of the height); left above right when there is none.
  ANCRect InkIn(const ANCRect& within, int dpi, double sheetHeight) const {
    ANCRect box{1e9, 1e9, -1e9, -1e9};
    const double mm = dpi / 25.4;
    for (int row = std::max(0, static_cast<int>((sheetHeight - within.y1) * mm));
         row < std::min(height, static_cast<int>((sheetHeight - within.y0) * mm) + 1); ++row)
      for (int column = std::max(0, static_cast<int>(within.x0 * mm));
           column < std::min(width, static_cast<int>(within.x1 * mm) + 1); ++column) {
        if (!Inked(column, row)) continue;
        const double x = (column + 0.5) / mm, y = sheetHeight - (row + 0.5) / mm;
        box = ANCRect{std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
      }
    return box;
  }
};

// The element's shapes drawn in their styles on a memory raster of the
// A4 sheet at 10 pixels a millimetre, nothing clipped: the millimetre box
// of their ink.
ANCRect DrawnInk(SRDObject* element) {
  const int width = 2100, height = 2970;
  std::vector<uint8_t> red(static_cast<size_t>(width) * height, 255), green(red), blue(red);
  VDS_t* vds = OMXCreateVDS();
  EXPECT_EQ(OMXOpenDevice(vds, "Memory", height, width, 0, red.data(), green.data(), blue.data()), 1);
  vds->scaling = 1;
  OMXSetVec2PixScale(vds, 10, 10);
  OMXSetRep2PixScale(vds, 10);
  layouttest::DrawStyledShapes(vds, element->GetGenerationArea(), element->GetGenerationLayer()->GetGDBLayer(),
                               element->GetRST(), [](const std::string&) { return true; });
  OMXCloseDevice(vds);
  OMXDestroyVDS(vds);
  ANCRect box{1e9, 1e9, -1e9, -1e9};
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const size_t at = static_cast<size_t>(row) * width + column;
      if (red[at] > 200 && green[at] > 200 && blue[at] > 200) continue;
      const double x = (column + 0.5) / 10, y = (height - 1 - row + 0.5) / 10;
      box = ANCRect{std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
    }
  return box;
}

// The measured box on the paper of the element's text, false when it has
// no such text.
bool TextBoxOnPaper(SRDObject* element, const std::string& text, GDBVertex* low, GDBVertex* high) {
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(element->GetGenerationLayer());
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  for (int id = gdb ? GDBGetFirst(gdb) : -1; id >= 0; id = GDBGetNext(gdb, id)) {
    const char* shown = layer->IsTextShape(id) ? GDBGetText(gdb, id) : nullptr;
    GDBVertex a{}, b{};
    if (!shown || text != shown || !SRDTextShapeBox(element, id, &a, &b)) continue;
    element->GetGenerationArea()->GeorefToPaper(a.x, a.y, &low->x, &low->y);
    element->GetGenerationArea()->GeorefToPaper(b.x, b.y, &high->x, &high->y);
    return true;
  }
  return false;
}

// The file's pages as pdftoppm renders them.
std::vector<Page> Pages(const std::string& pdf, const std::string& stem, int dpi) {
  std::vector<Page> pages;
  EXPECT_EQ(std::system(("pdftoppm -r " + std::to_string(dpi) + " '" + pdf + "' '" + stem + "'").c_str()), 0);
  for (int number = 1;; ++number) {
    const std::string bytes = ReadFile(stem + "-" + std::to_string(number) + ".ppm");
    if (bytes.empty()) break;
    Page page;
    // "P6\n<width> <height>\n255\n", as pdftoppm writes it.
    size_t at = 0;
    int fields[3] = {0, 0, 0};
    for (int& field : fields) {
      at = bytes.find_first_of("0123456789", at == 0 ? 2 : at);
      const size_t end = bytes.find_first_not_of("0123456789", at);
      field = std::atoi(bytes.substr(at, end - at).c_str());
      at = end;
    }
    page.width = fields[0], page.height = fields[1];
    page.rgb = bytes.substr(at + 1);
    EXPECT_EQ(page.rgb.size(), static_cast<size_t>(page.width) * page.height * 3);
    pages.push_back(page);
  }
  return pages;
}

// The map data the legend lists: a layer of a road and a park in styles
// of a table of its own.
void AddTownData(LayoutApp& app) {
  const int id = app.map->NewVectorLayer(app.area, nullptr, "Town data");
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(app.map->FindLayerById(id));
  ASSERT_NE(layer, nullptr);
  auto* own = new RSTIndirect(1, "Town styles", 0);
  app.map->AddRST(own);
  layer->SetRST(own);
  const int group = own->CreateGroup("Transport", -1, 1);
  const char* made = nullptr;
  CreateSolidLineStyle(own, group, "Transport", "Road", 10, 200, 0, 0, 0.5, 0, "Road", &made);
  CreatePolygonFillStyle(own, group, "Transport", "Park", 10, 0, 160, 0, "Park", &made);
  const GDBVertex road[2] = {{1010, 5010, 0}, {1050, 5040, 0}};
  const GDBVertex park[5] = {{1020, 5020, 0}, {1030, 5020, 0}, {1030, 5030, 0}, {1020, 5030, 0}, {1020, 5020, 0}};
  layer->AddShape(-1, 2, road, "Road", 0);
  layer->AddShape(-1, 5, park, "Park", 0);
}

// The installation's north arrows.
void CopyArrowSymbolFile(LayoutApp& app) {
  WriteFile(app.dir.file("etc/na_qst_dflt.sym"), ReadFile(std::string(ZYQ_SOURCE_SHARE) + "/etc/na_qst_dflt.sym"));
}

struct Element {
  std::string name;
  SRDObject* made;
};

// The sheet: the map's data and the five elements, generated, then its
// surround written and read back as the project's file keeps it.
void MakeSheet(LayoutApp& app, std::vector<Element>* made) {
  CopyArrowSymbolFile(app);
  AddTownData(app);
  styletabletest::gCurrent->SetName(app.dir.file("town.prj").c_str());
  // An A4 sheet; the area of 100 x 80 mm at 1:1000, its foot 150 mm up.
  app.map->SetPaperSize(0, 0, 210, 297);
  app.area->MoveBy(0, 120, 0, 1);

  std::vector<Element> elements;
  auto add = [&](SRDObject* element) {
    app.surround->AddSurroundElement(element);
    elements.push_back({element->GetNameRef(), element});
  };
  // The title centred above the area, the north arrow right of its top
  // right corner, the scale bar below its right end, the legend below
  // that, and the grid round the area.
  add(new SRDTitle(app.surround, "Title", nullptr, 0, 10, 1, 7, 1, 1, 1, 4, "Town", "1:1000", 2.64, 1));
  add(new SRDLegend(app.surround, "Legend", app.surround->GetRST(), "Legend of the town", 1, 1, 0.5, SRDMillimeters(),
                    0, 5, 1, 1, 0.0, -30.0, 1, 0, 6, 0, 1, 1, 2, 4));
  auto* bar = new SRDScalebar(app.surround, "Scalebar", nullptr, 0, 0, nullptr, 2.55, 1, 4, 2.0, 1, 0, 1.0, 0.33, 1, 1,
                              1, 1, 4, 0, -8, 8, 2);
  add(bar);
  add(new SRDNorthArrow(app.surround, "North Arrow", nullptr, nullptr, 10, 0, 2, 0, 1, 1, 1, 4));
  add(new SRDGrid(app.surround, "Grid", nullptr, 1, 1, 1, 4));
  for (Element& e : elements) ASSERT_EQ(e.made->Generate(1), 1) << e.name;

  // Written and read back as the project's file keeps the surround: the
  // elements find their areas and layers again.
  std::unique_ptr<PTNSubTree> tree(app.surround->SerializeTree());
  ASSERT_NE(tree, nullptr);
  for (Element& e : elements) {
    TYRNMapLayer* layer = e.made->GetGenerationLayer();
    e.made->ForgetGenerationLayer();
    e.made->ForgetGenerationArea();
    layer->SetGeneratingElement(nullptr);
  }
  app.area->DestroySurround();
  Pump();
  ASSERT_EQ(app.area->RestoreSurround(tree.get()), 1);
  Pump();
  auto* surround = dynamic_cast<SRDSurround*>(app.area->GetSurround());
  ASSERT_NE(surround, nullptr);
  for (Element& e : elements) {
    e.made = dynamic_cast<SRDObject*>(surround->GetNamedChild(e.name.c_str()));
    ASSERT_NE(e.made, nullptr) << e.name;
    EXPECT_TRUE(e.made->IsGenerated()) << e.name;
  }

  *made = elements;
}

// The tests' print server with its PDF queue, the screen and the devices
// and fonts of a print.
void StartPrinting() {
  TestPrintServer::Start(true);
  NWTestReset(640, 480, 24);
  RegisterOMXDevice();
  GDIRegisterDevices();
}

// The viewer's Print command on the sheet, the tests' PDF queue chosen
// in its dialog; the file the queue wrote.
void PrintToTheQueue(LayoutApp& app, std::string* queued) {
  // The viewer's Print command, the queue chosen in its dialog.
  WINInstallNativeLayer();
  WINGetStartup()->hInstance = NWGetModuleHandle();
  std::unique_ptr<WUXDisplay> display(new WUXDisplay("Screen", wuxEnd));
  const TYRNWUXViewHooks formerSeams = TYRNSetWUXViewHooks(&kViewSeams);
  auto* window = new TYRNViewWindow(styletabletest::gCurrent, "Viewer");
  window->Build(styletabletest::gCurrent, app.map, app.area, "Viewer", 200, 150, -1, -1);
  window->Activate();
  Pump();
  DialogScript script;
  script.Install();
  script.steps = {[](NWHWND d) {
    NWHWND box = NWGetDlgItem(d, NW_PD_PRINTER);
    int at = static_cast<int>(NWSendMessage(box, NW_CB_GETCOUNT, 0, 0));
    char text[256] = "";
    while (--at >= 0 &&
           (NWSendMessage(box, NW_CB_GETLBTEXT, static_cast<NWWPARAM>(at), reinterpret_cast<NWLPARAM>(text)),
            std::string(text) != "nwpdf")) {
    }
    ASSERT_GE(at, 0);
    NWSendMessage(box, NW_CB_SETCURSEL, static_cast<NWWPARAM>(at), 0);
    NWSendMessage(d, NW_WM_COMMAND, NW_MAKELONG(NW_PD_PRINTER, NW_CBN_SELCHANGE), reinterpret_cast<NWLPARAM>(box));
    ClickControl(d, NW_IDOK);
  }};
  *queued = TestPrintServer::root + "/out/pdf";
  TYRNPrintViewerWindow(window);
  EXPECT_EQ(script.next, 1u) << "the set-up dialog was not asked";
  window->DestroyNow();
  Pump();
  TYRNSetWUXViewHooks(&formerSeams);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (access(queued->c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(access(queued->c_str(), F_OK), 0) << "no job reached the queue";
}

// The sheet made and printed: false when a step failed.
bool PrintSheet(LayoutApp& app, std::vector<Element>* elements, std::string* queued) {
  MakeSheet(app, elements);
  if (!::testing::Test::HasFatalFailure()) PrintToTheQueue(app, queued);
  return !::testing::Test::HasFatalFailure();
}

TEST(SRDSheetPrint, EveryElementPrintsWhereTheLayoutPutItAfterTheSurroundWasReadBack) {
  if (std::system("pdftoppm -v > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  IN_FRESH_PROCESS([] {
    StartPrinting();
    ASSERT_TRUE(TestPrintServer::why.empty()) << TestPrintServer::why;
    LayoutApp app;
    ARTInitSystem();
    // "Font 1", the layout's font: every character a block half its size wide
    // and its size high, within an advance of 0.6 of its size.
    glyphfont::Glyphs glyphs;
    for (int c = 33; c < 256; ++c) glyphs[c] = {glyphfont::Box(0, 0, 0.5 / 0.7, 1 / 0.7)};
    glyphs[' '] = {};
    OMXFont_t* font = glyphfont::MemoryFont(glyphs);
    for (int c = 33; c < 256; ++c) font->widths[c] = 600;
    std::free(font->name);
    font->name = strdup("Font 1");
    std::vector<Element> elements;
    std::string queued;
    ASSERT_TRUE(PrintSheet(app, &elements, &queued));

    const int dpi = 100;
    const std::vector<Page> pages = Pages(queued, app.dir.file("sheet"), dpi);
    ASSERT_EQ(pages.size(), 1u) << "the A4 sheet on one A4 page";
    const Page& page = pages[0];
    // Each element as the layout draws it, and the ink the page shows
    // around it (its area and 2 mm beyond), in millimetres from the foot
    // of the sheet: the page holds the whole drawing where the layout put
    // it, nothing cut off at the element's area.
    for (const Element& e : elements) {
      SCOPED_TRACE(e.name);
      const ANCRect drawn = DrawnInk(e.made);
      const ANCRect around = e.made->GetGenerationArea()->GetPaperRect();
      const ANCRect printed = page.InkIn(ANCRect{around.x0 - 2, around.y0 - 2, around.x1 + 2, around.y1 + 2}, dpi, 297);
      ASSERT_LT(drawn.x0, drawn.x1) << "the layout draws nothing";
      ASSERT_LT(printed.x0, printed.x1) << "nothing printed where the layout put it";
      EXPECT_LE(printed.x0, drawn.x0 + 0.5);
      EXPECT_LE(printed.y0, drawn.y0 + 0.5);
      EXPECT_GE(printed.x1, drawn.x1 - 0.5);
      EXPECT_GE(printed.y1, drawn.y1 - 0.5);
    }
    // The legend's title, in a font of the system, which the layout's own
    // drawing leaves out: its letters stand on the page above its foot.
    auto* legend = dynamic_cast<SRDLegend*>(elements[1].made);
    ASSERT_NE(legend, nullptr);
    GDBVertex foot{}, top{};
    ASSERT_TRUE(TextBoxOnPaper(legend, "Legend of the town", &foot, &top));
    const ANCRect title = page.InkIn(ANCRect{foot.x, foot.y, top.x, top.y + 2}, dpi, 297);
    EXPECT_GE(title.y1, foot.y + 0.5 * (top.y - foot.y)) << "the legend's title is cut off";
    // And no ink anywhere else: outside the map's area and the elements'.
    std::vector<ANCRect> places{app.area->GetPaperRect()};
    for (const Element& e : elements) places.push_back(e.made->GetGenerationArea()->GetPaperRect());
    int stray = 0;
    for (int row = 0; row < page.height; ++row)
      for (int column = 0; column < page.width; ++column) {
        if (!page.Inked(column, row)) continue;
        const double x = (column + 0.5) * 25.4 / dpi, y = 297 - (row + 0.5) * 25.4 / dpi;
        bool inside = false;
        for (const ANCRect& b : places)
          inside = inside || (x > b.x0 - 0.5 && x < b.x1 + 0.5 && y > b.y0 - 0.5 && y < b.y1 + 0.5);
        stray += !inside;
      }
    EXPECT_EQ(stray, 0) << "ink outside the map's area and the elements'";
    TestPrintServer::Stop();
  });
}

// The same sheet where the installation has none of the layout's own
// fonts, as a new installation: its texts are written in the first font
// of the system, as text, which pdftotext reads back from the queue's
// file: the title and subtitle, the legend's title, its section and its
// entries.
TEST(SRDSheetPrint, TheTextsOfTheSheetAreTextInThePdf) {
  if (std::system("pdftotext -v > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  IN_FRESH_PROCESS([] {
    StartPrinting();
    ASSERT_TRUE(TestPrintServer::why.empty()) << TestPrintServer::why;
    LayoutApp app;
    ARTInitSystem();
    std::vector<Element> elements;
    std::string queued;
    ASSERT_TRUE(PrintSheet(app, &elements, &queued));
    const std::string text = CommandOutput("pdftotext '" + queued + "' - 2>&1");
    for (const char* shown : {"Town", "1:1000", "Legend of the town", "Transport", "Road", "Park"})
      EXPECT_NE(text.find(shown), std::string::npos) << shown << " is not in\n" << text;
    TestPrintServer::Stop();
  });
}

}  // namespace
}  // namespace srdsheetprint_test
