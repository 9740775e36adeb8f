// Printing a map as the viewer's Print command does: a 1,280 x 1,024 view
// of a 10,000 x 10,000 three-band 8-bit native file (10,000 x 8,000 of its
// pixels on a page of 1,280 x 1,024 dots at 300 dpi) under 10^4 filled
// polygons, through the print view (its raster group, then its vector
// group, tile by tile) onto "GDIPRNScreen" and the "PDF File" printer.
// Against gdal_translate -of PDF of the same pixels at the same size and
// dpi plus ogr2ogr -f PDF of the same polygons (gdal-bin), in the same run;
// the reference reports "reference_over_ours". The files lie in the run's
// folder under $TMPDIR (about 600 MB) and are removed at exit;
// ZYQ_PRINTVIEW_BENCH_SIDE sets a smaller side.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/tkvlut.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnmemory.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "base/xom/omxcolor.h"
#include "benchdir.h"
#include "benchscreen.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/renderqueue.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/printing/printview.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwprint.h"
#include "polygonref.h"
#include "wux/pixmap.h"

namespace printview_bench {

namespace {

// A writable array, because argv entries are char* and a string literal may not be bound to one;
// the list ends in the customary null.
char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};

// An unset, non-numeric, zero or negative value falls back to 10000, since atoi answers 0 for text
// it can't read.
const int kSide = [] {
  const char* side = std::getenv("ZYQ_PRINTVIEW_BENCH_SIDE");
  return side && std::atoi(side) > 0 ? std::atoi(side) : 10000;
}();
constexpr int kDpi = 300, kDotsX = 1280, kDotsY = 1024, kShapes = 10000, kStrip = 256;
constexpr double kPixel = 10;  // metres of ground
constexpr double kWest = 500000, kNorth = 4000000;
// The view: the image's full width, 4/5 of its height.
const int kViewLines = kSide * kDotsY / kDotsX;
// Paper size in millimetres, 25.4 to the inch: 1280 dots at 300 dpi are about 108.37 mm and 1024
// dots about 86.70 mm.
constexpr double kPaperW = kDotsX * 25.4 / kDpi, kPaperH = kDotsY * 25.4 / kDpi;

// True only when the shell reports exit status 0, so a missing program counts as a failure too.
bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }
bool HaveGdal() { return Run("command -v gdal_translate >/dev/null && command -v ogr2ogr >/dev/null"); }

std::string Image() { return BenchDir() + "/image.zyq"; }
std::string Raw() { return BenchDir() + "/image.raw"; }
std::string Shapes() { return BenchDir() + "/shapes.zyq"; }
std::string Csv() { return BenchDir() + "/shapes.csv"; }

// A diagonal ramp, offset by 60 per band, that wraps at 256 through the cast. Band 0 at x = 9999,
// y = 0 gives 29997 / 17 = 1764, stored as 228. The 64-bit coordinates keep the products from
// overflowing.
uint8_t Sample(int c, int64_t x, int64_t y) { return static_cast<uint8_t>((x * 3 + y * 5) / 17 + 60 * c); }

// Octagons scattered over the view, the same each run.
std::vector<std::vector<GDBVertex>> Polygons() {
  std::vector<std::vector<GDBVertex>> all;
  uint32_t seed = 183;
  // A linear congruential generator that relies on unsigned wrap-around. The shift drops the low 8
  // bits, which repeat with short periods in such a generator.
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  const double width = kSide * kPixel, height = kViewLines * kPixel;
  for (int i = 0; i < kShapes; ++i) {
    // The remainder gives a fraction from 0 to 0.99999 of the view's width. x and y are drawn in
    // separate statements because the order of the draws decides the shapes.
    const double x = kWest + (next() % 100000) / 100000.0 * width;
    const double y = kNorth - (next() % 100000) / 100000.0 * height;
    // The ring size follows the view's width (250 m at the full 100 km), so a smaller side keeps
    // the same proportions.
    all.push_back(RegularRing(x, y, width / 400, 8));
  }
  return all;
}

// The image as a native file and a raw copy with its header, the polygons
// as a native vector segment and a CSV of WKT; made once. Answers the
// polygons' segment, or -1.
int MakeFiles() {
  // The static initializer runs once per process, and a failure is kept as well: later calls
  // answer -1 without trying again.
  static const int segment = []() -> int {
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, Image().c_str(), kSide, kSide, 3, 1, "BAND");
    FILE* raw = std::fopen(Raw().c_str(), "wb");
    if (!fp || !raw) return -1;
    ProjInfo_t p;
    // The line step is negative because lines run south from kNorth.
    Geosys2ProjInfo(&p, "UTM 11 N D000", kWest, kNorth, kPixel, -kPixel);
    GDBProjectionIO(fp, 1, &p);
    // One band of 256 lines, about 2.5 MB at full size, so a whole band of 100 MB never has to be
    // in memory.
    std::vector<uint8_t> strip(static_cast<size_t>(kSide) * kStrip);
    // Bands form the outer loop, so the raw copy holds them one after another, each complete
    // before the next.
    for (int c = 1; c <= 3; ++c)
      for (int y = 0; y < kSide; y += kStrip) {
        // The last strip is usually short: 10000 lines leave 16 after 39 full strips, and only
        // those are filled and written.
        const int lines = std::min(kStrip, kSide - y);
        // i runs over the strip line by line: the remainder by kSide is the column, the quotient
        // the line below y. Channels count from 1 but Sample's bands from 0.
        for (size_t i = 0; i < static_cast<size_t>(kSide) * lines; ++i)
          strip[i] = Sample(c - 1, int64_t(i % kSide), y + int64_t(i / kSide));
        GDBByteChanIO(fp, 1, 0, y, kSide, lines, strip.data(), kSide, lines, 1, &c);
        std::fwrite(strip.data(), 1, static_cast<size_t>(kSide) * lines, raw);
      }
    GDBClose(fp);
    // Closing flushes the raw copy, which gdal_translate later opens by its path.
    std::fclose(raw);
    // The header shares the raw file's base name, which is how GDAL finds the size and layout of
    // the headerless pixels.
    WriteEnviHeader(BenchDir() + "/image.hdr", kSide, kSide, 3);

    FILE* vectors = GDBCreate(GDB_FORMAT_NATIVE, Shapes().c_str(), 8, 8, 1, 1, "BAND");
    if (!vectors) return -1;
    GDBProjectionIO(vectors, 1, &p);
    GDBLayer_t* layer = GDBCreateLayer(vectors, "Polygons", "D", "");
    // The segment number is taken while the file is open; it is what callers use to find the layer
    // again after the close.
    const int made = GDBLayer2Segment(layer);
    GDBSetLayerType(layer, GDB_LTYPE_WHOLE_POLYGONS);
    GDBAddField(layer, "REPCode", GDB_FIELD_STRING, nullptr);
    PolygonCsv csv(Csv());
    for (const std::vector<GDBVertex>& ring : Polygons()) {
      const int id = GDBCreateShape(layer, -1);
      GDBSetVertices(layer, id, static_cast<int>(ring.size()), ring.data());
      // This code must stay equal to the style name PrintScene adds to its table.
      LUTSetRepCode(layer, id, "fill");
      // The same ring goes to the CSV, so both sides of the comparison draw identical polygons.
      csv.Add({&ring});
    }
    GDBClose(vectors);
    return made;
  }();
  return segment;
}

// Builds the application once and keeps it for the life of the process. The order matters: the
// tile manager must exist before its quota is set, and the application is made current before the
// map model and project hooks are installed.
TKVApp* App() {
  static TKVApp* app = [] {
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    // 4 GiB, shifted as a 64-bit value because 4 << 30 does not fit in an int.
    TYRNMemoryManager::SetTotalMemLimit(int64_t{4} << 30, 1);
    TYRNTileManager::GetDefaultManager()->SetMemQuota(int64_t{4} << 30);
    ARTInitSystem();
    RegisterOMXDevice();
    GDIRegisterDevices();
    auto* made = new TKVApp("Bench", 1, gArgv);
    SetTKVApp(made);
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    TKVAppInstallMapModel();
    // Layers find their files in the application's project.
    TKVAppInstallProjectHooks();
    return made;
  }();
  return app;
}

// The map: one area showing the view's ground on the whole paper, the
// image under the polygons filled in one colour.
struct PrintScene {
  TYRNMap* map = nullptr;
  RSTIndirect* table = nullptr;

  // Expects the segment MakeFiles answered, not -1, and opens both files through the project's
  // file manager by the paths MakeFiles wrote.
  explicit PrintScene(int segment) {
    TYRNProject* project = App()->GetProject(1);
    FMFileManager* files = project->GetFileManager();
    map = new TYRNMap(project, "Print");
    map->SetPaperSize(0, 0, kPaperW, kPaperH);
    TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
    const int image = files->OpenFile(Image().c_str(), "r");
    // The cast is unchecked, so this is only for raster channels, here the three MakeFiles wrote.
    auto channel = [&](int c) { return static_cast<TYRNRasterLayer*>(files->GetTYRNFile(image)->GetLayerRef(2, c)); };
    map->AddLayer(new TYRNMapRGBLayer(channel(1), channel(2), channel(3), -1), area, 1, 1, 0);
    table = new RSTIndirect(1, "Polygons", 0);
    table->CreateGroup("Group", 0, 0);
    const OMXColor2_t green = OMXMakeRGB(0, 160, 60);
    table->AddStyle(REPCreatePolygonFill("fill", 1, 0, 1, 0, nullptr, &green, 100), "fill", 0);
    auto* vectors = new TYRNMapVectorLayer(files->OpenFile(Shapes().c_str(), "r"), segment, table, 1);
    // The polygons' ground is the image's.
    map->SetLayerGeoref(vectors->GetGDBLayer(), area);
    map->AddLayer(vectors, area, 0, 1, 0);
    vectors->SetRST(table);
    // Metres of ground a millimetre of paper, in the area's units.
    area->SetScale(kSide * kPixel / kPaperW * area->GetUnitsFactor());
    area->SetPaperExtents(0, 0, kPaperW, kPaperH);
    // Ground and paper share one shape: 100 km by 80 km is 1.25, as is 1280 by 1024 dots. The box
    // starts at the image's top-left corner, matching the window given to gdal_translate.
    area->SetGroundExtents(kWest, kNorth - kViewLines * kPixel, kWest + kSide * kPixel, kNorth);
    map->SetPaperSize(0, 0, kPaperW, kPaperH);
    // Runs the events queued while the map was put together, so they don't fall into the timed
    // printing.
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
  // The map goes before the style table its vector layer uses. The final loop lets deferred
  // deletions finish before the screen, declared earlier by the caller, is destroyed.
  ~PrintScene() {
    map->DestroyNow();
    table->DestroyNow();
    App()->SetProject(nullptr);
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
};

// The print view with the printer's resolution for each group: imagery at
// the printer's dots, vectors through one tile at paper scale.
struct BenchPrintView : TYRNPrintView {
  explicit BenchPrintView(TYRNMap* map) : TYRNPrintView(nullptr, "PrintView", map) {}
  void PrepareRenderingGroup() override {
    VDS_t* vds = GetVDS();
    OMXInitClip(vds);
    OMXSetRep2PixScale(vds, 1);
    OMXSetVec2PixScale(vds, 1, 1);
    // Starts true and is cleared by the first layer that is not a vector layer, so a missing or
    // empty queue takes the vector setting.
    bool vectorsOnly = true;
    XOMArray* queue = GetRenderingQueue();
    for (int g = 0; queue && g < queue->GetCount(); ++g) {
      auto* group = static_cast<LayerItemArray*>(static_cast<XOMObject*>((*queue)[g]));
      // The enabled test sits in the loop condition, so the layers of a disabled group have no say
      // in the choice.
      for (int i = 0; group->GetEnabled() && i < group->GetCount(); ++i)
        if (group->GetLayer(i) && !group->GetLayer(i)->IsA("TYRNMapVectorLayer")) vectorsOnly = false;
    }
    // The two calls take different units: dots per inch for vectors, dots per millimetre for
    // imagery (300 / 25.4 is about 11.81).
    if (vectorsOnly)
      SetVectorOnlyResolution(kDpi);
    else
      SetResolution(kDpi / 25.4, kDpi / 25.4);
  }
  int Print() {
    // With nothing to print it leaves before the page and the task are begun, so StartTask is
    // always paired with EndTask.
    if (!BuildQueue()) return 0;
    SetPage(kPaperW, kPaperH, 0, 0, 0);
    StartTask();
    PrintGroups(kActualSize, 0);
    EndTask();
    return 1;
  }
};

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Mean seconds per print, read by the GDAL case; 0 means this case has not run and no ratio is
// given.
double gOurs = 0;

// Each round prints with a fresh job, device context and view. Only starting the document, opening
// the device, printing and closing are timed; making the files, the map and the view is not.
void BM_PrintViewPdf(benchmark::State& state) {
  const int segment = MakeFiles();
  if (segment < 0) return state.SkipWithError("the files could not be made");
  BenchScreen screen(640, 480);
  auto* owner = new WUXPixmap(screen.window, "P", wuxXSize, 40, wuxYSize, 30, wuxEnd);
  screen.window->Popup(0, static_cast<const WUXArray*>(nullptr));
  NWTestPumpUntilIdle(1000);
  PrintScene scene(segment);
  const std::string file = BenchDir() + "/ours.pdf";
  double total = 0;
  for (auto _ : state) {
    GDIPrintJob_t job{};
    NWDevMode mode{};
    // The flags name the members that are filled in; one set without its flag would not count as
    // given.
    mode.fields = NW_DM_PAPERWIDTH | NW_DM_PAPERLENGTH | NW_DM_PRINTQUALITY;
    // Paper lengths are in tenths of a millimetre: 108.37 mm becomes 1084 and 86.70 mm becomes
    // 867.
    mode.paperWidth = static_cast<int32_t>(std::lround(kPaperW * 10));
    mode.paperLength = static_cast<int32_t>(std::lround(kPaperH * 10));
    mode.printQuality = kDpi;
    GDIReadDevMode(&job, &mode);
    job.printerDC = NWCreateDC("nw-cups", NW_PDF_PRINTER, "file:", &mode);
    // A heap copy owned by this loop, released with free once the device is closed.
    job.outputFile = strdup(file.c_str());
    NWOpenPrinter(NW_PDF_PRINTER, &job.printer);
    auto* view = new BenchPrintView(scene.map);
    const auto start = std::chrono::steady_clock::now();
    // The document has to start before the device is opened on it; if it does not, the short
    // circuit skips the opening.
    if (GDIStartDocument(view->GetVDS(), &job, static_cast<NWHWND>(screen.window->GetNTVElement())) != 1 ||
        OMXOpenDevice(view->GetVDS(), "GDIPRNScreen", &job, owner) != 1) {
      state.SkipWithError("the printer did not start");
      break;
    }
    const int printed = view->Print();
    // Closing is inside the timing, so work left until the close is counted as part of the print.
    OMXCloseDevice(view->GetVDS());
    const double s = Seconds(start);
    view->DestroyNow();
    std::free(job.outputFile);
    if (!printed) {
      state.SkipWithError("the map had nothing to print");
      break;
    }
    total += s;
    state.SetIterationTime(s);
  }
  // The floor of 1 keeps the division defined when no iteration was counted.
  gOurs = total / std::max<int64_t>(state.iterations(), 1);
  state.SetLabel("1280 x 1024 dots of " + std::to_string(kSide) + "^2 pixels, " + std::to_string(kShapes) +
                 " polygons");
}

void BM_GdalPdf(benchmark::State& state) {
  // Called for the raw image and the CSV that the two commands read, which it makes if this case
  // runs alone.
  if (MakeFiles() < 0) return state.SkipWithError("the files could not be made");
  if (!HaveGdal()) return state.SkipWithError("gdal-bin not installed (tools/install-deps.sh bench)");
  const std::string image = BenchDir() + "/gdal-image.pdf", shapes = BenchDir() + "/gdal-shapes.pdf";
  // Reads the top kViewLines lines at full width (10000 x 8000) and shrinks them to 1280 x 1024.
  // Turning PAM off keeps GDAL from writing .aux.xml files beside its output.
  const std::string translate = "GDAL_PAM_ENABLED=NO gdal_translate -q -of PDF -co DPI=" + std::to_string(kDpi) +
                                " -srcwin 0 0 " + std::to_string(kSide) + " " + std::to_string(kViewLines) +
                                " -outsize " + std::to_string(kDotsX) + " " + std::to_string(kDotsY) + " " + Raw() +
                                " " + image;
  // The CSV carries no coordinate system, so it is assigned here: EPSG:32611 is UTM zone 11 north,
  // the zone given to the image.
  const std::string vectors = "ogr2ogr -q -f PDF -a_srs EPSG:32611 " + shapes + " " + Csv();
  double total = 0, raster = 0;
  for (auto _ : state) {
    // Old output is removed before the clock starts, so each round writes new files.
    std::remove(image.c_str());
    std::remove(shapes.c_str());
    const auto start = std::chrono::steady_clock::now();
    if (!Run(translate)) return state.SkipWithError("gdal_translate failed");
    // Only the first command is added here, while total takes both; the difference is ogr2ogr's
    // share. 900 ms in all with 600 ms of raster leaves 300 ms.
    raster += Seconds(start);
    if (!Run(vectors)) return state.SkipWithError("ogr2ogr failed");
    const double s = Seconds(start);
    total += s;
    state.SetIterationTime(s);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["gdal_translate_ms"] = raster / runs * 1000;
  state.counters["ogr2ogr_ms"] = (total - raster) / runs * 1000;
  // Above 1 the print view is the faster: 3 s against 1.5 s gives 2.
  if (gOurs > 0) state.counters["reference_over_ours"] = total / runs / gOurs;
}

}  // namespace

// Registered first because cases run in this order and the GDAL case needs gOurs. The times come
// from SetIterationTime, hence manual time.
BENCHMARK(BM_PrintViewPdf)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_GdalPdf)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace printview_bench
