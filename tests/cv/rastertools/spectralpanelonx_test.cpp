// The spectral plot as a person meets it on an X server: the viewer's
// "Spectralplot" command opens its window, and a click on the image
// redraws the black cursor spectrum in the graph, whose values are GDAL's
// of the same pixel in every band of an ENVI copy of the cube; the spectrum
// kept from the image shows in the table, where a click hides it; a right
// press in the graph opens its menu, whose Background Color opens the
// colour panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cv/classification/jthsgraph.h"
#include "cv/classification/tyrnspectrum.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/rastertools/spectralpanel.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "screenmenus.h"
#include "screenperson.h"
#include "spectralfixture.h"
#include "spekra/hyroi.h"
#include "testsupport.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxttable.h"

namespace spectralpanelonx_test {
namespace {

using namespace spectralfixture;
using screenperson::OnProgramOr;
using screenperson::Person;

// The cube's values as an ENVI file that GDAL reads; its header's path.
std::string MakeEnviCube(const std::string& raw) {
  // Bytes go out band by band, then line by line, then sample by sample, which is what "interleave
  // = bsq" in the header promises. Changing the loop order without the header would make GDAL read
  // other pixels. Each value becomes one byte, so Value must stay within 0 to 255 to survive the
  // cast.
  std::string bytes;
  for (int c = 1; c <= kBands; ++c)
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) bytes += static_cast<char>(Value(c, x, y));
  WriteFile(raw, bytes);
  std::string wavelengths, fwhm;
  // Both lists need exactly one entry per band. The separator goes before every entry but the
  // first, so three bands give an fwhm of "10, 10, 10".
  for (int c = 1; c <= kBands; ++c) {
    wavelengths += (c > 1 ? ", " : "") + std::to_string(static_cast<int>(Centre(c)));
    fwhm += c > 1 ? ", 10" : "10";
  }
  std::ostringstream header;
  // The sizes come from the same constants as the loops above, and "data type = 1" is ENVI's
  // unsigned byte, matching the one byte written per value.
  header << "ENVI\nsamples = " << kWidth << "\nlines = " << kHeight << "\nbands = " << kBands
         << "\nheader offset = 0\nfile type = ENVI Standard\ndata type = 1\ninterleave = bsq\nbyte order = 0\n"
         << "wavelength units = Nanometers\nwavelength = {" << wavelengths << "}\nfwhm = {" << fwhm << "}\n";
  // The header sits beside the data file under the same name plus ".hdr", where GDAL looks for it
  // when it is given the data file, as OracleValues does.
  WriteFile(raw + ".hdr", header.str());
  return raw + ".hdr";
}

// GDAL's value of every band at the pixel.
std::vector<int> OracleValues(const std::string& raw, int x, int y) {
  // The tool takes the pixel as column and line counted from 0 and prints one value for each band,
  // in band order, so index 0 of the result is band 1.
  std::istringstream out(
      CommandOutput("gdallocationinfo -valonly " + ShellWord(raw) + " " + std::to_string(x) + " " + std::to_string(y)));
  std::vector<int> values;
  // Reading stops at the first thing that is not an integer. A failed command therefore gives a
  // short or empty list, which the caller catches by comparing the size with kBands.
  for (int v = 0; out >> v;) values.push_back(v);
  return values;
}

// Set by the test once the cube is shown; OnScreen needs it to place a cube pixel on the paper, so
// no click position can be worked out before then.
TYRNMapRGBLayer* gCube = nullptr;

// Where the cube's pixel centre shows on the screen.
bool OnScreen(double column, double row, NWPoint* at) {
  // The pixel goes through four systems: cube pixel to paper, paper to view raster, raster to
  // whole client pixels, client to screen. The caller's point is written only after the last step
  // succeeds, so on false it keeps its old value.
  return OnProgramOr(
      [&] {
        TYRNWUXView* view = ViewerWindow() ? ViewerWindow()->GetView() : nullptr;
        double px = 0, py = 0, vx = 0, vy = 0;
        if (!view || !view->GetPixmap() || !PaperOfPixel(gCube, column, row, &px, &py)) return false;
        view->MapToRaster(px, py, &vx, &vy);
        NWPoint p{static_cast<int>(vx), static_cast<int>(vy)};
        if (!NWClientToScreen(static_cast<NWHWND>(view->GetPixmap()->GetNTVElement()), &p)) return false;
        *at = p;
        return true;
      },
      false);
}

// A width of zero stands for "not found", since both functions below return an untouched Rect on
// failure and the test checks the width before using it.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The result holds only until the window moves, so measure again after each move. Without a panel,
// or when the graph cannot be placed on the screen, all four numbers are zero.
Rect GraphOnScreen() {
  Rect r;
  OnProgramOr(
      [&] {
        TYRNSpectralPanel* panel = TYRNSpectralPanel::Current();
        WUXPixmap* graph = panel ? panel->GetGraph()->GetPixmap() : nullptr;
        NWPoint p{0, 0};
        if (!graph || !screenperson::ElementOnScreen(graph, 0, 0, &p)) return false;
        r = {p.x, p.y, graph->GetXSize(), graph->GetYSize()};
        return true;
      },
      false);
  return r;
}

// Where a cell of the displayed-spectra table shows on the screen.
Rect CellOnScreen(int column, int row) {
  // The cell's rectangle is relative to the table's pixmap, so its corner serves as the offset
  // within that element. Call this only while the panel is open and the row exists.
  Rect r;
  OnProgramOr(
      [&] {
        YXTTable* table = TYRNSpectralPanel::Current()->GetTable();
        XOMRect cell;
        NWPoint p{0, 0};
        if (!table || !table->GetCellRect(column, row, &cell) ||
            !screenperson::ElementOnScreen(table->GetPixmap(), cell.x, cell.y, &p))
          return false;
        r = {p.x, p.y, cell.width, cell.height};
        return true;
      },
      false);
  return r;
}

// The place of the panel's cursor spectrum, or (-1, -1) without one.
std::pair<int, int> CursorSpectrumAt() {
  // The place is read from the offset of the spectrum's region, so a click on cube pixel column 5,
  // row 3 should give (5, 3). No real pixel has negative offsets, so (-1, -1) cannot be mistaken
  // for one.
  return OnProgramOr(
      [] {
        TYRNSpectralPanel* panel = TYRNSpectralPanel::Current();
        TYRNBaseSpectrum* s = panel ? panel->GetCurrentSpectrum() : nullptr;
        HYROI* roi = s ? s->GetROI() : nullptr;
        return roi ? std::make_pair(static_cast<int>(roi->nXOff), static_cast<int>(roi->nYOff))
                   : std::make_pair(-1, -1);
      },
      std::make_pair(-1, -1));
}

// Only exact black counts; a dark grey from smoothed edges does not. Pixels are compared as
// 0xRRGGBB, as the red and blue checks in the test also do.
size_t BlackPixels(const std::vector<uint32_t>& pixels) {
  size_t n = 0;
  for (uint32_t p : pixels) n += p == 0;
  return n;
}

}  // namespace

TEST(SpectralPanelOnX, AClickOnTheImageDrawsTheCursorSpectrumWithGDALsValues) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  if (CommandOutput("command -v gdallocationinfo").empty()) GTEST_SKIP() << "gdallocationinfo (gdal-bin) is missing";
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ALLRegister();
    const std::string base = dir->file("base.zyq");
    // The base image must exist and be closed before the program starts, because its path is
    // handed to the start call. It is three times the cube's width and height.
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, base.c_str(), 3 * kWidth, 3 * kHeight, 3, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBClose(fp);
    const std::string raw = dir->file("cube");
    ASSERT_FALSE(MakeEnviCube(raw).empty());
    ASSERT_TRUE(programstart::StartLikeTheProgram(*dir, "DefaultEnhancement: 1\n", base));
    ASSERT_TRUE(programstart::UntilViewerShown());
    const std::string cube = dir->file("cube.zyq");
    ASSERT_TRUE(MakeCube(cube, true));
    gCube = ShowCube(cube);
    ASSERT_NE(gCube, nullptr);
    programstart::Settle();
    TYRNAction* action = FindAction("Spectralplot");
    ASSERT_NE(action, nullptr);
    // The action takes no arguments here, and the value it returns belongs to the caller, hence
    // the free.
    FreeValueNode(action->Invoke(nullptr, 0, nullptr));
    // This must be the same pixel as the first click below. Asking before any clicking means a
    // failing tool stops the test early.
    const std::vector<int> oracle = OracleValues(raw, 5, 3);
    ASSERT_EQ(oracle.size(), static_cast<size_t>(kBands));

    // Inside this lambda, steps that touch the program's panel or viewer go through OnProgram or
    // OnProgramOr, while clicks and pixel reads go through the person. New steps should keep to
    // that split.
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(Person::WaitUntil(
          [&] {
            for (const auto& w : p.Windows())
              if (w.title.rfind("Spectra Plotting  (File: ", 0) == 0) return true;
            return false;
          },
          std::chrono::seconds(20)));
      EXPECT_EQ(OnProgramOr([] { return std::string(TYRNSpectralPanel::Current()->GetGraph()->GetXAxisTitle()); },
                            std::string()),
                "Wavelength (nm)");
      // Out of the viewer's way, as a person drags it.
      screenperson::OnProgram([] { TYRNSpectralPanel::Current()->GetWindow()->Move(1280 - 600, 0); });
      // The condition is never true, so this is a plain pause of 800 ms, letting the move and
      // redraw finish before the graph is measured and its pixels are taken.
      Person::WaitUntil([] { return false; }, std::chrono::milliseconds(800));
      const Rect graph = GraphOnScreen();
      ASSERT_GT(graph.w, 0);
      // Black already in the graph is part of this picture, which is why the later check asks for
      // more black than before rather than for some. The window must stay put until the second
      // picture, as both use the same rectangle.
      const std::vector<uint32_t> before = p.Pixels(graph.x, graph.y, graph.w, graph.h);

      NWPoint at{};
      ASSERT_TRUE(OnScreen(5, 3, &at));
      p.Click(at.x, at.y);
      // The viewer came forward with the click; the person brings the plot back.
      screenperson::OnProgram([] { TYRNSpectralPanel::Current()->GetWindow()->ZOrderPromote(0); });
      ASSERT_TRUE(
          Person::WaitUntil([] { return CursorSpectrumAt() == std::make_pair(5, 3); }, std::chrono::seconds(10)))
          << CursorSpectrumAt().first << "," << CursorSpectrumAt().second << " clicked at " << at.x << "," << at.y
          << " cursor "
          << OnProgramOr(
                 [] {
                   double x = 0, y = 0;
                   GetTKVApp()->GetCursorPosition(&x, &y);
                   return std::to_string(x) + " " + std::to_string(y);
                 },
                 std::string());
      // Declared outside the wait so that the failure message can report the last picture taken.
      std::vector<uint32_t> after;
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            after = p.Pixels(graph.x, graph.y, graph.w, graph.h);
            return after != before && BlackPixels(after) > BlackPixels(before);
          },
          std::chrono::seconds(10)))
          << "the black spectrum is drawn: " << BlackPixels(before) << " " << BlackPixels(after) << " "
          << (after != before) << " at " << graph.x << "," << graph.y << " " << graph.w << "x" << graph.h;
      // Each value is looked up by the band's centre wavelength, not by its number, so this also
      // checks the wavelength axis. Without a spectrum the list stays empty and the size check
      // fails.
      const std::vector<double> values = OnProgramOr(
          [] {
            std::vector<double> v;
            TYRNBaseSpectrum* s = TYRNSpectralPanel::Current()->GetCurrentSpectrum();
            for (int b = 1; s && b <= kBands; ++b) v.push_back(s->GetValueAt(Centre(b)));
            return v;
          },
          std::vector<double>());
      ASSERT_EQ(values.size(), oracle.size());
      for (size_t b = 0; b < oracle.size(); ++b) EXPECT_EQ(values[b], oracle[b]) << "band " << b + 1;

      // Another pixel: the spectrum follows.
      ASSERT_TRUE(OnScreen(9, 12, &at));
      p.Click(at.x, at.y);
      EXPECT_TRUE(
          Person::WaitUntil([] { return CursorSpectrumAt() == std::make_pair(9, 12); }, std::chrono::seconds(10)));

      // From Image keeps that spectrum: its row shows a red swatch and a
      // blue mark, and a click on the mark hides it.
      // The whole window on the screen now, as a person drags it.
      screenperson::OnProgram([] {
        WUXWindow* w = TYRNSpectralPanel::Current()->GetWindow();
        w->ZOrderPromote(0);
        // This lines the window's right edge up with x = 1280: a width of 900 puts the left edge
        // at 380. A window wider than 1280 starts at 0 instead of off the screen. The graph
        // rectangle measured earlier no longer applies.
        w->Move(std::max(0, 1280 - w->GetXSize()), 0);
      });
      Person::WaitUntil([] { return false; }, std::chrono::milliseconds(800));
      NWPoint button{};
      ASSERT_TRUE(OnProgramOr(
          [&] {
            WUXElement* e = TYRNSpectralPanel::Current()->GetControl("ImageB");
            return screenperson::ElementOnScreen(e, e->GetXSize() / 2, e->GetYSize() / 2, &button);
          },
          false));
      p.Click(button.x, button.y);
      ASSERT_TRUE(Person::WaitUntil(
          [] { return OnProgramOr([] { return TYRNSpectralPanel::Current()->GetSpectrumCount(); }, 0) == 1; },
          std::chrono::seconds(10)));
      // Row 0 is the spectrum just kept, so the cells are measured only after the count has
      // reached 1.
      const Rect swatch = CellOnScreen(2, 0), mark = CellOnScreen(3, 0);
      ASSERT_GT(swatch.w, 4);
      auto count = [&](const Rect& r, uint32_t colour) {
        const std::vector<uint32_t> pixels = p.Pixels(r.x, r.y, r.w, r.h);
        return static_cast<size_t>(std::count(pixels.begin(), pixels.end(), colour));
      };
      EXPECT_TRUE(
          Person::WaitUntil([&] { return count(swatch, 0xFF0000) * 2 > static_cast<size_t>(swatch.w * swatch.h); },
                            std::chrono::seconds(10)))
          << "the swatch is the spectrum's red";
      EXPECT_TRUE(Person::WaitUntil([&] { return count(mark, 0x0000FF) > 10; }, std::chrono::seconds(10)))
          << "the mark is drawn";
      p.Click(mark.x + mark.w / 2, mark.y + mark.h / 2);
      EXPECT_TRUE(Person::WaitUntil([&] { return count(mark, 0x0000FF) == 0; }, std::chrono::seconds(10)))
          << "the mark is gone";
      // The fallback is 1, the opposite of what is expected, so a failed call cannot pass for a
      // hidden spectrum.
      EXPECT_EQ(OnProgramOr([] { return TYRNSpectralPanel::Current()->GetSpectrum(0)->IsVisible(); }, 1), 0);

      // A right press in the graph opens its menu; Background Color opens
      // the colour panel.
      const std::vector<screenperson::Shown> shownBefore = p.Windows();
      // Measured afresh because the window was moved after the first measurement. Button 3 in the
      // click below is the right button on X.
      const Rect plotted = GraphOnScreen();
      p.Click(plotted.x + plotted.w / 2, plotted.y + plotted.h / 2, 3);
      ASSERT_TRUE(screenmenus::WaitForMenuDepth(1)) << "the graph's menu opened";
      // Passed as a function, so the menu is looked up from the current panel each time it is
      // needed rather than held as a pointer.
      auto graphMenu = [] {
        return static_cast<const WUXParent*>(TYRNSpectralPanel::Current()->GetGraph()->GetPopupMenu());
      };
      const std::vector<std::string> entries = OnProgramOr(
          [&] {
            std::vector<screenmenus::Entry> listed;
            screenmenus::ListEntries(graphMenu(), {}, &listed);
            std::vector<std::string> texts;
            for (const auto& e : listed) texts.push_back(e.Joined());
            return texts;
          },
          std::vector<std::string>());
      EXPECT_EQ(entries, (std::vector<std::string>{"Zoom In", "Zoom Out", "Show All", "Background Color"}));
      ASSERT_TRUE(screenmenus::Choose(p, graphMenu, {"Background Color"}));
      EXPECT_EQ(screenmenus::NewWindowTitle(p, shownBefore), "Select Background Color");
      screenmenus::TakeDown(p, shownBefore);
      screenperson::OnProgram([] { TYRNSpectralPanel::Current()->Close(); });
    });
  });
}

}  // namespace spectralpanelonx_test
