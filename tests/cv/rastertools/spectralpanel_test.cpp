// The spectral plot panel in the program without a screen, opened through
// the viewer's "Spectralplot" command on a hyperspectral cube: the cursor
// spectrum and its values, the palette of sampled spectra, the ranges
// fitted once, the wavelength and range fields, a spectra file that fails
// to load, another file's layer and a one-channel ATCOR image; the table
// of displayed spectra.
#include "cv/rastertools/spectralpanel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/environment.h"
#include "cv/classification/jthsgraph.h"
#include "cv/classification/postclasssetup.h"
#include "cv/classification/spectrasave.h"
#include "cv/classification/tyrnspectrum.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/rastertools/atcorlib.h"
#include "cv/rastertools/atcormetalayer.h"
#include "programstart.h"
#include "spectralfixture.h"
#include "spekra/hyspec.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxtcolorsel.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtfilecombo.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace spectralpanel_test {
namespace {

using namespace spectralfixture;

// The text of each dialog Record was handed, in order. Start empties it, and the other-file case
// empties it again before each round so that it can count the dialogs of that round.
std::vector<std::string> gDialogs;
// What Record returns as the pressed button: the other-file case uses 0 for "No" and 1 for "Yes".
// Set it before the step that raises the dialog, since Record answers at once.
int gAnswer = 1;

// Takes the place of the dialog window: it joins the null-terminated lines with newlines, notes
// the result and answers with gAnswer without waiting for anyone. The lines "a" and "b" become
// "a\nb"; a null array gives an empty text, which still counts as one dialog.
int Record(WUXDisplay*, WUXDialogType, const char*, char** lines, char**, int) {
  std::string text;
  for (char** l = lines; l && *l; ++l) text += std::string(text.empty() ? "" : "\n") + *l;
  gDialogs.push_back(text);
  return gAnswer;
}

// The layer Start put on the map. Over measures its columns and rows on this layer, also after a
// case has made another layer active.
TYRNMapRGBLayer* gCube = nullptr;

// The program started on a larger image, the cube shown over its corner
// and active.
bool Start(TempDir& dir, bool responses = true) {
  // Has to come before the program starts, so that it comes up without a screen.
  unsetenv("DISPLAY");
  gDialogs.clear();
  gAnswer = 1;
  const std::string base = dir.file("base.zyq"), path = dir.file("cube.zyq");
  ALLRegister();
  // 48 x 48 pixels against the cube's 16 x 16, which leaves map around the cube: the cursor can be
  // placed at column 16 or 18 and be off the cube but still on the map.
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, base.c_str(), 3 * kWidth, 3 * kHeight, 3, 1, "BAND");
  if (!fp || !MakeCube(path, responses)) return false;
  GDBClose(fp);
  if (!programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", base)) return false;
  if (!programstart::ShownRGBLayer()) return false;
  // Possible only once the program runs, because ShowCube needs the project's file manager and the
  // viewer's current map and gives null without them.
  gCube = ShowCube(path);
  programstart::Settle();
  // Installed last, so gDialogs holds nothing from the start-up itself and a case may expect an
  // exact number of dialogs.
  WUXSetDialogShower(Record);
  return gCube != nullptr;
}

// The viewer's command, as its menu entry runs it.
TYRNSpectralPanel* Plot() {
  // Null both when the command is not registered and when it opened no panel. The node Invoke
  // returns belongs to the caller and is freed here.
  TYRNAction* action = FindAction("Spectralplot");
  if (!action) return nullptr;
  FreeValueNode(action->Invoke(nullptr, 0, nullptr));
  programstart::Settle();
  return TYRNSpectralPanel::Current();
}

// Sends the control the event a click would. The assertion leaves only this helper, not the
// calling case, so a missing control is reported and the case goes on with its next line.
void Press(TYRNSpectralPanel* panel, const char* name) {
  WUXElement* e = panel->GetControl(name);
  ASSERT_NE(e, nullptr) << name;
  e->SendEvent(new WUXSelectEvent(e));
  programstart::Settle();
}

// What a person types into a field and commits.
void Type(TYRNSpectralPanel* panel, const char* name, const char* text) {
  WUXElement* e = panel->GetControl(name);
  ASSERT_NE(e, nullptr) << name;
  // The text goes in before the event, so whoever handles the change finds the new text in the
  // field.
  e->SetText(text, 0);
  e->SendEvent(new WUXValueChangedEvent(e));
  programstart::Settle();
}

// A missing control and a control without text both read as "", so an expected empty string would
// not show that the control exists.
std::string Text(TYRNSpectralPanel* panel, const char* name) {
  WUXElement* e = panel->GetControl(name);
  return e && e->GetText() ? e->GetText() : "";
}

// Depth first, each child before its own children, and the first match wins. An element that is no
// parent becomes null in the cast and ends that branch through the loop's null check; unnamed
// elements are passed over but still searched.
WUXElement* Descendant(WUXParent* parent, const char* name) {
  for (int i = 0; parent && i < parent->GetChildren().GetCount(); ++i) {
    WUXElement* e = parent->GetChildren()[i];
    if (e->GetName() && !std::strcmp(e->GetName(), name)) return e;
    if (WUXElement* found = Descendant(dynamic_cast<WUXParent*>(e), name)) return found;
  }
  return nullptr;
}

// Column and row count from 0 on the cube and may lie beyond it. The result tells only whether the
// cursor could be placed, not whether a pixel of the cube is under it.
bool Over(double column, double row) {
  const bool placed = CursorOver(gCube, column, row);
  programstart::Settle();
  return placed;
}

}  // namespace

TEST(SpectralPanel, TheCursorSpectrumHoldsEveryBandOfThePixelAndGoesOffTheImage) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ASSERT_TRUE(Start(*dir));
    TYRNSpectralPanel* panel = Plot();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetGraph()->GetXAxisTitle(), "Wavelength (nm)");
    EXPECT_NE(std::string(panel->GetWindow()->GetText()).find("Image Layers: 50)"), std::string::npos)
        << panel->GetWindow()->GetText();
    // The axis starts on the whole cube: band 1 at 400 nm to band 50 at 400 + 49 * 10 = 890 nm.
    // Compared as floats because Centre works in float.
    double lo = 0, hi = 0;
    panel->GetXRange(&lo, &hi);
    EXPECT_FLOAT_EQ(static_cast<float>(lo), Centre(1));
    EXPECT_FLOAT_EQ(static_cast<float>(hi), Centre(kBands));

    ASSERT_TRUE(Over(5, 3));
    TYRNBaseSpectrum* s = panel->GetCurrentSpectrum();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetCount(), kBands);
    // The value is asked for by wavelength, not by band number. At (5, 3) band b holds (44 + 5b) %
    // 251, so band 41 gives 249 and band 42 wraps to 3; a spectrum shifted by one band would fail.
    for (int b = 1; b <= kBands; ++b) EXPECT_DOUBLE_EQ(s->GetValueAt(Centre(b)), Value(b, 5, 3)) << "band " << b;
    EXPECT_STREQ(s->GetSpectrumName(), "Image Sample (5, 3)");
    // A sum of 0 means black, as no component is negative.
    EXPECT_EQ(s->GetColor().GetRed() + s->GetColor().GetGreen() + s->GetColor().GetBlue(), 0);
    EXPECT_EQ(panel->GetGraph()->GetCurrentSpectrum(), s);
    // The graph draws it across the plotted bands.
    auto* hy = dynamic_cast<TYRNHYSpectrum*>(s);
    ASSERT_NE(hy, nullptr);
    EXPECT_GE(panel->GetGraph()->HYSpectrumSegments(hy, 0).size(), 10u);
    EXPECT_EQ(Text(panel, "CurPixelL"), "5");
    EXPECT_EQ(Text(panel, "CurLineL"), "3");

    // Beside the image: no spectrum, the position labels keep their values.
    struct Place {
      // The cube's last column and row are 15, so 16 is the first place outside. The three places
      // leave it by the column alone, by both, and by the row alone.
      double column, row;
    } const beside[] = {{kWidth, 3}, {kWidth + 2.0, kHeight + 1.0}, {4, kHeight}};
    for (const Place& place : beside) {
      SCOPED_TRACE(std::to_string(place.column) + "," + std::to_string(place.row));
      ASSERT_TRUE(Over(place.column, place.row));
      EXPECT_EQ(panel->GetCurrentSpectrum(), nullptr);
      EXPECT_EQ(panel->GetGraph()->GetCurrentSpectrum(), nullptr);
    }
    // The last pixel that was on the cube is still shown after three places beside it.
    EXPECT_EQ(Text(panel, "CurPixelL"), "5");
    panel->Close();
  });
}

TEST(SpectralPanel, WithoutBandResponsesTheAxisCountsBands) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    // Without responses MakeCube writes no ResponseProfile entries, so there are no band centres
    // to label the axis with.
    ASSERT_TRUE(Start(*dir, false));
    TYRNSpectralPanel* panel = Plot();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetGraph()->GetXAxisTitle(), "Band Number");
    panel->Close();
  });
}

// Spectra taken from the image go through the sixteen colours in turn; the
// ranges are fitted once while "Adjust Plot Range To Data" is off, every
// time while it is on, and then none of the range fields can be edited.
TEST(SpectralPanel, SampledSpectraTakeThePaletteAndRangesFitOnceUnlessAdjusted) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ASSERT_TRUE(Start(*dir));
    TYRNSpectralPanel* panel = Plot();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(Over(0, 0));
    // The first spectrum under the cursor sets the range. At (0, 0) band b holds 5b, which never
    // reaches 251, so the fit gives 5 to 250.
    double imageLo = 0, imageHi = 0;
    panel->GetImageRange(&imageLo, &imageHi);
    // Started at the far ends of the 8-bit range, so the first band replaces both.
    int lowest = 255, highest = 0;
    for (int b = 1; b <= kBands; ++b)
      lowest = std::min(lowest, Value(b, 0, 0)), highest = std::max(highest, Value(b, 0, 0));
    EXPECT_EQ(imageLo, lowest);
    EXPECT_EQ(imageHi, highest);

    // One sample more than there are colours, to see the palette start over. The cube has only 16
    // columns, so the seventeenth sample is taken at column 0 again.
    for (int i = 0; i < 17; ++i) {
      ASSERT_TRUE(Over(i % kWidth, 2));
      Press(panel, "ImageB");
    }
    ASSERT_EQ(panel->GetSpectrumCount(), 17);
    // Index 16 has the red of index 0: the palette wrapped after sixteen. The others pick out
    // places along it, including its last entry.
    struct Case {
      int index, r, g, b;
    } const cases[] = {{0, 255, 0, 0}, {5, 0, 255, 255}, {6, 64, 64, 64}, {15, 100, 255, 255}, {16, 255, 0, 0}};
    for (const Case& c : cases) {
      const XOMColor& colour = panel->GetSpectrum(c.index)->GetColor();
      EXPECT_EQ(colour.GetRed(), c.r) << c.index;
      EXPECT_EQ(colour.GetGreen(), c.g) << c.index;
      EXPECT_EQ(colour.GetBlue(), c.b) << c.index;
    }
    // The samples would have moved a refitted range: at column 0 of row 2 band 49 holds (6 + 245)
    // % 251 = 0, below the fitted minimum of 5.
    double after = 0, afterHi = 0;
    panel->GetImageRange(&after, &afterHi);
    EXPECT_EQ(after, imageLo) << "fitted only once";
    EXPECT_EQ(afterHi, imageHi);

    auto* adjust = dynamic_cast<WUXCheckBox*>(panel->GetControl("RangeToDataCB"));
    ASSERT_NE(adjust, nullptr);
    // The box gets its state first and the event after it, so the panel finds it pressed when it
    // handles the event.
    adjust->SetPressed(1, 0);
    Press(panel, "RangeToDataCB");
    panel->GetImageRange(&after, &afterHi);
    int all = 255, allHi = 0;
    for (int i = 0; i < 17; ++i)
      for (int b = 1; b <= kBands; ++b) all = std::min(all, Value(b, i, 2)), allHi = std::max(allHi, Value(b, i, 2));
    // With the option on, the lower end moves from 5 to the 0 of band 49 at column 0. The upper
    // end stays at 250, the largest value a remainder of 251 can have.
    EXPECT_EQ(after, std::min(all, lowest));
    EXPECT_EQ(afterHi, std::max(allHi, highest));
    for (const char* field : {"XAxisMinTF", "XAxisMaxTF", "ImageMinTF", "ImageMaxTF", "LibraryMinTF", "LibraryMaxTF"})
      EXPECT_EQ(panel->GetControl(field)->IsSensitive(), 0) << field;

    Press(panel, "ClearAllB");
    EXPECT_EQ(panel->GetSpectrumCount(), 0);
    // With no spectrum left there is nothing to clear, so the button is greyed as well.
    EXPECT_EQ(panel->GetControl("ClearAllB")->IsSensitive(), 0);
    panel->Close();
  });
}

// The displayed-spectra table lists each spectrum with its number, name,
// swatch and mark; a press on the mark hides the spectrum, the colour
// cell opens a chooser named after the row, an edited name renames it, and
// Clear Spectrum takes only the highlighted rows.
TEST(SpectralPanel, TheDisplayedSpectraTableActsOnItsRows) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ASSERT_TRUE(Start(*dir));
    TYRNSpectralPanel* panel = Plot();
    ASSERT_NE(panel, nullptr);
    YXTTable* table = panel->GetTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetPrintRows(), 0);
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(Over(i, 2));
      Press(panel, "ImageB");
    }
    ASSERT_EQ(table->GetPrintRows(), 3);
    // Row -1 of the table is its heading row; the spectra start at row 0.
    const char* const headings[4] = {"ID", "Name", "Color", "Show"};
    for (int c = 0; c < 4; ++c)
      EXPECT_STREQ(static_cast<const char*>(table->GetCellValue(c, -1, wuxText)), headings[c]);
    // An empty cell answers null, which a std::string must not be built from, so it becomes "".
    auto text = [&](int c, int r) {
      const auto* t = static_cast<const char*>(table->GetCellValue(c, r, wuxText));
      return std::string(t ? t : "");
    };
    // The ID column counts from 1, while table rows and GetSpectrum count from 0: row 0 shows "1".
    // The mark is a draw function set on the cell, not a text.
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(text(0, r), std::to_string(r + 1));
      EXPECT_EQ(text(1, r), panel->GetSpectrum(r)->GetSpectrumName());
      EXPECT_NE(table->GetCellValue(3, r, YXTResCellDrawFunction), nullptr) << "shown";
    }
    EXPECT_EQ(text(1, 1), "Image Sample (1, 2)");

    // The arguments are column, then row. A press on the mark switches visibility and also selects
    // the row, so the selected index becomes 1 and the label, counting from 1, shows "2"; a second
    // press shows the spectrum again.
    panel->TablePress(3, 1);
    EXPECT_EQ(panel->GetSpectrum(1)->IsVisible(), 0);
    EXPECT_EQ(table->GetCellValue(3, 1, YXTResCellDrawFunction), nullptr);
    EXPECT_EQ(panel->GetSelectedIndex(), 1);
    EXPECT_EQ(Text(panel, "CurSpectrumL"), "2");
    panel->TablePress(3, 1);
    EXPECT_EQ(panel->GetSpectrum(1)->IsVisible(), 1);

    // Does by hand what an edit in the cell would: the new text is stored in the table, then the
    // event names the changed cell as column 1, row 0, one cell wide and high. The panel reads the
    // name back from there.
    table->SetCellValues(1, 0, wuxText, "Grass", wuxEnd);
    auto* edit = new YXTCellChangeEvent(table);
    edit->rect.Set(1, 0, 1, 1);
    table->SendEvent(edit);
    programstart::Settle();
    EXPECT_STREQ(panel->GetSpectrum(0)->GetSpectrumName(), "Grass");

    panel->TablePress(2, 0);
    programstart::Settle();
    // The chooser's name is the row counted from 0 and the spectrum's present name, so it is found
    // only if the renaming above took effect.
    auto* chooser = dynamic_cast<YXTColorPanel*>(Descendant(WUXDisplay::GetDefaultDisplay(), "0 Grass"));
    ASSERT_NE(chooser, nullptr);
    const XOMColorEx chosen(10, 20, 30);
    chooser->SetColorRef(&chosen);
    chooser->SendEvent(new WUXValueChangedEvent(chooser));
    programstart::Settle();
    const XOMColor& colour = panel->GetSpectrum(0)->GetColor();
    // Packs the three components into one number so one comparison covers them; each stays below
    // 256, so no two colours share a number.
    EXPECT_EQ(colour.GetRed() * 65536 + colour.GetGreen() * 256 + colour.GetBlue(), 10 * 65536 + 20 * 256 + 30);
    // The table keeps the colour as the cell's user data; it has to follow the spectrum, or the
    // swatch would go on showing the old one.
    const auto* swatch = static_cast<const XOMColor*>(table->GetCellValue(2, 0, YXTResCellUserData));
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->GetGreen(), 20);

    // The plain press highlights row 0 alone, and the one with Control adds row 2. Only the middle
    // spectrum is left, and its ID falls from 2 to 1 because the rows are numbered anew.
    panel->TablePress(0, 0);
    panel->TablePress(1, 2, WUXModControl);
    Press(panel, "ClearSpecB");
    ASSERT_EQ(panel->GetSpectrumCount(), 1);
    EXPECT_STREQ(panel->GetSpectrum(0)->GetSpectrumName(), "Image Sample (1, 2)");
    EXPECT_EQ(table->GetPrintRows(), 1);
    EXPECT_EQ(text(0, 0), "1");
    Press(panel, "ClearAllB");
    EXPECT_EQ(table->GetPrintRows(), 0);
    panel->Close();
  });
}

// The last wavelength must stay below the highest one; an accepted value
// narrows the bands sampled. A range field takes only a value on the right
// side of its partner; a right press in the graph reads nothing out.
TEST(SpectralPanel, WavelengthAndRangeFieldsRefuseValuesOutsideTheirBounds) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ASSERT_TRUE(Start(*dir));
    TYRNSpectralPanel* panel = Plot();
    ASSERT_NE(panel, nullptr);
    // The rows run in order on one panel and build on each other: the 700 accepted in the third
    // still bounds the last two. A refused value puts the old limit back with three decimals,
    // while an accepted one stays as typed.
    struct Case {
      const char* field;
      const char* typed;
      const char* shown;
      // The size of the panel's channel list, which is empty until a limit has been accepted. Then
      // 400 to 700 nm gives 300 / 10 + 1 = 31 bands, and from 600.5 the first centre inside is
      // 610, leaving 10.
      size_t bands;
    } const cases[] = {
        {"LastWaveTF", "890", "890.000", 0},     // the highest itself
        {"LastWaveTF", "395 nm", "890.000", 0},  // below the first
        {"LastWaveTF", "700", "700", 31},        // 400 ... 700
        {"FirstWaveTF", "380", "400.000", 31},   // below the lowest
        {"FirstWaveTF", "600.5", "600.5", 10},   // 610 ... 700
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.field) + " " + c.typed);
      Type(panel, c.field, c.typed);
      EXPECT_EQ(Text(panel, c.field), c.shown);
      EXPECT_EQ(panel->GetChannels().size(), c.bands);
    }
    ASSERT_TRUE(Over(4, 4));
    ASSERT_NE(panel->GetCurrentSpectrum(), nullptr);
    // The limits reach the spectrum under the cursor too: 10 values instead of the cube's 50.
    EXPECT_EQ(panel->GetCurrentSpectrum()->GetCount(), 10);

    double lo = 0, hi = 0;
    panel->GetXRange(&lo, &hi);
    // A minimum 5 above the present maximum would turn the axis round; the old minimum has to
    // stay.
    Type(panel, "XAxisMinTF", std::to_string(hi + 5).c_str());
    double lo2 = 0, hi2 = 0;
    panel->GetXRange(&lo2, &hi2);
    EXPECT_EQ(lo2, lo) << "above the maximum";
    Type(panel, "XAxisMinTF", "500");
    panel->GetXRange(&lo2, &hi2);
    EXPECT_EQ(lo2, 500);
    EXPECT_EQ(Text(panel, "XAxisMinTF"), "500");

    // The arguments are the button and a place in the graph. The right press has to come first:
    // the label is still blank then, and the left press below fills it.
    panel->GraphPress(3, 100, 100);
    EXPECT_EQ(Text(panel, "SpectChannelL"), "          ");
    panel->GraphPress(1, 200, 150);
    EXPECT_NE(Text(panel, "SpectChannelL"), "          ");
    panel->GraphRelease();
    panel->Close();
  });
}

// Hide Controls leaves the graph alone in the window; Show Controls brings
// the areas back.
TEST(SpectralPanel, HideControlsLeavesTheGraphAlone) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ASSERT_TRUE(Start(*dir));
    TYRNSpectralPanel* panel = Plot();
    ASSERT_NE(panel, nullptr);
    Press(panel, "HideControlsB");
    for (const char* area : {"SpectralA", "ImageA", "OptionsA", "PlotRangeA", "ReportA"})
      EXPECT_EQ(panel->GetControl(area)->IsVisible(), 0) << area;
    // The same button does both, so its caption changes while its control name stays; the second
    // press below finds it under the old name.
    EXPECT_EQ(Text(panel, "HideControlsB"), "Show Controls");
    // The window shrinks to exactly the graph's size, so no empty strip is left where the areas
    // were.
    EXPECT_EQ(panel->GetWindow()->GetClientXSize(), panel->GetGraph()->GetXSize());
    EXPECT_EQ(panel->GetWindow()->GetClientYSize(), panel->GetGraph()->GetYSize());
    Press(panel, "HideControlsB");
    for (const char* area : {"SpectralA", "ImageA", "OptionsA", "PlotRangeA", "ReportA"})
      EXPECT_EQ(panel->GetControl(area)->IsVisible(), 1) << area;
    EXPECT_GT(panel->GetWindow()->GetClientYSize(), panel->GetGraph()->GetYSize());
    panel->Close();
  });
}

// "Save Spectra" of the plot into a .spl library: the file holds a zero
// header, the wavelength record in micrometres and the spectrum, and reads
// back as one spectrum of the plot's values.
TEST(SpectralPanel, SavedSpectraFormABinarySpectralLibrary) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ASSERT_TRUE(Start(*dir));
    TYRNSpectralPanel* panel = Plot();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(Over(5, 3));
    Press(panel, "ImageB");
    ASSERT_EQ(panel->GetSpectrumCount(), 1);
    TYRNBaseSpectrum* spectrum = panel->GetSpectrum(0);
    // Copied from the plot before saving, as the measure for what is read back from the file.
    std::vector<double> values(static_cast<size_t>(spectrum->GetCount()));
    spectrum->GetValues(values.data());
    const std::string name = spectrum->GetSpectrumName() ? spectrum->GetSpectrumName() : "";
    Press(panel, "SaveSpecB");
    ROISaveSpecPanel* save = ROISaveSpecPanel::Current();
    ASSERT_NE(save, nullptr);
    const std::string library = dir->file("plot.spl");
    // Turned off so that the save writes only the library and leaves the image alone; the case of
    // the regions leaves it on.
    auto* regions = dynamic_cast<WUXCheckBox*>(Descendant(save->GetWindow(), "SaveROICheckBox"));
    ASSERT_NE(regions, nullptr);
    regions->SetPressed(0, 0);
    save->GetFileSelector()->SetText(library.c_str(), 0);
    WUXElement* button = Descendant(save->GetWindow(), "SaveB");
    ASSERT_NE(button, nullptr);
    button->SendEvent(new WUXSelectEvent(button));
    programstart::Settle();

    const std::string bytes = ReadFile(library);
    // The file consists of records of 1536 bytes, and the header, the wavelengths and one spectrum
    // need at least three of them.
    ASSERT_GE(bytes.size(), 3u * 1536);
    ASSERT_EQ(bytes.size() % 1536, 0u);
    EXPECT_EQ(bytes.substr(0, 1536), std::string(1536, '\0'));
    // Puts four bytes together with the highest first, whatever the machine's own order: 00 00 00
    // 32 in hexadecimal gives 50, the cube's band count.
    auto word = [&](size_t at) {
      uint32_t v = 0;
      for (int k = 0; k < 4; ++k) v = v << 8 | static_cast<uint8_t>(bytes[at + k]);
      return v;
    };
    // The same four bytes taken as a float. The bits are copied with memcpy, since reading the
    // integer through a float pointer is not allowed in C++.
    auto real = [&](size_t at) {
      const uint32_t v = word(at);
      float f;
      std::memcpy(&f, &v, 4);
      return f;
    };
    // Both offsets count from the second record, at 1536: the number of bands at its byte 80, the
    // first wavelength at its byte 512. 400 nm is stored as 0.4 micrometres.
    EXPECT_EQ(word(1536 + 80), static_cast<uint32_t>(kBands));
    EXPECT_NEAR(real(1536 + 512), Centre(1) / 1000.0f, 1e-6);

    FILE* fp = GDBOpen(library.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    GDBLayer_t* layer = GDBGetLayer(fp, 1);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(GDBGetNumShapes(layer), 1);
    const GDBShape* shape = GDBGetShapeRef(layer, 1);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(std::string(shape->pasRecord[GDBGetFieldIndex(layer, "Target")].s), name);
    // The first, a middle and the last band. Fields are named after the wavelength in nm, so band
    // 25 at 640 nm is "m640_000", and its value is compared with index 24 of the plot's values.
    // The index is asserted before it is used on the record.
    for (int b : {1, 25, kBands}) {
      const int field = GDBGetFieldIndex(layer, ("m" + std::to_string(static_cast<int>(Centre(b))) + "_000").c_str());
      ASSERT_GE(field, 0) << b;
      EXPECT_NEAR(shape->pasRecord[field].f, values[static_cast<size_t>(b - 1)], 1e-4) << b;
    }
    GDBClose(fp);
    panel->Close();
  });
}

// A spectra file that does not open leaves no name behind: choosing the
// same name once the file exists reads it, and its spectrum is saved with
// the file's own schema.
TEST(SpectralPanel, AFailedSpectraFileIsTriedAgainUnderTheSameName) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ASSERT_TRUE(Start(*dir));
    TYRNSpectralPanel* panel = Plot();
    ASSERT_NE(panel, nullptr);
    const std::string library = dir->file("minerals.shp");
    // Nothing has been written at this path yet, so loading must fail and leave no library name,
    // spectrum or save schema.
    panel->FromSpectraFile(library.c_str(), {0, -1});
    EXPECT_EQ(panel->GetLibraryName(), nullptr);
    EXPECT_EQ(panel->GetSpectrumCount(), 0);
    EXPECT_EQ(panel->GetSaveSchema(0), nullptr);

    VectorRegister();
    std::vector<HYBandResp> resp;
    // Two box-shaped bands at 450 and 550 nm. The sensor below only points into this vector, so it
    // must be filled first and must not grow afterwards.
    for (float w : {450.0f, 550.0f}) resp.push_back({HY_RT_BOX, w, 0, 0, 10.0f, 0, 0, nullptr});
    HYSensor sensor{};
    sensor.nNumBands = 2;
    sensor.pBandResp = resp.data();
    const int bands[2] = {0, 1};
    HYSTSchema* schema = HYSTSchemaFromProfile(&sensor, bands, 2, 1);
    GDBLayer_t* layer = HYCreateSpectraLayer(schema);
    auto* s = new TYRNHYSpectrum(schema);
    s->GetSpec()->pMeas->ve[0] = 0.25;
    s->GetSpec()->pMeas->ve[1] = 0.5;
    // Both bands are marked for plotting.
    s->GetSpec()->peBandQual[0] = s->GetSpec()->peBandQual[1] = HY_BQ_PLOT;
    s->SetSpectrumName("Alunite");
    ASSERT_EQ(s->AddToLayer(layer, schema), 0);
    // AddToLayer and HYWriteSpectraLayer answer 0 on success. The layer's file, the schema and the
    // spectrum are released once the library is written, so the panel reads it from disk.
    ASSERT_EQ(HYWriteSpectraLayer(library.c_str(), layer, 65), 0);
    GDBClose(GDBLayer2fp(layer));
    HYFreeSTSchema(schema);
    s->DestroyNow();

    panel->FromSpectraFile(library.c_str(), {0, -1});
    ASSERT_NE(panel->GetLibraryName(), nullptr);
    ASSERT_EQ(panel->GetSpectrumCount(), 1);
    EXPECT_STREQ(panel->GetSpectrum(0)->GetSpectrumName(), "Alunite");
    // Two measurement fields show that this schema came from the library; one made from the cube
    // would have 50.
    const HYSTSchema* saved = panel->GetSaveSchema(0);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->nNumMeasFlds, 2);
    // Shown already: choosing it again adds nothing.
    panel->FromSpectraFile(library.c_str(), {0, -1});
    EXPECT_EQ(panel->GetSpectrumCount(), 1);
    panel->Close();
  });
}

// Another file's layer made active asks first; "No" keeps the panel as it
// was, "Yes" binds the new file and drops the spectra.
TEST(SpectralPanel, AnotherFilesLayerAsksBeforeTheSpectraGo) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ASSERT_TRUE(Start(*dir));
    TYRNSpectralPanel* panel = Plot();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(Over(3, 3));
    Press(panel, "ImageB");
    ASSERT_EQ(panel->GetSpectrumCount(), 1);
    TYRNFile* first = panel->GetFile();

    const std::string other = dir->file("other.zyq");
    // Five bands against the first cube's 50, so the layer count in the window title tells which
    // file the panel is bound to.
    ASSERT_TRUE(MakeCube(other, true, 5));
    FMFileManager* files = GetProjectFileManager();
    auto* image =
        static_cast<TYRNRasterLayer*>(files->GetTYRNFile(files->OpenFile(other.c_str(), "r"))->GetLayerRef(2, 1));
    ASSERT_NE(image, nullptr);
    // Put on the map without ShowCube, which would make it active at once; here that must wait
    // until the answer for the dialog is set.
    auto* layer = new TYRNMapRGBLayer(image, nullptr, nullptr, -1);
    TYRNMap* map = ViewerCurrentMap();
    map->AddLayerToArea(layer, map->GetCurrentArea(), 1);
    // "No" comes first because it changes nothing: the one spectrum and the first file are still
    // there for the "Yes" round.
    struct Case {
      int answer;
      int spectra;
      bool sameFile;
    } const cases[] = {{0, 1, true}, {1, 0, false}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.answer ? "Yes" : "No");
      gDialogs.clear();
      gAnswer = c.answer;
      // Taking the active object away first makes the next call a change in the second round too,
      // when the layer is active already. Clearing it asks nothing, as the count of one dialog
      // shows.
      ViewerProject()->SetActiveObject(nullptr);
      programstart::Settle();
      ViewerProject()->SetActiveObject(layer);
      programstart::Settle();
      ASSERT_EQ(gDialogs.size(), 1u);
      EXPECT_EQ(gDialogs[0], " Image has changed.Do you wish to discard the existing spectra?");
      EXPECT_EQ(panel->GetSpectrumCount(), c.spectra);
      EXPECT_EQ(panel->GetFile() == first, c.sameFile);
    }
    EXPECT_NE(std::string(panel->GetWindow()->GetText()).find("Image Layers: 5)"), std::string::npos);
    // The panel that was open took on the new file; no second one replaced it.
    EXPECT_EQ(TYRNSpectralPanel::Current(), panel);
    panel->Close();
  });
}

// "Save Spectra..." writes the shown spectra into a library file of the
// format its name asks for, and their windows into bitmap segments of the
// image named after them; a name of another extension is refused.
TEST(SpectralPanel, SaveSpectraWritesTheLibraryAndTheRegions) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ASSERT_TRUE(Start(*dir));
    TYRNSpectralPanel* panel = Plot();
    ASSERT_NE(panel, nullptr);
    for (int x : {2, 7}) {
      ASSERT_TRUE(Over(x, 4));
      Press(panel, "ImageB");
    }
    ASSERT_EQ(panel->GetSpectrumCount(), 2);
    Press(panel, "SaveSpecB");
    ROISaveSpecPanel* save = ROISaveSpecPanel::Current();
    ASSERT_NE(save, nullptr);
    // Saving the regions is switched on when the panel opens, and this case leaves it so.
    EXPECT_EQ(save->GetSaveROIs()->GetPressed(), 1);
    // An extension no library format has: the field is emptied as soon as the change is committed,
    // before anything is saved.
    save->GetFileSelector()->SetText("name.dat", 0);
    save->GetFileSelector()->SendEvent(new WUXValueChangedEvent(save->GetFileSelector()));
    EXPECT_STREQ(save->GetFileSelector()->GetText(), "");
    // The extension in capitals is accepted as well.
    const std::string library = dir->file("minerals.TXT");
    save->GetFileSelector()->SetText(library.c_str(), 0);
    save->GetFileSelector()->SendEvent(new WUXValueChangedEvent(save->GetFileSelector()));
    save->GetSpectraChoice()->SetSelection(1, 0, 0);
    WUXElement* saveButton = Descendant(save->GetWindow(), "SaveB");
    ASSERT_NE(saveButton, nullptr);
    saveButton->SendEvent(new WUXSelectEvent(saveButton));
    programstart::Settle();

    FILE* fp = GDBOpen(library.c_str(), "r");
    ASSERT_NE(fp, nullptr) << library;
    GDBLayer_t* layer = GDBGetLayer(fp, 1);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(GDBGetNumShapes(layer), 2);
    // Only the leading fields are compared; the loop also stops at the layer's own field count, so
    // a short layer fails the comparison instead of being read past its end.
    std::vector<std::string> fields;
    for (int i = 0; i < 5 && i < GDBGetNumFields(layer); ++i) fields.push_back(GDBGetFieldName(layer, i));
    EXPECT_EQ(fields, (std::vector<std::string>{"Target", "Quantity", "Source_File", "ROI_File", "ROI"}));
    GDBClose(fp);

    // The windows went into the image as bitmaps named after the spectra.
    // Read through a handle of its own: the viewer's was opened before.
    FILE* image = OpenFileForUpdate(panel->GetFile()->GetFilename());
    ASSERT_NE(image, nullptr);
    std::vector<std::string> names;
    // Walks the bitmap segments, type 101: 0 starts the search, each number found is where the
    // next search goes on from, and a result that is not positive ends it.
    for (int segment = GDBSegNext(image, 101, 0); segment > 0; segment = GDBSegNext(image, 101, segment)) {
      // One character longer than a description and zeroed, so the text is terminated even when
      // the description fills its whole width.
      char text[GDB_DESCRIPTION_SIZE + 1] = {};
      GDBSegDescIO(image, 0, 101, segment, text);
      names.push_back(text);
    }
    GDBClose(image);
    // Comparing whole vectors also fixes the number and order of the bitmaps: one for each
    // spectrum, in the order they were taken.
    EXPECT_EQ(names, (std::vector<std::string>{"Image Sample (2, 4)", "Image Sample (7, 4)"}));
    panel->Close();
  });
}

// An ATCOR image of one channel has nothing to plot: the warning and no
// panel.
TEST(SpectralPanel, AnAtcorMetaLayerOfOneChannelOnlyWarns) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ASSERT_TRUE(Start(*dir));
    const std::string single = dir->file("single.zyq");
    ASSERT_TRUE(MakeCube(single, true, 1));
    FILE* fp = GDBOpen(single.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    auto* meta = new TYRNAtcorMetaLayer(ViewerCurrentMap()->GetCurrentArea(), "ATCOR");
    meta->SetInputFile(fp2TYRNFile(fp));
    // Called directly with the meta layer, since the "Spectralplot" command in Plot is invoked
    // without any layer.
    OpenSpectralPanel(meta);
    programstart::Settle();
    ASSERT_EQ(gDialogs.size(), 1u);
    EXPECT_EQ(gDialogs[0], "File must have at least 1 image layer.");
    EXPECT_EQ(TYRNSpectralPanel::Current(), nullptr);
    // The meta layer lets go of the file before the handle is closed, so it never refers to a
    // closed one.
    meta->SetInputFile(nullptr);
    GDBClose(fp);
  });
}

// With the correction library bound to the ATCOR meta layer a sample is
// the library's spectrum of the region's band means (the stand-in halves
// them and answers at 400, 410, ... nm).
TEST(SpectralPanel, AnAtcorMetaLayersSampleComesFromTheCorrectionLibrary) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ASSERT_TRUE(Start(*dir));
    const std::string cube = dir->file("three.zyq");
    ASSERT_TRUE(MakeCube(cube, true, 3));
    TYRNMapRGBLayer* shown = ShowCube(cube);
    ASSERT_NE(shown, nullptr);
    shown->SetName("RGB Slot");
    FILE* fp = GDBOpen(cube.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    // The stand-in in an installation of its own.
    const std::string home = dir->file("atcorhome");
    mkdir(home.c_str(), 0755);
    mkdir((home + "/exe").c_str(), 0755);
    WriteFile(home + "/exe/" + AtcorLib::LibraryFile(), ReadFile(ZYQ_TEST_HAZEFIX));
    // The home is switched only while AtcorLib is built, which is when it loads the library. The
    // old path is kept first and put back straight after, so the rest of the program goes on with
    // its own installation.
    const std::string before = IMPMunge("$ZYQHOME");
    IMPSetZYQHome(home.c_str());
    auto* lib = new AtcorLib();
    IMPSetZYQHome(before.c_str());
    ASSERT_EQ(lib->IsLoaded(), 1) << lib->GetLoadError();
    // The record must state the same number of bands as the three-band cube made above.
    lib->GetRecord()->inputBandCount = 3;
    lib->GetRecord()->mode = 1;
    auto* meta = new TYRNAtcorMetaLayer(ViewerCurrentMap()->GetCurrentArea(), "ATCOR");
    meta->SetInputFile(fp2TYRNFile(fp));
    meta->SetAtcorLib(lib);
    OpenSpectralPanel(meta);
    programstart::Settle();
    TYRNSpectralPanel* panel = TYRNSpectralPanel::Current();
    ASSERT_NE(panel, nullptr);
    TYRNBaseSpectrum* s = panel->NewSpectrumFromImage(2, 4, 1, 0);
    ASSERT_NE(s, nullptr);
    // The type shows which way the sample went: through the library, not straight from the image's
    // bands.
    auto* corrected = dynamic_cast<AtcorSpectrum*>(s);
    ASSERT_NE(corrected, nullptr);
    EXPECT_STREQ(corrected->GetSpectrumName(), "Image Sample (2, 4)");
    ASSERT_EQ(corrected->GetCount(), 3);
    std::vector<float> w(3);
    std::vector<double> v(3);
    corrected->GetWavelengths(w.data());
    corrected->GetValues(v.data());
    // Band 1 at (2, 4) holds 14 + 12 + 5 = 31 and must come back as 15.5. Halves of such small
    // whole numbers are exact in a double, so the comparison needs no tolerance.
    for (int b = 1; b <= 3; ++b) {
      EXPECT_FLOAT_EQ(w[static_cast<size_t>(b - 1)], 400.0f + 10.0f * static_cast<float>(b - 1));
      EXPECT_DOUBLE_EQ(v[static_cast<size_t>(b - 1)], 0.5 * Value(b, 2, 4)) << "band " << b;
    }
    // NewSpectrumFromImage hands the spectrum to its caller, so it is destroyed here and not by
    // the panel. The panel then closes and settles before the file under the meta layer is taken
    // away.
    s->DestroyNow();
    panel->Close();
    programstart::Settle();
    meta->SetInputFile(nullptr);
    GDBClose(fp);
  });
}

}  // namespace spectralpanel_test
