/*
 * Drives the georeferencing editor the way a user does, by typing into fields, setting menus and
 * pressing dialog buttons, and compares the resulting Georef_t with the text on screen. The editor
 * writes straight into the Georef_t it was created with, so a test can look at both after each
 * action. Tests on LegacyTest run their body in a fresh process and call StartLayer before they
 * make a window, a georef and then an editor. They delete the editor before the georef it works
 * on. Choice dialogs are reached by name through the primary display, not through the editor's own
 * members.
 */
#include "gearkit/geoedit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/low/stringlist.h"
#include "base/proj/angles.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "gearkit/geoeditdialog.h"
#include "gearkit/legacygeoref.h"
#include "legacyfixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"

namespace geoedit_test {

namespace {

// The user's typing into a field, which says so.
void Type(WUXElement* field, const char* text) { field->SetText(text, 1); }

// The decoder's own result is ignored; value starts at 0 so that the return is defined even if the
// decoder writes nothing.
double Number(const WUXElement* field) {
  double value = 0;
  DecodeOneCoordinate(4, field->GetText(), 1, &value);
  return value;
}

// Reads a corner in its degree form. The hemisphere has to come back as a sign, because the tests
// compare with signed degrees: easting 500000 in zone 11 is the central meridian, -117.
double Degrees(const WUXElement* field) {
  double value = 0;
  DMSToDec(field->GetText(), &value);
  return value;
}

// A north-up UTM raster of 512 by 512 pixels of 30 m.
Georef_t* UtmGeoref() {
  Georef_t* g = CreateGeoref();
  SetGeorefUnits(g, "UTM    11 S D000", nullptr);
  // The numbers go in as X0, A, Y0, E, so the right edge is 500000 + 512 * 30 = 515360 and the
  // bottom edge 4000000 - 512 * 30 = 3984640. E is negative because rows run southwards.
  GeorefSetTransform(g, 500000, 30, 4000000, -30, 0, 0, 1);
  return g;
}

// Long/lat of UTM zone 11 north on WGS 84 by the GDAL library.
bool OracleLongLat(double x, double y, double* lon, double* lat) {
  char command[512];
  // The traditional axis order makes EPSG 4326 give longitude first; GDAL 3 otherwise gives
  // latitude first, and p[0] and p[1] would change places. The doubled percent signs reach Python
  // as single ones. Error output is dropped, so a missing module shows only as missing numbers.
  std::snprintf(
      command, sizeof command,
      "/usr/bin/python3 -c \"from osgeo import osr; a=osr.SpatialReference(); a.ImportFromEPSG(32611); "
      "b=osr.SpatialReference(); b.ImportFromEPSG(4326); "
      "b.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER); "
      "p=osr.CoordinateTransformation(a,b).TransformPoint(%.6f,%.6f); print('%%.12f %%.12f' %% (p[0],p[1]))\" "
      "2>/dev/null",
      x, y);
  FILE* pipe = popen(command, "r");
  // This catches only a failure to start the shell. Without Python or its GDAL module the pipe
  // still opens, and the count of numbers scanned below tells the failure.
  if (!pipe) return false;
  const int read = std::fscanf(pipe, "%lf %lf", lon, lat);
  pclose(pipe);
  return read == 2;
}

WUXWindow* TestWindow() { return new WUXWindow(WUGetPrimaryDisplay(), "GETestW", wuxTitle, "Test", wuxEnd); }

}  // namespace

// The corners read back the raster's; a typed lower-right X changes only
// the pixel width and drops a rotation; pixel, metre and foot relabel the
// same numbers; halving the size doubles the pixel size.
TEST_F(LegacyTest, GeoEditCornersAndSizeKeepTheOtherCorner) {
  // The layer is started once per process, so the whole body runs in a process of its own.
  IN_FRESH_PROCESS([] {
    StartLayer();
    WUXWindow* window = TestWindow();
    Georef_t* g = UtmGeoref();
    GeoEdit_t* e = CreateGeoEdit(512, 512, g, window, kGeoEditRotation);
    ASSERT_NE(e->ulxField, nullptr);
    EXPECT_DOUBLE_EQ(Number(e->ulxField), 500000);
    EXPECT_DOUBLE_EQ(Number(e->ulyField), 4000000);
    EXPECT_DOUBLE_EQ(Number(e->lrxField), 515360);
    EXPECT_DOUBLE_EQ(Number(e->lryField), 3984640);
    EXPECT_STREQ(e->ulxLabel->GetText(), "E");
    EXPECT_STREQ(e->ulyLabel->GetText(), "N");
    EXPECT_STREQ(e->systemMenu->GetText(), "UTM");
    EXPECT_STREQ(e->pixelSizeXValue->GetText(), "30 meters");
    EXPECT_DOUBLE_EQ(e->region.x, 500000);
    EXPECT_DOUBLE_EQ(e->region.y, 4000000);
    // The region starts at the upper-left corner and its height carries the sign of the row step:
    // 512 * -30 = -15360.
    EXPECT_DOUBLE_EQ(e->region.height, -15360);

    // The upper-left corner stays, so the new pixel width is (520480 - 500000) / 512 = 40, and the
    // Y terms are not touched.
    Type(e->lrxField, "520480");
    EXPECT_DOUBLE_EQ(g->transform[Georef_t::X0], 500000);
    EXPECT_DOUBLE_EQ(g->transform[Georef_t::A], 40);
    EXPECT_DOUBLE_EQ(g->transform[Georef_t::Y0], 4000000);
    EXPECT_DOUBLE_EQ(g->transform[Georef_t::E], -30);
    EXPECT_DOUBLE_EQ(Number(e->lrxField), 520480);

    // A turned raster: the edit keeps the corners of its extent and drops
    // the turn.
    g->SetRotation(0.1, 256, 256);
    EXPECT_NE(g->transform[Georef_t::B], 0);
    // The extent is taken before the typing, since the edit overwrites the transform it is
    // computed from.
    double minX, minY, maxX, maxY;
    DataRectToGeorefBounds(g, 512, 512, &minX, &minY, &maxX, &maxY);
    // The transform was changed behind the editor's back, so the editor has to take it in before
    // the next field is typed.
    UpdateGeoEdit(e);
    Type(e->lrxField, "521000");
    EXPECT_EQ(g->transform[Georef_t::B], 0);
    EXPECT_EQ(g->transform[Georef_t::D], 0);
    EXPECT_DOUBLE_EQ(g->transform[Georef_t::X0], minX);
    // The top edge is maxY, as Y falls with the row number; for the same reason E below is minY -
    // maxY over 512, a negative step.
    EXPECT_DOUBLE_EQ(g->transform[Georef_t::Y0], maxY);
    EXPECT_DOUBLE_EQ(g->transform[Georef_t::A], (521000 - minX) / 512);
    EXPECT_DOUBLE_EQ(g->transform[Georef_t::E], (minY - maxY) / 512);
    // Back to the unrotated state with 40 m pixels, whose right edge is 500000 + 512 * 40 =
    // 520480. The checks below count on that number.
    GeorefSetTransform(g, 500000, 40, 4000000, -30, 0, 0, 1);
    UpdateGeoEdit(e);

    // An empty corner field reads as 0.
    Type(e->ulxField, "");
    EXPECT_DOUBLE_EQ(g->transform[Georef_t::X0], 0);
    // Moving the left edge to 0 leaves the right edge alone, so the pixel width stretches to
    // 520480 / 512 for a moment. Typing 500000 again brings it back to 40.
    EXPECT_DOUBLE_EQ(Number(e->lrxField), 520480);
    Type(e->ulxField, "500000");

    // The corners are held and the pixels grow: 20480 / 256 = 80 across and -15360 / 256 = -60
    // down.
    SetGeoEditImageSize(e, 256, 256);
    EXPECT_DOUBLE_EQ(g->transform[Georef_t::A], 80);
    EXPECT_DOUBLE_EQ(g->transform[Georef_t::E], -60);
    EXPECT_DOUBLE_EQ(Number(e->ulxField), 500000);
    EXPECT_DOUBLE_EQ(Number(e->lrxField), 520480);
    EXPECT_EQ(e->width, 256);

    // Metre and foot keep the numbers; only the string changes.
    for (const char* item : {"Meter", "Foot", "Pixel"}) {
      // The second argument of 1 marks the text as the user's choice, as in Type, so the menu acts
      // on it. Pixel comes last because the checks after the loop need the georef left in that
      // system.
      e->systemMenu->SetText(item, 1);
      EXPECT_DOUBLE_EQ(g->transform[Georef_t::X0], 500000) << item;
      EXPECT_DOUBLE_EQ(g->transform[Georef_t::A], 80) << item;
    }
    EXPECT_EQ(g->kind, 5);
    // In the pixel system the corner field shows no text, although the transform still holds
    // 500000.
    EXPECT_STREQ(e->ulxField->GetText(), "");
    // A pixel georef of pixel size 1 keeps its size.
    GeorefSetTransform(g, 0, 1, 0, 1, 0, 0, 1);
    // With unit pixels the call is ignored altogether: the width stays 256 instead of 100, and A
    // stays 1 instead of becoming 256 / 100 = 2.56.
    SetGeoEditImageSize(e, 100, 100);
    EXPECT_EQ(e->width, 256);
    EXPECT_DOUBLE_EQ(g->transform[Georef_t::A], 1);

    // The editor goes first because it still refers to both the georef and the window.
    delete e;
    delete g;
    window->DestroyNow();
  });
}

// The geographic form and the switch to Long/Lat both give the corners as
// the projection library gives them, to 1e-6 degree.
TEST_F(LegacyTest, GeoEditLongLatCornersMatchTheProjectionLibrary) {
  double ulLon, ulLat, lrLon, lrLat;
  // The library is asked here and not in the child process, since the skip has to return from the
  // test body itself. The lambda then takes the four numbers by copy.
  if (!OracleLongLat(500000, 4000000, &ulLon, &ulLat) || !OracleLongLat(515360, 3984640, &lrLon, &lrLat))
    GTEST_SKIP() << "python3-gdal is not installed";
  IN_FRESH_PROCESS([=] {
    StartLayer();
    WUXWindow* window = TestWindow();
    Georef_t* g = UtmGeoref();
    GeoEdit_t* e = CreateGeoEdit(512, 512, g, window, 0);
    // This changes how the corners are shown, not the georef: returning to Geocoded below has to
    // give the 500000 it started with.
    e->cornersMenu->SetText("Geographic", 1);
    EXPECT_EQ(e->geographicCorners, 1);
    // A tolerance of 1e-6 degree is about 0.1 m on the ground, far below the 30 m pixel.
    EXPECT_NEAR(Degrees(e->ulxField), ulLon, 1e-6);
    EXPECT_NEAR(Degrees(e->ulyField), ulLat, 1e-6);
    EXPECT_NEAR(Degrees(e->lrxField), lrLon, 1e-6);
    EXPECT_NEAR(Degrees(e->lryField), lrLat, 1e-6);
    EXPECT_STREQ(e->ulxLabel->GetText(), "Long");

    e->cornersMenu->SetText("Geocoded", 1);
    EXPECT_DOUBLE_EQ(Number(e->ulxField), 500000);
    // Unlike the corner form, the system menu converts the georef itself, so X0 and Y0 become
    // degrees and the pixel size is fitted to the converted lower-right corner.
    e->systemMenu->SetText("Long/Lat", 1);
    EXPECT_EQ(g->kind, 3);
    EXPECT_NEAR(g->transform[Georef_t::X0], ulLon, 1e-6);
    EXPECT_NEAR(g->transform[Georef_t::Y0], ulLat, 1e-6);
    EXPECT_NEAR(g->transform[Georef_t::X0] + 512 * g->transform[Georef_t::A], lrLon, 1e-6);
    EXPECT_NEAR(g->transform[Georef_t::Y0] + 512 * g->transform[Georef_t::E], lrLat, 1e-6);
    // The corner form had just been set back to Geocoded; choosing Long/Lat turns it to geographic
    // without a further click.
    EXPECT_EQ(e->geographicCorners, 1);
    EXPECT_NEAR(Degrees(e->ulxField), ulLon, 1e-6);
    EXPECT_NEAR(Degrees(e->lryField), lrLat, 1e-6);

    delete e;
    delete g;
    window->DestroyNow();
  });
}

// The stored and shown forms of a georeferencing string, both ways.
TEST(GeoEditText, SystemStringsLocalizeAndParseBack) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  for (const Case& c : {Case{"METRE D000", "METER D000"}, Case{"UTM    11 S D000", "UTM    11 S D000"},
                        Case{"LONG/LAT D000", "LONG/LAT D000"}, Case{"FOOT", "FOOT"}, Case{"ACEA E000", "ACEA E000"}}) {
    char shown[48], back[48];
    // The result is fed to the parser below, so each case makes the full round trip. Only the
    // metre is spelled differently on screen; the other strings have to pass through unchanged,
    // blanks included.
    LocalizeGeosys(c.stored, shown);
    EXPECT_STREQ(shown, c.shown);
    ParseSystemText(shown, back);
    EXPECT_STREQ(back, c.stored);
  }
  char back[48];
  // Typed text may be in mixed case: the system name is raised to capitals and the earth model
  // kept.
  ParseSystemText("Long/Lat E012", back);
  EXPECT_STREQ(back, "LONG/LAT E012");
  // A plural without an earth model still gives the stored spelling, and no model is added.
  ParseSystemText("Meters", back);
  EXPECT_STREQ(back, "METRE");
}

}  // namespace geoedit_test

namespace geoedit_test {

namespace {

// The list may itself be a path, such as tab|area|list, as it is simply appended after the window
// name. The result is null when nothing has that name or when the element is not a list.
WUXList* ListIn(const char* window, const char* list) {
  return dynamic_cast<WUXList*>(WUGetPrimaryDisplay()->FindElement((std::string(window) + "|" + list).c_str()));
}

// Picks the list entry that begins with the text and presses the button.
void Choose(const char* window, const char* list, const char* entry, const char* button) {
  WUXList* shown = ListIn(window, list);
  // A failed ASSERT leaves only this function; the calling test runs on and fails at its own
  // checks.
  ASSERT_NE(shown, nullptr) << list;
  char** entries = shown->GetList();
  // The first match wins, which matters for State Plane: "Alabama" stands in the NAD27 row only,
  // and the NAD83 row beneath it starts with blanks.
  int index = -1;
  for (int i = 0; entries && entries[i]; ++i)
    if (index < 0 && std::strncmp(entries[i], entry, std::strlen(entry)) == 0) index = i;
  ASSERT_GE(index, 0) << entry;
  shown->SetSelection(index, 0, 0);
  WUXElement* press = WUGetPrimaryDisplay()->FindElement((std::string(window) + "|" + button).c_str());
  ASSERT_NE(press, nullptr) << button;
  press->SendEvent(new WUXSelectEvent);
}

// False for a window that is hidden as well as for one that does not exist, so a false result does
// not prove that the window was destroyed.
bool Showing(const char* window) {
  auto* shown = dynamic_cast<WUXWindow*>(WUGetPrimaryDisplay()->FindElement(window));
  return shown && shown->IsShowing();
}

}  // namespace

// The rows of the zone lists as a person reads them.
TEST(GeoEditLists, ZoneAndRowListsReadAsTabled) {
  HeapList zones(GetUTMZoneList()), rows(GetUTMRowList()), spcs(GetSPCSZoneList());
  // Sixty zones of 6 degrees cover the globe. Entry 30 therefore starts at -180 + 30 * 6 = 0. The
  // counts are asserted because the lines after them index into the lists.
  ASSERT_EQ(CountStringList(zones.get()), 60);
  EXPECT_STREQ(zones.get()[0], "Zone  1 - 180 W to 174 W");
  EXPECT_STREQ(zones.get()[30], "Zone 31 -   0 E to   6 E");
  ASSERT_EQ(CountStringList(rows.get()), 22);
  EXPECT_STREQ(rows.get()[2], "Row C - 80 S to 72 S");
  EXPECT_STREQ(rows.get()[21], "Row X - 72 N to 84 N");
  ASSERT_EQ(CountStringList(spcs.get()), 261);
  // The columns line up only if each row has the same length, including those with a blank name.
  for (int i = 0; spcs.get()[i]; ++i) EXPECT_EQ(std::strlen(spcs.get()[i]), 58u) << spcs.get()[i];
  EXPECT_STREQ(spcs.get()[0], "Alabama ------------ East ------------- (NAD27)  SPAF 0101");
  EXPECT_STREQ(spcs.get()[1], "                                        (NAD83)  SPAF 0101");
}

// UTM zone then row on a metre georef, State Plane rows by datum, and an
// ellipsoid that changes only the earth model; each dialog is reached from
// the editor's menu and buttons.
TEST_F(LegacyTest, GeoEditChoiceDialogsWriteTheString) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    WUXWindow* window = TestWindow();
    Georef_t* g = CreateGeoref();
    // In the stored string the zone stands at offset 7, the row letter at 10 and the earth model
    // at 12. The checks below rely on these offsets.
    SetGeorefUnits(g, "METRE D122", nullptr);
    GeorefSetTransform(g, 1000, 10, 5000, -10, 0, 0, 1);
    GeoEdit_t* e = CreateGeoEdit(100, 100, g, window, 0);

    e->systemMenu->SetText("UTM", 1);
    EXPECT_TRUE(Showing("GEditUTMZones"));
    Choose("GEditUTMZones", "UZUTMZoneList", "Zone 31", "UZAcceptB");
    // Accepting the zone leaves the row column blank and keeps D122; the row dialog opens by
    // itself.
    EXPECT_STREQ(g->units, "UTM    31   D122");
    EXPECT_FALSE(Showing("GEditUTMZones"));
    EXPECT_TRUE(Showing("GEditUTMRows"));
    Choose("GEditUTMRows", "URUTMRows", "Southern", "URAcceptB");
    // The southern hemisphere is stored as row C, while the northern one further down is stored as
    // a blank.
    EXPECT_STREQ(g->units, "UTM    31 C D122");
    // The row leads on to the earth model.
    EXPECT_TRUE(Showing("GEditEarthModels"));
    // Choose finds the list by its path without clicking a tab, so the test sets the tab that the
    // accept button goes by: 0 for datums, 1 for ellipsoids.
    e->earthModelTabIndex = 0;
    Choose("GEditEarthModels", "GEEarthModelTab|GEDatumArea|GEDatumList", "D000", "EAcceptB");
    EXPECT_STREQ(g->units, "UTM    31 C D000");
    EXPECT_FALSE(Showing("GEditEarthModels"));

    // A zone changed through More... keeps the corner numbers.
    const double before[2] = {g->transform[Georef_t::X0], g->transform[Georef_t::Y0]};
    e->moreButton->SendEvent(new WUXSelectEvent);
    Choose("GEditUTMZones", "UZUTMZoneList", "Zone 32", "UZAcceptB");
    EXPECT_DOUBLE_EQ(g->transform[Georef_t::X0], before[0]);
    EXPECT_DOUBLE_EQ(g->transform[Georef_t::Y0], before[1]);
    Choose("GEditUTMRows", "URUTMRows", "Northern", "URAcceptB");
    EXPECT_STREQ(g->units, "UTM    32   D000");
    // Closes whatever the row choice has opened, so that the State Plane part starts without
    // leftover dialogs.
    CloseAllSubDialogs(e);

    e->systemMenu->SetText("SPCS", 1);
    Choose("GEditSPCSZones", "SZSPCSZoneList", "Alabama", "SZAcceptB");
    EXPECT_STREQ(g->units + 12, "D-01");
    e->systemMenu->SetText("SPCS", 1);
    // The state and zone columns of this row are blank, so it can be picked only by its full text.
    // The datum of the row decides the model: D-01 for NAD27, D-02 for NAD83.
    Choose("GEditSPCSZones", "SZSPCSZoneList", "                                        (NAD83)  SPAF 0101",
           "SZAcceptB");
    EXPECT_STREQ(g->units + 12, "D-02");

    // An ellipsoid on a metre georef: the numbers stay.
    e->systemMenu->SetText("Meter", 1);
    GeorefSetTransform(g, 1000, 10, 5000, -10, 0, 0, 1);
    e->earthModelButton->SendEvent(new WUXSelectEvent);
    e->earthModelTabIndex = 1;
    Choose("GEditEarthModels", "GEEarthModelTab|GEEllipsoidArea|GEEllipsoidList", "E001", "EAcceptB");
    EXPECT_STREQ(g->units + 12, "E001");
    EXPECT_EQ(std::string(g->units, 5), "METRE");
    EXPECT_DOUBLE_EQ(g->transform[Georef_t::X0], 1000);
    EXPECT_DOUBLE_EQ(g->transform[Georef_t::A], 10);

    // A dialog does not outlive its editor.
    e->earthModelButton->SendEvent(new WUXSelectEvent);
    delete e;
    // Pending events are run before the lookup, so that a window whose destruction waits for the
    // event loop is gone too.
    WUDispatchEvents(0);
    EXPECT_EQ(WUGetPrimaryDisplay()->FindElement("GEditEarthModels"), nullptr);
    delete g;
    window->DestroyNow();
  });
}

}  // namespace geoedit_test

namespace geoedit_test {

namespace {

WUXElement* In(const char* window, const char* element) {
  return WUGetPrimaryDisplay()->FindElement((std::string(window) + "|" + element).c_str());
}

// The fixture's ShowDialog records each message box instead of showing it; this gives the newest
// one, or an empty string if there was none.
std::string LastDialogText() { return Dialogs().empty() ? "" : Dialogs().back().text; }

}  // namespace

// "Other" leads to the projection list; the rectified skew orthomorphic
// opens with its defaults in the point-and-azimuth form, checks the scale
// and the azimuth while they are typed, and its accept stores the record.
TEST_F(LegacyTest, GeoEditProjectionParametersAreCheckedAndStored) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    WUXWindow* window = TestWindow();
    Georef_t* g = CreateGeoref();
    SetGeorefUnits(g, "METRE D000", nullptr);
    GeorefSetTransform(g, 0, 10, 1000, -10, 0, 0, 1);
    GeoEdit_t* e = CreateGeoEdit(100, 100, g, window, 0);

    e->systemMenu->SetText("Other", 1);
    ASSERT_TRUE(Showing("GEditPickProj"));
    HeapList generic(GetGenericProjectionList());
    int ec = 0, om = 0, rso = 0, spcs = 0;
    for (int i = 0; generic.get()[i]; ++i) {
      const std::string entry = generic.get()[i];
      // A search from position 0 that returns 0 means "begins with". The blank after the code
      // keeps longer codes with the same first letters out of the count.
      ec += entry.rfind("EC ", 0) == 0;
      om += entry.rfind("OM ", 0) == 0;
      rso += entry.rfind("RSO ", 0) == 0;
      spcs += entry.rfind("SPCS", 0) == 0 || entry.rfind("SPAF", 0) == 0 || entry.rfind("SPIF", 0) == 0;
    }
    EXPECT_EQ(ec, 2);
    EXPECT_EQ(om, 2);
    EXPECT_EQ(rso, 1);
    // State Plane has its own entry in the system menu and must not be offered here a second time.
    EXPECT_EQ(spcs, 0);

    Choose("GEditPickProj", "GEPickProjTab|GEProjArea|GEProjList", "RSO ", "PPAcceptB");
    ASSERT_TRUE(Showing("GEditMiscProj"));
    EXPECT_EQ(e->azimuthForm, 1);
    double value = 0;
    DecodeOneCoordinate(3, In("GEditMiscProj", "MPLongitudeTF")->GetText(), 1, &value);
    EXPECT_NEAR(value, 102.25, 1e-9);
    DecodeOneCoordinate(3, In("GEditMiscProj", "MPLatitudeTF")->GetText(), 0, &value);
    EXPECT_NEAR(value, 4.0, 1e-9);
    EXPECT_STREQ(In("GEditMiscProj", "MPScaleTF")->GetText(), "0.9998400000");
    EXPECT_STREQ(In("GEditMiscProj", "MPFalseEastTF")->GetText(), "804671.300");
    EXPECT_EQ(std::string(In("GEditMiscProj", "MPAzimuthTF")->GetText()).substr(0, 4), "323d");
    // Fields that this projection form does not use are present but disabled.
    EXPECT_FALSE(In("GEditMiscProj", "MPHeightTF")->IsSensitive());
    EXPECT_FALSE(In("GEditMiscProj", "MPLong1TF")->IsSensitive());

    // The scale lies above 0 and below 1.1.
    struct Scale {
      const char* typed;
      bool refused;
    };
    for (const Scale& c : {Scale{"1.05", false}, Scale{"1.1", true}, Scale{"0", true}}) {
      // Cleared for each case, so that a message from the previous value is not taken for this
      // one's.
      Dialogs().clear();
      Type(In("GEditMiscProj", "MPScaleTF"), c.typed);
      EXPECT_EQ(!Dialogs().empty(), c.refused) << c.typed;
      if (c.refused) EXPECT_EQ(LastDialogText(), "Scale can be less or equal 1.0, more than 0.0") << c.typed;
    }
    // A refused value stays in the field, so a valid scale has to be typed before the accept
    // below.
    EXPECT_STREQ(In("GEditMiscProj", "MPScaleTF")->GetText(), "0");
    Type(In("GEditMiscProj", "MPScaleTF"), "0.99984");

    // An azimuth past 180 keeps its whole degrees and no hemisphere.
    Dialogs().clear();
    Type(In("GEditMiscProj", "MPAzimuthTF"), "200d30'");
    EXPECT_TRUE(Dialogs().empty());
    const std::string azimuth = In("GEditMiscProj", "MPAzimuthTF")->GetText();
    EXPECT_EQ(azimuth.substr(0, 6), "200d30") << azimuth;
    // A letter here would mean that the angle had been written as a longitude, folded into the
    // range up to 180.
    EXPECT_EQ(azimuth.find_first_of("EW"), std::string::npos) << azimuth;

    // One accept closes this dialog and the projection list behind it, then leads on to the earth
    // models.
    In("GEditMiscProj", "MPAcceptB")->SendEvent(new WUXSelectEvent);
    EXPECT_FALSE(Showing("GEditMiscProj"));
    EXPECT_FALSE(Showing("GEditPickProj"));
    EXPECT_TRUE(Showing("GEditEarthModels"));
    EXPECT_EQ(g->kind, 46);
    ASSERT_TRUE(g->projection);
    // 200d30' is 200.5 degrees. The scale is the one typed after the refusals, and the false
    // easting is the untouched default.
    EXPECT_NEAR(g->projection->parms[14], 200.5, 1e-9);
    EXPECT_NEAR(g->projection->parms[8], 0.99984, 1e-12);
    EXPECT_NEAR(g->projection->parms[6], 804671.3, 1e-9);
    char rsoString[20];
    // The expected string is built by the same decoder so that its column padding matches. The
    // georef began on D000; RSO has brought in D85 before anything is accepted in the earth model
    // dialog.
    DecodeGeosys("RSO D85", rsoString);
    EXPECT_STREQ(g->units, rsoString);

    delete e;
    delete g;
    window->DestroyNow();
  });
}

}  // namespace geoedit_test
