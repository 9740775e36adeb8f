// The histogram windows reached as a person reaches them in the started
// program on the X server: "Histograms..." on an RGB layer's row opens the
// three coloured miniatures once however often it is asked, a click on the
// red one opens the statistics of its channel, whose counts are numpy's;
// a minimum typed at the maximum is refused. A grey layer of one value
// shows one black bar across the miniature and a range widened by 128.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/heap.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/color.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/rastertools/histogrampanels.h"
#include "cv/rastertools/luteditor.h"
#include "cv/rastertools/lutgraph.h"
#include "cv/rastertools/luttable.h"
#include "cv/shell/splash.h"
#include "cv/viewer/maplayerkinditems.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtfilesel.h"
#include "wux/yxt/yxttable.h"
#include "wux/yxt/yxttree.h"

// Last: Xlib's macros would clash with the names above.
#include "maprows.h"
#include "panels/onscreen.h"
#include "screenmenus.h"
#include "screenperson.h"

namespace histogrampanelsend_test {
namespace {

using onscreen::PixelsOf;
using onscreen::ShownTitled;
using screenperson::OnProgram;
using screenperson::OnProgramOr;
using screenperson::Person;
using screenperson::Shown;

// The scene measures 40 by 30, so 1200 pixels. MakeScene, the raw bytes handed to numpy and the
// pixel count expected in the statistics window all use these two constants and must keep
// agreeing.
const int kW = 40, kH = 30;

using maprows::ChooseFromRowMenu;
using maprows::Find;
using maprows::MapsTreeRow;

// Packs the components as 0xRRGGBB, the form the screen pixels are compared in: 255, 0, 0 becomes
// 0xFF0000. Each component is widened before its shift so that no bits are lost.
uint32_t Rgb(const char* name) {
  XOMColor c;
  c.SetByName(name);
  return (static_cast<uint32_t>(c.GetRed()) << 16) | (static_cast<uint32_t>(c.GetGreen()) << 8) |
         static_cast<uint32_t>(c.GetBlue());
}

// Counts exact matches only, so a blended or slightly different shade does not count as a bar's
// colour.
int CountOf(const std::vector<uint32_t>& pixels, uint32_t colour) {
  int n = 0;
  for (uint32_t v : pixels) n += v == colour ? 1 : 0;
  return n;
}

// A folder of that name does not count: the path has to lead to a regular file.
bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

struct ViewBox {
  int x = 0, y = 0, w = 0, h = 0;
};
// Maps the pixmap's own origin to screen coordinates and adds its size, which gives the rectangle
// that Person::Pixels takes. It reads the program's widgets, so the caller runs it through
// OnProgram.
ViewBox ViewOnScreen() {
  WUXPixmap* pixmap = ViewerWindow()->GetView()->GetPixmap();
  NWPoint p{0, 0};
  NWClientToScreen(onscreen::Hwnd(pixmap), &p);
  return {p.x, p.y, pixmap->GetXSize(), pixmap->GetYSize()};
}

// Channels that differ from channel to channel and spread over many values.
uint8_t Value(int channel, int x, int y) { return static_cast<uint8_t>((x * 5 + y * 7 + channel * 60 + x * y) % 256); }

// The three-channel scene of Value's pixels.
bool MakeScene(const std::string& path) {
  // The tests write the scene before they start the program, so the registration is done here and
  // does not wait for that start.
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kW, kH, 3, 1, "BAND");
  if (!fp) return false;
  // Channel numbers start at 1, and channel 1 is the red one that numpy counts. Pixel (2, 3) holds
  // 10 + 21 + 60 + 6 = 97 in channel 1, 157 in channel 2 and 217 in channel 3, so a mixed-up
  // channel gives other counts.
  for (int c = 1; c <= 3; ++c) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) pixels.push_back(Value(c, x, y));
    // The buffer has the size of the window, so every value of the pattern lands in one pixel
    // unscaled. The last two arguments pass a list of one channel, c itself. The buffer is filled
    // row by row with x running fastest.
    GDBByteChanIO(fp, 1, 0, 0, kW, kH, pixels.data(), kW, kH, 1, &c);
  }
  // The file is closed before the program opens it by its path.
  GDBClose(fp);
  return true;
}

// The expected counts come from the formula's bytes through numpy, the tested ones from the scene
// file through the program's histogram. The two share only Value, so a fault in reading or binning
// cannot cancel itself out. The steps build on each other: the miniatures lead to the statistics
// window, and its range to the refused entry.
TEST(HistogramPanelsOnX, TheRGBLayersMiniaturesOpenOnceAndTheRedOnesStatisticsCountLikeNumpy) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  // The file and numpy's counts of its red channel are made before the
  // program's process, so that a missing numpy skips where it shows.
  TempDir dir;
  const std::string path = dir.file("scene.zyq");
  std::vector<uint8_t> red;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) red.push_back(Value(1, x, y));
  // The red channel is written as bare bytes without a header, which is what np.fromfile reads, so
  // numpy's side needs nothing of the scene's format.
  FILE* raw = std::fopen(dir.file("red.u8").c_str(), "wb");
  ASSERT_NE(raw, nullptr);
  std::fwrite(red.data(), 1, red.size(), raw);
  std::fclose(raw);
  // With 256 bins over 0 to 256 each bin is one wide and bin k counts exactly the value k. Without
  // the explicit range numpy would stretch the bins between the smallest and the largest value.
  // The error output is dropped, so a failed import leaves no numbers to parse.
  const std::string counted = CommandOutput(
      "/usr/bin/python3 -c 'import numpy as np, sys; a = np.fromfile(sys.argv[1], np.uint8); "
      "print(\"\\n\".join(str(int(v)) for v in np.histogram(a, bins=256, range=(0, 256))[0]))' " +
      ShellWord(dir.file("red.u8")) + " 2>/dev/null");
  std::vector<long> expected;
  // Reads one number per round: "3\n0\n" gives 3, then 0. At the final line break strtol finds no
  // digits and leaves end at s; without the break the loop would never finish.
  for (const char* s = counted.c_str(); *s;) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (end == s) break;
    expected.push_back(v);
    s = end;
  }
  if (expected.size() != 256u) GTEST_SKIP() << "numpy is not at hand";
  IN_FRESH_PROCESS([&] {
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    ASSERT_TRUE(MakeScene(path));

    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path));
    TYRNMapRGBLayer* layer = programstart::ShownRGBLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(layer->IsGreyLayer());
    ASSERT_TRUE(programstart::UntilViewerShown());

    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(ChooseFromRowMenu(p, layer, {"Histograms..."})) << "no Histograms entry on the layer's row";
      ASSERT_NE(p.WaitForWindow("Multi Histogram Display").xid, 0u) << "the miniatures did not show";
      // The panel is found by its name under the layer, because the LUT histograms, kept as
      // "MultiHistogramsLUT", carry the same window title. A missing child gives null, which the
      // assertion below catches.
      auto* panel =
          OnProgram([&] { return dynamic_cast<TYRNMultiHistPanel*>(layer->GetNamedChild("MultiHistogramsNorm")); });
      ASSERT_NE(panel, nullptr);
      ASSERT_EQ(OnProgram([&] { return panel->GetMiniatureCount(); }), 3);
      const char* const colours[] = {"RED", "GREEN", "BLUE"};
      for (int i = 0; i < 3; ++i) {
        TYRNMiniHistogram* mini = OnProgram([&] { return panel->GetMiniature(i); });
        EXPECT_EQ(OnProgram([&] { return mini->GetBarColourName(); }), colours[i]);
        // The bars show on the screen in the miniature's colour.
        std::vector<uint32_t> pixels;
        int width = 0;
        // The window can be up before its bars are painted, so the screen is read again until
        // enough pixels match. The result of the wait is not used: the check after it reports the
        // count last seen.
        Person::WaitUntil(
            [&] {
              pixels = PixelsOf(p, mini->GetPixmap(), &width);
              return CountOf(pixels, Rgb(colours[i])) > 100;
            },
            std::chrono::seconds(10));
        EXPECT_GT(CountOf(pixels, Rgb(colours[i])), 100) << colours[i] << " bars not on the screen";
        // Each miniature is checked for the next one's colour, red for green, green for blue and
        // blue for red, which shows up swapped colours that a count of its own colour could miss.
        EXPECT_EQ(CountOf(pixels, Rgb(colours[(i + 1) % 3])), 0) << colours[i];
      }
      // Asked again: the same window comes forward, no second one.
      ASSERT_TRUE(ChooseFromRowMenu(p, layer, {"Histograms..."}));
      // That no second window appears cannot be waited for, so the test gives one a fixed time to
      // show up before it counts.
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      EXPECT_EQ(ShownTitled(p, "Multi Histogram Display"), 1);
      EXPECT_EQ(OnProgram([&] { return layer->GetNamedChild("MultiHistogramsNorm"); }), panel);

      // A click on the red miniature opens the statistics of its channel.
      TYRNMiniHistogram* first = OnProgram([&] { return panel->GetMiniature(0); });
      NWPoint at{};
      ASSERT_TRUE(OnProgram([&] { return onscreen::Middle(first->GetPixmap(), &at); }));
      p.Click(at.x, at.y);
      ASSERT_NE(p.WaitForWindow("Histogram with Statistics").xid, 0u) << "the statistics did not show";
      // The statistics panel hangs on the raster layer of the single channel, not on the RGB
      // layer, so it has to be looked up through the miniature.
      TYRNRasterLayer* raster = OnProgram([&] { return first->GetLayer(); });
      auto* stats =
          OnProgram([&] { return dynamic_cast<TYRNStatHistPanel*>(raster->GetNamedChild("HistogramStats")); });
      ASSERT_NE(stats, nullptr);
      ASSERT_TRUE(Person::WaitUntil([&] { return OnProgramOr([&] { return stats->GetDrawnBarCount() > 0; }, false); },
                                    std::chrono::seconds(10)));
      // Puts the counts in order of pixel value, whatever the order or number of bins. Entries
      // start at -1, which numpy never counts, so a value without a bin fails the comparison even
      // where the expected count is 0.
      const std::vector<long> counts = OnProgram([&] {
        std::vector<long> out(256, -1);
        TYRNHistogram* h = stats->GetHistogram();
        for (int bin = 0; h && bin < h->GetBinCount(); ++bin) {
          const int value = static_cast<int>(h->BinToValue(bin));
          if (value >= 0 && value < 256) out[static_cast<size_t>(value)] = static_cast<long>(h->GetDataRef()[bin]);
        }
        return out;
      });
      EXPECT_EQ(counts, expected);
      // Only values that occur get a bar, so the number of drawn bars equals the number of nonzero
      // counts.
      int nonEmpty = 0;
      for (long v : expected) nonEmpty += v > 0 ? 1 : 0;
      EXPECT_EQ(OnProgram([&] { return stats->GetDrawnBarCount(); }), nonEmpty);
      // The label's text ends in two spaces, "1200  ", and the comparison includes them.
      EXPECT_EQ(OnProgram([&] { return Find(stats->GetWindow(), "NumberOfPixelsLV")->GetText(); }),
                std::string(std::to_string(kW * kH) + "  "));

      // A minimum typed at the maximum is refused: the field shows the
      // minimum again with five decimals and the range stays.
      double lo = 0, hi = 0;
      // The range is read before anything is typed: lo gives the text the field must return to,
      // and both ends are compared again afterwards.
      OnProgram([&] { stats->GetValueRange(&lo, &hi); });
      // The search is narrowed to "GreyArea", so a "MinTF" elsewhere in the window would not be
      // taken for this field.
      WUXElement* minField =
          OnProgram([&] { return Find(dynamic_cast<WUXParent*>(Find(stats->GetWindow(), "GreyArea")), "MinTF"); });
      ASSERT_NE(minField, nullptr);
      NWPoint field{};
      ASSERT_TRUE(OnProgram([&] { return onscreen::Middle(minField, &field); }));
      p.Click(field.x, field.y);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      p.Key(XK_End);
      // Twelve backspaces from the end clear a number such as "255.00000", which has nine
      // characters. Digits left over would join the 300 and make it another entry.
      for (int i = 0; i < 12; ++i) p.Key(XK_BackSpace);
      p.Type("300");
      p.Key(XK_Return);
      char fiveDecimals[64];
      std::snprintf(fiveDecimals, sizeof fiveDecimals, "%.5f", lo);
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            return OnProgramOr([&] { return std::string(minField->GetText() ? minField->GetText() : ""); },
                               std::string()) == fiveDecimals;
          },
          std::chrono::seconds(10)))
          << OnProgram([&] { return std::string(minField->GetText() ? minField->GetText() : ""); });
      double lo2 = 0, hi2 = 0;
      OnProgram([&] { stats->GetValueRange(&lo2, &hi2); });
      // Compared exactly, since a refused entry must leave the range alone and not merely set it
      // close to the old one.
      EXPECT_EQ(lo2, lo);
      EXPECT_EQ(hi2, hi);
    });
  });
}

// All 192 pixels of the 16 by 12 image share one value, so minimum and maximum coincide and the
// range would have no width. The test follows this case through the miniature, the statistics
// window and the export.
TEST(HistogramPanelsOnX, AGreyLayerOfOneValueShowsOneBlackBarAndAWidenedRange) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    TYRNMapRGBLayer* layer = programstart::StartOnNewImage(dir, 16, 12, 1);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->IsGreyLayer());
    ASSERT_TRUE(programstart::UntilViewerShown());

    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(ChooseFromRowMenu(p, layer, {"Histograms..."})) << "no Histograms entry on the layer's row";
      // With a single miniature the title lacks "Multi", although the panel's class and its name
      // under the layer are the same as for three.
      ASSERT_NE(p.WaitForWindow("Histogram Display").xid, 0u) << "the miniature did not show";
      auto* panel =
          OnProgram([&] { return dynamic_cast<TYRNMultiHistPanel*>(layer->GetNamedChild("MultiHistogramsNorm")); });
      ASSERT_NE(panel, nullptr);
      ASSERT_EQ(OnProgram([&] { return panel->GetMiniatureCount(); }), 1);
      TYRNMiniHistogram* mini = OnProgram([&] { return panel->GetMiniature(0); });
      EXPECT_EQ(OnProgram([&] { return mini->GetBarColourName(); }), "BLACK");
      // All pixels in one bin: one bar across the miniature, 128 high.
      ASSERT_TRUE(Person::WaitUntil([&] { return OnProgramOr([&] { return mini->GetBars().size() == 1u; }, false); },
                                    std::chrono::seconds(10)));
      const XOMRect bar = OnProgram([&] { return mini->GetBars()[0]; });
      EXPECT_EQ(bar.width, 256);
      EXPECT_EQ(bar.height, 128);
      int width = 0;
      const std::vector<uint32_t> pixels = PixelsOf(p, mini->GetPixmap(), &width);
      ASSERT_GT(width, 200);
      // The bar's outline runs along the whole row just under the top.
      int black = 0;
      // Looks at columns 1 to 256 of the second row, index width + x, and counts pure black. Of
      // these 256 pixels at least 251 must match, which leaves room for a few at the ends.
      for (int x = 1; x < 257 && x < width; ++x) black += pixels[static_cast<size_t>(1 * width + x)] == 0 ? 1 : 0;
      EXPECT_GT(black, 250);

      NWPoint at{};
      ASSERT_TRUE(OnProgram([&] { return onscreen::Middle(mini->GetPixmap(), &at); }));
      p.Click(at.x, at.y);
      ASSERT_NE(p.WaitForWindow("Histogram with Statistics").xid, 0u);
      TYRNRasterLayer* raster = OnProgram([&] { return mini->GetLayer(); });
      auto* stats =
          OnProgram([&] { return dynamic_cast<TYRNStatHistPanel*>(raster->GetNamedChild("HistogramStats")); });
      ASSERT_NE(stats, nullptr);
      ASSERT_TRUE(Person::WaitUntil([&] { return OnProgramOr([&] { return stats->GetDrawnBarCount() == 1; }, false); },
                                    std::chrono::seconds(10)));
      // Both start at -1, so values that were never filled in cannot pass for 0 and 128.
      double lo = -1, hi = -1;
      OnProgram([&] { stats->GetValueRange(&lo, &hi); });
      EXPECT_EQ(lo, 0.0);
      EXPECT_EQ(hi, 128.0);
      // Exported under a bare name, the native file gets its extension.
      ASSERT_TRUE(OnProgram([&] {
        auto* exporter = new TYRNExportPanel(stats, stats->GetGraph());
        exporter->GetFileSelector()->SetFileName(dir.file("hist").c_str(), 0);
        return exporter->Export();
      }));
      EXPECT_TRUE(FileExists(dir.file("hist.zyq")));
      EXPECT_FALSE(FileExists(dir.file("hist")));
    });
  });
}

// The title of a shown window that starts with the text; empty without one.
std::string TitleStarting(const Person& p, const std::string& start) {
  // Returns the whole title for a known beginning, so that the caller can check the rest and count
  // windows by the exact title. A title shorter than the beginning simply does not match.
  for (const Shown& s : p.Windows())
    if (s.title.compare(0, start.size(), start) == 0) return s.title;
  return "";
}

// Asks for the source table on every call, so an edit that puts another table in place is seen
// too. Without a table each sample is -1, outside the 0 to 255 of the outputs.
std::vector<double> TableSamples(TYRNObject* lutObject, const std::vector<double>& at) {
  std::vector<double> out;
  TYRNLUT* table = JLUTEditorPanel::SourceTable(lutObject);
  for (double x : at) out.push_back(table ? table->LookUp(x) : -1);
  return out;
}

// Types over a field's text and enters it.
void TypeInto(const Person& p, WUXElement* field, const std::string& text) {
  // A failed assertion here leaves only this function; the calling test goes on and fails at its
  // own check of the field.
  NWPoint at{};
  ASSERT_TRUE(OnProgram([&] { return onscreen::Middle(field, &at); }));
  p.Click(at.x, at.y);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  p.Key(XK_End);
  for (int i = 0; i < 12; ++i) p.Key(XK_BackSpace);
  p.Type(text);
  p.Key(XK_Return);
}

// A null element or text reads as empty, while "?" stands for a read that gave no result, so
// neither passes for an expected number.
std::string TextOf(WUXElement* e) {
  return OnProgramOr([&] { return std::string(e && e->GetText() ? e->GetText() : ""); }, std::string("?"));
}

TEST(HistogramPanelsOnX, TheRedMiniatureOpensTheLUTEditorWhoseEditsReachTheView) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    const std::string path = dir.file("scene.zyq");
    ASSERT_TRUE(MakeScene(path));
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 2\n", path));
    TYRNMapRGBLayer* layer = programstart::ShownRGBLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(programstart::UntilViewerShown());
    // Stretched linearly, the red gun holds a table.
    TYRNObject* redLUT = layer->GetNamedChild("RedLUT");
    ASSERT_NE(redLUT, nullptr);
    ASSERT_NE(JLUTEditorPanel::SourceTable(redLUT), nullptr);

    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(ChooseFromRowMenu(p, layer, {"Enhance", "Histograms (LUT)..."}));
      ASSERT_NE(p.WaitForWindow("Multi Histogram Display").xid, 0u);
      auto* panel =
          OnProgram([&] { return dynamic_cast<TYRNMultiHistPanel*>(layer->GetNamedChild("MultiHistogramsLUT")); });
      ASSERT_NE(panel, nullptr);
      EXPECT_EQ(TextOf(OnProgram([&] { return Find(panel->GetWindow(), "InfoLabel"); })),
                "Click on Histogram to edit LUT");
      NWPoint at{};
      ASSERT_TRUE(OnProgram([&] { return onscreen::Middle(panel->GetMiniature(0)->GetPixmap(), &at); }));
      p.Click(at.x, at.y);
      // Waits for the beginning of the title only; the end, ": 1)" for the red channel, is checked
      // separately below.
      ASSERT_TRUE(
          Person::WaitUntil([&] { return !TitleStarting(p, "LUT Editor (Red").empty(); }, std::chrono::seconds(20)))
          << "no red LUT editor";
      const std::string title = TitleStarting(p, "LUT Editor (Red");
      EXPECT_NE(title.find(": 1)"), std::string::npos) << title;
      auto* editor = OnProgram([&] { return dynamic_cast<JLUTEditorPanel*>(redLUT->GetNamedChild("LutEditorPanel")); });
      ASSERT_NE(editor, nullptr);
      // Asked again, the same editor comes forward.
      p.Click(at.x, at.y);
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      EXPECT_EQ(ShownTitled(p, title), 1);
      EXPECT_EQ(OnProgram([&] { return redLUT->GetNamedChild("LutEditorPanel"); }), editor);

      // A trace across the graph changes the red table and the view.
      const ViewBox view = OnProgram([] { return ViewOnScreen(); });
      const std::vector<uint32_t> before = p.Pixels(view.x, view.y, view.w, view.h);
      // Six inputs spread over the range stand for the whole table, so a change anywhere along the
      // trace is likely to move at least one of them.
      const std::vector<double> samples = {20, 60, 100, 140, 180, 220};
      const std::vector<double> tableBefore = OnProgram([&] { return TableSamples(redLUT, samples); });
      // The trace drops just 10 pixels over a width of 390, so it is nearly flat and differs
      // clearly from a rising linear stretch.
      NWPoint from{}, to{};
      ASSERT_TRUE(OnProgram([&] {
        WUXPixmap* graph = editor->GetGraph()->GetPixmap();
        return screenperson::ElementOnScreen(graph, 60, 30, &from) &&
               screenperson::ElementOnScreen(graph, 450, 40, &to);
      }));
      p.Drag(from.x, from.y, to.x, to.y);
      // The fallback is the old table, so a read without a result counts as unchanged and the wait
      // goes on.
      EXPECT_TRUE(Person::WaitUntil(
          [&] { return OnProgramOr([&] { return TableSamples(redLUT, samples); }, tableBefore) != tableBefore; },
          std::chrono::seconds(10)))
          << "the red table did not change";
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            const std::vector<uint32_t> now = p.Pixels(view.x, view.y, view.w, view.h);
            int redDiffers = 0;
            // Shifting by 16 leaves only red: 0x804020 against 0x904020 differs, against 0x805020
            // it does not. More than 100 such pixels are asked for, so a few stray ones do not
            // pass as the edit.
            for (size_t i = 0; i < now.size() && i < before.size(); ++i)
              redDiffers += (now[i] >> 16) != (before[i] >> 16) ? 1 : 0;
            return redDiffers > 100;
          },
          std::chrono::seconds(10)))
          << "the view's red did not follow";

      // Min LUT(X) and Max LUT(X) typed as 300 are refused.
      WUXElement* minLUT = OnProgram([&] { return static_cast<WUXElement*>(editor->GetField(2)); });
      WUXElement* maxLUT = OnProgram([&] { return static_cast<WUXElement*>(editor->GetField(3)); });
      // 300 lies above the highest output, 255, so each field must return to its own limit.
      TypeInto(p, minLUT, "300");
      EXPECT_TRUE(Person::WaitUntil([&] { return TextOf(minLUT) == "0.00"; }, std::chrono::seconds(10)))
          << TextOf(minLUT);
      TypeInto(p, maxLUT, "300");
      EXPECT_TRUE(Person::WaitUntil([&] { return TextOf(maxLUT) == "255.00"; }, std::chrono::seconds(10)))
          << TextOf(maxLUT);

      // Square between the handles on an identity table: steps at the
      // handles, a parabola between them, the rest as it was.
      double xl = 0, xr = 0, yb = 0, yt = 0;
      // Two entries make a table where LookUp(x) is x, so the expected shape can be worked out.
      // The handles are kept as graph pixels, so their values are read back through the graph and
      // may differ slightly from the typed 50, 200, 20 and 230.
      OnProgram([&] {
        TYRNLUTEntry identity[2] = {TYRNLUTEntry(0, 0), TYRNLUTEntry(255, 255)};
        editor->GetWorkingTable()->SetEntries(2, identity);
        editor->TypeMarker(0, "50");
        editor->TypeMarker(1, "200");
        editor->TypeMarker(3, "230");
        editor->TypeMarker(2, "20");
        JLUTGraph* g = editor->GetGraph();
        xl = g->PixelToValue(g->GetMarker(JLUTGraph::kLeft));
        xr = g->PixelToValue(g->GetMarker(JLUTGraph::kRight));
        yb = g->PixelToOutput(g->GetMarker(JLUTGraph::kBottom));
        yt = g->PixelToOutput(g->GetMarker(JLUTGraph::kTop));
      });
      NWPoint square{};
      ASSERT_TRUE(OnProgram([&] {
        WUXElement* button = nullptr;
        // The button's name ends in a number, so 0 to 9 are tried until one is found.
        for (int n = 0; n < 10 && !button; ++n)
          button = Find(editor->GetWindow(), ("SquareFuncBBD" + std::to_string(n)).c_str());
        return button && onscreen::Middle(button, &square);
      }));
      p.Click(square.x, square.y);
      const double mid = (xl + xr) / 2;
      // Halfway between the handles the square is 0.5 * 0.5 = 0.25 of the height. With handles at
      // 50, 200, 20 and 230 that is 20 + 0.25 * 210 = 72.5 at input 125, where the identity table
      // would give 125.
      const double expectedMid = yb + 0.25 * (yt - yb);
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            return OnProgramOr([&] { return std::fabs(TableSamples(redLUT, {mid})[0] - expectedMid) < 1.5; }, false);
          },
          std::chrono::seconds(10)))
          << TableSamples(redLUT, {mid})[0] << " for " << expectedMid;
      // Samples just outside and just inside each handle: about 49, 20, 230 and 201 for the typed
      // values. The top gets a wider tolerance because the parabola is steepest there, about 2.8
      // outputs per input.
      const std::vector<double> shape = OnProgram([&] {
        return TableSamples(redLUT, {xl - 1, xl + 0.01, xr - 0.01, xr + 1});
      });
      EXPECT_NEAR(shape[0], xl - 1, 0.5) << "left of the handles the table stays";
      EXPECT_NEAR(shape[1], yb, 1.5) << "the step at the left handle";
      EXPECT_NEAR(shape[2], yt, 3.0) << "the top of the parabola";
      EXPECT_NEAR(shape[3], xr + 1, 0.5) << "right of the handles the table stays";

      // The Table tool lists the breakpoints, one row more for a new one.
      NWPoint tableTool{};
      ASSERT_TRUE(OnProgram([&] {
        WUXElement* button = nullptr;
        for (int n = 0; n < 10 && !button; ++n)
          button = Find(editor->GetWindow(), ("TableBBD" + std::to_string(n)).c_str());
        return button && onscreen::Middle(button, &tableTool);
      }));
      p.Click(tableTool.x, tableTool.y);
      ASSERT_NE(p.WaitForWindow("Red Lookup Table").xid, 0u) << "the table panel did not show";
      EXPECT_TRUE(OnProgram([&] {
        auto* table = dynamic_cast<JLUTTablePanel*>(redLUT->GetNamedChild("LutTablePanel"));
        return table && table->GetBreakTable()->GetCellData() && table->GetLookupTable() != nullptr;
      }));

      // Toggle twice brings the table back.
      const std::vector<double> squared = OnProgram([&] { return TableSamples(redLUT, samples); });
      NWPoint toggle{};
      ASSERT_TRUE(OnProgram([&] { return onscreen::Middle(Find(editor->GetWindow(), "ToggleB"), &toggle); }));
      p.Click(toggle.x, toggle.y);
      EXPECT_TRUE(Person::WaitUntil(
          [&] { return OnProgramOr([&] { return TableSamples(redLUT, samples); }, squared) != squared; },
          std::chrono::seconds(10)));
      // Keeps the second click apart from the first, so that they count as two separate presses of
      // the button.
      programstart::Pause();
      p.Click(toggle.x, toggle.y);
      EXPECT_TRUE(Person::WaitUntil(
          [&] { return OnProgramOr([&] { return TableSamples(redLUT, samples); }, tableBefore) == squared; },
          std::chrono::seconds(10)));
    });
  });
}

}  // namespace
}  // namespace histogrampanelsend_test
