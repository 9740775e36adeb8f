/*
 * Opens the georeferencing panel on real files in a scratch folder, presses its buttons, and reads
 * the files back to see what was written. UtmFile makes the input and closes it, the panel loads
 * it into an editor and a georef, and Accept writes to the output path, which may be the same data
 * file or a text file. Events are dispatched after a panel is created and after a button is
 * pressed, before the outcome is checked. The panels share one window name, so a test closes each
 * before it opens the next.
 */
#include "gearkit/geoeditpanel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "gearkit/geoedit.h"
#include "gearkit/geoeditdialog.h"
#include "gearkit/legacygeoref.h"
#include "legacyfixture.h"
#include "testsupport.h"
#include "wux/window.h"

namespace geoeditpanel_test {

namespace {

// A native 512 by 512 file of UTM zone 11 north, 30 m pixels.
std::string UtmFile(const TempDir& dir) {
  // The file formats have to be registered before a file can be created or opened.
  ALLRegister();
  const std::string path = dir.file("scene.zyq");
  FILE* made = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 512, 512, 1, 1, "BAND");
  if (!made) return "";
  // The georef call takes writable pointers for both directions, so the values sit in variables.
  // The second argument is 1 to write and 0 to read.
  char geosys[20] = "UTM    11 S D000";
  double ulx = 500000, pw = 30, uly = 4000000, ph = -30;
  GDBGeorefIO(made, 1, geosys, &ulx, &pw, &uly, &ph);
  // Closed before the path is handed out, so that the panel opens a finished file.
  GDBClose(made);
  return path;
}

// The zero defaults are what ReadBack returns when the file does not open, and they fail the
// comparisons in the tests.
struct FileGeoref {
  std::string geosys;
  double ulx = 0, pw = 0, uly = 0, ph = 0;
};

FileGeoref ReadBack(const std::string& path) {
  FileGeoref g;
  FILE* fp = GDBOpen(path.c_str(), "r");
  if (!fp) return g;
  char geosys[32] = {};
  GDBGeorefIO(fp, 0, geosys, &g.ulx, &g.pw, &g.uly, &g.ph);
  g.geosys = geosys;
  GDBClose(fp);
  return g;
}

// A file that does not exist gives no lines, so the count check also covers an output that was
// never written.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Null if the panel is closed or has no such element; the read-only test uses this to show that
// buttons are absent.
WUXElement* InPanel(const char* name) {
  return WUGetPrimaryDisplay()->FindElement((std::string("GCNGeoEditPanelW|") + name).c_str());
}

double Number(const WUXElement* field) {
  double value = 0;
  DecodeOneCoordinate(4, field->GetText(), 1, &value);
  return value;
}

}  // namespace

// The panel shows a data file's corners, and Accept writes a typed corner
// into the file.
TEST_F(LegacyTest, GeoEditPanelEditsADataFile) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    TempDir dir;
    const std::string path = UtmFile(dir);
    ASSERT_FALSE(path.empty());
    // Input and output are the same path here, so Accept updates the file in place. The final -1,
    // -1 passes no size of the caller's own.
    GCNGeoEditPanel* panel = CreateGeoEditPanel(path.c_str(), path.c_str(), 0, 0, -1, -1);
    WUDispatchEvents(0);
    ASSERT_NE(panel->GetWindow(), nullptr);
    EXPECT_STREQ(panel->GetWindow()->GetText(), "Edit Georeferencing");
    GeoEdit_t* e = panel->GetEditor();
    EXPECT_EQ(e->width, 512);
    EXPECT_DOUBLE_EQ(Number(e->ulxField), 500000);
    EXPECT_DOUBLE_EQ(Number(e->ulyField), 4000000);
    EXPECT_DOUBLE_EQ(Number(e->lrxField), 515360);
    EXPECT_DOUBLE_EQ(Number(e->lryField), 3984640);
    // The typed edge gives (520480 - 500000) / 512 = 40 for the pixel width, the value expected in
    // the file below.
    e->lrxField->SetText("520480", 1);
    ASSERT_NE(InPanel("AcceptB"), nullptr);
    InPanel("AcceptB")->SendEvent(new WUXSelectEvent);
    WUDispatchEvents(0);
    const FileGeoref written = ReadBack(path);
    // Only the system and the zone are compared, not the row and earth model columns.
    EXPECT_EQ(written.geosys.substr(0, 9), "UTM    11");
    EXPECT_DOUBLE_EQ(written.ulx, 500000);
    EXPECT_DOUBLE_EQ(written.pw, 40);
    EXPECT_DOUBLE_EQ(written.uly, 4000000);
    EXPECT_DOUBLE_EQ(written.ph, -30);
  });
}

// Read-only: Close and Help only, and the file stays as it was.
TEST_F(LegacyTest, GeoEditPanelReadOnlyWritesNothing) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    TempDir dir;
    const std::string path = UtmFile(dir);
    GCNGeoEditPanel* panel = CreateGeoEditPanel(path.c_str(), path.c_str(), kGeoEditReadOnly, 0, -1, -1);
    WUDispatchEvents(0);
    EXPECT_EQ(InPanel("AcceptB"), nullptr);
    EXPECT_EQ(InPanel("CancelB"), nullptr);
    // Asserted, not just expected, because the button is used below; a null pointer would end the
    // process.
    ASSERT_NE(InPanel("CloseB"), nullptr);
    EXPECT_NE(InPanel("HelpB"), nullptr);
    EXPECT_FALSE(panel->GetEditor()->lrxField->IsSensitive());
    InPanel("CloseB")->SendEvent(new WUXSelectEvent);
    WUDispatchEvents(0);
    // Close has to destroy the window, not just hide it.
    EXPECT_EQ(WUGetPrimaryDisplay()->FindElement("GCNGeoEditPanelW"), nullptr);
    EXPECT_DOUBLE_EQ(ReadBack(path).pw, 30);
  });
}

// An output that is no data file gets the two text lines, which read back
// to the same size and georeferencing; a size line of one token leaves the
// size.
TEST_F(LegacyTest, GeoEditPanelTextFileRoundTrips) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    TempDir dir;
    const std::string path = UtmFile(dir), text = dir.file("georef.txt");
    // The georef comes from the data file while the output names a file that does not exist yet,
    // which selects the text form.
    CreateGeoEditPanel(path.c_str(), text.c_str(), 0, 0, -1, -1);
    WUDispatchEvents(0);
    InPanel("AcceptB")->SendEvent(new WUXSelectEvent);
    WUDispatchEvents(0);
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "DBSize: 512 512");
    // Only the start of the line is fixed. The numbers after the string are checked by loading the
    // file again below.
    EXPECT_EQ(lines[1].rfind("Georef: \"UTM    11 S D000\"", 0), 0u) << lines[1];

    // No output path is needed, as this panel is only read and then cancelled.
    GCNGeoEditPanel* again = CreateGeoEditPanel(text.c_str(), nullptr, 0, 0, -1, -1);
    WUDispatchEvents(0);
    EXPECT_EQ(again->GetEditor()->width, 512);
    Georef_t* g = again->GetGeoref();
    EXPECT_EQ(std::string(g->units), "UTM    11 S D000");
    EXPECT_DOUBLE_EQ(g->transform[Georef_t::X0], 500000);
    EXPECT_DOUBLE_EQ(g->transform[Georef_t::A], 30);
    EXPECT_DOUBLE_EQ(g->transform[Georef_t::Y0], 4000000);
    EXPECT_DOUBLE_EQ(g->transform[Georef_t::E], -30);
    // This panel must be gone before the third is opened, or InPanel could find its buttons
    // instead.
    InPanel("CancelB")->SendEvent(new WUXSelectEvent);
    WUDispatchEvents(0);

    {
      // The block ends the stream's life, so the text is on disk before the panel reads it.
      std::ofstream out(text);
      out << "DBSize: 300\n" << lines[1] << "\n";
    }
    GCNGeoEditPanel* third = CreateGeoEditPanel(text.c_str(), nullptr, 0, 0, 200, 100);
    WUDispatchEvents(0);
    // The lone 300 is not taken even as a width: the size stays the 200 by 100 given by the
    // caller.
    EXPECT_EQ(third->GetEditor()->width, 200);
    EXPECT_EQ(third->GetEditor()->height, 100);
    InPanel("CancelB")->SendEvent(new WUXSelectEvent);
    WUDispatchEvents(0);
  });
}

}  // namespace geoeditpanel_test
