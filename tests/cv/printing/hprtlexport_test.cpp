// The plotter format on the started program's sample map: the warning
// without the plotting program, the parameters and the three dithered
// bitmaps it is handed (against a bitmap export of the same map), the
// landscape turn, and the panel's paper rules and estimate.
#include "cv/printing/hprtlexport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/prmfile.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewwindow.h"
#include "dialoglog.h"
#include "gearkit/gdidevice.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"

namespace hprtlexport_test {

namespace {

const std::string kSample = std::string(ZYQ_TEST_SHARE) + "/sample/sample.zyq";

TYRNViewWindow* Viewer() {
  TYRNProject* project = GetTKVApp() ? GetTKVApp()->GetProject(0) : nullptr;
  return project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
}

// The values the plotting program was handed, read from the copy it made.
std::string Handed(const std::string& copy, const char* key) {
  IMPOpen(0);
  IMPSetEnv("ZYQ_PRMPRM", copy.c_str());
  char value[65] = "";
  if (IMPGetChar(key, value, 64) != 0) value[0] = 0;
  IMPOpen(0);
  IMPSetEnv("ZYQ_PRMPRM", "CENTRIX.PRM");
  return value;
}
std::vector<int> HandedNumbers(const std::string& copy, const char* key) {
  IMPOpen(0);
  IMPSetEnv("ZYQ_PRMPRM", copy.c_str());
  int values[16] = {};
  const int count = IMPGetNumeric(key, "I", values, 16);
  IMPOpen(0);
  IMPSetEnv("ZYQ_PRMPRM", "CENTRIX.PRM");
  return count > 0 ? std::vector<int>(values, values + count) : std::vector<int>{};
}

struct Bitmaps {
  int width = 0, height = 0;
  std::vector<std::vector<uint8_t>> planes;
  bool Ink(int plane, int x, int y) const {
    const int64_t k = int64_t{y} * width + x;
    return (planes[plane][k >> 3] & (0x80 >> (k & 7))) != 0;
  }
};

Bitmaps ReadBitmaps(const std::string& file) {
  Bitmaps b;
  FILE* fp = IDBOpen(file.c_str(), "r");
  if (!fp) return b;
  int channels = 0;
  GDBSizeInfo(fp, &b.width, &b.height, &channels);
  for (int s = IDBSegNext(fp, 101, 0); s > 0; s = IDBSegNext(fp, 101, s)) {
    b.planes.emplace_back((int64_t{b.width} * b.height + 7) / 8);
    IDBBitmapIO(fp, 0, s, 0, 0, b.width, b.height, b.planes.back().data(), b.width, b.height);
  }
  IDBClose(fp);
  return b;
}

}  // namespace

TEST(HPRTLExport, TheMapHandedToThePlotterAsThreeDitheredBitmaps) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    setenv("ZYQMASTER", dir.path().c_str(), 1);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", kSample));
    ASSERT_TRUE(programstart::PumpUntil([] { return Viewer() && Viewer()->GetMap() && Viewer()->GetArea(); }));
    TYRNViewWindow* window = Viewer();
    WUXSetDialogShower(DialogLog::Show);
    // The parameter file keeps 64 characters of a name: the plot goes to
    // the working directory.
    const std::string plot = "plot.rtl";

    auto* format = new TKVExportHPRTL(window->GetWorkingArea(), window);
    format->GetDPIField()->SetText("36", 0);
    format->GetDitheringMenu()->SetSelection(0, 0, 0);  // ordered

    // Without the plotting program the export says so and renders nothing.
    DialogLog::texts.clear();
    EXPECT_EQ(format->Export(plot.c_str()), 0);
    EXPECT_EQ(DialogLog::texts, std::vector<std::string>{"An error occured while printing\nExecutable not found"});
    EXPECT_FALSE(DKCheck("PRM.PRM"));

    // A stand-in plotter that keeps the parameter file it was handed.
    IMPMkDirectory(dir.file("exe").c_str());
    WriteFile(dir.file("exe/HPRTL.EXE"), "#!/bin/sh\ncp \"$ZYQ_PRMPRM\" handed.prm\n");
    chmod(dir.file("exe/HPRTL.EXE").c_str(), 0755);
    DebugON();  // tracing keeps the raster for the comparison
    format->GetPrinterMenu()->SetSelection(5, 0, 0);
    DialogLog::texts.clear();
    EXPECT_EQ(format->Export(plot.c_str()), 1);
    EXPECT_TRUE(DialogLog::texts.empty());
    const std::string handed = dir.file("handed.prm");
    ASSERT_TRUE(DKCheck(handed.c_str()));
    // The parameter file made for the plotter goes; the program's own is
    // in force again.
    EXPECT_FALSE(DKCheck("PRM.PRM"));
    EXPECT_STREQ(IMPGetEnv("ZYQ_PRMPRM"), "CENTRIX.PRM");
    const struct {
      const char* key;
      std::string value;
    } texts[] = {{"OVERLAP;", "NO"},      {"PRINTDEV;", plot},  {"PLOTFILE;", plot},
                 {"PAPERSIZ;", "LETTER"}, {"MAPDEVIC;", "C36"}, {"HPRTLOPT;", "NOVAJET"}};
    for (const auto& t : texts) EXPECT_EQ(Handed(handed, t.key), t.value) << t.key;
    EXPECT_EQ(HandedNumbers(handed, "MAPSEG;"), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(HandedNumbers(handed, "SECTIONS;"), std::vector<int>{0});

    // The bits are the ordered dither of the map as a bitmap export draws
    // it at the same resolution.
    const std::string raster = Handed(handed, "MAPFILE;");
    const Bitmaps bits = ReadBitmaps(raster);
    ASSERT_EQ(bits.planes.size(), 3u);
    auto* bitmap = new TKVExportBITMAP(window->GetWorkingArea(), window);
    bitmap->SetWholePaper(1);
    bitmap->GetDPIField()->SetText("36", 0);
    const std::string drawn = dir.file("drawn.bmp");
    ASSERT_EQ(bitmap->Export(drawn.c_str()), 1);
    delete bitmap;
    // One line of hexadecimal bytes a band, the last three lines.
    std::string out = GdalPython(dir, "d = gdal.Open(" + ShellWord(drawn) +
                                          ")\nfor b in (1, 2, 3): print(d.GetRasterBand(b).ReadRaster().hex())\n");
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(out.substr(at, end - at));
    ASSERT_GE(lines.size(), 3u) << out;
    std::string rgb(lines[lines.size() - 3].size() / 2 * 3, '\0');
    for (int c = 0; c < 3; ++c) {
      const std::string& band = lines[lines.size() - 3 + c];
      for (size_t i = 0; i + 1 < band.size() && (i / 2) * 3 + c < rgb.size(); i += 2)
        rgb[(i / 2) * 3 + c] = static_cast<char>(std::stoi(band.substr(i, 2), nullptr, 16));
    }
    ASSERT_EQ(rgb.size(), size_t(bits.width) * bits.height * 3);
    int64_t differ = 0, inked = 0;
    for (int y = 0; y < bits.height; ++y)
      for (int x = 0; x < bits.width; ++x)
        for (int c = 0; c < 3; ++c) {
          const int value = static_cast<uint8_t>(rgb[(size_t(y) * bits.width + x) * 3 + c]);
          const bool ink = !(4 * GDIBayer[y % 8][x % 8] < value);
          differ += ink != bits.Ink(c, x, y);
          inked += ink;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(inked, 0);

    // Landscape: the plotter gets the bitmaps turned clockwise.
    format->GetOrientationMenu()->SetSelection(1, 0, 0);
    ASSERT_EQ(format->Export(plot.c_str()), 1);
    const Bitmaps turned = ReadBitmaps(Handed(handed, "MAPFILE;"));
    ASSERT_EQ(turned.planes.size(), 3u);
    EXPECT_EQ(turned.width, bits.height);
    EXPECT_EQ(turned.height, bits.width);
    differ = 0;
    for (int y = 0; y < bits.height; ++y)
      for (int x = 0; x < bits.width; ++x) differ += bits.Ink(1, x, y) != turned.Ink(1, bits.height - 1 - y, x);
    EXPECT_EQ(differ, 0);

    // Black and white hands one bitmap; a roll of custom paper its width.
    format->GetOrientationMenu()->SetSelection(0, 0, 0);
    format->GetColourMenu()->SetSelection(1, 0, 0);
    format->GetPaperMenu()->SetSelection(11, 1, 0);  // custom
    EXPECT_TRUE(format->GetWidthField()->IsSensitive());
    format->GetRollBox()->SetPressed(1, 1);
    format->ToggleRoll();  // the box's click, which an unshown box does not send
    EXPECT_FALSE(format->GetHeightField()->IsSensitive());
    format->GetUnitsMenu()->SetText("Millimeters", 1);
    format->GetWidthField()->SetText("914.4", 1);
    ASSERT_EQ(format->Export(plot.c_str()), 1);
    EXPECT_EQ(HandedNumbers(handed, "MAPSEG;"), std::vector<int>{2});
    EXPECT_EQ(Handed(handed, "PAPERSIZ;"), "914.4mm");
    EXPECT_EQ(Handed(handed, "MAPDEVIC;"), "B36");
    DebugOFF();

    // A printed paper fixes the sizes; an A0 map at 300 dpi needs 50 Mb,
    // twice that turned.
    format->GetPaperMenu()->SetSelection(2, 1, 0);
    EXPECT_FALSE(format->GetWidthField()->IsSensitive());
    EXPECT_FALSE(format->GetRollBox()->IsSensitive());
    EXPECT_EQ(format->PaperSizeValue(), "A0");
    window->GetMap()->SetPaperSize(0, 0, 841, 1189);
    format->GetDPIField()->SetText("300", 0);
    const TKVRasterParams_t* p = format->GetRasterParameters();
    EXPECT_EQ(p->pixels, 9936);
    EXPECT_EQ(p->rows, 14048);
    format->GetOrientationMenu()->SetSelection(0, 0, 0);
    format->UpdateEstimate();
    EXPECT_STREQ(format->GetEstimateLabel()->GetText(), " 50.0 Mb");
    format->GetOrientationMenu()->SetSelection(1, 1, 0);
    EXPECT_STREQ(format->GetEstimateLabel()->GetText(), " 99.9 Mb");
    delete format;
  });
}

}  // namespace hprtlexport_test
