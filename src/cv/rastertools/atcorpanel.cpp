// The atmospheric correction configuration panel, its OK step, the meta
// layer it makes with the slot layers, and the opener the viewer's command
// and the meta layer's row reach it through.
#include "cv/rastertools/atcorpanel.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/cellpainters.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerviewer.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/rastertools/atcorlib.h"
#include "cv/rastertools/atcormaskpanels.h"
#include "cv/rastertools/atcormetalayer.h"
#include "cv/rastertools/atcorrunpanel.h"
#include "cv/rastertools/atcorsupport.h"
#include "cv/viewer/metalayertreeitems.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/rastercommands.h"
#include "cv/viewer/treepopups.h"
#include "gearkit/compat.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtcombobox.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtfilecombo.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxttable.h"

namespace {

using atcorsupport::CloseQuietly;
using atcorsupport::Lists;
using atcorsupport::Printf;
using atcorsupport::RemoveSlotLayer;
using atcorsupport::Text;

// The type number given to each meta layer made in MakeMetaLayerIn and tested in RunCommand, where
// the correction panels open only for a meta layer of this type. Both places have to keep using
// the same constant, or a layer made here would be refused by its own menu.
constexpr int kAtcorKind = 4;
constexpr char kMetaLayerName[] = "ATCOR MetaLayer";

// Positions in the area menu. The order has to agree with kAreaItems and kAreaCodes, because a
// menu selection is used directly as an index and is also compared with these names in
// SetConditionItems.
enum Area { kRural, kUrban, kDesert, kOceanic, kMaritime };
// Positions in the condition menu, shared by kConditionItems, kConditionCodes and kHyperspectral,
// which hold nine entries each. Inserting a condition means changing the three tables in the same
// place and the limit of 9 in AtcorAtmosphereName.
enum Condition { kDry, kFall, kHumid, kMidSummer, kMidWinter, kArcticSummer, kTropical, kArid, kUSStandard };

const char kAreaItems[] =
    "@ATC-rural:Rural|@ATC-urban:Urban|@ATC-desert:Desert|@ATC-oceanic:Oceanic|@ATC-maritime:Maritime";
const char kConditionItems[] =
    "@ATC-dry:Dry|@ATC-fall:Fall(Spring)|@ATC-humid:Humid|@ATC-midlat_summer:Mid-Latitude Summer|"
    "@ATC-midlat_winter:Mid-Latitude Winter|@ATC-subarc_summer:Sub-Arctic Summer|@ATC-tropical:Tropical|"
    "@ATC-arid:Arid|@ATC-usastnd:US Standard";
// These ten entries run parallel to kThermalFiles, not to the Condition values: Arid is 0 here but
// 7 there, and Sub-Arctic Winter exists only here. The selection of this menu must therefore not
// be mixed with that of the condition menu.
const char kThermalItems[] =
    "@ATC-arid:Arid|@ATC-drydes:Dry Desert|@ATC-fall:Fall(Spring)|@ATC-humid:Humid|"
    "@ATC-midlat_summer:Mid-Latitude Summer|@ATC-midlat_winter:Mid-Latitude Winter|"
    "@ATC-subarc_summer:Sub-Arctic Summer|@ATC-subarc_winter:Sub-Arctic Winter|@ATC-tropical:Tropical|"
    "@ATC-usastnd:US Standard";
// Used by both the panel and the solar window. The menu counts from 0 while the set-up counts
// months from 1, so one is added on reading and taken off on writing.
const char kMonthItems[] =
    "@ATC-Jan:January|@ATC-Feb:February|@ATC-Mar:March|@ATC-Apr:April|@ATC-May:May|@ATC-Jun:June|@ATC-Jul:July|"
    "@ATC-Aug:August|@ATC-Sep:September|@ATC-Oct:October|@ATC-Nov:November|@ATC-Dec:December";

// Indexed by the selection of the thermal menu; Apply puts the sensor's library directory in
// front. A selection outside 0 to 9 falls back to the first file there.
const char* const kThermalFiles[] = {"arid.tem",
                                     "dry_desert.tem",
                                     "fall.tem",
                                     "humid.tem",
                                     "midlat_summer.tem",
                                     "midlat_winter.tem",
                                     "subarctic_summer.tem",
                                     "subarctic_winter.tem",
                                     "tropical.tem",
                                     "us_standard.tem"};
const char* const kConditionCodes[] = {"dr", "fa", "hu", "ms", "mw", "ss", "tr", "ar", "us"};
const char* const kAreaCodes[] = {"rura", "urba", "dese", "ocea", "mari"};
// Whole file stems, one for each condition, used in place of a composed name when the sensor's
// prefix begins with "hy". Area and tilt have no influence on them.
const char* const kHyperspectral[] = {"h99000_wv04_rura", "h99000_wv20_rura", "h99000_wv29_rura",
                                      "h99000_wv10_rura", "h99000_wv04_rura", "h99000_wv10_rura",
                                      "h99000_wv20_rura", "h99000_wv04_rura", "h99000_wv10_rura"};

// A two-character tilt code as it stands in a sensor's tilt list, with the menu text shown for it.
// The comparison in AtcorTiltText looks at two characters only, so longer tokens match by their
// beginning.
struct Tilt {
  const char* token;
  const char* text;
};
const Tilt kTilts[] = {{"1e", "10 deg East"},  {"2e", "20 deg East"},  {"3e", "30 deg East"},  {"1w", "10 deg West"},
                       {"2w", "20 deg West"},  {"3w", "30 deg West"},  {"1n", "10 deg North"}, {"2n", "20 deg North"},
                       {"3n", "30 deg North"}, {"1s", "10 deg South"}, {"2s", "20 deg South"}, {"3s", "30 deg South"}};

// The sensor ids whose temperature factor k0 is kept in the set-up. The id is also the index into
// thermalCalibration, which is why LoadParameters checks the size and Apply enlarges the vector
// before writing.
bool HasThermalCalibration(int sensorId) { return sensorId == 0 || sensorId == 6 || sensorId == 31; }

// Splits at spaces and drops empty pieces, so leading, trailing and doubled spaces do no harm: "
// 1e  2w " gives "1e" and "2w". The position of a token matters, since tilt menu entry n stands
// for token n - 1.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> tokens;
  size_t at = 0;
  while (at < text.size()) {
    const size_t start = text.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    const size_t end = text.find(' ', start);
    tokens.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    at = end == std::string::npos ? text.size() : end;
  }
  return tokens;
}

std::string Integer(int value) { return std::to_string(value); }

// Opened only to be looked at: a failure is the panel's to report.
FILE* OpenToLook(const char* name) {
  // An empty or null name is answered with null before an open is tried, so handlers can pass a
  // field's text on as it is. The caller owns the handle that comes back and closes it with
  // CloseQuietly.
  if (!name || !*name) return nullptr;
  IMPFatalScope quiet(0);
  return GDBOpen(name, "r");
}

// Returns 0 for a null handle as well as for a size query that fails, so callers need a single
// test for "no image data". It leaves the handle open in each case.
int ChannelCount(FILE* fp) {
  int width = 0, height = 0, channels = 0;
  IMPFatalScope quiet(0);
  return fp && GDBSizeInfo(fp, &width, &height, &channels) ? channels : 0;
}

// Looks the message up and puts the value in for each "%s" by hand instead of using the text as a
// print format. Other percent signs, also those inside a file name, are copied unchanged, and a
// null value counts as empty text.
std::string Formatted(const char* key, const char* value) {
  const char* text = NLSLookup(key);
  std::string out;
  for (const char* c = text; *c; ++c) {
    if (c[0] == '%' && c[1] == 's') {
      out += value ? value : "";
      ++c;
    } else {
      out += *c;
    }
  }
  return out;
}

// Null when there is no application yet or its project is of another class. Callers have to test
// the result before using it.
TYRNProject* CurrentProject() {
  TKVApp* app = GetTKVApp();
  return app ? dynamic_cast<TYRNProject*>(app->GetProject(0)) : nullptr;
}

// Takes a null project and then returns null, so the result of CurrentProject can be handed in
// directly. Only direct children of the project are searched, in their order.
TYRNMap* FirstMap(TYRNProject* project) {
  for (int i = 0; project && i < project->GetChildCount(); ++i)
    if (auto* map = dynamic_cast<TYRNMap*>(project->GetChild(i))) return map;
  return nullptr;
}

// The option menu's entries in their order.
WUXElement* Item(WUXElement* menu, int index) {
  // An index outside the menu or an element without children gives null. SetConditionItems relies
  // on this when it switches entries off by number.
  auto* parent = dynamic_cast<WUXParent*>(menu);
  if (!parent || index < 0 || index >= parent->GetChildren().GetCount()) return nullptr;
  return dynamic_cast<WUXElement*>(parent->GetChildren()[index]);
}
int ItemCount(WUXElement* menu) {
  auto* parent = dynamic_cast<WUXParent*>(menu);
  return parent ? parent->GetChildren().GetCount() : 0;
}

// The layer a slot is made of, from the source handle of the set-up.
TYRNMapLayer* MakeSlotLayer(const char* slot, FILE* fp, int number, TYRNProject* project) {
  // The slot name decides the kind of layer: the two RGB slots get three channels picked by the
  // factory, the two mask slots get a bitmap layer, and other names a grey layer. The number is
  // the channel or segment to show and is ignored for the RGB slots.
  if (!fp) return nullptr;
  TYRNMapLayerFactory* factory = TYRNMapLayerFactory::Instance(project);
  if (!strcmp(slot, "RGB Slot") || !strcmp(slot, "Corrected Image")) {
    int red = 1, green = 1, blue = 1;
    factory->ChooseRGBChannels(fp, &red, &green, &blue);
    return factory->CreateRGBLayer(fp, red, green, blue);
  }
  if (!strcmp(slot, "Haze Mask") || !strcmp(slot, "Cloud Mask")) return factory->CreateBitmapLayer(fp, number);
  return factory->CreateGreyLayer(fp, number);
}

// Takes over the list it is given and returns a list the caller owns. When something needed is
// absent or the layer cannot be made, the list comes back unchanged, so calls can be chained
// without a check. On success the new slot stands first: "Haze Mask" added to {"RGB Slot"} gives
// {"Haze Mask", "RGB Slot"}.
StringList AddSlot(StringList names, TYRNMap* map, TYRNAtcorMetaLayer* meta, const char* slot, const char* description,
                   FILE* fp, int number) {
  // The holder owns the incoming list from here on, so each early return has to use release; a
  // plain return would free the list that the caller expects back.
  HeapList list(names);
  AtcorParams* p = meta ? meta->GetParams() : nullptr;
  TYRNMapArea* area = meta ? meta->GetArea() : nullptr;
  TYRNProject* project = CurrentProject();
  if (!p || !area || !map || !fp) return list.release();
  // The former layer is looked up before the new one gets its slot name, because afterwards the
  // search by slot could find the new layer instead.
  TYRNMapLayer* old = meta->FindMapLayer(slot);
  TYRNMapLayer* layer = MakeSlotLayer(slot, fp, number, project);
  if (!layer) return list.release();
  // The former layer goes only after its replacement exists, so a failed creation leaves the slot
  // showing what it had. The second comparison covers a factory that hands back the very same
  // layer, which must not be destroyed.
  if (old && old != layer) {
    old->ChangeParent(nullptr);
    old->DestroyNow();
  }
  layer->SetName(slot);
  layer->SetDescription(description);
  StringList front = AddStringToList(nullptr, slot);
  for (char** n = list.get(); n && *n; ++n) front = AddStringToList(front, *n);
  list.reset(front);
  // The layer is tied to its meta layer and slot before it enters the map, so whoever looks at the
  // added layer already finds it marked as part of the correction.
  layer->SetMetaLayerName(meta->GetNameRef(), slot);
  TYRNLayerViewer::GetInstance(project)->AddLayerToMap(fp, layer, map, area);
  return list.release();
}

}  // namespace

// Compares the first two characters without regard to case. Null and unknown codes give empty text
// rather than null, which lets callers append the result directly.
const char* AtcorTiltText(const char* token) {
  for (const Tilt& t : kTilts)
    if (token && strncasecmp(token, t.token, 2) == 0) return t.text;
  return "";
}

// Joins prefix, condition code, area code and an optional tilt. Prefix "ab", condition 3 and area
// 1 give "abmsurba.atm"; with tilt "1e" the area shrinks to two letters and the result is
// "abmsur1e.atm", so the length stays the same. A prefix beginning with "hy" takes its name from
// kHyperspectral: condition 3 gives "h99000_wv10_rura.atm". An index out of range counts as 0.
std::string AtcorAtmosphereName(const std::string& prefix, int area, int condition, const std::string& tilt) {
  const int c = condition >= 0 && condition < 9 ? condition : 0;
  const int a = area >= 0 && area < 5 ? area : 0;
  if (strncasecmp(prefix.c_str(), "hy", 2) == 0) return std::string(kHyperspectral[c]) + ".atm";
  std::string name = prefix + kConditionCodes[c];
  if (!tilt.empty())
    name += std::string(kAreaCodes[a], 2) + tilt.substr(0, 2);
  else
    name += kAreaCodes[a];
  return name + ".atm";
}

// ------------------------------------------------------------ construction

TYRNAtcorPanel::TYRNAtcorPanel(TYRNObject* parent, TYRNAtcorMetaLayer* meta) : TYRNObject(parent, "AtcorPanel") {
  // The class is registered by the first panel made; the check keeps later panels from registering
  // it a second time.
  if (!GetTYRNRegistry()->IsClassRegistered("TYRNAtcorPanel"))
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNAtcorPanel", "TYRNObject", nullptr);
  SetSerializable(0);
  // A panel either borrows the binding of its meta layer or makes one of its own. A meta layer
  // that has no binding is not watched, and the panel then behaves as for a new correction.
  // WatchMetaLayer also enters the panel in the meta layer, where the opener finds it again.
  if (meta && meta->GetAtcorLib()) {
    lib = meta->GetAtcorLib();
    WatchMetaLayer(meta);
  } else {
    ownLib.reset(AtcorLib::Create());
    lib = ownLib.get();
  }
  // Points into the binding's own set-up, so the pointer is good only as long as that binding
  // lives. It must be set before BuildWindow, which takes the sensor names from it.
  params = lib->GetSetup();
  BuildWindow();
  // Without a meta layer there is no image yet, so OK and Band Setup wait until OnImageFileChanged
  // has accepted one.
  if (!metaLayer) {
    SetSensitive("OKB", 0);
    SetSensitive("BandSetupB", 0);
  }
  // The sensor must be settled first: FillCalibrationList takes the directory to list from the
  // sensor index, and SetConditionItems looks at the sensor id.
  SelectInitialSensor();
  FillCalibrationList();
  if (!metaLayer) fields["CalFileCB"]->SetText("", 0);
  FillFileLists();
  // Zero stands for "not known" here; the solar window then shows an empty position field instead
  // of 0.
  latitude = longitude = 0;
  SetConditionItems(false);
  // Without the library nothing can be corrected; the user learns why once.
  if (!lib->IsLoaded()) PopupWarning(lib->GetLoadError(), nullptr);
}

TYRNAtcorPanel::~TYRNAtcorPanel() {
  // Unhooking from the meta layer comes first, so it keeps no pointer to a panel that is going
  // away and does not call back into it.
  WatchMetaLayer(nullptr);
  // A map asked for a new area may still hold a callback to this panel when the panel dies before
  // the area arrives.
  if (waitingMap) waitingMap->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  CloseSubWindows();
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (window->IsShowing()) window->Popdown();
    window->RequestDeferredDelete();
    window = nullptr;
  }
  // A binding of our own still holds what the set-up opened.
  if (ownLib && params) {
    AtcorParams& p = *params;
    // Haze and cloud masks may share one handle. The copy is kept because the member is closed and
    // may change before the cloud handle is compared with it; without the comparison a shared
    // handle would be closed twice.
    FILE* haze = p.hazeFile;
    if (haze) {
      CloseQuietly(p.hazeFile);
      // A mask file is removed only if it is marked temporary, and only after its handle is
      // closed. Files the user chose stay on disk.
      if (p.hazeIsTemporary && !p.hazeFileName.empty()) unlink(p.hazeFileName.c_str());
    }
    if (p.cloudFile && p.cloudFile != haze) {
      CloseQuietly(p.cloudFile);
      if (p.cloudIsTemporary && !p.cloudFileName.empty()) unlink(p.cloudFileName.c_str());
    }
    // Also covers the case where the cloud handle was the haze handle and was therefore not closed
    // in the block above.
    p.cloudFile = nullptr;
    CloseQuietly(p.libraryTempFile);
    CloseQuietly(p.inputFile);
  }
}

// Builds the areas from top to bottom and files each control under its name in fields. Handlers
// look the controls up by that name, many without a null test, so a control that is renamed here
// has to be renamed in the handlers, in LoadParameters and in Apply as well.
void TYRNAtcorPanel::BuildWindow() {
  window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "AtcorW", wuxTitle,
                         "@ATC-ACWindow:Atmospheric Correction Configuration", wuxEnd);
  // The window can be destroyed by others; WindowGoneCB then clears the pointer, so that Popup and
  // the destructor do not use a dead window.
  window->AddCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvImmediate, this, nullptr);
  // Closing the window by its frame runs the same path as the Cancel button.
  window->AddCallback(WUXCloseRequestEvent::Code, ControlCB, EvImmediate, this, const_cast<char*>("CancelB"));
  auto keep = [this](const char* name, WUXElement* element) {
    fields[name] = element;
    return element;
  };
  auto label = [&](WUXParent* area, const char* name, const char* text) {
    return keep(name, new WUXLabel(area, name, wuxText, text, wuxEnd));
  };
  auto number = [&](WUXParent* area, const char* name, const char* text, int width) {
    return keep(name, new WUXTextField(area, name, wuxText, text, wuxWidthInChars, width, wuxEnd));
  };
  auto menu = [&](WUXParent* area, const char* name, const char* items) {
    return keep(name, new WUXOptionMenu(area, name, wuxTokenString, items, wuxEnd));
  };
  auto files = [&](WUXParent* area, const char* name, const char* pattern) {
    return keep(name, new YXTFileComboSelector(area, name, pattern, YXTResEditable, 1, wuxEnd));
  };

  auto* input = new WUXArea(window, "InputA", wuxTitle, "@@Input", wuxEnd);
  WUXElement* imageLabel = label(input, "ImageFileL", "@ATC-ImageFileL:Image File to Correct");
  WUXElement* image = files(input, "ImageFileCB", "*.*");
  WUXArrangeGrid(WUXOVertical, 2, 0, 0, wuxElement, imageLabel, wuxElement, image, wuxEnd);

  auto* elevation =
      new WUXArea(window, "ElevInfoA", wuxTitle, "@ATC-ElevInfoA:Elevation Information", wuxTopAttach, input, wuxEnd);
  auto* modes = new WUXRadioManager(elevation, "ElevRM", wuxEnd);
  keep("ElevRM", modes);
  auto* constant =
      new WUXRadioButton(elevation, "EserEnterRB", wuxText, "@ATC-ConstantRB:Constant(km)(ATCOR2)", wuxEnd);
  auto* fromFile = new WUXRadioButton(elevation, "FileRB", wuxText, "@ATC-FileRB:File (ATCOR3)", wuxEnd);
  modes->AddRadioButton(constant);
  modes->AddRadioButton(fromFile);
  modes->SetSelection(0, 0, 0);
  WUXElement* elevTF = number(elevation, "ElevTF", "0.2", 3);
  WUXElement* unitsL = label(elevation, "UnitsL", "@UnitsL:Units:");
  WUXElement* units = menu(elevation, "UnitsOM", "@@Meter|@@Km|@@Feet");
  // Selects Km, the unit that fits the preset elevation of 0.2. Apply passes the position of this
  // menu to AtcorKilometres, so the order of the units is part of that call's meaning.
  units->SetSelection(1, 0, 0);
  WUXElement* elevFile = files(elevation, "ElevFileCB", "*.*");
  WUXElement* elevLayer = keep("ElevLayerCB", new YXTComboBox(elevation, "ElevLayerCB", wuxEnd));
  WUXElement* setup = keep("SetupB", new WUXButton(elevation, "SetupB", wuxText, "@@Setup", wuxEnd));
  // These belong to elevation from a file, while the constant mode is selected at the start.
  // OnElevationModeChanged switches both sides together.
  for (WUXElement* e : {elevFile, elevLayer, setup}) e->SetSensitive(0);
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, constant, wuxElement, elevTF, wuxElement, unitsL, wuxElement,
                 units, wuxElement, fromFile, wuxElement, elevFile, wuxElement, elevLayer, wuxElement, setup, wuxEnd);

  auto* sensor = new WUXArea(window, "SensorInfoA", wuxTitle, "@ATC-SensorInfoA:Sensor Information", wuxTopAttach,
                             elevation, wuxEnd);
  std::string sensorItems;
  // The menu lists the sensors in the order of the set-up's table, so a selection is directly an
  // index into it. The separator goes in front of each name but the first: two sensors A and B
  // give "A|B".
  for (const AtcorSensor& s : params->sensors) sensorItems += (sensorItems.empty() ? "" : "|") + s.name;
  WUXElement* sensorL = label(sensor, "SensorL", "@ATC-SensorL:Sensor Type:");
  WUXElement* sensorOM = menu(sensor, "SensorOM", sensorItems.c_str());
  WUXElement* bands =
      keep("BandSetupB", new WUXButton(sensor, "BandSetupB", wuxText, "@ATC-BandSetupB:Band Setup", wuxEnd));
  WUXElement* pixL = label(sensor, "PxSzL", "@ATC-PixSz:Pixel Size (m):");
  WUXElement* pix = number(sensor, "PixSzTF", "", 3);
  WUXElement* dateL = label(sensor, "DateL", "@ATC-DateL:  Date:");
  WUXElement* month = menu(sensor, "MonthOM", kMonthItems);
  WUXElement* day = number(sensor, "DDateTF", "1", 3);
  WUXElement* year = number(sensor, "YDateTF", "2002", 5);
  WUXElement* tiltL = label(sensor, "TiltL", "@ATC-TiltL:  Tilt:");
  // Starts with the single entry "Nadir" and hidden, until OnSensorChanged meets a sensor that can
  // be tilted. Entry 0 keeps that meaning after the menu is refilled.
  WUXElement* tilt = menu(sensor, "TiltOM", "Nadir");
  tiltL->SetVisible(0);
  tilt->SetVisible(0);
  WUXElement* calL = label(sensor, "CalFileL", "@ATC-CalFileL:Calibration File:");
  WUXElement* cal = files(sensor, "CalFileCB", "*.cal");
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, sensorL, wuxElement, sensorOM, wuxElement, bands, wuxElement,
                 pixL, wuxElement, pix, wuxElement, dateL, wuxElement, month, wuxElement, day, wuxElement, year,
                 wuxElement, tiltL, wuxElement, tilt, wuxElement, calL, wuxElement, cal, wuxEnd);

  auto* atmosphere =
      new WUXArea(window, "AtmInfoA", wuxTitle, "@ATC-AtmInfoA:Atmospheric Information", wuxTopAttach, sensor, wuxEnd);
  WUXElement* atmL = label(atmosphere, "AtmDefL", "@ATC-AtmDefL:Atmospheric Definition: Area:");
  WUXElement* atm = menu(atmosphere, "AtmInfoOM", kAreaItems);
  WUXElement* signL = label(atmosphere, "SignL", "@ATC-SignL:Condition:");
  WUXElement* condition = menu(atmosphere, "AtmInfoOM2", kConditionItems);
  WUXElement* thermalL = label(atmosphere, "TAtmDefL", "@ATC-TherAtmDefL:Thermal Atmospheric Definition:");
  WUXElement* thermal = menu(atmosphere, "TAtmInfoOM", kThermalItems);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, atmL, wuxElement, atm, wuxElement, signL, wuxElement, condition,
                 wuxElement, thermalL, wuxElement, thermal, wuxEnd);

  auto* correction =
      new WUXArea(window, "CorrParamA", wuxTitle, "@ATC-CorrParamA:Correction Parameter", wuxLeftAttach, input, wuxEnd);
  WUXElement* solZL = label(correction, "SolZL", "@ATC-SolZL:Solar Zenith(degree)");
  WUXElement* solZ = number(correction, "SolZTF", "30.0", 4);
  WUXElement* solAL = label(correction, "SolAL", "@ATC-SolAL:Solar Azimuth(degree)");
  WUXElement* solA = number(correction, "SolATF", "30.0", 4);
  // The azimuth counts only with terrain from a file, so it is locked as long as the constant
  // elevation is chosen.
  solA->SetSensitive(0);
  WUXElement* calculate = keep("CalculateB", new WUXButton(correction, "CalculateB", wuxText, "@@Calculate", wuxEnd));
  WUXElement* visL = label(correction, "VisL", "@ATC-VisL:Visibility(km)");
  WUXElement* vis = number(correction, "VisTF", "30.0", 3);
  WUXElement* adjL = label(correction, "AdjL", "@ATC-AdjL:Adjacency(km)");
  WUXElement* adj = number(correction, "AdjTF", "1.0", 3);
  WUXElement* kelvinL =
      label(correction, "KelvinL", "@ATC-KelvinL:Radiance to Temperature Conversion Factor k0 (Kelvin)");
  WUXElement* kelvin = number(correction, "KelvinTF", "210.6", 4);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, solZL, wuxElement, solZ, wuxElement, solAL, wuxElement, solA,
                 wuxElement, calculate, wuxElement, visL, wuxElement, vis, wuxElement, adjL, wuxElement, adj,
                 wuxElement, kelvinL, wuxElement, kelvin, wuxEnd);

  struct Action {
    const char* name;
    const char* text;
  } const actions[] = {{"OKB", "@@OK"}, {"CancelB", "@@Cancel"}, {"HelpB", "@@Help"}};
  // The name doubles as callback data, by which ControlCB tells the buttons apart. Passing the
  // bare pointer works because the names are string literals, which outlive this function and the
  // local table.
  for (const Action& a : actions)
    keep(a.name, window->AddActionButton(a.name, wuxText, a.text, wuxCallbackCode, WUXSelectEvent::Code,
                                         wuxCallbackFunction, ControlCB, wuxCallbackTarget, this, wuxCallbackData,
                                         const_cast<char*>(a.name), wuxEnd));

  // The handlers, each under the name of the control that runs it.
  for (const char* name : {"ImageFileCB", "CalFileCB", "ElevFileCB"})
    fields[name]->AddCallback(WUXValueChangedEvent::Code, ControlCB, EvImmediate, this, const_cast<char*>(name));
  // The condition menu is absent on purpose of function: its choice changes no other control and
  // is simply read in Apply. TiltOM and AtmInfoOM lead to the same handler, since both decide
  // which conditions are offered.
  for (const char* name : {"ElevRM", "SensorOM", "AtmInfoOM", "TiltOM", "SetupB", "BandSetupB", "CalculateB"})
    fields[name]->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, this, const_cast<char*>(name));
}

// Unknown and null names give null without adding an entry to the map, which the index operator
// used elsewhere would do.
WUXElement* TYRNAtcorPanel::GetField(const char* name) const {
  auto found = fields.find(name ? name : "");
  return found == fields.end() ? nullptr : found->second;
}

void TYRNAtcorPanel::SetSensitive(const char* field, int on) const {
  if (WUXElement* e = GetField(field)) e->SetSensitive(on);
}

// Empty fields, missing fields and text that does not begin with a number all give 0. Where 0 is
// not usable the caller has to check, as Apply does for the pixel size.
double TYRNAtcorPanel::Number(const char* field) const {
  WUXElement* e = GetField(field);
  const char* text = e ? e->GetText() : nullptr;
  return text && *text ? std::atof(text) : 0.0;
}

// Decides which sensor the panel opens with: the stored one for an existing correction, otherwise
// the last table entry whose name begins with the 14 characters tested here, otherwise the first.
// The band arrays are then reset to fit the choice.
void TYRNAtcorPanel::SelectInitialSensor() {
  AtcorParams& p = *params;
  const int count = static_cast<int>(p.sensors.size());
  int initial = 0;
  if (metaLayer) {
    initial = p.sensorIndex;
    if (p.inputFile && fp2filename(p.inputFile)) imageName = fp2filename(p.inputFile);
  } else {
    for (int i = 0; i < count; ++i)
      if (strncasecmp(p.sensors[i].name.c_str(), "Landsat-4/5 TM", 14) == 0) initial = i;
  }
  // Brings a stored index that no longer fits the table back to the first sensor. With an empty
  // table the index is still 0, so the flag after it is needed to keep the table from being read.
  if (initial < 0 || initial >= count) initial = 0;
  const bool known = initial < count;
  // The second argument comes from a table parallel to the sensors; when that table is shorter, 0
  // is passed instead of reading past its end.
  lib->SelectSensor(initial, initial < static_cast<int>(p.sensorTable.size()) ? p.sensorTable[initial] : 0);
  p.sensorIndex = initial;
  if (known) fields["PixSzTF"]->SetText(Printf("%f", p.sensors[initial].pixelSize).c_str(), 0);
  ApplySensorArrays();
  if (known) fields["SensorOM"]->SetSelection(initial, 0, 0);
  if (p.firstThermalBand > 0) p.thermalOn = 1;
}

// Needs sensorIndex to be set already. The gain flag is taken over from the sensor's entry, then
// the band arrays are brought back to their starting state, so channel choices made for the former
// sensor do not survive.
void TYRNAtcorPanel::ApplySensorArrays() {
  AtcorParams& p = *params;
  const int index = p.sensorIndex;
  if (index >= 0 && index < static_cast<int>(p.sensors.size())) p.gainFlag = p.sensors[index].gainFlag;
  AtcorResetBandArrays(p);
}

// Offers the files ending in ".cal", in either case, from the directory of the current sensor. The
// entries carry the whole path, since OnCalibrationFileChanged opens the text of the field as it
// stands. Without a valid sensor the list becomes empty.
void TYRNAtcorPanel::FillCalibrationList() {
  AtcorParams& p = *params;
  const int index = p.sensorIndex;
  HeapList names;
  if (index >= 0 && index < static_cast<int>(p.sensors.size())) {
    const std::string dir = p.sensors[index].calDir;
    HeapList listed(IMPDirectory(IMPMunge("$ZYQHOME/atcor/cal/%s", dir.c_str())));
    for (char** n = listed.get(); n && *n; ++n) {
      const char* dot = strrchr(*n, '.');
      if (dot && strcasecmp(dot + 1, "cal") == 0)
        names.reset(AddStringToList(names.release(), IMPMunge("$ZYQHOME/atcor/cal/%s/%s", dir.c_str(), *n)));
    }
  }
  auto* combo = static_cast<YXTComboBox*>(fields["CalFileCB"]);
  combo->SetList(0, wuxStringList, names.get(), wuxEnd);
}

// Offers the files the project has open, both as image and as elevation file. Entries of the type
// tested here and names ending in ".sym" are left out. The parent is tried as project first, then
// the application's current one.
void TYRNAtcorPanel::FillFileLists() {
  HeapList names;
  TYRNProject* project = dynamic_cast<TYRNProject*>(GetParent());
  if (!project) project = CurrentProject();
  if (FMFileManager* manager = project ? project->GetFileManager() : nullptr) {
    FMFileIterator walk;
    walk.Start(manager, 6);
    for (FMGDBFile* entry = walk.First(); entry; entry = walk.Next()) {
      FILE* fp = entry->GetGDBFile();
      const char* name = fp ? fp2filename(fp) : nullptr;
      if (!name || entry->GetFileType() == GDB_FORMAT_RST) continue;
      const char* dot = strrchr(name, '.');
      if (dot && strcasecmp(dot, ".sym") == 0) continue;
      names.reset(AddStringToList(names.release(), name));
    }
    walk.Destroy();
  }
  // Both combos get the same rows, and their text is cleared so that no file counts as chosen just
  // because it is listed.
  for (const char* name : {"ImageFileCB", "ElevFileCB"}) {
    auto* combo = static_cast<YXTComboBox*>(fields[name]);
    combo->SetList(0, wuxStringList, names.get(), wuxEnd);
    combo->SetText("", 0);
  }
}

// ------------------------------------------------------------ loading

void TYRNAtcorPanel::LoadParameters(const AtcorParams* given) {
  // Writes a stored set-up back into the controls, the reverse of what Apply reads. The opener
  // calls it each time it shows the panel of a meta layer, so edits that were cancelled earlier
  // are replaced by the stored values.
  if (!given) return;
  const AtcorParams& p = *given;
  fields["ImageFileCB"]->SetText(p.inputFileName.c_str(), 0);
  fields["CalFileCB"]->SetText(p.calibrationFile.c_str(), 0);
  fields["VisTF"]->SetText(Printf("%f", p.visibilityKm).c_str(), 0);
  fields["AdjTF"]->SetText(Printf("%f", p.adjacencyKm).c_str(), 0);
  fields["PixSzTF"]->SetText(Printf("%f", p.pixelSize).c_str(), 0);
  fields["SolZTF"]->SetText(Printf("%f", p.solarZenith).c_str(), 0);
  // Terrain type 1 is a constant elevation, anything else terrain from a file. In the radio group
  // the same two choices are 0 and 1, hence the conversion further down.
  if (p.terrainType == 1) {
    fields["ElevTF"]->SetText(Printf("%f", p.elevationKm).c_str(), 0);
    SetSensitive("SolATF", 0);
  } else {
    fields["SolATF"]->SetText(Printf("%f", p.solarAzimuth).c_str(), 0);
    SetSensitive("SolATF", 1);
    fields["ElevFileCB"]->SetText(p.elevationFile.c_str(), 0);
  }
  fields["ElevRM"]->SetSelection(p.terrainType == 1 ? 0 : 1, 0, 0);
  if (HasThermalCalibration(p.sensorId) && static_cast<size_t>(p.sensorId) < p.thermalCalibration.size())
    fields["KelvinTF"]->SetText(Printf("%f", p.thermalCalibration[p.sensorId]).c_str(), 0);
  // Ignores an index the menu does not have, leaving the selection as it was. A month stored as 0
  // becomes -1 and is skipped in this way.
  auto select = [&](const char* name, int index) {
    WUXElement* menu = fields[name];
    if (index >= 0 && index < ItemCount(menu)) menu->SetSelection(index, 0, 0);
  };
  select("SensorOM", p.sensorIndex);
  select("MonthOM", p.month - 1);
  fields["DDateTF"]->SetText(Integer(p.day).c_str(), 0);
  fields["YDateTF"]->SetText(Integer(p.year).c_str(), 0);
  select("AtmInfoOM", p.aerosolIndex);
  select("AtmInfoOM2", p.seasonIndex);
  select("TAtmInfoOM", p.thermalAtmosphereIndex);
  if (!p.inputFileName.empty()) imageName = p.inputFileName;
  // A stored set-up counts as ready to be applied, so OK is released without the file checks the
  // two file handlers make.
  SetSensitive("OKB", 1);
}

// ------------------------------------------------------------ handlers

void TYRNAtcorPanel::ControlCB(XOMEvent* event) {
  // The one entry point for the controls of the main, elevation, solar and band windows. The
  // callback data is a tag chosen when the control was made; buttons with equal names in different
  // windows have different tags, such as "OKB", "ElevOKB" and "BandOKB".
  auto* self = static_cast<TYRNAtcorPanel*>(event->GetTarget());
  const char* name = static_cast<const char*>(event->GetUserData());
  // Once closing has begun, events that still arrive are dropped, because the windows and perhaps
  // the binding are already gone.
  if (!self || !name || self->closing) return;
  if (!strcmp(name, "OKB")) {
    self->Apply();
  } else if (!strcmp(name, "CancelB")) {
    self->Cancel();
  } else if (!strcmp(name, "HelpB")) {
    YXTShowHelp("Vezide_Rozezi|Atm_Corr_Conf");
  } else if (!strcmp(name, "ImageFileCB")) {
    self->OnImageFileChanged();
  } else if (!strcmp(name, "CalFileCB")) {
    // Further queued changes of the field say nothing new.
    DestroyMatchingEvents(EvAny, WUXValueChangedEvent::Code, event->GetSource(), self, ControlCB, event->GetUserData());
    self->OnCalibrationFileChanged();
  } else if (!strcmp(name, "ElevRM")) {
    self->OnElevationModeChanged();
  } else if (!strcmp(name, "ElevFileCB")) {
    self->OnElevationFileChanged();
  } else if (!strcmp(name, "SensorOM")) {
    self->OnSensorChanged();
  } else if (!strcmp(name, "AtmInfoOM") || !strcmp(name, "TiltOM")) {
    self->OnAtmosphereChanged();
  } else if (!strcmp(name, "SetupB")) {
    self->OpenElevationSetup();
  } else if (!strcmp(name, "ElevOKB")) {
    self->ApplyElevationSetup();
  } else if (!strcmp(name, "ElevCancelB")) {
    self->CloseSubWindow(self->elevationSetup);
  } else if (!strcmp(name, "ElevHelpB")) {
    YXTShowHelp("Vezide_Rozezi|Atm_Corr_Conf|Elev_Setup");
  } else if (!strcmp(name, "ElevFileCB2")) {
    self->OnElevationFile2Changed();
  } else if (strstr(name, "RM") && self->elevationSetup && self->GetSubField(name) == event->GetSource()) {
    // Terrain groups are recognised by a part of their name, and only if the control registered in
    // the elevation window is the one that sent the event. That comparison keeps other controls
    // whose name holds the same letters out of this branch.
    self->OnTerrainModeChanged(name);
  } else if (strstr(name, "FileCB") && self->elevationSetup && self->GetSubField(name) == event->GetSource()) {
    self->OnTerrainFileChanged(name);
  } else if (!strcmp(name, "CalculateB")) {
    self->OpenSolarCalculation();
  } else if (!strcmp(name, "SolarCalculateB")) {
    self->CalculateSolarAngles();
  } else if (!strcmp(name, "SolarApplyB")) {
    self->ApplySolarAngles();
  } else if (!strcmp(name, "SolarCancelB")) {
    self->CloseSubWindow(self->solarCalculation);
  } else if (!strcmp(name, "SolarHelpB")) {
    YXTShowHelp("Vezide_Rozezi|Atm_Corr_Conf|Solar_Calc");
  } else if (!strcmp(name, "BandSetupB")) {
    self->OpenBandSetup();
  } else if (!strcmp(name, "BandOKB")) {
    self->ApplyBandSetup();
  } else if (!strcmp(name, "BandCancelB")) {
    self->CloseBandSetup();
  } else if (!strcmp(name, "BandHelpB")) {
    YXTShowHelp("Vezide_Rozezi|Atm_Corr_Conf|Band_Setup");
  }
}

// Checks a newly named image and fills in what its metadata tells. A file without channels is
// reported and the field emptied, and the panel is then back in the state without an image.
void TYRNAtcorPanel::OnImageFileChanged() {
  const char* text = fields["ImageFileCB"]->GetText();
  if (!text || !*text) {
    SetSensitive("OKB", 0);
    SetSensitive("BandSetupB", 0);
    imageName.clear();
    return;
  }
  const std::string name = text;
  SetSensitive("BandSetupB", 1);
  imageName = name;
  const char* cal = fields["CalFileCB"]->GetText();
  // OK needs both files. OnCalibrationFileChanged makes the matching test on the image name, so
  // the two fields can be filled in either order.
  SetSensitive("OKB", cal && *cal ? 1 : 0);
  FILE* fp = OpenToLook(name.c_str());
  const int channels = ChannelCount(fp);
  if (channels <= 0) {
    PopupWarning(Formatted("@ATC-War4:The file: `%s does  not have image data.", name.c_str()).c_str(), nullptr);
    SetSensitive("OKB", 0);
    fields["ImageFileCB"]->SetText("", 0);
    imageName.clear();
    CloseQuietly(fp);
    return;
  }
  // The channel assignment in the set-up is renewed for each accepted image, so an assignment made
  // in the band window for a former image is replaced.
  TakeImageBands(fp, channels);
  IMPFatalScope quiet(0);
  auto meta = [&](const char* key) { return GDBFetchMetaDataEntry(fp, 1, 0, key); };
  // Entries the file lacks leave the fields as they are, so values typed in before survive an
  // image without metadata.
  if (const char* v = meta("NominalTime_Year")) fields["YDateTF"]->SetText(v, 0);
  if (const char* v = meta("NominalTime_Day")) fields["DDateTF"]->SetText(v, 0);
  if (const char* v = meta("NominalTime_Month")) {
    const int month = std::atoi(v);
    // Metadata counts months from 1 and the menu from 0: "7" selects position 6, July. A value
    // outside 1 to 12, which includes text that is no number, is ignored.
    if (month >= 1 && month <= 12) fields["MonthOM"]->SetSelection(month - 1, 0, 0);
  }
  if (const char* v = meta("SensorType")) {
    const int count = static_cast<int>(params->sensors.size());
    int found = -1;
    for (int i = 0; i < count; ++i)
      if (strncasecmp(params->sensors[i].name.c_str(), v, 14) == 0) found = i;
    // Unmatched: the tenth sensor, or the last one of a shorter list.
    if (found < 0) found = count > 9 ? 9 : count - 1;
    if (found >= 0) fields["SensorOM"]->SetSelection(found, 0, 0);
  }
  // Kept for the solar window, which offers them as the position when it is opened.
  if (const char* v = meta("NominalLocation_Latitude")) latitude = static_cast<float>(std::atof(v));
  if (const char* v = meta("NominalLocation_Longitude")) longitude = static_cast<float>(std::atof(v));
  CloseQuietly(fp);
}

// Assigns channel 1 to band 1, channel 2 to band 2 and so on, and gives bands beyond the last
// channel 0 for "none". With seven bands and five channels, bands 6 and 7 get 0 and both band
// counts become 5.
void TYRNAtcorPanel::TakeImageBands(FILE* fp, int channels) {
  AtcorParams& p = *params;
  if (p.thermalOn) {
    // The number of channels an image must have for its thermal band to be present: 13 for sensor
    // id 31, 6 for ids 0 and 6. With fewer channels the thermal part is switched off. For other
    // ids 0 is used, which no image falls short of.
    const int needed = p.sensorId == 31 ? 13 : (p.sensorId == 0 || p.sensorId == 6) ? 6 : 0;
    if (channels < needed) p.thermalOn = 0;
  }
  AtcorResetBandArrays(p);
  p.outputBandCount = p.inputBandCount = 0;
  IMPFatalScope quiet(0);
  for (int b = 1; b <= p.bandCount; ++b) {
    const size_t i = static_cast<size_t>(b - 1);
    if (b > channels) {
      p.inputChannels[i] = p.outputNumbers[i] = 0;
      continue;
    }
    p.inputChannels[i] = p.outputNumbers[i] = b;
    ++p.outputBandCount;
    ++p.inputBandCount;
    // A channel that names its response matches the band whose centre it is.
    const char* fwhm = GDBFetchMetaDataEntry(fp, 2, b, "ResponseProfile_FWHM");
    if (!fwhm) continue;
    const double value = std::atof(fwhm);
    for (int j = 0; j < p.bandCount; ++j) {
      const double c = p.bandCentres[static_cast<size_t>(j)];
      if (c - 0.01 <= value && value <= c + 0.01) {
        p.inputChannels[i] = j + 1;
        break;
      }
    }
  }
  // Flags from a former image would belong to other channels. FillBandTables sets them again from
  // the metadata of the new file.
  std::fill(p.noDataFlags.begin(), p.noDataFlags.end(), 0);
}

// Accepts a file whose first line begins with a positive number. OK is locked first and released
// only at the end, so each early return leaves it locked.
void TYRNAtcorPanel::OnCalibrationFileChanged() {
  SetSensitive("OKB", 0);
  const char* text = fields["CalFileCB"]->GetText();
  if (!text || !*text) return;
  const std::string name = text;
  if (access(name.c_str(), F_OK) != 0) {
    PopupWarning("@TYRNAtcorPanel-NoCalFile:File does not exist.", nullptr);
    return;
  }
  FILE* fp = nullptr;
  {
    IMPFatalScope quiet(0);
    fp = DKOpen(name.c_str(), 4, "r");
  }
  if (!fp) {
    PopupWarning("@TYRNAtcorPanel-CalFileUnopened:File can not be opened.", nullptr);
    return;
  }
  const char* line = nullptr;
  {
    IMPFatalScope quiet(0);
    line = DKReadLine(fp);
  }
  // Judged while the file is still open, since the file type is asked from the handle. A null
  // line, a line without a leading number and a number of 0 or less are all refused.
  const bool good = line && std::atoi(line) > 0 && fp2type(fp) == 4;
  {
    IMPFatalScope quiet(0);
    DKClose(fp);
  }
  if (good)
    SetSensitive("OKB", imageName.empty() ? 0 : 1);
  else
    PopupWarning("@TYRNAtcorPanel-BadCalFile:File is not a calibration file.", nullptr);
}

// Swaps the controls of the two elevation modes. Going back to the constant clears the file and
// its channel, so a later switch to the file mode starts without an old choice.
void TYRNAtcorPanel::OnElevationModeChanged() {
  const bool file = fields["ElevRM"]->GetSelection() == 1;
  SetSensitive("ElevTF", file ? 0 : 1);
  for (const char* name : {"SetupB", "ElevFileCB", "ElevLayerCB", "SolATF"}) SetSensitive(name, file ? 1 : 0);
  if (!file) {
    fields["ElevFileCB"]->SetText("", 0);
    fields["ElevLayerCB"]->SetText("", 0);
  }
}

// A new file starts with its first channel selected, whatever was selected for the file before.
void TYRNAtcorPanel::OnElevationFileChanged() {
  const char* text = fields["ElevFileCB"]->GetText();
  if (text && *text) ListChannelRows(fields["ElevLayerCB"], text, 1);
}

// Moves the binding, the set-up and the controls to another sensor. The order matters:
// SelectSensor comes before the tests on sensor id, thermal band and tilt, which must see the new
// sensor, and the band arrays are reset before the image's channels are assigned again.
void TYRNAtcorPanel::OnSensorChanged() {
  AtcorParams& p = *params;
  lib->ChangeSensor();
  const int index = fields["SensorOM"]->GetSelection();
  if (index < 0 || index >= static_cast<int>(p.sensors.size())) return;
  fields["PixSzTF"]->SetText(Printf("%f", p.sensors[index].pixelSize).c_str(), 0);
  lib->SelectSensor(index, index < static_cast<int>(p.sensorTable.size()) ? p.sensorTable[index] : 0);
  p.sensorIndex = index;
  const char* k0 = p.sensorId == 6 ? "210.6" : p.sensorId == 31 ? "214.144" : p.sensorId == 0 ? "209.472" : nullptr;
  // Only the ids with a known factor overwrite the field; for the rest it keeps its text, and
  // Apply does not read it for them.
  if (k0) fields["KelvinTF"]->SetText(k0, 0);
  if (p.firstThermalBand > 0) p.thermalOn = 1;
  const bool tilted = p.tiltCapable >= 1;
  fields["TiltL"]->SetVisible(tilted);
  fields["TiltOM"]->SetVisible(tilted);
  // Entry 0 is the untilted view and entry n the token n - 1, which is how Apply finds the code
  // again. Codes "1e 2w" give "Nadir|10 deg East|20 deg West". The selection goes back to 0
  // because a former tilt may not exist for this sensor.
  if (tilted) {
    std::string items = "Nadir";
    for (const std::string& token : Tokens(p.sensors[index].tiltCodes))
      items += std::string("|") + AtcorTiltText(token.c_str());
    static_cast<WUXOptionMenu*>(fields["TiltOM"])->SetList(0, wuxTokenString, items.c_str(), wuxEnd);
    fields["TiltOM"]->SetSelection(0, 0, 0);
  }
  // Calibration files belong to a sensor's directory, so the list is renewed and the old choice
  // dropped.
  FillCalibrationList();
  fields["CalFileCB"]->SetText("", 0);
  ApplySensorArrays();
  SetSensitive("TAtmInfoOM", HasThermalCalibration(p.sensorId));
  SetConditionItems(false);
  const char* image = fields["ImageFileCB"]->GetText();
  // ApplySensorArrays has just discarded the channel assignment, so an image already chosen is
  // read again to assign its channels to the bands of the new sensor.
  if (image && *image) {
    FILE* fp = OpenToLook(image);
    const int channels = ChannelCount(fp);
    if (channels > 0) TakeImageBands(fp, channels);
    CloseQuietly(fp);
  }
}

void TYRNAtcorPanel::OnAtmosphereChanged() { SetConditionItems(true); }

// Offers only the conditions that go with the area, sensor and tilt, then selects a default. The
// flag is true when the user changed area or tilt and false when the panel is built or the sensor
// changes; some areas have a different default in the two cases.
void TYRNAtcorPanel::SetConditionItems(bool atmosphereStep) {
  WUXElement* conditions = fields["AtmInfoOM2"];
  // Starts from a fully enabled menu, so that entries blocked for a former area do not stay
  // blocked.
  for (int i = 0; i < ItemCount(conditions); ++i) Item(conditions, i)->SetSensitive(1);
  auto off = [&](std::initializer_list<int> items) {
    for (int i : items)
      if (WUXElement* item = Item(conditions, i)) item->SetSensitive(0);
  };
  const int area = fields["AtmInfoOM"]->GetSelection();
  const int sensorId = params->sensorId;
  // The tilt counts only while its menu is shown; a hidden menu belongs to a sensor without tilt.
  const bool tiltShown = fields["TiltOM"]->IsVisible() != 0;
  const bool nadir = fields["TiltOM"]->GetSelection() <= 0;
  int selected = kDry;
  switch (area) {
    case kRural:
      off({kArid});
      // For a rural area the dry condition stays open for these four sensor ids only. Sensor id 6
      // therefore starts with Dry, while id 31 has Dry blocked and starts with Fall.
      if (!(sensorId == 0 || sensorId == 6 || sensorId == 9 || sensorId == 21)) {
        off({kDry});
        selected = kFall;
      }
      if (atmosphereStep && tiltShown && !nadir) off({kHumid});
      break;
    case kUrban:
      if (atmosphereStep) {
        off({kDry, kArid});
        selected = kFall;
        if (tiltShown && !nadir) off({kHumid});
      } else {
        off({kFall, kArid});
      }
      break;
    case kDesert:
      // Leaves Dry, Fall, Arid and US Standard for a desert. A tilted view also loses Fall, and
      // Dry in the case of sensor id 2.
      off({kHumid, kMidSummer, kMidWinter, kArcticSummer, kTropical});
      if (atmosphereStep) {
        selected = kUSStandard;
        if (tiltShown && !nadir) {
          if (sensorId == 2) off({kDry});
          off({kFall});
        }
      }
      break;
    case kOceanic:
      // Leaves Humid, Mid-Latitude Summer, Sub-Arctic Summer, Tropical and US Standard for an
      // oceanic area. The default is Humid at first and US Standard after a change of area or
      // tilt.
      off({kDry, kFall, kMidWinter, kArid});
      selected = atmosphereStep ? kUSStandard : kHumid;
      if (atmosphereStep && tiltShown && !nadir) off({kHumid, kTropical});
      break;
    case kMaritime:
      off({kDry, kFall, kHumid, kMidWinter, kArcticSummer, kTropical, kArid, kUSStandard});
      selected = kMidSummer;
      if (atmosphereStep && tiltShown && !nadir) off({kMidSummer});
      break;
    default:
      break;
  }
  // A selection is set even if the former one would still be allowed, so a condition has to be
  // chosen after the area, the tilt and the sensor.
  conditions->SetSelection(selected, 0, 0);
}

// ------------------------------------------------------------ elevation and sun

namespace {

// The terrain layers of the elevation window: group, file combo, channel
// combo, the "From File" position in the group, and the block's fields.
struct TerrainRow {
  const char* area;
  const char* title;
  const char* group;
  const char* file;
  const char* layer;
  const char* layerLabel;
  // Name and text of each radio button in the order of their positions. A null name ends the row
  // early, as in the groups with two choices.
  const char* buttons[3][2];
  // Position of "From File" in the group and at the same time the mode stored for it in the
  // set-up: 1 for slope and aspect, 2 for sky view and shadow, where "None" takes position 0.
  int fromFile;
  // Pointers to the members of the set-up the row stands for. They let one loop serve the four
  // layers, so a further layer needs a row in the table and no new branch.
  std::string AtcorParams::*name;
  int32_t AtcorParams::*channel;
  int32_t AtcorParams::*mode;
};
// Read by the window builder, by both terrain handlers and by ApplyElevationSetup. The control
// names here are also the callback data, so they have to contain "RM" or "FileCB" for ControlCB to
// recognise them.
const TerrainRow kTerrainRows[] = {
    {"SlopeA",
     "@ATC-SlopeA:Slope",
     "SlopeRM",
     "SlopeFileCB",
     "SlopeLayerCB",
     "LayerSL",
     {{"SlpCalcRB", "@@Calculate"}, {"SlpFileRB", "@FromFile:From File"}, {nullptr, nullptr}},
     1,
     &AtcorParams::slopeFile,
     &AtcorParams::slopeChannel,
     &AtcorParams::slopeMode},
    {"AspectA",
     "@ATC-AspectA:Aspect",
     "AspectRM",
     "AspectFileCB",
     "AspectLayerCB",
     "LayerAL",
     {{"AspCalcRB", "@@Calculate"}, {"AspFileRB", "@FromFile:From File"}, {nullptr, nullptr}},
     1,
     &AtcorParams::aspectFile,
     &AtcorParams::aspectChannel,
     &AtcorParams::aspectMode},
    {"SkyA",
     "@ATC-SkyA:Sky View",
     "SkyRM",
     "SkyFileCB",
     "SkyLayerCB",
     "SkyLayerL",
     {{"SkyNoneRB", "@@None"}, {"SkyCalcRB", "@@Calculate"}, {"SkyFileRB", "@FromFile:From File"}},
     2,
     &AtcorParams::skyViewFile,
     &AtcorParams::skyViewChannel,
     &AtcorParams::skyViewMode},
    {"ShadowA",
     "@ATC-ShadowA:Shadow",
     "ShadowRM",
     "ShadowFileCB",
     "ShadowLayerCB",
     "ShadowLayerL",
     {{"ShadowNoneRB", "@@None"}, {"SkyCalcRB", "@@Calculate"}, {"ShadowFileRB", "@FromFile:From File"}},
     2,
     &AtcorParams::shadowFile,
     &AtcorParams::shadowChannel,
     &AtcorParams::shadowMode},
};

// The channels of a file in the form every channel list uses.
HeapList ChannelRows(const char* name) {
  // Each row begins with the channel number, as in "   3 [8u]: ...". ApplyElevationSetup and Apply
  // depend on that: they get the number back by running atoi over the text of the combo. A file
  // that cannot be opened gives an empty list.
  HeapList rows;
  FILE* fp = OpenToLook(name);
  const int channels = ChannelCount(fp);
  IMPFatalScope quiet(0);
  static const char* const kTypes[] = {"", "8u", "16s", "16u", "32r"};
  for (int n = 1; n <= channels; ++n) {
    const int type = GDBChanType(fp, n);
    char description[256] = "";
    GDBChanDescIO(fp, 0, n, description);
    char row[320];
    // The type name is looked up only for the types 1 to 4; others show empty brackets. The
    // description is cut or padded to 50 characters, so the row stays well within its buffer.
    std::snprintf(row, sizeof row, "%4d [%s]: %-50.50s", n, type >= 1 && type <= 4 ? kTypes[type] : "", description);
    rows.reset(AddStringToList(rows.release(), row));
  }
  CloseQuietly(fp);
  return rows;
}

// Lists the file's channels in the combo and selects position (from 1).
void ListChannels(WUXElement* combo, const char* name, int position) {
  // The position counts from 1, while the combo counts from 0. A position the file does not have
  // selects its first channel, and a file without channels leaves the combo with an empty list and
  // no new selection.
  auto* box = dynamic_cast<YXTComboBox*>(combo);
  if (!box) return;
  HeapList rows = ChannelRows(name);
  box->SetList(0, wuxStringList, rows.get(), wuxEnd);
  int count = 0;
  for (char** r = rows.get(); r && *r; ++r) ++count;
  if (count > 0) box->SetSelection(position >= 1 && position <= count ? position - 1 : 0, 0, 0);
}

}  // namespace

void TYRNAtcorPanel::ListChannelRows(WUXElement* combo, const char* file, int position) {
  ListChannels(combo, file, position);
}

// The elevation window files its controls under their plain names and the solar window under names
// beginning with "Solar:". Without the prefix the Help buttons of the two windows would overwrite
// each other in the shared map.
WUXElement* TYRNAtcorPanel::GetSubField(const char* name) const {
  auto found = subFields.find(name ? name : "");
  return found == subFields.end() ? nullptr : found->second;
}

// Builds the window for elevation, slope, aspect, sky view and shadow, and fills it from the main
// panel and the set-up. A window that is already open is only brought up again, so unfinished
// entries in it are kept.
void TYRNAtcorPanel::OpenElevationSetup() {
  if (elevationSetup) {
    elevationSetup->Popup(0, static_cast<const WUXArray*>(nullptr));
    return;
  }
  AtcorParams& p = *params;
  // An elevation window destroyed from outside leaves its names in the map, pointing at dead
  // controls. They are cleared here, while those of a solar window that may be open are kept.
  for (auto it = subFields.begin(); it != subFields.end();)
    it = it->first.rfind("Solar:", 0) == 0 ? std::next(it) : subFields.erase(it);
  elevationSetup =
      new WUXWindow(WUXDisplay::GetDefaultDisplay(), "ElevW", wuxTitle, "@ATC-ElevW:Elevation Data Setup", wuxEnd);
  elevationSetup->AddCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvImmediate, this, nullptr);
  struct Action {
    const char* name;
    const char* text;
    const char* tag;
  } const actions[] = {
      {"OKB", "@@OK", "ElevOKB"}, {"CancelB", "@@Cancel", "ElevCancelB"}, {"HelpB", "@@Help", "ElevHelpB"}};
  // The button names repeat those of the other windows, so the callback gets the separate tag and
  // not the name.
  for (const Action& a : actions)
    subFields[a.name] = elevationSetup->AddActionButton(a.name, wuxText, a.text, wuxCallbackCode, WUXSelectEvent::Code,
                                                        wuxCallbackFunction, ControlCB, wuxCallbackTarget, this,
                                                        wuxCallbackData, const_cast<char*>(a.tag), wuxEnd);
  // Stays locked until an elevation file is named; OnElevationFile2Changed releases it.
  subFields["OKB"]->SetSensitive(0);
  auto* elevation = new WUXArea(elevationSetup, "ElevationA", wuxTitle, "@@Elevation", wuxEnd);
  auto* fileL = new WUXLabel(elevation, "FileEL", wuxText, "@@File", wuxEnd);
  auto* file2 = new YXTFileComboSelector(elevation, "ElevFileCB2", "*.*", YXTResEditable, 1, wuxEnd);
  auto* layerL = new WUXLabel(elevation, "LayerEL", wuxText, "@LayerL:Layer:", wuxEnd);
  auto* layer = new YXTComboBox(elevation, "ElevLayerCB", wuxEnd);
  auto* stepL = new WUXLabel(elevation, "ElevStepL", wuxText, "@ATC-ElevStepL:Elevation Step:", wuxEnd);
  auto* step = new WUXTextField(elevation, "ElevStepTF", wuxText, Printf("%f", p.elevationStep).c_str(),
                                wuxWidthInChars, 4, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, fileL, wuxElement, file2, wuxElement, layerL, wuxElement, layer,
                 wuxElement, stepL, wuxElement, step, wuxEnd);
  subFields["ElevFileCB2"] = file2;
  subFields["ElevLayerCB"] = layer;
  subFields["ElevStepTF"] = step;
  {
    HeapList names;
    TYRNProject* project = dynamic_cast<TYRNProject*>(GetParent());
    if (!project) project = CurrentProject();
    if (FMFileManager* manager = project ? project->GetFileManager() : nullptr) {
      FMFileIterator walk;
      walk.Start(manager, 6);
      for (FMGDBFile* entry = walk.First(); entry; entry = walk.Next())
        if (FILE* fp = entry->GetGDBFile())
          if (fp2filename(fp)) names.reset(AddStringToList(names.release(), fp2filename(fp)));
      walk.Destroy();
    }
    file2->SetList(0, wuxStringList, names.get(), wuxEnd);
  }
  file2->AddCallback(WUXValueChangedEvent::Code, ControlCB, EvImmediate, this, const_cast<char*>("ElevFileCB2"));
  WUXElement* above = elevation;
  for (const TerrainRow& row : kTerrainRows) {
    auto* area = new WUXArea(elevationSetup, row.area, wuxTitle, row.title, wuxTopAttach, above, wuxEnd);
    auto* group = new WUXRadioManager(area, row.group, wuxEnd);
    WUXElement* buttons[3] = {};
    for (int b = 0; b < 3 && row.buttons[b][0]; ++b) {
      auto* button = new WUXRadioButton(area, row.buttons[b][0], wuxText, row.buttons[b][1], wuxEnd);
      group->AddRadioButton(button);
      buttons[b] = button;
    }
    // The first button is the state without a file, which matches the file and channel combos
    // being locked a few lines further down.
    group->SetSelection(0, 0, 0);
    auto* fileCombo = new YXTFileComboSelector(area, row.file, "*.*", YXTResEditable, 1, wuxEnd);
    auto* label = new WUXLabel(area, row.layerLabel, wuxText, "@LayerL:Layer:", wuxEnd);
    auto* channels = new YXTComboBox(area, row.layer, wuxEnd);
    fileCombo->SetSensitive(0);
    channels->SetSensitive(0);
    WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, buttons[0], wuxElement, buttons[1], wuxElement,
                   buttons[2] ? buttons[2] : static_cast<WUXElement*>(label), wuxElement, fileCombo, wuxElement, label,
                   wuxElement, channels, wuxEnd);
    subFields[row.group] = group;
    subFields[row.file] = fileCombo;
    subFields[row.layer] = channels;
    group->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, this, const_cast<char*>(row.group));
    fileCombo->AddCallback(WUXValueChangedEvent::Code, ControlCB, EvImmediate, this, const_cast<char*>(row.file));
    above = area;
  }
  elevationSetup->Popup(0, static_cast<const WUXArray*>(nullptr));
  // Takes over the file named in the main panel. The explicit call lists its channels and keeps
  // the channel position chosen there.
  const char* named = fields["ElevFileCB"]->GetText();
  if (named && *named) {
    file2->SetText(named, 0);
    subFields["OKB"]->SetSensitive(1);
    OnElevationFile2Changed();
  }
  for (const TerrainRow& row : kTerrainRows) {
    // Brings back the choice stored for each layer. Only a layer from a file needs its combos
    // opened and filled; a channel of 0 means that no file had been chosen, so name and list then
    // stay empty.
    const int mode = p.*row.mode;
    if (mode == row.fromFile) {
      subFields[row.group]->SetSelection(row.fromFile, 0, 0);
      OnTerrainModeChanged(row.group);
      if (p.*row.channel) {
        subFields[row.file]->SetText((p.*row.name).c_str(), 0);
        ListChannels(subFields[row.layer], (p.*row.name).c_str(), p.*row.channel);
      }
    } else if (row.fromFile == 2 && mode == 1) {
      // In the groups with three choices, mode 1 is "Calculate". Mode 0 needs nothing, since
      // position 0 was selected when the group was made.
      subFields[row.group]->SetSelection(1, 0, 0);
    }
  }
}

// Keeps the elevation file in this window and in the main panel the same. If the name is
// unchanged, the channel chosen in the panel is kept; a different file starts at channel 1.
void TYRNAtcorPanel::OnElevationFile2Changed() {
  WUXElement* file2 = GetSubField("ElevFileCB2");
  const char* text = file2 ? file2->GetText() : nullptr;
  if (!text || !*text) {
    if (WUXElement* ok = GetSubField("OKB")) ok->SetSensitive(0);
    return;
  }
  const std::string name = text;
  GetSubField("OKB")->SetSensitive(1);
  int position = fields["ElevLayerCB"]->GetSelection() + 1;
  const char* panelName = fields["ElevFileCB"]->GetText();
  if (!panelName || name != panelName) {
    fields["ElevFileCB"]->SetText(name.c_str(), 1);
    position = 1;
  }
  // A combo without a selection gives -1, which becomes 0 after adding one, and is raised to the
  // first channel here.
  if (position < 1) position = 1;
  ListChannels(fields["ElevLayerCB"], name.c_str(), position);
  ListChannels(GetSubField("ElevLayerCB"), name.c_str(), position);
}

// Finds the row by the name of its file combo, stores the file name in the set-up at once and
// lists the file's channels. An emptied slope combo leaves the stored slope name alone, while the
// other layers store the empty name.
void TYRNAtcorPanel::OnTerrainFileChanged(const char* combo) {
  AtcorParams& p = *params;
  for (const TerrainRow& row : kTerrainRows) {
    if (strcmp(combo, row.file) != 0) continue;
    const char* text = GetSubField(row.file)->GetText();
    const std::string name = text ? text : "";
    if (!name.empty() || row.name != &AtcorParams::slopeFile) p.*row.name = name;
    if (!name.empty()) ListChannels(GetSubField(row.layer), name.c_str(), 1);
  }
}

// Opens the file and channel combos for "From File" and otherwise locks and empties them, so that
// a file left over from before cannot be taken for a chosen one.
void TYRNAtcorPanel::OnTerrainModeChanged(const char* group) {
  for (const TerrainRow& row : kTerrainRows) {
    if (strcmp(group, row.group) != 0) continue;
    const bool fromFile = GetSubField(row.group)->GetSelection() == row.fromFile;
    for (const char* name : {row.file, row.layer}) {
      WUXElement* e = GetSubField(name);
      e->SetSensitive(fromFile ? 1 : 0);
      if (!fromFile) e->SetText("", 0);
    }
    if (!fromFile) static_cast<YXTComboBox*>(GetSubField(row.layer))->SetList(0, wuxStringList, nullptr, wuxEnd);
  }
}

// Copies the window's choices to the main panel and the set-up, then closes it. The close has to
// come last, since it removes the controls read here from the map.
void TYRNAtcorPanel::ApplyElevationSetup() {
  if (!elevationSetup) return;
  AtcorParams& p = *params;
  const char* file2 = GetSubField("ElevFileCB2")->GetText();
  fields["ElevFileCB"]->SetText(file2 ? file2 : "", 0);
  const char* layer = GetSubField("ElevLayerCB")->GetText();
  fields["ElevLayerCB"]->SetText(layer ? layer : "", 0);
  // The combo text starts with the channel number, so atoi stops at the bracket: "   3 [8u]: ..."
  // gives 3. An empty text gives 0, meaning no channel.
  p.elevationChannel = layer ? std::atoi(layer) : 0;
  for (const TerrainRow& row : kTerrainRows) {
    const int choice = GetSubField(row.group)->GetSelection();
    if (choice == row.fromFile) {
      const char* name = GetSubField(row.file)->GetText();
      const char* channel = GetSubField(row.layer)->GetText();
      p.*row.name = name ? name : "";
      p.*row.channel = channel ? std::atoi(channel) : 0;
      p.*row.mode = row.fromFile;
    } else {
      // Two-choice groups: calculate (0); three-choice: none (0) or calculate (1).
      p.*row.mode = row.fromFile == 2 ? choice : 0;
      // Channel 0 marks a layer that does not come from a file; OpenElevationSetup uses it to
      // decide whether there is a name to restore.
      p.*row.channel = 0;
    }
  }
  const double step = std::atof(GetSubField("ElevStepTF")->GetText() ? GetSubField("ElevStepTF")->GetText() : "");
  // An empty, negative or unreadable step becomes 1, so the set-up holds a positive step after
  // this window was confirmed.
  p.elevationStep = step > 0 ? static_cast<float>(step) : 1.0f;
  CloseSubWindow(elevationSetup);
}

// Builds the window that works out the sun's position for a date, a time and a place. It starts
// from the date in the panel and the position found in the image, and passes nothing back until
// Apply is pressed.
void TYRNAtcorPanel::OpenSolarCalculation() {
  if (solarCalculation) {
    solarCalculation->Popup(0, static_cast<const WUXArray*>(nullptr));
    return;
  }
  solarCalculation =
      new WUXWindow(WUXDisplay::GetDefaultDisplay(), "SolarW", wuxTitle, "@ATC-SolarW:Solar Calculations", wuxEnd);
  solarCalculation->AddCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvImmediate, this, nullptr);
  struct Action {
    const char* name;
    const char* text;
    const char* tag;
  } const actions[] = {{"ApplyB", "@@Apply", "SolarApplyB"},
                       {"CancelSolarB", "@@Cancel", "SolarCancelB"},
                       {"HelpB", "@@Help", "SolarHelpB"}};
  for (const Action& a : actions)
    subFields[std::string("Solar:") + a.name] = solarCalculation->AddActionButton(
        a.name, wuxText, a.text, wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, ControlCB,
        wuxCallbackTarget, this, wuxCallbackData, const_cast<char*>(a.tag), wuxEnd);
  auto* input = new WUXArea(solarCalculation, "InSolarA", wuxTitle, "@@Input", wuxEnd);
  auto keep = [this](const char* name, WUXElement* e) {
    subFields[std::string("Solar:") + name] = e;
    return e;
  };
  auto number = [&](const char* name, const std::string& text, int width) {
    return keep(name, new WUXTextField(input, name, wuxText, text.c_str(), wuxWidthInChars, width, wuxEnd));
  };
  auto label = [&](WUXParent* parent, const char* name, const char* text) {
    return keep(name, new WUXLabel(parent, name, wuxText, text, wuxEnd));
  };
  WUXElement* dateL = label(input, "DateL", "@ATC-Date1L:Date:    ");
  WUXElement* month = keep("MonthOM", new WUXOptionMenu(input, "MonthOM", wuxTokenString, kMonthItems, wuxEnd));
  // Only copied in at opening: changing the date in this window does not change the date in the
  // panel.
  const int chosen = fields["MonthOM"]->GetSelection();
  if (chosen >= 0) month->SetSelection(chosen, 0, 0);
  WUXElement* day = number("DayTF", Text(fields["DDateTF"]), 3);
  WUXElement* year = number("YearTF", Text(fields["YDateTF"]), 5);
  WUXElement* timeL = label(input, "TimeL", "@ATC-TimeL:Time:    ");
  WUXElement* hour = number("HourTF", "12", 3);
  WUXElement* minute = number("MinuteTF", "00", 3);
  WUXElement* second = number("SecondTF", "00", 3);
  WUXElement* gmt = label(input, "GtmL", "@ATC-GtmL:(GMT)");
  WUXElement* position = label(input, "PositionL", "@ATC-PositionL:Position:");
  WUXElement* longitudeL = label(input, "LongitudeL", "@@Longitude");
  WUXElement* latitudeL = label(input, "LatitudeL", "@@Latitude");
  WUXElement* dummy = label(input, "DummyL", "");
  // A coordinate of 0 is taken as unknown and shown empty. CalculateSolarAngles reads an empty
  // field as 0, so a place that really lies on 0 gives the same result.
  WUXElement* lon = number("LongitudeTF", longitude != 0 ? Printf("%f", longitude) : "", 10);
  WUXElement* lat = number("LatitudeTF", latitude != 0 ? Printf("%f", latitude) : "", 10);
  WUXElement* decimal = label(input, "DecimL", "@ATC-DecimL:(decimal degrees)");
  WUXArrangeGrid(WUXOHorizontal, 5, 0, 0, wuxElement, dateL, wuxElement, month, wuxElement, day, wuxElement, year,
                 wuxElement, dummy, wuxElement, timeL, wuxElement, hour, wuxElement, minute, wuxElement, second,
                 wuxElement, gmt, wuxElement, position, wuxElement, longitudeL, wuxElement, latitudeL, wuxElement,
                 decimal, wuxElement, dummy, wuxElement, dummy, wuxElement, lon, wuxElement, lat, wuxEnd);
  auto* calculate = keep(
      "CalculateB", new WUXButton(solarCalculation, "CalculateB", wuxText, "@@Calculate", wuxTopAttach, input, wuxEnd));
  // Tagged differently from the "CalculateB" button of the main panel, which opens this window;
  // with the same tag ControlCB would run the opening step instead of the calculation.
  calculate->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, this, const_cast<char*>("SolarCalculateB"));
  auto* result = new WUXArea(solarCalculation, "ResultA", wuxTopAttach, calculate, wuxEnd);
  WUXElement* azL = label(result, "SolarAL", "@ATC-SolarAL:Solar Azimuth = ");
  WUXElement* az = label(result, "AzimuthL", "xxxxxxxxxxxxx");
  WUXElement* zeL = label(result, "SolarZL", "@ATC-SolarZL:Solar Zenith = ");
  WUXElement* ze = label(result, "ZenithL", "xxxxxxxxxxxxx");
  az->SetText("", 0);
  ze->SetText("", 0);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, azL, wuxElement, az, wuxElement, zeL, wuxElement, ze, wuxEnd);
  solarCalculation->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// Hands the window's entries to the binding and shows the two angles as text. Missing and empty
// fields count as 0. The menu position plus one is the month number expected there.
void TYRNAtcorPanel::CalculateSolarAngles() {
  auto value = [this](const char* name) {
    WUXElement* e = GetSubField((std::string("Solar:") + name).c_str());
    return e && e->GetText() ? std::atof(e->GetText()) : 0.0;
  };
  WUXElement* month = GetSubField("Solar:MonthOM");
  if (!month) return;
  // Starting values, the same 30 degrees the main panel begins with; they are what is shown if the
  // call leaves its results untouched.
  float zenith = 30.0f;
  double azimuth = 30.0;
  lib->Sunny(static_cast<int>(value("YearTF")), month->GetSelection() + 1, static_cast<int>(value("DayTF")),
             static_cast<int>(value("HourTF")), static_cast<int>(value("MinuteTF")),
             static_cast<float>(value("LatitudeTF")), static_cast<float>(value("LongitudeTF")), &zenith, &azimuth);
  GetSubField("Solar:ZenithL")->SetText(Printf("%f", zenith).c_str(), 0);
  GetSubField("Solar:AzimuthL")->SetText(Printf("%f", azimuth).c_str(), 0);
}

// Takes over the texts of the result labels, not the angles themselves, so the panel gets exactly
// what the user saw. The labels must be read before the window is closed, because closing removes
// them from the map.
void TYRNAtcorPanel::ApplySolarAngles() {
  if (!solarCalculation) return;
  fields["SolZTF"]->SetText(Text(GetSubField("Solar:ZenithL")).c_str(), 0);
  fields["SolATF"]->SetText(Text(GetSubField("Solar:AzimuthL")).c_str(), 0);
  CloseSubWindow(solarCalculation);
}

// Works on the member itself through the reference, so the caller's pointer is null afterwards and
// the next opening builds a new window. A window that is not open is accepted and nothing happens.
void TYRNAtcorPanel::CloseSubWindow(WUXWindow*& sub) {
  if (!sub) return;
  // The callbacks go first, so the later destruction does not reach WindowGoneCB, which by then
  // might already refer to a new window.
  sub->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (sub->IsShowing()) sub->Popdown();
  // The deletion is put off because this is commonly reached from a button inside that window,
  // whose event is still being handled.
  sub->RequestDeferredDelete();
  // Has to be worked out before the pointer is cleared: the reference is an alias of the member,
  // and afterwards the comparison would compare null with null for the solar window.
  const bool solar = sub == solarCalculation;
  sub = nullptr;
  // Removes only the names of the window being closed. The solar and elevation windows can be open
  // together, and the other one still needs its entries.
  for (auto it = subFields.begin(); it != subFields.end();)
    it = (it->first.rfind("Solar:", 0) == 0) == solar ? subFields.erase(it) : std::next(it);
}

// ------------------------------------------------------------ band setup

namespace {

// Columns of the band tables. The last value is the number of columns and also the row length used
// to index the flat cell vectors, so a new column belongs in front of it, with a heading in
// kBandHeadings.
enum BandColumn { kBandColumn, kInputColumn, kOutputColumn, kNoDataColumn, kGainColumn, kBandColumns };

const XOMColor kHeadingBlue(0, 0, 255);
const XOMColor kMarkBlack(0, 0, 0);
const char* const kBandHeadings[] = {"@ATC-Sensor:Sensor#", "@ATC-Inputch:Input\nChannel#",
                                     "@ATC-OutputCorr:Output\nCorrected", "@NoDataValue:No Data Value",
                                     "@ATC-gainset:Gain Setting"};

// Some band of the sensor lies in its thermal range.
bool HasThermalBand(const AtcorParams& p) {
  // Clips the thermal range to the bands that exist and tests whether anything is left. Range 6 to
  // 6 with 7 bands gives true; with 5 bands it gives 6 to 5, which is empty. A first thermal band
  // below 1 means the sensor has none.
  const int low = p.firstThermalBand > 1 ? p.firstThermalBand : 1;
  const int high = p.lastThermalBand < p.bandCount ? p.lastThermalBand : p.bandCount;
  return p.firstThermalBand >= 1 && low <= high;
}

void BandFetchCB(XOMEvent* event);
void BandCellCB(XOMEvent* event);
void BandPressCB(XOMEvent* event);

}  // namespace

// The band shown in the separate thermal table, counted from 1: 6 for sensor ids 0 and 6, 13 for
// id 31. It is 0 for a sensor without a thermal band and for other ids, and the thermal table is
// then not made.
int TYRNAtcorPanel::ThermalBand() const {
  const AtcorParams& p = *params;
  if (!HasThermalBand(p)) return 0;
  return p.sensorId == 0 || p.sensorId == 6 ? 6 : p.sensorId == 31 ? 13 : 0;
}

// Translates a row of the reflective table, counted from 0, into a band counted from 1, leaving
// out the thermal band. For sensor id 6 with 7 bands, rows 0 to 4 are bands 1 to 5 and row 5 is
// band 7. Sensor id 31 has nine rows only. 0 means the row has no band.
int TYRNAtcorPanel::BandOfRow(int row) const {
  const AtcorParams& p = *params;
  if (row < 0 || (p.sensorId == 31 && row >= 9)) return 0;
  const int band = HasThermalBand(p) && row + 1 >= ThermalBand() ? row + 2 : row + 1;
  return band <= p.bandCount ? band : 0;
}

// Rows outside the table count as unmarked. The first argument picks the grid, here and in the
// functions that follow: 0 for the reflective table and any other value for the thermal one.
int TYRNAtcorPanel::HasOutputMark(int thermal, int row) const {
  const BandGrid& g = grids[thermal ? 1 : 0];
  return row >= 0 && row < g.rows ? g.marks[static_cast<size_t>(row)] : 0;
}

// The cells lie row after row in one vector, so row 2, column 3 is at 2 * 5 + 3 = 13. The limits
// are tested first, because a column beyond the last would otherwise land in the next row.
std::string TYRNAtcorPanel::GetBandCell(int thermal, int column, int row) const {
  const BandGrid& g = grids[thermal ? 1 : 0];
  if (row < 0 || row >= g.rows || column < 0 || column >= kBandColumns) return "";
  return g.text[static_cast<size_t>(row * kBandColumns + column)];
}

int TYRNAtcorPanel::IsBandCellEditable(int thermal, int column, int row) const {
  const BandGrid& g = grids[thermal ? 1 : 0];
  if (row < 0 || row >= g.rows || column < 0 || column >= kBandColumns) return 0;
  return g.editable[static_cast<size_t>(row * kBandColumns + column)];
}

// The text is stored before the follow-up runs, since OnBandCellChanged reads the cell again to
// see whether it was emptied.
void TYRNAtcorPanel::EditBandCell(int thermal, int column, int row, const char* text) {
  BandGrid& g = grids[thermal ? 1 : 0];
  if (row < 0 || row >= g.rows || column < 0 || column >= kBandColumns) return;
  g.text[static_cast<size_t>(row * kBandColumns + column)] = text ? text : "";
  OnBandCellChanged(thermal, column, row);
}

// Answers a table's request for a block of cells from the grid. The grid holds the contents and
// the table only displays them, so changes go to the grid and are followed by a redraw. The
// requested range is clipped to what the grid has.
void TYRNAtcorPanel::ShowBandCells(int thermal, int firstColumn, int lastColumn, int firstRow, int lastRow) {
  YXTTable* table = thermal ? thermalTable : bandTable;
  const BandGrid& g = grids[thermal ? 1 : 0];
  if (!table) return;
  // Row -1 is the heading row. Only the reflective table has one; the thermal table below it has
  // its headings switched off.
  if (firstRow < 0 && !thermal)
    for (int c = firstColumn > 0 ? firstColumn : 0; c <= lastColumn && c < kBandColumns; ++c)
      table->SetCellValues(c, -1, wuxText, NLSLookup(kBandHeadings[c]), wuxForeground, &kHeadingBlue, wuxEnd);
  for (int r = firstRow > 0 ? firstRow : 0; r <= lastRow && r < g.rows; ++r)
    for (int c = firstColumn > 0 ? firstColumn : 0; c <= lastColumn && c < kBandColumns; ++c) {
      const size_t k = static_cast<size_t>(r * kBandColumns + c);
      // The output column has no text of its own; a mark is shown by the painter set for the cell,
      // and the null painter removes it again when the mark is gone.
      const bool mark = c == kOutputColumn && g.marks[static_cast<size_t>(r)];
      table->SetCellValues(c, r, wuxText, g.text[k].c_str(), wuxIsEditable, g.editable[k], wuxForeground, &kMarkBlack,
                           YXTResCellDrawFunction, mark ? TYRNColorTickCellPainter : nullptr, wuxEnd);
    }
}

// Builds the window that matches the image's channels with the sensor's bands. The edits live in
// the grids until OK, when ApplyBandSetup writes them to the set-up.
void TYRNAtcorPanel::OpenBandSetup() {
  if (bandSetup) {
    bandSetup->Popup(0, static_cast<const WUXArray*>(nullptr));
    return;
  }
  const AtcorParams& p = *params;
  const int index = p.sensorIndex;
  // An empty stand-by entry, so that an index outside the table gives blank text and zero counts
  // instead of a read past the end. It must outlive the reference bound to it, hence the variable
  // of its own.
  const AtcorSensor none;
  const AtcorSensor& sensor = index >= 0 && index < static_cast<int>(p.sensors.size()) ? p.sensors[index] : none;
  const std::string title = Formatted("@ATC-BandW:Band Setup   (Sensor Type: %s)", sensor.name.c_str());
  bandSetup = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "BandW", wuxTitle, title.c_str(), wuxEnd);
  bandSetup->AddCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvImmediate, this, nullptr);
  struct Action {
    const char* name;
    const char* text;
    const char* tag;
  } const actions[] = {
      {"OKB", "@@OK", "BandOKB"}, {"CancelB", "@@Cancel", "BandCancelB"}, {"HelpB", "@@Help", "BandHelpB"}};
  for (const Action& a : actions)
    bandSetup->AddActionButton(a.name, wuxText, a.text, wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                               ControlCB, wuxCallbackTarget, this, wuxCallbackData, const_cast<char*>(a.tag), wuxEnd);
  auto* info = new WUXLabel(bandSetup, "InfoL", wuxText,
                            "@ATC-InfoL:Match file input channels numbers with sensor band number\nfor the data being "
                            "corrected. Blank channels numbers\nwill not be corrected.",
                            wuxEnd);
  auto* reflective =
      new WUXLabel(bandSetup, "RefL", wuxText, "@ATC-RefSensorL:Reflective Sensor(s)", wuxTopAttach, info, wuxEnd);
  char bands[96];
  std::snprintf(bands, sizeof bands, " (HAZE:%d RED:%d NIR:%d) ", p.hazeBand, p.redBand, p.nirBand);
  new WUXLabel(bandSetup, "SensorL", wuxText, bands, wuxTopAttach, info, wuxLeftAttach, reflective, wuxEnd);
  const bool hasThermal = HasThermalBand(p);
  // Rows for the reflective table: the sensor's own count if it has one, otherwise the band count,
  // less the bands not shown there. Ids 0 and 6 lose the one thermal band, so 7 becomes 6; id 31
  // loses five, so 14 becomes 9, the limit BandOfRow uses.
  int rows = sensor.bandRows > 0 ? sensor.bandRows : p.bandCount;
  if (hasThermal && (p.sensorId == 0 || p.sensorId == 6)) rows -= 1;
  if (hasThermal && p.sensorId == 31) rows -= 5;
  if (rows < 0) rows = 0;
  // The table is made high enough for at most 14 rows of 20 plus a heading of 30, that is 310; a
  // longer table keeps its rows but not a larger height.
  const int shown = rows < 14 ? rows : 14;
  const int width = kBandColumns * 120 + 24;
  // The grids get their size before the tables exist, because the fetch callback reads them as
  // soon as a table asks for cells.
  for (int t = 0; t < 2; ++t) {
    BandGrid& g = grids[t];
    g.rows = t == 0 ? rows : (hasThermal && ThermalBand() > 0 ? 1 : 0);
    g.text.assign(static_cast<size_t>(g.rows * kBandColumns), "");
    g.editable.assign(g.text.size(), 0);
    g.marks.assign(static_cast<size_t>(g.rows), 0);
  }
  bandTable = new YXTTable(bandSetup, "BandLst", wuxXSize, width, wuxYSize, 30 + shown * 20, YXTResColumns,
                           kBandColumns, YXTResRows, rows, YXTResCellWidth, 120, wuxTopAttach, reflective, wuxEnd);
  bandTable->ShowHeadings(1, 0);
  bandTable->SetHeight(-1, 30);
  thermalTable = nullptr;
  if (grids[1].rows) {
    auto* label =
        new WUXLabel(bandSetup, "TheL", wuxText, "@ATC-TheL:Thermal Sensor for Calculation of Surface Temperature",
                     wuxTopAttach, bandTable, wuxEnd);
    thermalTable = new YXTTable(bandSetup, "ThermalLst", wuxXSize, width, wuxYSize, 30, YXTResColumns, kBandColumns,
                                YXTResRows, 1, YXTResCellWidth, 120, wuxTopAttach, label, wuxEnd);
    thermalTable->ShowHeadings(0, 0);
  }
  for (YXTTable* table : {bandTable, thermalTable}) {
    if (!table) continue;
    table->AddCallback(YXTTableDataFetchEvent::Code, BandFetchCB, EvImmediate, this, nullptr);
    table->AddCallback(YXTCellChangeEvent::Code, BandCellCB, EvImmediate, this, nullptr);
    // Button presses arrive from the table's pixmap and not from the table, so the table itself is
    // passed along as callback data.
    if (table->GetPixmap())
      table->GetPixmap()->AddCallback(WUXButtonPressEvent::Code, BandPressCB, EvImmediate, this, table);
  }
  FillBandTables();
  bandSetup->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// Fills both grids from the set-up and the image's metadata, then redraws. It needs the grid sizes
// set by OpenBandSetup, and it writes the no-data flags and values of the set-up while reading
// them from the file.
void TYRNAtcorPanel::FillBandTables() {
  if (!bandSetup) return;
  AtcorParams& p = *params;
  FILE* fp = OpenToLook(imageName.c_str());
  const int channels = ChannelCount(fp);
  IMPFatalScope quiet(0);
  auto fill = [&](BandGrid& g, int row, int band, bool thermalRow) {
    const size_t i = static_cast<size_t>(band - 1);
    auto cell = [&](int column, const std::string& text, int editable) {
      const size_t k = static_cast<size_t>(row * kBandColumns + column);
      g.text[k] = text;
      g.editable[k] = editable;
    };
    cell(kBandColumn, Integer(band), 0);
    // The vectors may be shorter than the band number asks for, so each access is guarded, and a
    // band without an entry shows no input and no mark.
    const int input = i < p.inputChannels.size() ? p.inputChannels[i] : 0;
    // A channel the image does not have is shown as blank. If the image cannot be opened the
    // channel count is 0 and all inputs are blank.
    const bool valid = input > 0 && input <= channels;
    cell(kInputColumn, valid ? Integer(input) : "", 1);
    const int output = i < p.outputNumbers.size() ? p.outputNumbers[i] : 0;
    g.marks[static_cast<size_t>(row)] = output > 0 && output <= channels ? 1 : 0;
    cell(kOutputColumn, "", 0);
    // A no-data value recorded for the channel in the file wins and is shown locked. Otherwise a
    // value set earlier is kept for a reflective band, while the thermal row starts empty, and the
    // cell can be edited.
    const char* noData = valid ? GDBFetchMetaDataEntry(fp, 2, input, "NO_DATA_VALUE") : nullptr;
    if (noData && i < p.noDataFlags.size()) {
      p.noDataFlags[i] = 1;
      p.noDataValues[i] = static_cast<float>(std::atof(noData));
      cell(kNoDataColumn, Printf("%f", p.noDataValues[i]), 0);
    } else {
      const bool kept = !thermalRow && i < p.noDataFlags.size() && p.noDataFlags[i] == 1;
      if (!kept && i < p.noDataFlags.size()) p.noDataFlags[i] = 0;
      cell(kNoDataColumn, kept ? Printf("%f", p.noDataValues[i]) : "", 1);
    }
    // Without a gain flag the sensor has no gain setting and the cell is locked; ApplyBandSetup
    // then leaves the stored gains alone.
    if (p.gainFlag < 1)
      cell(kGainColumn, "n/a", 0);
    else
      cell(kGainColumn, Printf("%f", i < p.gains.size() ? p.gains[i] : 1.0), 1);
  };
  for (int r = 0; r < grids[0].rows; ++r)
    if (const int band = BandOfRow(r)) fill(grids[0], r, band, false);
  if (grids[1].rows && ThermalBand() <= p.bandCount) fill(grids[1], 0, ThermalBand(), true);
  for (YXTTable* table : {bandTable, thermalTable})
    if (table) table->Draw(0);
  CloseQuietly(fp);
}

// A band without an input channel cannot be marked for output: a click on such a row clears the
// mark instead of setting it.
void TYRNAtcorPanel::ToggleOutputMark(int thermal, int row) {
  BandGrid& g = grids[thermal ? 1 : 0];
  if (row < 0 || row >= g.rows) return;
  int& mark = g.marks[static_cast<size_t>(row)];
  mark = GetBandCell(thermal, kInputColumn, row).empty() ? 0 : !mark;
  if (YXTTable* table = thermal ? thermalTable : bandTable) table->Draw(0);
}

// Acts only when a cell has been emptied; other edits need no follow-up here. In the thermal table
// emptying any cell takes the mark away, in the reflective table only the output column does. A
// reflective row without input is passed over in ApplyBandSetup anyway.
void TYRNAtcorPanel::OnBandCellChanged(int thermal, int column, int row) {
  BandGrid& g = grids[thermal ? 1 : 0];
  if (row < 0 || row >= g.rows || !GetBandCell(thermal, column, row).empty()) return;
  if (!thermal && column != kOutputColumn) return;
  g.marks[static_cast<size_t>(row)] = 0;
  if (YXTTable* table = thermal ? thermalTable : bandTable) table->Draw(0);
}

// Writes the grids into the set-up. The assignments are cleared first, so a row left without an
// input ends up with 0, meaning that band is not corrected. The window is closed last, because
// closing empties the grids being read.
void TYRNAtcorPanel::ApplyBandSetup() {
  if (!bandSetup) return;
  AtcorParams& p = *params;
  const size_t n = p.bandCount > 0 ? static_cast<size_t>(p.bandCount) : 0;
  std::fill(p.inputChannels.begin(), p.inputChannels.end(), 0);
  std::fill(p.outputNumbers.begin(), p.outputNumbers.end(), 0);
  std::fill(p.noDataFlags.begin(), p.noDataFlags.end(), 0);
  p.outputBandCount = 0;
  int inputs = 0, outputs = 0;
  bool sixMarked = false;
  auto noData = [&](int thermal, int row, size_t at) {
    const std::string text = GetBandCell(thermal, kNoDataColumn, row);
    p.noDataFlags[at] = text.empty() ? 0 : 1;
    p.noDataValues[at] = text.empty() ? 0.0f : static_cast<float>(std::atof(text.c_str()));
  };
  auto gain = [&](int thermal, int row, size_t at) {
    if (p.gainFlag > 0) p.gains[at] = static_cast<float>(std::atof(GetBandCell(thermal, kGainColumn, row).c_str()));
  };
  const bool thermalIds = p.sensorId == 0 || p.sensorId == 6;
  for (int r = 0; r < grids[0].rows; ++r) {
    // Index into the band arrays, counted from 0. For ids 0 and 6 the thermal band sits at index
    // 5, so rows from 5 on move up by one: row 4 stays 4 and row 5 becomes 6.
    const size_t at = static_cast<size_t>(thermalIds && r >= 5 ? r + 1 : r);
    // A row past the sensor's bands has nowhere to go.
    if (at >= n) continue;
    // The gain is stored even if the row has no input channel, so this comes before the test that
    // skips such rows.
    gain(0, r, at);
    const std::string input = GetBandCell(0, kInputColumn, r);
    if (input.empty()) continue;
    noData(0, r, at);
    p.inputChannels[at] = std::atoi(input.c_str());
    ++inputs;
    if (grids[0].marks[static_cast<size_t>(r)]) {
      // Output channels are numbered without gaps in the order of the marked rows: marks on rows
      // 0, 2 and 3 give the numbers 1, 2 and 3.
      p.outputNumbers[at] = ++outputs;
      if (at == 6) sixMarked = true;
    }
  }
  // Thermal output is switched on again only if the thermal row exists, is marked and names an
  // input channel.
  p.thermalOn = 0;
  if (HasThermalBand(p) && grids[1].rows) {
    const int t = ThermalBand() > 0 ? ThermalBand() : outputs;
    const size_t at = static_cast<size_t>(t - 1);
    p.thermalOn = grids[1].marks[0] && t >= 1 && at < n ? 1 : 0;
    if (p.thermalOn) {
      const std::string input = GetBandCell(1, kInputColumn, 0);
      if (input.empty()) {
        p.thermalOn = 0;
        p.noDataFlags[at] = 0;
        p.inputChannels[at] = 0;
      } else {
        noData(1, 0, at);
        p.inputChannels[at] = std::atoi(input.c_str());
        ++inputs;
        ++outputs;
        p.outputNumbers[at] = thermalIds && sixMarked ? outputs - 1 : outputs;
        gain(1, 0, at);
      }
    }
  }
  p.outputBandCount = outputs;
  p.inputBandCount = inputs;
  CloseBandSetup();
}

// The two tables belong to the window, so their pointers are dropped with it. Emptying the grids
// sets their row counts to 0, after which the cell functions reject any row.
void TYRNAtcorPanel::CloseBandSetup() {
  if (!bandSetup) return;
  bandSetup->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (bandSetup->IsShowing()) bandSetup->Popdown();
  bandSetup->RequestDeferredDelete();
  bandSetup = nullptr;
  bandTable = thermalTable = nullptr;
  for (BandGrid& g : grids) g = BandGrid();
}

namespace {

// Tells the tables apart by identity. Anything that is not the thermal table counts as the
// reflective one.
int ThermalOf(TYRNAtcorPanel* self, XOMEvObject* table) { return table == self->GetBandTable(1) ? 1 : 0; }

void BandFetchCB(XOMEvent* event) {
  auto* self = static_cast<TYRNAtcorPanel*>(event->GetTarget());
  auto* fetch = static_cast<YXTDataFetchEvent*>(event);
  self->ShowBandCells(ThermalOf(self, event->GetSource()), fetch->firstColumn, fetch->lastColumn, fetch->firstRow,
                      fetch->lastRow);
}

void BandCellCB(XOMEvent* event) {
  auto* self = static_cast<TYRNAtcorPanel*>(event->GetTarget());
  auto* change = static_cast<XOMRectEvent*>(event);
  auto* table = dynamic_cast<YXTTable*>(event->GetSource());
  if (!table) return;
  // In this event the rectangle's x is the column and y the row. The new text is taken from the
  // table and copied to the grid, which would otherwise bring back the old text at the next fetch.
  const char* text = static_cast<const char*>(table->GetCellValue(change->rect.x, change->rect.y, wuxText));
  self->EditBandCell(ThermalOf(self, table), change->rect.x, change->rect.y, text);
}

void BandPressCB(XOMEvent* event) {
  auto* self = static_cast<TYRNAtcorPanel*>(event->GetTarget());
  auto* table = static_cast<YXTTable*>(event->GetUserData());
  // Starts at -2 because -1 is a real position, the heading. A press on the heading of the output
  // column is refused by the test on the row.
  int column = -2, row = -2;
  if (!table || !table->ScreenToCell(event, &column, &row) || column != kOutputColumn || row < 0) return;
  self->ToggleOutputMark(ThermalOf(self, table), row);
}

}  // namespace

// ------------------------------------------------------------ cancel, close

void TYRNAtcorPanel::CloseSubWindows() {
  CloseBandSetup();
  CloseSubWindow(solarCalculation);
  CloseSubWindow(elevationSetup);
}

// For an existing correction the panel is only hidden and stays registered with the meta layer,
// where the opener finds it again. A panel without a meta layer has nothing to return to and is
// closed for good.
void TYRNAtcorPanel::Cancel() {
  CloseSubWindows();
  if (window && window->IsShowing()) window->Popdown();
  if (!metaLayer) Close();
}

// Ends the panel's life and can be reached twice, for example when the meta layer goes while the
// panel is closing; the flag lets only the first call through. It must not touch the set-up, since
// MetaLayerGoneCB calls it after clearing that pointer. The sub-windows are closed by the
// destructor.
void TYRNAtcorPanel::Close() {
  if (closing) return;
  closing = 1;
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (window->IsShowing()) window->Popdown();
    window->RequestDeferredDelete();
    window = nullptr;
  }
  // The panel is detached from its parent before it is destroyed, so the parent no longer lists
  // it.
  ChangeParent(nullptr);
  Destroy();
}

// Returns 0 when the window has been destroyed, which the opener passes on as its result.
int TYRNAtcorPanel::Popup() {
  if (!window) return 0;
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  return 1;
}

// Runs when a window is destroyed by something other than this panel, whose own closing functions
// remove the callback first. It only forgets the pointers; the controls went with the window.
void TYRNAtcorPanel::WindowGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNAtcorPanel*>(event->GetTarget());
  if (!self) return;
  if (event->GetSource() == self->window) self->window = nullptr;
  if (event->GetSource() == self->elevationSetup) self->elevationSetup = nullptr;
  if (event->GetSource() == self->solarCalculation) self->solarCalculation = nullptr;
  if (event->GetSource() == self->bandSetup) {
    self->bandSetup = nullptr;
    self->bandTable = self->thermalTable = nullptr;
  }
}

// ------------------------------------------------------------ the OK step

int TYRNAtcorPanel::Apply() {
  AtcorParams& p = *params;
  // Nothing is corrected without the library; the user was told at opening.
  if (!lib->IsLoaded()) return 0;
  // Entries in open sub-windows that were not confirmed are dropped here; only what their own OK
  // or Apply has stored goes into the correction.
  CloseSubWindows();
  lib->Reset();
  // The radio positions 0 and 1 are stored as terrain types 1 and 2. The rest of this function and
  // LoadParameters test for these values.
  p.terrainType = fields["ElevRM"]->GetSelection() == 1 ? 2 : 1;

  const std::string image = fields["ImageFileCB"]->GetText() ? fields["ImageFileCB"]->GetText() : "";
  // The input opened for a former run is closed before the member is overwritten, or its handle
  // would be lost.
  if (!p.inputFileName.empty()) CloseQuietly(p.inputFile);
  p.inputFileName = image;
  p.inputFile = OpenToLook(image.c_str());
  {
    int width = 0, height = 0, channels = 0;
    IMPFatalScope quiet(0);
    if (p.inputFile && GDBSizeInfo(p.inputFile, &width, &height, &channels)) {
      p.imageWidth = width;
      p.imageHeight = height;
    }
  }
  // The file name must be in the set-up before ReadCal is called, and the calibration must be read
  // before the gains are applied further down.
  p.calibrationFile = fields["CalFileCB"]->GetText() ? fields["CalFileCB"]->GetText() : "";
  lib->ReadCal();

  if (p.terrainType == 2) {
    const std::string dem = fields["ElevFileCB"]->GetText() ? fields["ElevFileCB"]->GetText() : "";
    FILE* fp = OpenToLook(dem.c_str());
    // Starting at -1 makes an elevation file that cannot be opened differ from the image size, so
    // it ends in the same warning as a file of the wrong size.
    int width = -1, height = -1, channels = 0;
    {
      IMPFatalScope quiet(0);
      if (fp) GDBSizeInfo(fp, &width, &height, &channels);
    }
    CloseQuietly(fp);
    // The elevation raster has to match the image pixel for pixel. This return comes before the
    // meta layer is touched, so an existing correction keeps its layers.
    if (width != p.imageWidth || height != p.imageHeight) {
      PopupWarning(Formatted("@ATC-War11:The DEM file: %s \n MUST have the Same Size as Input File. Please Resample "
                             "the DEM file \n  (ASPECT,SLOPE,SKY,SHADOW Files if used) to Input File Resolution \n "
                             "before running ATCOR.",
                             dem.c_str())
                       .c_str(),
                   nullptr);
      if (window) window->Popdown();
      return 0;
    }
    p.elevationFile = dem;
    const char* layer = fields["ElevLayerCB"]->GetText();
    p.elevationChannel = layer ? std::atoi(layer) : 0;
  }

  if (p.gainFlag == 1) {
    lib->GainSet();
    AtcorDivideByGains(p);
  }
  p.sensorIndex = fields["SensorOM"]->GetSelection();
  p.month = fields["MonthOM"]->GetSelection() + 1;
  p.day = static_cast<int32_t>(Number("DDateTF"));
  p.year = static_cast<int32_t>(Number("YDateTF"));
  // Called after month and day are stored, since it works from the set-up alone.
  AtcorSetSunDistance(p);

  p.adjacencyKm = static_cast<float>(Number("AdjTF"));
  p.pixelSize = static_cast<float>(Number("PixSzTF"));
  p.visibilityKm = static_cast<float>(Number("VisTF"));
  p.solarZenith = static_cast<float>(Number("SolZTF"));
  // This check and the one on the azimuth only warn, and the step goes on with the value as typed.
  // The pixel size after it is different and stops the step.
  if (p.solarZenith < 0 || p.solarZenith > 90)
    PopupWarning("@ATC-War9:The Solar Zenith should be between 0 and 90 degree.", nullptr);
  // The window comes from the pixel size: an empty or zero size has none.
  const int adjacencyWindow = AtcorAdjacencyWindow(p.pixelSize);
  if (adjacencyWindow <= 0) {
    PopupWarning("@ATC-PixelSize:The Pixel Size must be greater than 0.", nullptr);
    return 0;
  }
  p.adjacencyWindow = adjacencyWindow;

  if (p.terrainType == 1) {
    // The value is converted from the unit of the menu, so the set-up holds kilometres whatever
    // the user typed: 200 with Meter selected is stored as 0.2.
    const double value = Number("ElevTF");
    const int units = fields["UnitsOM"]->GetSelection();
    p.elevationKm = static_cast<float>(AtcorKilometres(value, units));
  } else {
    p.solarAzimuth = static_cast<float>(Number("SolATF"));
    if (p.solarAzimuth < 0 || p.solarAzimuth > 360)
      PopupWarning("@ATC-War10:The Solar Azimuth should be between 0 and 360 degree.", nullptr);
  }
  if (HasThermalCalibration(p.sensorId)) {
    // Sensor id 31 needs a vector of 32 entries. Other ids leave the stored factors untouched, so
    // changing sensors does not lose them.
    if (static_cast<size_t>(p.sensorId) >= p.thermalCalibration.size()) p.thermalCalibration.resize(p.sensorId + 1);
    p.thermalCalibration[p.sensorId] = static_cast<float>(Number("KelvinTF"));
  }
  lib->FindBand();
  p.bandsFound = 1;
  if (p.terrainType == 2) p.terrainBandValues.assign(p.bandCount > 0 ? p.bandCount : 0, 10.0f);
  p.threshold1 = 3.0f;
  p.threshold2 = 0.8f;
  p.redReflectance = 2.0f;

  // From here on the atmosphere files are named from the sensor's directory and the menu
  // positions. The files are not opened here; only their paths are stored.
  const int index = p.sensorIndex;
  const AtcorSensor none;
  const AtcorSensor& sensor = index >= 0 && index < static_cast<int>(p.sensors.size()) ? p.sensors[index] : none;
  const std::string dir = IMPMunge("$ZYQHOME/atcor/atm_lib/%s/", sensor.atmDir.c_str());
  const int thermal = fields["TAtmInfoOM"]->GetSelection();
  p.thermalAtmosphereFile = dir + kThermalFiles[thermal >= 0 && thermal < 10 ? thermal : 0];
  const int area = fields["AtmInfoOM"]->GetSelection();
  const int condition = fields["AtmInfoOM2"]->GetSelection();
  std::string tilt;
  const int tiltIndex = fields["TiltOM"]->GetSelection();
  // Menu entry 0 is the untilted view and gives an empty code, so the name is built with the full
  // area code. Entry 1 is the first token of the sensor's tilt list.
  if (p.tiltCapable && tiltIndex > 0) {
    const std::vector<std::string> tokens = Tokens(sensor.tiltCodes);
    if (static_cast<size_t>(tiltIndex - 1) < tokens.size()) tilt = tokens[static_cast<size_t>(tiltIndex - 1)];
  }
  p.atmosphereFile = dir + AtcorAtmosphereName(sensor.atmPrefix, area, condition, tilt);
  // The menu positions are stored beside the file names, because LoadParameters needs them to show
  // the same choices again.
  p.aerosolIndex = area;
  p.seasonIndex = condition;
  p.thermalAtmosphereIndex = thermal;

  // By now the set-up is complete. An existing meta layer is replaced by a fresh one that shows
  // only the input; without one, a new one is made in the active map.
  if (metaLayer)
    RenewMetaLayer();
  else
    CreateMetaLayer();
  if (window && window->IsShowing()) window->Popdown();
  return 1;
}

// ------------------------------------------------------------ meta layer

void TYRNAtcorPanel::WatchMetaLayer(TYRNAtcorMetaLayer* meta) {
  // Changes which meta layer the panel follows, and keeps both directions in step: the destroy
  // callback here and the panel entry there. Null stops following. It moves neither the binding
  // nor any layer, which is the work of SetMetaLayer.
  if (metaLayer == meta) return;
  if (metaLayer) {
    metaLayer->RemoveCallback(WObjectDestroyEvent::Code, MetaLayerGoneCB, EvAny, this, nullptr);
    // The entry is cleared only if it still names this panel, so another panel registered in the
    // meantime keeps its place.
    if (metaLayer->GetPanel(TYRNAtcorMetaLayer::kConfigPanel) == this)
      metaLayer->SetPanel(TYRNAtcorMetaLayer::kConfigPanel, nullptr);
  }
  metaLayer = meta;
  if (metaLayer) {
    metaLayer->AddCallback(WObjectDestroyEvent::Code, MetaLayerGoneCB, EvImmediate, this, nullptr);
    metaLayer->SetPanel(TYRNAtcorMetaLayer::kConfigPanel, this);
  }
}

void TYRNAtcorPanel::MetaLayerGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNAtcorPanel*>(event->GetTarget());
  // Only the meta layer being followed counts. Its pointer is cleared before the close, so the
  // destructor's WatchMetaLayer returns at once and makes no call on an object that is being
  // destroyed.
  if (!self || event->GetSource() != self->metaLayer) return;
  // The binding went with the meta layer: the panel cannot go on.
  self->metaLayer = nullptr;
  self->lib = nullptr;
  self->params = nullptr;
  self->Close();
}

// The order is fixed: SetMetaLayer first passes on the binding of a former meta layer, then a
// binding the panel still owns is handed over, and only then can the slots be built, since they
// read their files through the meta layer. The set-up stays at the same address throughout,
// because the binding only changes owner.
void TYRNAtcorPanel::MakeMetaLayerIn(TYRNMapArea* area, TYRNMap* map) {
  auto* meta = new TYRNAtcorMetaLayer(area, kMetaLayerName, kAtcorKind);
  SetMetaLayer(meta);
  if (ownLib) meta->SetAtcorLib(ownLib.release());
  meta->SetInputFile(params->inputFile ? fp2TYRNFile(params->inputFile) : nullptr);
  BuildInitialSlots(map);
}

// Replaces the meta layer and destroys the former one while the binding survives. Making the same
// meta layer current again does nothing.
void TYRNAtcorPanel::SetMetaLayer(TYRNAtcorMetaLayer* meta) {
  TYRNAtcorMetaLayer* former = metaLayer;
  if (former == meta) return;
  // The panel must stop following the former meta layer before that is destroyed below; otherwise
  // MetaLayerGoneCB would clear the binding and close the panel in the middle of the change.
  WatchMetaLayer(meta);
  if (former) {
    // The binding stays with the panel for the new meta layer.
    if (former->GetAtcorLib() == lib) ownLib.reset(former->ReleaseAtcorLib());
    former->RemoveMapLayers();
    former->ChangeParent(nullptr);
    former->DestroyNow();
    if (ownLib && meta) meta->SetAtcorLib(ownLib.release());
  }
}

// A new correction starts with its input only. The slots for results and masks are added later
// through the static functions further down, once their files are in the set-up.
void TYRNAtcorPanel::BuildInitialSlots(TYRNMap* map) {
  if (!metaLayer) return;
  HeapList names(AddRGBSlot(nullptr, map, metaLayer));
  metaLayer->SetChannelNames(names.get());
}

// Finds the map and area for a new meta layer: the active map or area first, then the current map,
// then the first one. If the project has no map, or the map has no area, one is requested and the
// work goes on in OnMapReady.
void TYRNAtcorPanel::CreateMetaLayer() {
  TYRNProject* project = CurrentProject();
  if (!project) return;
  // The callback and the waiting map are set before the area is requested, so the event is not
  // missed if it is sent during that call. The panel must stay alive until then; the destructor
  // withdraws the callback if it does not.
  auto wait = [this](TYRNMap* map) {
    waitingMap = map;
    map->AddCallback(MAPAreaAddedEvent::Code, MapReadyCB, EvLow, this, nullptr);
    map->NewArea(-1, -1);
  };
  if (!FirstMap(project)) {
    auto* map = new TYRNMap(project, "ATCOR Map");
    TYRNPaperRect paper{};
    map->GetPaperRect(&paper);
    map->SetPaperSize(paper.x, paper.y, paper.x + paper.width, paper.y + paper.width);
    wait(map);
    return;
  }
  TYRNObject* active = project->GetActiveObject(nullptr);
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  if (auto* activeMap = dynamic_cast<TYRNMap*>(active)) {
    map = activeMap;
    area = map->GetCurrentArea();
  } else if (auto* activeArea = dynamic_cast<TYRNMapArea*>(active)) {
    area = activeArea;
    map = dynamic_cast<TYRNMap*>(area->GetParent());
  } else {
    map = dynamic_cast<TYRNMap*>(project->GetCurrentMap());
    if (!map) map = FirstMap(project);
    area = map ? map->GetCurrentArea() : nullptr;
  }
  if (!map) return;
  if (!area) {
    // One meta layer, made once the new area is there.
    wait(map);
    return;
  }
  MakeMetaLayerIn(area, map);
}

// Runs once for each request: callback and waiting map are cleared before the work starts, so
// further areas added to the same map do not make further meta layers.
void TYRNAtcorPanel::MapReadyCB(XOMEvent* event) {
  auto* self = static_cast<TYRNAtcorPanel*>(event->GetTarget());
  TYRNMap* map = self ? self->waitingMap : nullptr;
  if (!map) return;
  map->RemoveCallback(MAPAreaAddedEvent::Code, MapReadyCB, EvAny, self, nullptr);
  self->waitingMap = nullptr;
  self->OnMapReady(map);
}

// Sets the extents of the new area before the meta layer is put into it, and announces the changed
// map at the end, when the layers are in place.
void TYRNAtcorPanel::OnMapReady(TYRNMap* map) {
  TYRNMapArea* area = map ? map->GetCurrentArea() : nullptr;
  if (!area) return;
  TYRNPaperRect paper{};
  map->GetPaperRect(&paper);
  area->SetPaperExtents(paper.x, paper.y, paper.x + paper.width, paper.y + paper.width, 1);
  MakeMetaLayerIn(area, map);
  map->SendEvent(new JMapChangedEvent(map));
}

// Replaces the meta layer after its settings were changed. Without a map or a current area it
// returns before anything is altered, so the old meta layer stays.
void TYRNAtcorPanel::RenewMetaLayer() {
  TYRNMap* map = FirstMap(CurrentProject());
  TYRNMapArea* area = map ? map->GetCurrentArea() : nullptr;
  if (!area || !metaLayer) return;
  // These panels work on the meta layer that is about to be destroyed, so they are closed first.
  // The entry is cleared before Close, so the meta layer no longer points to a panel that is going
  // away.
  for (auto which : {TYRNAtcorMetaLayer::kHazePanel, TYRNAtcorMetaLayer::kAdvancedPanel, TYRNAtcorMetaLayer::kRunPanel})
    if (TYRNObject* panel = metaLayer->GetPanel(which)) {
      metaLayer->SetPanel(which, nullptr);
      if (auto* sub = dynamic_cast<TYRNAtcorSubPanel*>(panel)) sub->Close();
    }
  // Removes the callbacks the meta layer has on itself, so it does not react to its own layers
  // being taken away below.
  metaLayer->RemoveCallback(-1, nullptr, EvAny, metaLayer, nullptr);
  MakeMetaLayerIn(area, map);
}

// ------------------------------------------------------------ slots

StringList TYRNAtcorPanel::AddRGBSlot(StringList names, TYRNMap* map, TYRNAtcorMetaLayer* meta) {
  // This and the functions after it name one slot each, with its description and the handle from
  // the set-up. AddSlot does the work and returns the list unchanged while the handle is null, so
  // a slot can be requested before its file exists.
  AtcorParams* p = meta ? meta->GetParams() : nullptr;
  return AddSlot(names, map, meta, "RGB Slot", "RGB Input Raster Data", p ? p->inputFile : nullptr, 0);
}
StringList TYRNAtcorPanel::AddCorrectedSlot(StringList names, TYRNMap* map, TYRNAtcorMetaLayer* meta) {
  AtcorParams* p = meta ? meta->GetParams() : nullptr;
  return AddSlot(names, map, meta, "Corrected Image", "RGB Corrected Raster", p ? p->correctedFile : nullptr, 0);
}
// Shows channel 1 of the value-added file as a grey layer, which is what MakeSlotLayer does for
// names it does not single out.
StringList TYRNAtcorPanel::AddFluxSlot(StringList names, TYRNMap* map, TYRNAtcorMetaLayer* meta) {
  AtcorParams* p = meta ? meta->GetParams() : nullptr;
  return AddSlot(names, map, meta, "Flux Image", "Value Added Raster(FLUX)", p ? p->valueAddedFile : nullptr, 1);
}
// The channel comes from the set-up, since the visibility raster need not be the first channel of
// its file. The same holds for the segments of the two mask slots.
StringList TYRNAtcorPanel::AddVisibilitySlot(StringList names, TYRNMap* map, TYRNAtcorMetaLayer* meta) {
  AtcorParams* p = meta ? meta->GetParams() : nullptr;
  return AddSlot(names, map, meta, "Visual Channel", "Visibility Raster Layer", p ? p->visibilityFile : nullptr,
                 p ? p->visibilityChannel : 0);
}
StringList TYRNAtcorPanel::AddHazeMaskSlot(StringList names, TYRNMap* map, TYRNAtcorMetaLayer* meta) {
  AtcorParams* p = meta ? meta->GetParams() : nullptr;
  return AddSlot(names, map, meta, "Haze Mask", "Haze Bitmap Mask", p ? p->hazeFile : nullptr, p ? p->hazeSegment : 0);
}
StringList TYRNAtcorPanel::AddCloudMaskSlot(StringList names, TYRNMap* map, TYRNAtcorMetaLayer* meta) {
  AtcorParams* p = meta ? meta->GetParams() : nullptr;
  return AddSlot(names, map, meta, "Cloud Mask", "Cloud Bitmap Mask", p ? p->cloudFile : nullptr,
                 p ? p->cloudSegment : 0);
}

// ------------------------------------------------------------ opener

int OpenAtmosphericCorrectionPanel(TYRNObject* owner, TYRNAtcorMetaLayer* metaLayer) {
  // For a meta layer the panel registered with it is used again, so there is one configuration
  // panel for each, and the stored set-up is loaded every time. Without a meta layer each call
  // makes a new panel, which closes itself on Cancel.
  if (metaLayer) {
    auto* panel = dynamic_cast<TYRNAtcorPanel*>(metaLayer->GetPanel(TYRNAtcorMetaLayer::kConfigPanel));
    if (!panel) panel = new TYRNAtcorPanel(owner, metaLayer);
    panel->LoadParameters(metaLayer->GetParams());
    return panel->Popup();
  }
  auto* panel = new TYRNAtcorPanel(owner, nullptr);
  return panel->Popup();
}

namespace {

// The numbers the menu items carry from BuildPopupMenu to RunCommand. They are not stored anywhere
// here, so their order is free as long as both functions use the names.
enum AtcorCommand {
  kRename,
  kConfigure,
  kHaze,
  kEditCloud,
  kEditHaze,
  kSaveHaze,
  kSaveCloud,
  kEditVisibility,
  kSaveVisibility,
  kAdvanced,
  kRun
};

// The row of a correction's meta layer: its pop-up reaches the correction
// panels.
class TYRNAtcorMetaLayerTI : public TYRNMetaLayerTI {
 public:
  TYRNAtcorMetaLayerTI(TYRNProjectView* view, TYRNAtcorMetaLayer* meta, YXTTreeItem* parent)
      : TYRNMetaLayerTI(view, meta, parent) {
    mcRegisterTYRNClass("TYRNAtcorMetaLayerTI", "TYRNMetaLayerTI", nullptr);
    WatchSlots();
  }
  const char* GetClassName() const override { return "TYRNAtcorMetaLayerTI"; }

  void Populate() override {
    // The same slot names the panel's Add functions use, ended by a null pointer. A slot spelled
    // differently in one of the places would get no row.
    static const char* const kSlots[] = {"RGB Slot",   "Flux Image", "Corrected Image", "Visual Channel", "Haze Mask",
                                         "Cloud Mask", nullptr};
    PopulateSlots(kSlots);
  }

  // The slot's layer goes on top; the slot list becomes "RGB Slot", the
  // other slots of the correction in their fixed order, the slot last.
  void EditSlot(const char* slot) {
    // For slot "Haze Mask" and the names {"Cloud Mask", "Haze Mask", "RGB Slot"} the new list is
    // {"RGB Slot", "Cloud Mask", "Haze Mask"}. A slot that is not in the list is not added, and
    // without a list nothing happens.
    StringList names = metaLayer ? metaLayer->GetChannelNames() : nullptr;
    if (!names) return;
    TYRNMapLayer* layer = FindSlotLayer(slot);
    if (layer && metaLayer->GetArea()) metaLayer->GetArea()->MoveLayer(layer, nullptr, 1);
    const char* const order[] = {"Cloud Mask", "Haze Mask", "Visual Channel", "Flux Image", "Corrected Image"};
    HeapList edited(AddStringToList(nullptr, "RGB Slot"));
    for (const char* name : order)
      if (strcmp(name, slot) != 0 && Lists(names, name)) edited.reset(AddStringToList(edited.release(), name));
    if (Lists(names, slot)) edited.reset(AddStringToList(edited.release(), slot));
    metaLayer->SetChannelNames(edited.get());
    // The visibility layer is raised but not made the active object; the mask layers are, so that
    // the editing tools find them.
    if (layer && strcmp(slot, "Visual Channel") != 0)
      if (TYRNProject* project = GetProject()) project->SetActiveObject(layer);
  }

  void BuildPopupMenu() override {
    auto* meta = dynamic_cast<TYRNAtcorMetaLayer*>(metaLayer);
    // Without slots there is no menu. The slot list decides which mask and visibility items can be
    // chosen, so it is read anew each time the menu is built.
    if (!meta || !meta->GetChannelNames() || !GetTree()) return;
    if (!NewTreePopup(this, popupMenu, GetTree(), "MetalayerPopupMenu")) return;
    StringList names = meta->GetChannelNames();
    const bool haze = Lists(names, "Haze Mask"), cloud = Lists(names, "Cloud Mask");
    const bool visibility = Lists(names, "Visual Channel");
    AddActionItem(popupMenu, "AtcorDeletion", meta);
    AddCommand(popupMenu, "RenamePI", "@@Rename", kRename);
    AddSeparator(popupMenu);
    AddCommand(popupMenu, "ConfigPI", "@@Configuration", kConfigure);
    AddActionItem(popupMenu, "Spectralplot", meta);
    AddCommand(popupMenu, "HazeDiffPI", "@DefineHazeAndCloud:Define Haze and Cloud", kHaze);
    AddCommand(popupMenu, "EditCloudPI", "@g_metal-editcloud:Edit Cloud Mask", kEditCloud)->SetSensitive(cloud);
    AddCommand(popupMenu, "EditHazePI", "@g_metal-edithaze:Edit Haze Mask", kEditHaze)->SetSensitive(haze);
    AddCommand(popupMenu, "SaveHazePI", "@g_metal-savehaze:Save Haze Mask", kSaveHaze)->SetSensitive(haze);
    AddCommand(popupMenu, "SaveCloudPI", "@g_metal-savecloud:Save Cloud Mask", kSaveCloud)->SetSensitive(cloud);
    AddCommand(popupMenu, "EditVisibPI", "@g_metal-editvisib:Edit Visibility", kEditVisibility)
        ->SetSensitive(visibility);
    AddCommand(popupMenu, "SaveVisibPI", "@g_metal-savevisib:Save Visibility", kSaveVisibility)
        ->SetSensitive(visibility);
    AddCommand(popupMenu, "SetAdvancePI", "@g_metal-SetAdvance:Advanced Options...", kAdvanced);
    AddCommand(popupMenu, "RunAtcorPI", "@g_metal-RunAtcor:Run Atmospheric Correction...", kRun);
  }

 protected:
  // Runs the chosen item. Renaming, editing a slot and saving the visibility need only the layers;
  // the rest opens a panel and comes after the test on the type.
  void RunCommand(int command) override {
    auto* meta = dynamic_cast<TYRNAtcorMetaLayer*>(metaLayer);
    if (!meta) return;
    if (command == kRename) {
      EditText();
      return;
    }
    if (command == kEditHaze) EditSlot("Haze Mask");
    if (command == kEditCloud) EditSlot("Cloud Mask");
    if (command == kEditVisibility) EditSlot("Visual Channel");
    if (command == kSaveVisibility)
      if (TYRNMapLayer* visibility = FindSlotLayer("Visual Channel")) visibility->Commit();
    // The correction panels work on a correction's meta layer only.
    if (meta->GetMetaLayerType() != kAtcorKind) return;
    if (command == kConfigure) OpenAtmosphericCorrectionPanel(CurrentProject(), meta);
    if (command == kRun) OpenAtcorRunPanel(meta);
    if (command == kHaze) OpenAtcorHazePanel(meta);
    if (command == kAdvanced) OpenAtcorAdvancePanel(meta);
    // One panel saves both masks; the second argument is true for the cloud mask.
    if (command == kSaveHaze || command == kSaveCloud) OpenAtcorSaveMaskPanel(meta, command == kSaveCloud);
  }
};

// The row maker that was installed before this one. It is asked for meta layers of other classes,
// so those keep their own kind of row.
GenericItem* (*gFormerRow)(AreaItem*, TYRNObject*) = nullptr;

GenericItem* MakeAtcorRow(AreaItem* area, TYRNObject* metaLayer) {
  if (auto* meta = dynamic_cast<TYRNAtcorMetaLayer*>(metaLayer))
    return new TYRNAtcorMetaLayerTI(area->GetProjectView(), meta, area);
  return gFormerRow ? gFormerRow(area, metaLayer) : nullptr;
}

}  // namespace

// Adds this module to three sets of hooks: the raster commands, the mask panels and the project
// view. Each table is static because the address is handed over and used after this function has
// returned.
void TYRNInstallAtcorPanels() {
  static TYRNRasterToolHooks hooks{};
  // Setting null is the way to get the former table; its contents are copied, the empty places
  // filled and the result installed. Entries already set by someone else are kept, and a second
  // call finds its own entries and changes nothing.
  const TYRNRasterToolHooks* former = TYRNSetRasterToolHooks(nullptr);
  hooks = former ? *former : TYRNRasterToolHooks{};
  if (!hooks.atcor)
    hooks.atcor = [](TYRNObject* object) {
      auto* meta = dynamic_cast<TYRNAtcorMetaLayer*>(object);
      // Called with a meta layer, the panel belongs to the current project; called with another
      // object, that object is the owner. The object itself also serves when there is no project.
      TYRNObject* owner = meta ? static_cast<TYRNObject*>(CurrentProject()) : object;
      OpenAtmosphericCorrectionPanel(owner ? owner : object, meta);
    };
  if (!hooks.isAtcorMetaLayer)
    hooks.isAtcorMetaLayer = [](TYRNObject* object) { return dynamic_cast<TYRNAtcorMetaLayer*>(object) ? 1 : 0; };
  if (!hooks.removeAtcorMetaLayer)
    hooks.removeAtcorMetaLayer = [](TYRNObject* object) {
      auto* meta = dynamic_cast<TYRNAtcorMetaLayer*>(object);
      if (!meta) return;
      // The panel goes before the meta layer, because it works on a binding that the meta layer
      // owns. The layers are removed next, while the meta layer can still find them.
      if (TYRNObject* panel = meta->GetPanel(TYRNAtcorMetaLayer::kConfigPanel))
        if (auto* config = dynamic_cast<TYRNAtcorPanel*>(panel)) config->Close();
      meta->RemoveMapLayers();
      meta->ChangeParent(nullptr);
      meta->DestroyNow();
    };
  TYRNSetRasterToolHooks(&hooks);

  // Adapters only: the mask panels pass the list last while the slot functions take it first. The
  // returned list belongs to the caller, as with AddSlot.
  static const TYRNAtcorMaskHooks masks{[](TYRNAtcorMetaLayer* meta, TYRNMap* map, StringList names) {
                                          return TYRNAtcorPanel::AddCloudMaskSlot(names, map, meta);
                                        },
                                        [](TYRNAtcorMetaLayer* meta, TYRNMap* map, StringList names) {
                                          return TYRNAtcorPanel::AddHazeMaskSlot(names, map, meta);
                                        },
                                        [](TYRNAtcorMetaLayer* meta, int cloud) -> XOMEvObject* {
                                          TYRNATSaveBitPanel* panel = OpenAtcorSaveMaskPanel(meta, cloud);
                                          return panel ? panel->GetWindow() : nullptr;
                                        }};
  TYRNSetAtcorMaskHooks(&masks);

  static TYRNProjectViewHooks rows;
  const TYRNProjectViewHooks* formerRows = TYRNSetProjectViewHooks(nullptr);
  rows = formerRows ? *formerRows : TYRNProjectViewHooks{};
  // Without this test a second installation would store MakeAtcorRow as its own predecessor, and a
  // meta layer of another class would then make it call itself without end.
  if (rows.makeMetaLayerItem != MakeAtcorRow) {
    gFormerRow = rows.makeMetaLayerItem;
    rows.makeMetaLayerItem = MakeAtcorRow;
  }
  TYRNSetProjectViewHooks(&rows);
}
