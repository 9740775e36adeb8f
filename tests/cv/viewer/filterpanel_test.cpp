// The filter panel reached through the viewer's filter command: the view
// filter on the layer's colour ports and the pixels it shows, the kernel
// size rules, and the custom kernel's normalising, reset and file.
#include "cv/attrtables/filterpanel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/render/renderers/tyrnfilters.h"
#include "base/xom/events.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/vornfilter.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/viewer/rastercommands.h"
#include "cv/viewer/viewwindow.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/pixmap.h"
#include "wux/window.h"

namespace filterpanel_test {

namespace {

// The distinct colours of the viewer's view.
std::set<uint32_t> ViewColours() {
  // The set stays empty when the view is not a TYRNViewWindow, so a count() on it then finds
  // nothing. Project 0 is dereferenced unchecked and must be open before the call.
  std::set<uint32_t> colours;
  auto* window = dynamic_cast<TYRNViewWindow*>(GetTKVApp()->GetProject(0)->GetViewWindow());
  if (!window) return colours;
  WUXPixmap* pixmap = window->GetPixmap();
  auto* hwnd = static_cast<NWHWND>(pixmap->GetNTVElement());
  // The mask drops the top byte, so the stored values compare directly with what Grey returns.
  for (int y = 0; y < pixmap->GetYSize(); ++y)
    for (int x = 0; x < pixmap->GetXSize(); ++x) colours.insert(NWTestWindowPixel(hwnd, x, y) & 0xFFFFFF);
  return colours;
}

// Selects the named element as a click would and lets the program settle, so the effects are in
// place when the caller checks them. A failed ASSERT_NE leaves only this helper; the calling test
// runs on.
void Press(TYRNFilterPanel* panel, const char* button) {
  WUXElement* element = panel->GetWindow()->FindElement(button);
  ASSERT_NE(element, nullptr) << button;
  element->SendEvent(new WUXSelectEvent(element));
  programstart::Settle();
}

// Fills both size fields first and then sends a single value-changed event from the X field, so
// the panel judges the two texts as a pair. Character 6 of "KernelXTF" or "KernelYTF" is the
// letter that tells the fields apart.
void TypeSize(TYRNFilterPanel* panel, const char* x, const char* y) {
  for (const char* name : {"KernelXTF", "KernelYTF"}) {
    WUXElement* field = panel->GetWindow()->FindElement((std::string("SizeA|") + name).c_str());
    ASSERT_NE(field, nullptr);
    field->SetText(name[6] == 'X' ? x : y, 0);
  }
  panel->GetWindow()
      ->FindElement("SizeA|KernelXTF")
      ->SendEvent(new WUXValueChangedEvent(panel->GetWindow()->FindElement("SizeA|KernelXTF")));
}

// Repeats the value in the red, green and blue bytes: 28 is 0x1C and gives 0x1C1C1C. The value
// must lie in 0 to 255, since a larger one would carry into the next byte.
uint32_t Grey(int v) { return static_cast<uint32_t>(v) * 0x010101u; }

TEST(FilterPanel, TheFilterCommandOpensThePanelWhoseAverageChangesTheShownPixelsAndKernelRules) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    // One bright pixel on black: a 3 x 3 mean spreads it to a block of
    // round(255 / 9) = 28.
    const std::string path = dir.file("dot.zyq");
    // The image is created before the program is started, so the formats are registered here for
    // GDBCreate to find the native one.
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 9, 9, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> pixels(81, 0);
    // Index 40 is row 4, column 4, the exact centre of the 9 x 9 image. The 3 x 3 windows that
    // contain it therefore lie wholly inside the image, and edge handling cannot affect their
    // mean.
    pixels[4 * 9 + 4] = 255;
    const int channel = 1;
    GDBByteChanIO(fp, 1, 0, 0, 9, 9, pixels.data(), 9, 9, 1, &channel);
    // Closing comes before the start, so the program opens a finished file.
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path));
    TYRNMapRGBLayer* layer = programstart::ShownRGBLayer();
    ASSERT_NE(layer, nullptr);
    programstart::Settle();
    const std::set<uint32_t> before = ViewColours();
    // Without this check the later absence of 255 would prove nothing, because the dot might never
    // have been drawn.
    ASSERT_TRUE(before.count(Grey(255))) << "the dot is shown";

    EXPECT_EQ(TYRNRasterToolAvailable("FilterPanel"), 1) << "the Filter... entry is no longer greyed";
    TYRNAction* action = FindAction("FilterPanel");
    ASSERT_NE(action, nullptr);
    // Invoke hands back a value node that the caller has to free. The panel itself is not in that
    // result; it is looked up as a named child of the layer.
    FreeValueNode(action->Invoke(layer, 0, nullptr));
    auto* panel = dynamic_cast<TYRNFilterPanel*>(layer->GetNamedChild("FilterPanel"));
    ASSERT_NE(panel, nullptr) << "the command opened the panel";
    ASSERT_NE(panel->GetWindow(), nullptr);
    EXPECT_EQ(std::string(panel->GetWindow()->GetName()), "FilterW");
    EXPECT_EQ(panel->GetChosenKind(), TYRNFilterPanel::kAverage);

    Press(panel, "ApplyViewB");
    const char* const ports[] = {"RedProcess", "GreenProcess", "BlueProcess"};
    // The greys stay grey only if the three colour ports filter alike. The cast gives null for an
    // empty port as well as for a filter of another kind, so one check covers both.
    for (const char* port : ports) {
      auto* filter = dynamic_cast<TYRNAverageFilter*>(layer->FindPort(port)->GetObject());
      ASSERT_NE(filter, nullptr) << port;
      EXPECT_EQ(filter->GetXSize(), 3);
    }
    const std::set<uint32_t> filtered = ViewColours();
    EXPECT_TRUE(filtered.count(Grey(28))) << "the mean of the dot's windows";
    // Each window around the dot holds the single 255 among nine values, the dot's own window
    // included, so its pixel drops to 28 like its neighbours and full white disappears.
    EXPECT_FALSE(filtered.count(Grey(255))) << "the dot itself is smoothed";
    auto* label = dynamic_cast<WUXLabel*>(panel->GetWindow()->FindElement("ButtonA|ViewTF"));
    ASSERT_NE(label, nullptr);
    EXPECT_NE(std::string(label->GetText()).find("Average Filter"), std::string::npos) << label->GetText();

    Press(panel, "RemoveViewB");
    for (const char* port : ports) EXPECT_EQ(layer->FindPort(port)->GetObject(), nullptr) << port;
    EXPECT_TRUE(ViewColours().count(Grey(255))) << "the view shows the dot again";
    // The kind is asked of the class, not of this panel, and 0 is its answer once no view filter
    // is set.
    EXPECT_EQ(TYRNFilterPanel::GetViewFilterKind(), 0);

    // Sizes: even or empty refused (the size stays), below 3 raised,
    // above the kind's largest lowered.
    struct Size {
      // The rows run in order on one panel and lean on each other. "4" by "3" is refused as a
      // pair, so even the valid 3 is not taken and the 5 by 7 of the first row remains. "1" by
      // "35" is odd in both and is clamped to 3 by 33 instead.
      int kind;
      const char *x, *y;
      int columns, rows;
    } const sizes[] = {{TYRNFilterPanel::kAverage, "5", "7", 5, 7}, {TYRNFilterPanel::kAverage, "4", "3", 5, 7},
                       {TYRNFilterPanel::kAverage, "", "3", 5, 7},  {TYRNFilterPanel::kAverage, "1", "35", 3, 33},
                       {TYRNFilterPanel::kMode, "9", "9", 7, 7},    {TYRNFilterPanel::kGamma, "13", "3", 11, 3},
                       {TYRNFilterPanel::kSobel, "5", "5", 3, 3}};
    for (const Size& s : sizes) {
      SCOPED_TRACE(std::string(s.x) + " by " + s.y);
      // The kind comes before the typing because the upper limit belongs to it: 9 is lowered to 7
      // for kMode, and 5 to 3 for kSobel.
      panel->ChooseKind(s.kind);
      TypeSize(panel, s.x, s.y);
      EXPECT_EQ(panel->GetColumns(), s.columns);
      EXPECT_EQ(panel->GetRows(), s.rows);
      // The field must show the accepted size and not the typed one; after "4" it reads "5" again.
      EXPECT_EQ(std::string(panel->GetWindow()->FindElement("SizeA|KernelXTF")->GetText()), std::to_string(s.columns));
    }
    // Each tab brings back its own last choice.
    panel->ChooseKind(TYRNFilterPanel::kMedian);
    panel->SelectTab(TYRNFilterPanel::kHighPassTab);
    panel->ChooseKind(TYRNFilterPanel::kLaplace2);
    panel->SelectTab(TYRNFilterPanel::kLowPassTab);
    // kLaplace2 was chosen in between, so this holds only if the low pass tab kept its own choice.
    EXPECT_EQ(panel->GetChosenKind(), TYRNFilterPanel::kMedian);
    panel->SelectTab(TYRNFilterPanel::kHighPassTab);
    EXPECT_EQ(panel->GetChosenKind(), TYRNFilterPanel::kLaplace2);
    Press(panel, "CloseB");
    // Closing takes the panel off the layer, so the panel pointer must not be used from here on.
    EXPECT_EQ(layer->GetNamedChild("FilterPanel"), nullptr);
  });
}

TEST(FilterPanel, TheCustomKernelGrowsAboutItsCentreNormalisesResetsAndReadsBackItsFile) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    TYRNMapRGBLayer* layer = programstart::StartOnNewImage(dir, 8, 8, 1);
    ASSERT_NE(layer, nullptr);
    TYRNFilterPanel* panel = OpenFilterPanel(layer);
    ASSERT_NE(panel, nullptr);
    panel->SelectTab(TYRNFilterPanel::kCustomTab);
    const char* const typed[9] = {"1", "2", "1", "2", "4", "2", "1", "2", "1"};
    // The nine values form a symmetric kernel, so swapping the two cell indexes would give the
    // same result. Their sum is 16.
    for (int k = 0; k < 9; ++k) panel->SetCell(k % 3, k / 3, typed[k]);
    panel->SetCell(0, 0, "x1");
    EXPECT_EQ(panel->GetCell(0, 0), "1.00000") << "an invalid entry keeps the old value";
    // Normalising divides by the sum of 16: the centre goes from 4 to 0.25, the edges from 2 to
    // 0.125 and the corners from 1 to 0.0625.
    ASSERT_EQ(panel->Normalize(), 1);
    double sum = 0;
    for (double v : panel->GetKernel()) sum += v;
    EXPECT_DOUBLE_EQ(sum, 1.0);
    EXPECT_EQ(panel->GetCell(1, 1), "0.25000");

    const std::string file = dir.file("kernel.txt");
    ASSERT_EQ(panel->ExportKernel(file.c_str()), 1);
    // A copy is kept because the reset that follows overwrites the panel's kernel; the copy is
    // what the imported values are measured against.
    const std::vector<double> exported = panel->GetKernel();
    panel->ResetKernel();
    // A single 1 in the centre leaves an image unchanged, and its sum is already 1, so normalising
    // has nothing to alter.
    EXPECT_EQ(panel->GetKernel(), (std::vector<double>{0, 0, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(panel->Normalize(), 1) << "the reset kernel normalises to itself";
    EXPECT_EQ(panel->GetKernel(), (std::vector<double>{0, 0, 0, 0, 1, 0, 0, 0, 0}));
    ASSERT_EQ(panel->ImportKernel(file.c_str()), 1);
    ASSERT_EQ(panel->GetKernel().size(), 9u);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(panel->GetKernel()[k], exported[k], 1e-5) << k;

    // Growing keeps the kernel in the middle with a zero border; shrinking
    // takes the middle back.
    panel->ResizeKernel(5, 5);
    EXPECT_EQ(panel->GetKernel()[0], 0.0);
    // Cells are stored row by row. Index 12 is the centre of the 5 x 5 kernel, and index 6 is the
    // former top left corner, moved one row down and one column right by the new border.
    EXPECT_NEAR(panel->GetKernel()[2 * 5 + 2], 0.25, 1e-12);
    EXPECT_NEAR(panel->GetKernel()[1 * 5 + 1], 0.0625, 1e-12);
    panel->ResizeKernel(3, 3);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(panel->GetKernel()[k], exported[k], 1e-5) << k;

    // A zero-sum kernel is refused; a file of two lines gets a third.
    for (int k = 0; k < 9; ++k) panel->SetCell(k % 3, k / 3, k == 4 ? "1" : k == 0 ? "-1" : "0");
    // The cells add up to -1 + 1 = 0, which leaves nothing to divide by, so the call reports 0.
    EXPECT_EQ(panel->Normalize(), 0);
    FILE* fp = std::fopen(file.c_str(), "w");
    std::fputs("1 2 3 4 5\n5 4 3 2 1\n", fp);
    // The file has to be closed before the import, or the text could still sit in the stream's
    // buffer.
    std::fclose(fp);
    ASSERT_EQ(panel->ImportKernel(file.c_str()), 1);
    EXPECT_EQ(panel->GetColumns(), 5);
    EXPECT_EQ(panel->GetRows(), 3);
    // Index 9 is the last number of the second line, and index 10 starts the added row. The zeros
    // therefore go below the two lines that were read, not around them.
    EXPECT_EQ(panel->GetKernel()[5 + 4], 1.0);
    EXPECT_EQ(panel->GetKernel()[10], 0.0);
    fp = std::fopen(file.c_str(), "w");
    std::fputs("1 2\n", fp);
    std::fclose(fp);
    EXPECT_EQ(panel->ImportKernel(file.c_str()), 0) << "an even column count is refused";
    // A failed import leaves the former kernel's five columns in place.
    EXPECT_EQ(panel->GetColumns(), 5);
    panel->Close();
  });
}

// Kept at namespace scope because the opener is a plain function that receives only the job and
// cannot capture the test's path.
std::string gFile;

// Stands in for the save-filter panel: the result goes into a new channel.
void IntoNewChannel(TYRNVornFilter* job) {
  // Input and output name the same file, so the filtered data joins the source as channel 2, which
  // the test reads back.
  TYRNVornFilter::ChannelRecord record;
  record.inputFile = record.outputFile = gFile;
  record.inputChannel = 1;
  record.outputChannel = -1;
  record.description = "Filtered";
  job->Begin({record}, 0);
}

TEST(FilterPanel, ApplyToFileWritesTheFilteredChannelAndClearsTheViewFilter) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    gFile = dir.file("dot.zyq");
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, gFile.c_str(), 9, 9, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> pixels(81, 0);
    pixels[4 * 9 + 4] = 255;
    const int channel = 1;
    GDBByteChanIO(fp, 1, 0, 0, 9, 9, pixels.data(), 9, 9, 1, &channel);
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", gFile));
    TYRNMapRGBLayer* layer = programstart::ShownRGBLayer();
    ASSERT_NE(layer, nullptr);
    // The replacement has to be in place before ApplyFileB is pressed. The former opener is kept
    // and put back once the job is done.
    TYRNSaveFilterOpener former = TYRNSetSaveFilterOpener(IntoNewChannel);
    TYRNFilterPanel* panel = OpenFilterPanel(layer);
    ASSERT_NE(panel, nullptr);
    Press(panel, "ApplyViewB");
    // The view filter must be there first, or its absence after the job would show nothing.
    ASSERT_NE(layer->FindPort("RedProcess")->GetObject(), nullptr);
    Press(panel, "ApplyFileB");
    // The job goes on after the press returns, so events are pumped until it stops running. Settle
    // then lets the layer react to its end before the ports are looked at.
    programstart::PumpUntil([] { return !TYRNVornFilter::IsRunning(); });
    programstart::Settle();
    TYRNSetSaveFilterOpener(former);
    EXPECT_EQ(layer->FindPort("RedProcess")->GetObject(), nullptr) << "the finished job took the view filter away";

    fp = GDBOpen(gFile.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    // Reading into floats would expose a fraction: the exact mean is 28.33, and the comparison
    // with 28 shows that the channel holds the rounded value.
    std::vector<float> got(81);
    const int second = 2;
    GDBRealChanIO(fp, 0, 0, 0, 9, 9, got.data(), 9, 9, 1, &second);
    GDBClose(fp);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x) {
        // Columns and rows 3 to 5 are the positions whose 3 x 3 window reaches the dot at 4,4. The
        // others, the image's border included, must stay 0.
        const bool near = x >= 3 && x <= 5 && y >= 3 && y <= 5;
        EXPECT_EQ(got[y * 9 + x], near ? 28.0f : 0.0f) << x << "," << y;
      }
    panel->Close();
  });
}

}  // namespace

}  // namespace filterpanel_test
