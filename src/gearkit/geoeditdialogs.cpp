// The georeferencing editor's coordinate system choice dialogs: earth
// models (datums and ellipsoids), UTM zones and rows, and State Plane
// zones, with the rows of their lists.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/proj/datum.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "gearkit/compat.h"
#include "gearkit/geoedit.h"
#include "gearkit/geoeditdialog.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/legacylayer.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// One State Plane group: its zones (comma separated, "-" for a state
// without zone names), the keywords on NAD27 and NAD83 (null where the
// datum has no row) and the zone numbers, with the NAD83 numbers where
// they differ.
struct SPCSGroup {
  // Null when the group carries on the state above it: its rows then leave the state column blank,
  // as with California's zone 07.
  const char* state;
  // The number of items here sets how many zones GetSPCSZoneList walks, so the number lists need
  // an item for each, in the same order.
  const char* zones;
  // This keyword and the zone number end up as the last nine characters of a list row, such as
  // "SPAF 0101", which SPCSZoneAcceptCB cuts off by length. A keyword must therefore stay four
  // characters long.
  const char* nad27;
  const char* nad83;
  // Numbers are written with four digits, leading zero included, because SPCSZoneAcceptCB reads
  // exactly the last four characters of a row.
  const char* numbers;
  // Null means that NAD83 uses the same numbers as NAD27. Puerto Rico sets it: 5201 on NAD27, 5200
  // on NAD83.
  const char* numbers83;
  // Swaps the order of the two datum rows in the list; it does not change their contents.
  bool nad83First;
};

// The order of the groups is the order of the list, and a group with a null state must directly
// follow the state it continues. Numbers have to stay within 101 to 5400, the range
// SPCSZoneAcceptCB accepts; Alabama East (0101) and Guam (5400) are its two ends.
const SPCSGroup kSPCSGroups[] = {
    {"Alabama", "East,West", "SPAF", "SPAF", "0101,0102", nullptr, false},
    {"Alaska", "01,02,03,04,05,06,07,08,09,10", "SPAF", "SPCS", "5001,5002,5003,5004,5005,5006,5007,5008,5009,5010",
     nullptr, false},
    {"Arizona", "East,Central,West", "SPAF", "SPIF", "0201,0202,0203", nullptr, false},
    {"Arkansas", "North,South", "SPAF", "SPAF", "0301,0302", nullptr, false},
    {"California", "01,02,03,04,05,06", "SPAF", "SPAF", "0401,0402,0403,0404,0405,0406", nullptr, false},
    {nullptr, "07", "SPAF", nullptr, "0407", nullptr, false},
    {"Colorado", "North,Central,South", "SPAF", "SPIF", "0501,0502,0503", nullptr, false},
    {"Connecticut", "-", "SPAF", "SPAF", "0600", nullptr, false},
    {"Delaware", "-", "SPAF", "SPAF", "0700", nullptr, false},
    {"District of Columbia", "-", "SPAF", "SPAF", "1900", nullptr, false},
    {"Florida", "East,West,North", "SPAF", "SPAF", "0901,0902,0903", nullptr, false},
    {"Georgia", "East,West", "SPAF", "SPCS", "1001,1002", nullptr, false},
    {"Hawaii", "01,02,03,04,05", "SPAF", "SPAF", "5101,5102,5103,5104,5105", nullptr, false},
    {"Idaho", "East,Central,West", "SPAF", "SPAF", "1101,1102,1103", nullptr, false},
    {"Illinois", "East,West", "SPAF", "SPAF", "1201,1202", nullptr, false},
    {"Indiana", "East,West", "SPAF", "SPAF", "1301,1302", nullptr, false},
    {"Iowa", "North,South", "SPAF", "SPCS", "1401,1402", nullptr, false},
    {"Kansas", "North,South", "SPAF", "SPAF", "1501,1502", nullptr, false},
    {"Kentucky", "North,South", "SPAF", "SPAF", "1601,1602", nullptr, false},
    {"Louisiana", "North,South,Offshore", "SPAF", "SPCS", "1701,1702,1703", nullptr, false},
    {"Maine", "East,West", "SPAF", "SPCS", "1801,1802", nullptr, false},
    {"Maryland", "-", "SPAF", "SPAF", "1900", nullptr, false},
    {"Massachusetts", "Mainland,Island", "SPAF", "SPAF", "2001,2002", nullptr, false},
    {"Michigan", "East    (Obsolete),Central (Obsolete),West    (Obsolete)", "SPAF", nullptr, "2101,2102,2103", nullptr,
     false},
    {nullptr, "North,Central,South", "SPAF", "SPIF", "2111,2112,2113", nullptr, false},
    {"Minnesota", "North,Central,South", "SPAF", "SPCS", "2201,2202,2203", nullptr, false},
    {"Mississippi", "East,West", "SPAF", "SPAF", "2301,2302", nullptr, false},
    {"Missouri", "East,Central,West", "SPAF", "SPCS", "2401,2402,2403", nullptr, false},
    {"Montana", "-", nullptr, "SPIF", "2500", nullptr, false},
    {nullptr, "North,Central,South", "SPAF", nullptr, "2501,2502,2503", nullptr, false},
    {"Nebraska", "-", nullptr, "SPAF", "2600", nullptr, false},
    {nullptr, "North,South", "SPAF", nullptr, "2601,2602", nullptr, false},
    {"Nevada", "East,Central,West", "SPAF", "SPCS", "2701,2702,2703", nullptr, false},
    {"New Hampshire", "-", "SPAF", "SPCS", "2800", nullptr, false},
    {"New Jersey", "-", "SPAF", "SPCS", "2900", nullptr, false},
    {"New Mexico", "East,Central,West", "SPAF", "SPAF", "3001,3002,3003", nullptr, false},
    {"New York", "East,Central,West,Long Island", "SPAF", "SPAF", "3101,3102,3103,3104", nullptr, false},
    {"North Carolina", "-", "SPAF", "SPAF", "3200", nullptr, false},
    {"North Dakota", "North,South", "SPAF", "SPIF", "3301,3302", nullptr, false},
    {"Ohio", "North,South", "SPAF", "SPCS", "3401,3402", nullptr, false},
    {"Oklahoma", "North,South", "SPAF", "SPAF", "3501,3502", nullptr, false},
    {"Oregon", "North,South", "SPAF", "SPIF", "3601,3602", nullptr, false},
    {"Pennsylvania", "North,South", "SPAF", "SPCS", "3701,3702", nullptr, false},
    {"Rhode Island", "-", "SPAF", "SPCS", "3800", nullptr, false},
    {"South Carolina", "-", nullptr, "SPIF", "3900", nullptr, false},
    {nullptr, "North,South", "SPAF", nullptr, "3901,3902", nullptr, false},
    {"South Dakota", "North,South", "SPAF", "SPCS", "4001,4002", nullptr, false},
    {"Tennessee", "-", "SPAF", "SPAF", "4100", nullptr, false},
    {"Texas", "North,North Central,Central,South Central,South", "SPAF", "SPAF", "4201,4202,4203,4204,4205", nullptr,
     false},
    {"Utah", "North,Central,South", "SPAF", "SPIF", "4301,4302,4303", nullptr, false},
    {"Vermont", "-", "SPAF", "SPCS", "4400", nullptr, false},
    {"Virginia", "North,South", "SPAF", "SPCS", "4501,4502", nullptr, false},
    {"Washington", "North,South", "SPAF", "SPAF", "4601,4602", nullptr, false},
    {"West Virginia", "North,South", "SPAF", "SPCS", "4701,4702", nullptr, false},
    {"Wisconsin", "North,Central,South", "SPAF", "SPAF", "4801,4802,4803", nullptr, false},
    {"Wyoming", "East (01),East Central (02),West Central (03),West (04)", "SPAF", "SPCS", "4901,4902,4903,4904",
     nullptr, false},
    {"Puerto Rico", "-", "SPAF", "SPCS", "5201", "5200", false},
    {"Virgin Islands", "-", "SPAF", "SPCS", "5201", "5200", true},
    {nullptr, "St. Croix", "SPAF", nullptr, "5202", nullptr, false},
    {"American Samoa", "-", "SPAF", nullptr, "5300", nullptr, false},
    {"Guam", "-", "SPAF", nullptr, "5400", nullptr, false},
};

// The name padded with "-" to the width, after a blank; blanks for none.
std::string Padded(const std::string& name, size_t width) {
  // The result has exactly the asked width in each case, which keeps the columns aligned and the
  // rows equally long.
  if (name.empty()) return std::string(width, ' ');
  // With no room for a blank and at least one dash, the name is cut or filled with blanks instead:
  // at width 18, "West Central (03)" has 17 characters and gets one blank. The std::min keeps the
  // unsigned subtraction from wrapping when the name is longer than the width.
  if (name.size() + 2 > width) return name.substr(0, width) + std::string(width - std::min(width, name.size()), ' ');
  // "Alabama" at width 20 becomes the 7 letters, one blank and 12 dashes.
  return name + " " + std::string(width - name.size() - 1, '-');
}

// Returns the item at a zero-based index of a comma-separated list, or an empty string past the
// end. Item("0201,0202,0203", 1) passes the first comma, moves start behind it and returns "0202"
// at the second. The list must not be null.
std::string Item(const char* list, int index) {
  int at = 0;
  const char* start = list;
  for (const char* p = list;; ++p)
    if (*p == ',' || !*p) {
      // The terminator closes an item just as a comma does, so the last item is tested here before
      // the end of the list gives up.
      if (at++ == index) return std::string(start, p);
      if (!*p) return "";
      start = p + 1;
    }
}

// Counts one more than the commas, so an empty string still counts as one item, which matches how
// Item splits it.
int CountItems(const char* list) {
  int count = 1;
  for (const char* p = list; *p; ++p) count += *p == ',';
  return count;
}

// The cast is unchecked: a callback that uses this must be registered with the editor as its user
// data, as MakeList and WatchDialog do.
GeoEdit_t* EditorOf(XOMEvent* event) { return static_cast<GeoEdit_t*>(event->GetUserData()); }

// Length in characters of the longest entry; a null list gives 0, and a null entry ends the list.
size_t Widest(const StringList list) {
  size_t widest = 0;
  for (int i = 0; list && list[i]; ++i) widest = std::max(widest, std::strlen(list[i]));
  return widest;
}

// Makes a list 15 rows high in which a double click runs the given accept callback, so that
// callback has to work from the list's selection and not from the event's source.
WUXList* MakeList(WUXParent* parent, const char* name, const StringList entries, size_t width, GeoEdit_t* e,
                  XOMEventCallback accept) {
  auto* list = new WUXList(parent, name, wuxStringList, entries, wuxWidthInChars, static_cast<int>(width),
                           wuxHeightInChars, 15, wuxEnd);
  list->AddCallback(WUXDoubleButtonPressEvent::Code, accept, EvImmediate, nullptr, e);
  return list;
}

// Gives the chosen row's text, or null for a missing list, no selection or an empty row, so the
// accept callbacks have one test for all three. The const_cast is there to call GetSelection on a
// const list.
const char* Selected(const WUXList* list) {
  if (!list) return nullptr;
  auto* editable = const_cast<WUXList*>(list);
  if (editable->GetSelection() < 0) return nullptr;
  const char* text = list->GetText();
  return text && *text ? text : nullptr;
}

// Rewrites the system field from the georef's stored units. The accept callbacks call it after
// SetGeorefUnits, so that the field shows what was stored rather than what was asked for.
void ShowSystem(GeoEdit_t* e) {
  if (!e->systemField || !e->georef) return;
  char shown[48];
  LocalizeGeosys(e->georef->units, shown);
  e->systemField->SetText(shown, 0);
}

// Drops the editor's pointers to a dialog that is going away. Without it Selected would read a
// destroyed list and the slot in subDialogs would keep a dead window. Clearing twice does no harm,
// which matters because WatchDialog registers it for two events.
void ForgetLists(XOMEvent* event) {
  GeoEdit_t* e = EditorOf(event);
  auto* window = static_cast<WUXWindow*>(event->GetSource());
  const char* name = window ? window->GetName() : "";
  if (strcasecmp(name, "GEditEarthModels") == 0) e->datumList = e->ellipsoidList = nullptr;
  if (strcasecmp(name, "GEditUTMZones") == 0) e->utmZoneList = nullptr;
  if (strcasecmp(name, "GEditUTMRows") == 0) e->utmRowList = nullptr;
  if (strcasecmp(name, "GEditSPCSZones") == 0) e->spcsZoneList = nullptr;
  // The slot is taken by reference, so the assignment clears the array entry itself; it is matched
  // by address, not by name.
  for (WUXWindow*& slot : e->subDialogs)
    if (slot == window) slot = nullptr;
}

// To be called once for each newly made dialog. The editor is passed as a bare pointer that
// ForgetLists dereferences, so it must still exist when the dialog goes away.
void WatchDialog(GeoEdit_t* e, WUXWindow* window) {
  window->AddCallback(WObjectDestroyEvent::Code, ForgetLists, EvImmediate, nullptr, e);
  window->AddCallback(XOMGoodbyeEvent::Code, ForgetLists, EvImmediate, nullptr, e);
}

// Records the tab that EAcceptCB later uses to choose between the datum and the ellipsoid list. An
// event from anything but a tab control leaves the index as it was.
void EMTabSelectCB(XOMEvent* event) {
  DebugOver(1, "<EMTabSelectCB>\n");
  GeoEdit_t* e = EditorOf(event);
  auto* tabs = dynamic_cast<YXTTabControl*>(event->GetSource());
  if (tabs) e->earthModelTabIndex = tabs->GetSelectedTabIndex();
}

// Finds the datums by asking for each number from -99 to 999 and keeping those that have a record.
// The width in %03d includes the sign, so -1 is asked for as "D-01" and 5 as "D005". The result
// stays null if none is found.
StringList DatumList() {
  StringList list = nullptr;
  for (int n = -99; n <= 999; ++n) {
    char geosys[32];
    std::snprintf(geosys, sizeof geosys, "LONG/LAT D%03d", n);
    if (n < 0) std::snprintf(geosys, sizeof geosys, "LONG/LAT D%03d", n);
    DatumRecord* record = nullptr;
    if (!GetDatumInfo2(geosys, &record) || !record) continue;
    char entry[256];
    // The code comes first in a four-character column because EAcceptCB takes the first four
    // characters of the row as the earth model.
    if (record->area && *record->area)
      std::snprintf(entry, sizeof entry, "%4s - %s  [%s]", record->code, record->name ? record->name : "",
                    record->area);
    else
      std::snprintf(entry, sizeof entry, "%4s - %s", record->code, record->name ? record->name : "");
    list = AddStringToList(list, entry);
  }
  return list;
}

// Probes numbers as DatumList does, but writes the code itself from the number: 7 gives "E007" and
// -3 gives "E-03", again four characters at the start of the row for EAcceptCB.
StringList EllipsoidList() {
  StringList list = nullptr;
  for (int n = -99; n <= 998; ++n) {
    char geosys[32];
    std::snprintf(geosys, sizeof geosys, "LONG/LAT E%03d", n);
    int spheroid = 0;
    double a = 0, b = 0;
    char* name = nullptr;
    if (!GetEllipsoidInfo(geosys, &spheroid, &a, &b, &name)) continue;
    char entry[256];
    std::snprintf(entry, sizeof entry, "E%03d - %s", n, name ? name : "");
    list = AddStringToList(list, entry);
  }
  return list;
}

}  // namespace

// Zones are 6 degrees wide from 180 W: zone 1 runs from -180 to -174, shown as "180 W to 174 W",
// and zone 31 from 0 E to 6 E. The fixed field widths put the zone number at characters 5 and 6,
// where UTMZoneAcceptCB reads it, and make all rows equally long.
StringList GetUTMZoneList() {
  StringList list = nullptr;
  for (int zone = 1; zone <= 60; ++zone) {
    const int west = -180 + 6 * (zone - 1), east = -180 + 6 * zone;
    char entry[64];
    std::snprintf(entry, sizeof entry, "Zone %2d - %3d %c to %3d %c", zone, std::abs(west), west < 0 ? 'W' : 'E',
                  std::abs(east), east < 0 ? 'W' : 'E');
    list = AddStringToList(list, entry);
  }
  return list;
}

// The two hemisphere entries come first and are the longest, so OpenUTMRowDialog can size the list
// by its first entry. In the other rows the letter is at character 4, where UTMRowAcceptCB looks
// for it.
StringList GetUTMRowList() {
  StringList list = AddStringToList(nullptr, "Northern Hemisphere or");
  list = AddStringToList(list, "Southern Hemisphere or");
  const char letters[] = "CDEFGHJKLMNPQRSTUVWX";
  for (int k = 0; k < 20; ++k) {
    // Rows are 8 degrees high, except X, which runs from 72 to 84 N. C (k = 0) spans -80 to -72
    // and N (k = 10) spans 0 to 8.
    const int south = -80 + 8 * k, north = letters[k] == 'X' ? 84 : -72 + 8 * k;
    char entry[64];
    std::snprintf(entry, sizeof entry, "Row %c - %2d %c to %2d %c", letters[k], std::abs(south), south < 0 ? 'S' : 'N',
                  std::abs(north), north < 0 ? 'S' : 'N');
    list = AddStringToList(list, entry);
  }
  return list;
}

// Expands each group into one row per zone and datum. The columns have fixed widths, so each row
// is 58 characters long and ends in keyword and number, which SPCSZoneAcceptCB reads back.
StringList GetSPCSZoneList() {
  StringList list = nullptr;
  for (const SPCSGroup& group : kSPCSGroups) {
    bool firstRowOfState = group.state != nullptr;
    for (int z = 0; z < CountItems(group.zones); ++z) {
      std::string zone = Item(group.zones, z);
      if (zone == "-") zone.clear();
      const std::string number27 = Item(group.numbers, z);
      const std::string number83 = group.numbers83 ? Item(group.numbers83, z) : number27;
      struct Row {
        const char* datum;
        const char* keyword;
        std::string number;
      };
      Row rows[2] = {{"(NAD27)", group.nad27, number27}, {"(NAD83)", group.nad83, number83}};
      // For the Virgin Islands this puts the NAD83 row (5200) before the NAD27 row (5201).
      if (group.nad83First) std::swap(rows[0], rows[1]);
      bool firstRowOfZone = true;
      for (const Row& row : rows) {
        if (!row.keyword) continue;
        std::string text = Padded(firstRowOfState ? group.state : "", 20) + " " +
                           Padded(firstRowOfZone ? zone : "", 18) + " " + row.datum + "  " + row.keyword + " " +
                           row.number;
        list = AddStringToList(list, text.c_str());
        // Cleared only once a row has been added, so a skipped datum does not lose the name:
        // Montana has no NAD27 row here and its name appears on the NAD83 row.
        firstRowOfState = false;
        firstRowOfZone = false;
      }
    }
  }
  return list;
}

// The window and its lists are built only when the editor has no such dialog yet; otherwise the
// existing one is shown again with its selection and tab index.
void OpenEarthModelDialog(GeoEdit_t* e) {
  if (!e) return;
  WUXWindow* window = FindSubDialog(e, "GEditEarthModels");
  if (!window) {
    window = MakeSubDialog(e, "GEditEarthModels", "@EarthModels:Earth Models", "E", EAcceptCB,
                           "@GEditEarthModels-AcceptHint:Accept Currently Selected Earth Model",
                           "@GEditEarthModels-CancelHint:Cancel Earth Model Selection",
                           "@GEditEarthModels-HelpHint:Help For Earth Models");
    WatchDialog(e, window);
    HeapList datums(DatumList()), ellipsoids(EllipsoidList());
    // One width for both lists, so that the two tabs are equally wide.
    const size_t width = std::max(Widest(datums.get()), Widest(ellipsoids.get()));
    auto* tabs = new YXTTabControl(window, "GEEarthModelTab", wuxEnd);
    // A tab is made only for a list with entries; otherwise datumList stays null and Selected
    // reports no choice.
    if (datums && datums.get()[0]) {
      auto* area = new WUXArea(tabs, "GEDatumArea", wuxTitle, "@ge_datums:Datums", wuxEnd);
      e->datumList = MakeList(area, "GEDatumList", datums.get(), width, e, EAcceptCB);
    }
    if (ellipsoids && ellipsoids.get()[0]) {
      auto* area = new WUXArea(tabs, "GEEllipsoidArea", wuxTitle, "@ge_ellipsoids:Ellipsoids", wuxEnd);
      e->ellipsoidList = MakeList(area, "GEEllipsoidList", ellipsoids.get(), width, e, EAcceptCB);
    }
    tabs->AddCallback(WUXValueChangedEvent::Code, EMTabSelectCB, EvImmediate, nullptr, e);
    e->earthModelTabIndex = 0;
  }
  ShowSubDialog(e, window, 0);
}

// Replaces the earth model of the georef's system and keeps the rest of the system. A projectable
// georef is saved, changed and reprojected; kinds 4 and 6 otherwise just get the new units. Only
// the read-only flag blocks the change, not the system-fixed flag that stops the zone dialogs. The
// dialog closes whether or not anything changed.
void EAcceptCB(XOMEvent* event) {
  DebugOver(1, "<EAcceptCB>\n");
  GeoEdit_t* e = EditorOf(event);
  Georef_t* g = e->georef;
  const char* entry = Selected(e->earthModelTabIndex == 1 ? e->ellipsoidList : e->datumList);
  if (g && g->kind != 5 && g->kind != -1 && entry && !(e->flags & kGeoEditReadOnly)) {
    char earth[5];
    std::snprintf(earth, sizeof earth, "%.4s", entry);
    char norm[20] = {};
    DecodeGeosys(g->units, norm);
    // Pads or cuts the system part to 12 characters and puts the four-character earth model behind
    // it, at offset 12. The temporary string is needed because snprintf may not read from the
    // buffer it is writing.
    std::snprintf(norm, sizeof norm, "%-12.12s%.4s", std::string(norm).c_str(), earth);
    if (GeorefIsProjectable(g)) {
      // Must come before SetGeorefUnits, which overwrites the system that previousGeoref is meant
      // to keep.
      SaveGeorefForReprojection(e);
      if (g->projection) {
        // The changes go into a copy that is handed over together with the new units, so the
        // georef's own projection is not altered halfway.
        ProjInfo_t copy = *g->projection;
        std::snprintf(copy.geosys, sizeof copy.geosys, "%s", norm);
        copy.parms[0] = copy.parms[1] = 0;
        // If the lowest bit is set, the other flag bits are dropped: 5 becomes 1, while 4 stays 4.
        if (copy.flags & 1) copy.flags = 1;
        SetGeorefUnits(g, norm, &copy);
      } else {
        SetGeorefUnits(g, norm, nullptr);
      }
      ReprojectExtent(e);
      ShowSystem(e);
    } else if (g->kind == 4 || g->kind == 6) {
      if (g->projection) g->projection->parms[0] = g->projection->parms[1] = 0;
      SetGeorefUnits(g, norm, nullptr);
      ShowSystem(e);
    }
  }
  CloseSubDialog(e, "GEditEarthModels");
}

// The first row's length serves as the list width because GetUTMZoneList makes all its rows
// equally long.
void OpenUTMZoneDialog(GeoEdit_t* e) {
  if (!e) return;
  WUXWindow* window = FindSubDialog(e, "GEditUTMZones");
  if (!window) {
    window = MakeSubDialog(e, "GEditUTMZones", "@UTMZones:UTM Zones", "UZ", UTMZoneAcceptCB,
                           "@GEdit-UTMZones-AcceptHint:Accept Currently Selected Zone",
                           "@GEdit-UTMZones-CancelHint:Cancel UTM Zone Selection",
                           "@HelpUTMzonesAndRows:Help For UTM Zones and Rows");
    WatchDialog(e, window);
    HeapList zones(GetUTMZoneList());
    e->utmZoneList = MakeList(window, "UZUTMZoneList", zones.get(), std::strlen(zones.get()[0]), e, UTMZoneAcceptCB);
  }
  ShowSubDialog(e, window, 0);
}

// Puts the chosen zone into a UTM system on the current earth model, then goes on to the row
// dialog. An invalid choice gives a warning and leaves this dialog open for another try.
void UTMZoneAcceptCB(XOMEvent* event) {
  GeoEdit_t* e = EditorOf(event);
  // With a fixed system nothing is stored, but the row dialog still opens; its own accept callback
  // tests the flag again.
  if (GeoEditSystemFixed(e) || !e->georef) {
    CloseSubDialog(e, "GEditUTMZones");
    OpenUTMRowDialog(e);
    return;
  }
  const char* entry = Selected(e->utmZoneList);
  // Takes characters 5 and 6, so "Zone  7" gives " 7", whose blank atoi skips. The length test
  // makes sure both characters exist; 0 stands for no valid zone.
  const int zone = entry && std::strlen(entry) > 6 ? std::atoi(std::string(entry + 5, 2).c_str()) : 0;
  if (zone < 1 || zone > 60) {
    PopupWarning(NLSLookup("@ge_w_utmz:No UTM Zone or invalid UTM Zone selected"), nullptr);
    return;
  }
  char earth[8] = {}, text[32], norm[20] = {};
  // Building "UTM" plus the present earth model and decoding it gives a complete normal form, in
  // which only the zone has to be filled in.
  GetEarthModel(e->georef->units, earth);
  std::snprintf(text, sizeof text, "UTM %s", earth);
  const int code = DecodeGeosys(text, norm);
  if (code != 1 && code != 2) return;
  SaveGeorefForReprojection(e);
  char digits[3];
  // The zone takes two characters, right-aligned: 7 fills positions 7 and 8 with a blank and "7".
  // The range check above guarantees that it fits in digits.
  std::snprintf(digits, sizeof digits, "%2d", zone);
  norm[7] = digits[0];
  norm[8] = digits[1];
  SetGeorefUnits(e->georef, norm, nullptr);
  // Asks the saved georef, since the current one is already UTM: what counts is whether the old
  // positions can be moved.
  if (GeorefIsProjectable(e->previousGeoref))
    ReprojectExtent(e);
  else
    e->reprojectArmed = 0;
  ShowSystem(e);
  CloseSubDialog(e, "GEditUTMZones");
  OpenUTMRowDialog(e);
}

void OpenUTMRowDialog(GeoEdit_t* e) {
  if (!e) return;
  WUXWindow* window = FindSubDialog(e, "GEditUTMRows");
  if (!window) {
    window = MakeSubDialog(e, "GEditUTMRows", "@ge_utmzones:UTM Rows", "UR", UTMRowAcceptCB,
                           "@GEdit-UTMRows-AcceptHint:Accept Currently Selected Row",
                           "@GEdit-UTMRows-CancelHint:Cancel UTM Row Selection",
                           "@HelpUTMzonesAndRows:Help For UTM Zones and Rows");
    WatchDialog(e, window);
    HeapList rows(GetUTMRowList());
    e->utmRowList = MakeList(window, "URUTMRows", rows.get(), std::strlen(rows.get()[0]), e, UTMRowAcceptCB);
  }
  ShowSubDialog(e, window, 0);
}

// Stores the row letter in a georef that is already UTM. Unlike the zone, the row changes neither
// previousGeoref nor the extent. With nothing selected the dialog simply closes.
void UTMRowAcceptCB(XOMEvent* event) {
  GeoEdit_t* e = EditorOf(event);
  const char* entry = Selected(e->utmRowList);
  if (GeoEditSystemFixed(e) || !e->georef || !entry) {
    CloseSubDialog(e, "GEditUTMRows");
    return;
  }
  // A blank row stands for the northern hemisphere and C for the southern; a lettered row such as
  // "Row T" gives its character 4.
  char row;
  if (strncasecmp(entry, "north", 5) == 0)
    row = ' ';
  else if (strncasecmp(entry, "south", 5) == 0)
    row = 'C';
  else
    row = std::strlen(entry) > 4 ? entry[4] : '\0';
  // strchr also finds the terminating null, so the extra test of row is what rejects an entry too
  // short to hold a letter.
  if (row != ' ' && !(std::strchr("CDEFGHJKLMNPQRSTUVWX", row) && row)) {
    PopupWarning(NLSLookup("@ge_w_utmr:No UTM Row or invalid UTM Row selected"), nullptr);
    CloseSubDialog(e, "GEditUTMRows");
    return;
  }
  char norm[20] = {};
  const int code = DecodeGeosys(e->georef->units, norm);
  bool chained = false;
  if (code == 1 || code == 2) {
    norm[10] = row;
    SetGeorefUnits(e->georef, norm, nullptr);
    ShowSystem(e);
    chained = true;
  }
  CloseSubDialog(e, "GEditUTMRows");
  // Sent only after a row was stored and this dialog has closed; the button then acts as if the
  // user had pressed it.
  if (chained && e->earthModelButton) e->earthModelButton->SendEvent(new WUXSelectEvent);
}

void OpenSPCSZoneDialog(GeoEdit_t* e) {
  if (!e) return;
  WUXWindow* window = FindSubDialog(e, "GEditSPCSZones");
  if (!window) {
    window = MakeSubDialog(e, "GEditSPCSZones", "@ge_spcszones:State Plane Zones", "SZ", SPCSZoneAcceptCB, nullptr,
                           nullptr, nullptr);
    WatchDialog(e, window);
    HeapList zones(GetSPCSZoneList());
    e->spcsZoneList = MakeList(window, "SZSPCSZoneList", zones.get(), std::strlen(zones.get()[0]), e, SPCSZoneAcceptCB);
  }
  ShowSubDialog(e, window, 0);
}

// Works from the row's text alone, counting from its end: the last four characters are the number,
// the last nine the keyword and number. The datum comes from the "(NAD27)" or "(NAD83)" column.
void SPCSZoneAcceptCB(XOMEvent* event) {
  GeoEdit_t* e = EditorOf(event);
  const char* entry = Selected(e->spcsZoneList);
  if (GeoEditSystemFixed(e) || !e->georef) {
    CloseSubDialog(e, "GEditSPCSZones");
    return;
  }
  const size_t length = entry ? std::strlen(entry) : 0;
  const int number = length >= 9 ? std::atoi(entry + length - 4) : 0;
  // The limits match the table, from 0101 to 5400; a missing or short entry arrives here as 0 and
  // is refused too.
  if (number <= 100 || number > 5400) {
    PopupWarning(NLSLookup("@ge_w_spcsz:No SPCS Zone or invalid SPCS Zone selected"), nullptr);
    CloseSubDialog(e, "GEditSPCSZones");
    return;
  }
  char norm[20] = {};
  const int code = DecodeGeosys(std::string(entry + length - 9).c_str(), norm);
  if (code == 37 || code == 43 || code == 44) {
    SaveGeorefForReprojection(e);
    // The decoded text holds no datum, so it is added at offset 12, where EAcceptCB also puts the
    // earth model. memcpy writes no terminator, hence the null at position 16.
    if (std::strstr(entry, "NAD27")) std::memcpy(norm + 12, "D-01", 4);
    if (std::strstr(entry, "NAD83")) std::memcpy(norm + 12, "D-02", 4);
    norm[16] = '\0';
    SetGeorefUnits(e->georef, norm, nullptr);
    ReprojectExtent(e);
    ShowSystem(e);
  }
  CloseSubDialog(e, "GEditSPCSZones");
}
