// The RGB and grey layer's workings: construction, grey mode, the histogram stretch and default tables,
// brightness and contrast on the working tables, ports, drawing, and saving with undo.
#include "cv/mapmodel/maprgblayer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/gdb/core/layerref.h"
#include "base/gdb/raster/chanpid.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/renderer.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/render/renderers/tyrnenhance.h"
#include "base/render/renderers/tyrnenhancement.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/render/renderers/tyrnprocess.h"
#include "base/render/renderers/tyrnwarper.h"
#include "base/xom/omxcolor.h"
#include "base/xom/parsetree.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvprefs.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rastertransparency.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// The index is the gun throughout: 0 red, 1 green, 2 blue, in step across the three name arrays. A
// `channel` argument counts one higher, with 0 standing for all guns.
const char* const kImagePorts[3] = {"RedImage", "GreenImage", "BlueImage"};
const char* const kLUTPorts[3] = {"RedLUT", "GreenLUT", "BlueLUT"};
const char* const kProcessPorts[3] = {"RedProcess", "GreenProcess", "BlueProcess"};
// A null ends each list. The grey list names red alone because in grey mode the green and blue
// ports merely mirror it.
const char* const kColourSources[] = {"RedImage", "GreenImage", "BlueImage", nullptr};
const char* const kGreySources[] = {"RedImage", nullptr};

const char* const kLUTClasses = "TYRNLUT|TYRNLUTLayer|TYRNBreakPointLUTLayer";

// The stretch every automatic enhancement uses: two percent cut from each
// tail, the extreme bins (usually fill or saturation) left out.
TYRNEnhancement* NewStandardEnhancement(int kind) { return new TYRNEnhancement(kind, nullptr, 0.02, 1, 1, 1); }

// The gun whose port in `names` is called `name`; -1 for a null name or one that is not in the
// array, which PortChanged takes to mean "not an image port".
int GunOf(const char* const names[3], const char* name) {
  for (int gun = 0; gun < 3; ++gun)
    if (name && strcmp(names[gun], name) == 0) return gun;
  return -1;
}

// Answers 0 for an owner that is not an RGB layer, 1 for a grey layer and 2 for a colour one.
int RGBKindHook(TYRNObject* owner) {
  auto* layer = dynamic_cast<TYRNMapRGBLayer*>(owner);
  if (!layer) return 0;
  return layer->IsGreyLayer() ? 1 : 2;
}

// Runs for every layer built, but only fills an empty entry. The current hooks are read, changed
// and written back whole, so that entries set by others survive.
void InstallRGBKindHook() {
  TYRNPortOwnerHooks hooks = TYRNGetPortOwnerHooks();
  if (hooks.RGBKind) return;
  hooks.RGBKind = RGBKindHook;
  TYRNSetPortOwnerHooks(&hooks);
}

TYRNRasterLayer* AsRaster(TYRNObject* object) {
  return object && object->IsA("TYRNRasterLayer") ? static_cast<TYRNRasterLayer*>(object) : nullptr;
}

// The table a LUT port shows: its own LUT or that of a file's LUT layer.
TYRNLUT* TableOf(TYRNObject* object) {
  if (!object) return nullptr;
  if (object->IsA("TYRNLUT")) return static_cast<TYRNLUT*>(object);
  if (object->IsA("TYRNLUTLayer")) return static_cast<TYRNLUTLayer*>(object)->GetLUTRef();
  return nullptr;
}

// The default tables of the three guns' channels; 1 when every gun has
// one. The caller destroys whatever was found.
int FindDefaultLUTs(TYRNObject* const images[3], GDBLRef* refs[3]) {
  // The loop goes on after a miss so that all three entries get written: DestroyRefs reads each of
  // them, found or null.
  int all = 1;
  for (int gun = 0; gun < 3; ++gun) {
    TYRNRasterLayer* image = AsRaster(images[gun]);
    refs[gun] = image ? GDBDefaultLUT(image->GetFilePointer(), image->GetIndex()) : nullptr;
    if (!refs[gun]) all = 0;
  }
  return all;
}

void DestroyRefs(GDBLRef* refs[3]) {
  for (int gun = 0; gun < 3; ++gun)
    if (refs[gun]) GDBDestroyLRef(refs[gun]);
}

double Clamp(double value, double low, double high) { return value < low ? low : (value > high ? high : value); }

// Brightness moves the middle of an S-curve, contrast sharpens it; both at
// 0 leave the table as it is (the 0.5 rounds it when it is read as bytes).
void AdjustEntries(std::vector<TYRNLUTEntry>& entries, double brightness, double contrast) {
  // Contrast 0 gives power 1, +1 about 148 and -1 about 0.007. Brightness 0 gives factor 0.5, +1
  // about 0.993. Neither can reach zero, whatever the setting.
  const double power = std::exp(5.0 * contrast);
  const double factor = 1.0 / (1.0 + std::exp(-5.0 * brightness));
  Debug("Contrast %g Brightness %g\n", power, factor);
  const bool neutral = brightness == 0.0 && contrast == 0.0;
  for (TYRNLUTEntry& entry : entries) {
    if (neutral) {
      entry.dfValue += 0.5;
      continue;
    }
    // The curve crosses one half at x = 1 - factor, so more brightness lifts darker entries. With
    // brightness 0 and contrast 0.2 the power is about 2.718: an entry of 191.25 has x = 0.75, f
    // comes to about 0.952, and 243 is stored.
    const double x = entry.dfValue / 255.0;
    const double a = std::pow(factor * x, power);
    const double b = std::pow((1.0 - factor) * (1.0 - x), power);
    // At high contrast both powers can shrink to almost nothing and their quotient would be
    // meaningless; a hard step at the same crossing point takes over. At contrast 1 and brightness
    // 0, entry 127 becomes 0 and entry 128 becomes 255.
    double f;
    if (std::fabs(a + b) < 1e-9)
      f = x + factor >= 1.0 ? 1.0 : 0.0;
    else
      f = a / (a + b);
    const double y = Clamp(f * 255.0, 0.0, 255.0);
    entry.dfValue = std::floor(y + 0.5);
  }
}

}  // namespace

// ================================================================ construction

TYRNMapRGBLayer::TYRNMapRGBLayer() : TYRNMapRasterLayer(nullptr) { Construct(-1); }

// A null green or blue, or the same channel three times, makes a grey layer. A null red leaves an
// empty colour layer with the description that Construct gave it.
TYRNMapRGBLayer::TYRNMapRGBLayer(TYRNRasterLayer* red, TYRNRasterLayer* green, TYRNRasterLayer* blue,
                                 int enhancementKind)
    : TYRNMapRasterLayer(nullptr) {
  // Comes first because the ports looked up below are created there.
  Construct(enhancementKind);
  if (!red) return;
  FMFileManager* manager = GetProjectFileManager();
  FMGDBFile* entry = manager ? manager->FindById(manager->GetFileIdOfHandle(red->GetFilePointer())) : nullptr;
  if (!green || !blue || (red == green && green == blue)) {
    // Grey mode goes on before the ports are bound, so that PortChanged already copies red to the
    // other two.
    SetLayerColourMode(1);
    green = blue = red;
  }
  TYRNRasterLayer* images[3] = {red, green, blue};
  for (int gun = 0; gun < 3; ++gun) FindPort(kImagePorts[gun])->SetObject(images[gun]);

  // Channels of a hidden file are described as algorithm output, without a file name. Otherwise
  // channels 3, 2 and 1 of a file shown as "scene" give "3,2,1 scene", and channel 3 alone gives
  // "3 scene".
  const int temporary = entry && entry->IsHidden();
  char* display = entry ? entry->GetDisplayName() : nullptr;
  char text[1024];
  if (grey && temporary)
    snprintf(text, sizeof text, "%d Algorithm Output Layer", red->GetIndex());
  else if (grey)
    snprintf(text, sizeof text, "%d %s", red->GetIndex(), display ? display : "");
  else if (temporary)
    snprintf(text, sizeof text, "%d %d %d Algorithm Output Layers", red->GetIndex(), green->GetIndex(),
             blue->GetIndex());
  else
    snprintf(text, sizeof text, "%d,%d,%d %s", red->GetIndex(), green->GetIndex(), blue->GetIndex(),
             display ? display : "");
  free(display);
  SetDescription(text);
}

// Shared by both constructors. `enhancementKind` may be -1, which leaves the choice to
// GetEnhancementKind.
void TYRNMapRGBLayer::Construct(int enhancementKind) {
  mcRegisterTYRNClass("TYRNMapRGBLayer", "TYRNMapRasterLayer", Create);
  InstallRGBKindHook();
  for (const char* name : kImagePorts) new TYRNMapLayerPort(this, name, 1, "TYRNRasterLayer", nullptr);
  for (const char* name : kLUTPorts) new TYRNMapLayerPort(this, name, 0, kLUTClasses, nullptr);
  for (const char* name : kProcessPorts) new TYRNMapLayerPort(this, name, 0, "TYRNProcess", nullptr);
  new TYRNMapLayerPort(this, "AOI", 0, "TYRNRasterLayer|TYRNVectorLayer", nullptr);
  new TYRNMapLayerPort(this, "PixelOperator", 0, "TYRNPixelOperator", nullptr);

  SetRendererClassName("TYRNRGBRenderer");
  SetDescription(NLSLookup("@RGBLayer:RGB Layer"));

  brightness = contrast = 0.0;
  grey = 0;
  appliedKind = enhancementKind;
  SetEnhancementRange(enhancementKind, 0);

  // The working tables are the unadjusted base for brightness and contrast. They have no parent,
  // so the destructor has to destroy them.
  for (TYRNLUT*& lut : workingLUTs) lut = new TYRNLUT(nullptr, "TYRNLUT");
  refreshWorkingLUTs = 1;
  enhancementInitialised = 0;

  auto* colour = new TYRNColor(nullptr, "RGBRasterColor", static_cast<unsigned char>(255),
                               static_cast<unsigned char>(0), static_cast<unsigned char>(0));
  SetColor(colour, 1, 1);
  colour->DestroyNow();

  resampleMethod = TKVAppPreferences::GetResampleMethod();

  // Set-ups for the second and third source channels. HasTransparency looks at them only when the
  // layer is not grey.
  new TYRNMapRasterLayerTransparency(this, TransparencySetupName(1));
  new TYRNMapRasterLayerTransparency(this, TransparencySetupName(2));
}

TYRNMapRGBLayer::~TYRNMapRGBLayer() {
  for (TYRNLUT*& lut : workingLUTs) {
    if (lut) lut->DestroyNow();
    lut = nullptr;
  }
}

void TYRNMapRGBLayer::DestroyRespond() { TYRNMapRasterLayer::DestroyRespond(); }

// Builds a layer from a saved tree. One that cannot be read, or that ends up without a file id, is
// destroyed and null is returned.
TYRNObject* TYRNMapRGBLayer::Create(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* layer = new TYRNMapRGBLayer();
  layer->ChangeParent(parent);
  layer->SetName(name);
  if (layer->Deserialize(tree) && layer->GetFileId() != -1) return layer;
  layer->DestroyNow();
  return nullptr;
}

// ================================================================ description

const char* TYRNMapRGBLayer::GetTypeDescription() const {
  return NLSLookup(grey ? "@GreyScaleLayer:Gray Scale Layer" : "@RGBLayer:RGB Layer");
}

const char* const* TYRNMapRGBLayer::GetSourcePortNames() const { return grey ? kGreySources : kColourSources; }

void TYRNMapRGBLayer::GetExtents(GDBVertex* lower, GDBVertex* upper) { TYRNMapRasterLayer::GetExtents(lower, upper); }

void TYRNMapRGBLayer::GetBounds(double* bounds) { TYRNMapRasterLayer::GetBounds(bounds); }

// ================================================================ grey mode

void TYRNMapRGBLayer::SetLayerColourMode(int on) {
  // Reduced to 0 or 1 first, so that any non-zero value compares equal to a layer that is already
  // grey.
  on = on ? 1 : 0;
  if (on == grey) return;
  grey = on;
  // Leaving grey mode only clears the flag; the colour converted earlier and the port bindings
  // stay as they are.
  if (!on) return;
  if (TYRNColor* current = GetColor()) {
    // The colour is converted into a local record before the old "LayerColour" child is destroyed,
    // since the current colour may be that very child.
    OMXColor2_t record{}, converted{};
    current->ConvertToOMXColor2(&record);
    OMXConvertColor(&record, &converted, OMX_GREY);
    if (TYRNObject* former = GetNamedChild("LayerColour")) former->DestroyNow();
    auto* colour = new TYRNColor(this, "LayerColour", converted);
    SetColor(colour, 1, 1);
  }
  if (GetGDBLayer()) SetSelectable(1);
}

// ================================================================ stretch

void TYRNMapRGBLayer::SetEnhancementRange(int kind, int channel) {
  // Only notes the request. Tables are rebuilt when EnsureEnhancement finds that it differs from
  // `appliedKind`.
  requestedKind = kind;
  enhancementChannel = channel;
}

// While nothing is decided (-1), the answer is the default kind if all three guns have a default
// table in their files, otherwise the user's preference. The answer is not stored here.
int TYRNMapRGBLayer::GetEnhancementKind() {
  if (appliedKind != -1) return appliedKind;
  TYRNObject* images[3];
  for (int gun = 0; gun < 3; ++gun) images[gun] = FindPort(kImagePorts[gun])->GetObject();
  GDBLRef* refs[3];
  const int all = FindDefaultLUTs(images, refs);
  DestroyRefs(refs);
  return all ? TYRN_ENHANCE_DEFAULT : TKVAppPreferences::GetDefaultEnhancement();
}

// Brings the LUT ports in line with the requested stretch. Returns 1 when this call put tables in
// place, 0 when there was nothing to do or it did not succeed.
int TYRNMapRGBLayer::EnsureEnhancement() {
  if (enhancementInitialised) {
    if (appliedKind == requestedKind) return 0;
    std::unique_ptr<TYRNEnhancement> enhancement(NewStandardEnhancement(requestedKind));
    ApplyEnhancement(enhancement.get(), enhancementChannel, nullptr);
    // The kinds stay different when ApplyEnhancement returned early or found no histogram, so the
    // next call tries again.
    return appliedKind == requestedKind ? 1 : 0;
  }
  // A layer with a generating element starts with no stretch, so the automatic choice further down
  // is passed over.
  if (GetGeneratingElement()) {
    enhancementInitialised = 1;
    appliedKind = TYRN_ENHANCE_NONE;
  }
  TYRNMapLayerPort* ports[3] = {FindPort(kLUTPorts[0]), nullptr, nullptr};
  // In grey mode red's port stands in for all three.
  for (int gun = 1; gun < 3; ++gun) ports[gun] = grey ? ports[0] : FindPort(kLUTPorts[gun]);
  for (TYRNMapLayerPort* port : ports)
    if (!port) return 0;
  const int anyBound = ports[0]->GetObject() || ports[1]->GetObject() || ports[2]->GetObject();
  // Tables that are already bound, on even one port, are kept; the automatic stretch is only for a
  // layer that has none.
  if (!anyBound) {
    appliedKind = GetEnhancementKind();
    if (appliedKind != TYRN_ENHANCE_NONE) {
      std::unique_ptr<TYRNEnhancement> enhancement(NewStandardEnhancement(appliedKind));
      ApplyEnhancement(enhancement.get(), 0, nullptr);
      enhancementInitialised = 1;
      return ports[0]->GetObject() ? 1 : 0;
    }
  }
  enhancementInitialised = 1;
  // Makes the request equal to what is applied, so that the next call finds nothing pending.
  SetEnhancementRange(appliedKind, 0);
  return 0;
}

// Builds new tables for all guns (`channel` 0) or for one (1 to 3) and binds them to the LUT
// ports. A null `enhancement` means the standard stretch of the current kind. The caller keeps
// ownership of a passed one, but its type may be changed here.
void TYRNMapRGBLayer::ApplyEnhancement(TYRNEnhancement* enhancement, int channel, TYRNTKVViewLayer* histogramView) {
  TYRNMap* map = GetMap();
  std::unique_ptr<TYRNEnhancement> made;
  if (!enhancement) {
    made.reset(NewStandardEnhancement(GetEnhancementKind()));
    enhancement = made.get();
  }
  int kind = enhancement->GetType();
  // Set before any port is touched, so that the mark precedes the new tables.
  UndoMark();
  Debug("TYRNMapRGBLayer:: Enhance().\n");
  TYRNObject* images[3];
  for (int gun = 0; gun < 3; ++gun) images[gun] = FindPort(kImagePorts[gun])->GetObject();
  // The hold kind, or a missing source on any gun, leaves the tables and the recorded kinds
  // untouched.
  if (kind == TYRN_ENHANCE_HOLD || !images[0] || !images[1] || !images[2]) return;

  // The default kind binds the tables stored in the files and computes nothing. Unless every gun
  // has one, none is used, and the preferred kind is computed instead.
  if (kind == TYRN_ENHANCE_DEFAULT) {
    GDBLRef* refs[3];
    if (FindDefaultLUTs(images, refs)) {
      for (int gun = 0; gun < 3; ++gun) {
        TYRNFile* file = refs[gun]->file ? fp2TYRNFile(refs[gun]->file) : nullptr;
        FindPort(kLUTPorts[gun])->SetObject(file ? file->GetLayerRef(refs[gun]->type, refs[gun]->number) : nullptr);
      }
      DestroyRefs(refs);
      SetEnhancementRange(TYRN_ENHANCE_DEFAULT, channel);
      appliedKind = TYRN_ENHANCE_DEFAULT;
      return;
    }
    DestroyRefs(refs);
    kind = TKVAppPreferences::GetDefaultEnhancement();
    enhancement->SetType(kind);
  }

  int lastExisted = 1;
  int redDone = 0;
  TYRNLUT* redLUT = nullptr;
  for (int gun = 0; gun < 3; ++gun) {
    if (grey && gun > 0) break;
    // Channel 2 passes only gun 1. Guns left out here, and sources that are not image layers, keep
    // their present table.
    if (!images[gun]->IsA("TYRNImageLayer") || !(channel == 0 || channel == gun + 1)) continue;
    TYRNHistogram* histogram = GetHistogram(kImagePorts[gun], 1, 0, histogramView);
    lastExisted = histogram != nullptr;
    TYRNMapLayerPort* port = FindPort(kLUTPorts[gun]);
    // Without a histogram there is no table, and the port is cleared.
    TYRNLUT* lut = histogram ? histogram->ComputeEnhancement(*enhancement) : nullptr;
    if (lut) lut->ChangeParent(port);
    port->SetObject(lut);
    if (gun == 0) {
      redDone = 1;
      redLUT = lut;
    }
  }
  if (grey) {
    // `redDone` tells a red table that was computed and came out null from one that was not
    // computed at all. In grey mode with channel 2, nothing is computed and the other ports get
    // the table red already shows.
    TYRNObject* red = redDone ? redLUT : FindPort(kLUTPorts[0])->GetObject();
    FindPort(kLUTPorts[1])->SetObject(red);
    FindPort(kLUTPorts[2])->SetObject(red);
  }

  SetEnhancementRange(kind, channel);
  if (!lastExisted) {
    // One below the request: the next EnsureEnhancement tries again.
    appliedKind = kind - 1;
  } else if (channel == 0) {
    appliedKind = kind;
  } else {
    // 13 is recorded when a single channel was stretched. It is set as the request too, so that
    // EnsureEnhancement does not take the difference for a new one.
    appliedKind = 13;
    SetEnhancementRange(13, channel);
  }
  // Sent after the kinds are recorded, because the event's value is read back from them.
  if (map) {
    auto* event = new JEnhancementMapChangeEvent(map);
    event->value = GetEnhancementKind();
    map->SendEvent(event);
  }
}

// ================================================================ brightness and contrast

const TYRNLUT* TYRNMapRGBLayer::GetWorkingLUT(int gun) const {
  return gun >= 0 && gun < 3 ? workingLUTs[gun] : nullptr;
}

// Takes the tables now on the ports as the new base. Brightness and contrast are relative to that
// base, so they return to 0. A port without a table leaves its working table as it was.
void TYRNMapRGBLayer::RefreshWorkingLUTs() {
  for (int gun = 0; gun < 3; ++gun) {
    if (grey && gun > 0) break;
    TYRNMapLayerPort* port = FindPort(kLUTPorts[gun]);
    if (TYRNLUT* table = port ? TableOf(port->GetObject()) : nullptr) workingLUTs[gun]->SetFrom(table);
  }
  brightness = contrast = 0.0;
}

// Each run starts from the working tables and not from what is drawn, so changes do not pile up:
// +0.2 followed by -0.2 gives the neutral curve again.
void TYRNMapRGBLayer::ApplyBrightnessContrast() {
  const int guns = grey ? 1 : 3;
  std::vector<TYRNLUTEntry> adjusted[3];
  for (int gun = 0; gun < guns; ++gun) {
    TYRNLUT* working = workingLUTs[gun];
    // A coarse table would make the curve a few straight segments.
    if (working->GetSize() < 25) working->InterpolateBreakpoints(25);
    // Fetched after the interpolation, which can change the table's size and entries.
    const TYRNLUTEntry* entries = working->GetEntriesRef();
    for (int i = 0; i < working->GetSize(); ++i) adjusted[gun].emplace_back(entries[i].dfBoundary, entries[i].dfValue);
    AdjustEntries(adjusted[gun], brightness, contrast);
  }

  // Changing the tables below can come back through LUTChangedCB and PortChanged. With the flag
  // still on, these would take the adjusted tables as the new base and reset brightness and
  // contrast to 0.
  refreshWorkingLUTs = 0;
  TYRNObject* redResult = nullptr;
  for (int gun = 0; gun < guns; ++gun) {
    TYRNMapLayerPort* port = FindPort(kLUTPorts[gun]);
    TYRNObject* object = port ? port->GetObject() : nullptr;
    const int count = static_cast<int>(adjusted[gun].size());
    if (object && object->IsA("TYRNLUT")) {
      static_cast<TYRNLUT*>(object)->SetEntries(count, adjusted[gun].data());
    } else if (object && object->IsA("TYRNLUTLayer")) {
      // The file's table stays as it is: the layer draws a copy.
      auto* copy = new TYRNLUT(port, "Working LUT");
      copy->SetEntries(count, adjusted[gun].data());
      port->SetObject(copy);
    }
    // Read again from the port, which may show the new copy by now.
    if (gun == 0) redResult = port ? port->GetObject() : nullptr;
  }
  if (grey) {
    FindPort(kLUTPorts[1])->SetObject(redResult);
    FindPort(kLUTPorts[2])->SetObject(redResult);
  }
  refreshWorkingLUTs = 1;
}

// `member` points at `brightness` or `contrast`. The sum is limited to -1..1, so 0.9 changed by
// 0.3 ends at 1.0 and a later -0.3 gives 0.7.
void TYRNMapRGBLayer::StoreBrightnessContrast(double* member, double value) {
  *member = Clamp(value, -1.0, 1.0);
  ApplyBrightnessContrast();
  MarkProjectModified();
}

void TYRNMapRGBLayer::SetBrightness(double value) { StoreBrightnessContrast(&brightness, value); }
void TYRNMapRGBLayer::SetContrast(double value) { StoreBrightnessContrast(&contrast, value); }
void TYRNMapRGBLayer::ChangeBrightness(double delta) { StoreBrightnessContrast(&brightness, brightness + delta); }
void TYRNMapRGBLayer::ChangeContrast(double delta) { StoreBrightnessContrast(&contrast, contrast + delta); }

// A table edited from elsewhere becomes the new base. Edits made by ApplyBrightnessContrast are
// ignored, as it has the flag off.
void TYRNMapRGBLayer::LUTChangedCB(XOMEvent* event) {
  auto* layer = dynamic_cast<TYRNMapRGBLayer*>(event->GetTarget());
  if (layer && layer->refreshWorkingLUTs) layer->RefreshWorkingLUTs();
}

// ================================================================ ports

void TYRNMapRGBLayer::PortChanged(TYRNMapLayerPort* port, TYRNObject* previous) {
  TYRNMapRasterLayer::PortChanged(port, previous);
  TYRNObject* now = port ? port->GetObject() : nullptr;
  const int gun = port ? GunOf(kImagePorts, port->GetNameRef()) : -1;
  if (gun >= 0) {
    ResyncNoData(kImagePorts[gun]);
    // These calls come back into PortChanged for guns 1 and 2, each of which resyncs its own
    // no-data value and process. They go no deeper, since only gun 0 passes this test.
    if (gun == 0 && grey) {
      FindPort(kImagePorts[1])->SetObject(now);
      FindPort(kImagePorts[2])->SetObject(now);
    }
    TYRNMapLayerPort* process = FindPort(kProcessPorts[gun]);
    TYRNObject* object = process ? process->GetObject() : nullptr;
    if (object && object->IsA("TYRNProcess")) static_cast<TYRNProcess*>(object)->CleanUpAfterInputLayerModified();
  }
  // The callback follows the table: off the one that left, on to the one that came. The port is
  // passed along because in grey mode one table hangs on three ports.
  if (previous && previous->IsA("TYRNLUT"))
    previous->RemoveCallback(JLUTChangedEvent::Code, LUTChangedCB, EvAny, this, port);
  if (now && now->IsA("TYRNLUT")) now->AddCallback(JLUTChangedEvent::Code, LUTChangedCB, EvImmediate, this, port);
  // Runs for a change on any port, so binding another image also sets brightness and contrast back
  // to 0.
  if (refreshWorkingLUTs) RefreshWorkingLUTs();
}

// ================================================================ drawing

void TYRNMapRGBLayer::SetResampleMethod(int method) {
  if (method == resampleMethod) return;
  resampleMethod = method;
  SendEvent(new LYRPropertiesChangedEvent(this));
  SendEvent(new LYRResamplingMethodChangedEvent(this));
}

// Hands the layer's resampling method to the raster warpers that are direct children of the
// renderer.
void TYRNMapRGBLayer::PrepareRenderer(TYRNTKVViewLayer*, TYRNRenderer* renderer) {
  if (!renderer) return;
  for (int i = 0; i < renderer->GetChildCount(); ++i) {
    TYRNObject* child = renderer->GetChild(i);
    if (child && child->IsA("TYRNRasterWarper"))
      static_cast<TYRNRasterWarper*>(child)->SetResampleMethod(resampleMethod);
  }
}

int TYRNMapRGBLayer::HasTransparency() {
  // What the renderers apply: a set-up holds the text "0" from the moment
  // a channel is bound, but its values count only while it is switched on.
  auto ranged = [this](int index) {
    TYRNObject* setup = GetTransparencySetup(index);
    auto* applied = setup ? dynamic_cast<TYRNTransparencyNoDataValue*>(setup->GetNamedChild("VALUE_TRANS")) : nullptr;
    return applied && applied->IsValidTransparent();
  };
  // Opacity counts for the whole layer and the first set-up for both modes; a grey layer shows no
  // other channel, so its remaining set-ups are not asked.
  if (ranged(0) || GetOpacity() != 100.0) return 1;
  if (grey) return 0;
  return ranged(1) || ranged(2) ? 1 : 0;
}

// ================================================================ saving and undo

int TYRNMapRGBLayer::Serialize(PTNSubTree* tree) const {
  if (!TYRNMapRasterLayer::Serialize(tree)) return 0;
  if (!tree) return 1;
  tree->AddChild(new PTNBool("IsGreyLayer", grey));
  // The kind in effect is saved, not a request that is still pending.
  tree->AddChild(new PTNInteger("Enhancement", appliedKind));
  tree->AddChild(new PTNDouble("Brightness", brightness));
  tree->AddChild(new PTNDouble("Contrast", contrast));
  return 1;
}

int TYRNMapRGBLayer::Deserialize(const PTNSubTree* tree) {
  Debug("<%s::Deserialize> called\n", GetClassName());
  if (!tree) return 0;
  // Grey mode is restored before the base class reads its part, so that red is mirrored and the
  // source names are right for anything bound there.
  if (tree->GetChild("IsGreyLayer")) SetLayerColourMode(tree->GetChildAsBool("IsGreyLayer"));
  if (tree->GetChild("Enhancement")) appliedKind = tree->GetChildAsInteger("Enhancement");
  SetEnhancementRange(appliedKind, 0);
  // Brightness and contrast are read after this call because any port change during it would set
  // them to 0 again.
  const int result = TYRNMapRasterLayer::Deserialize(tree);
  // Kept for the view layer, which applies them once the tables are built.
  if (tree->GetChild("Brightness")) brightness = Clamp(tree->GetChildAsDouble("Brightness"), -1.0, 1.0);
  if (tree->GetChild("Contrast")) contrast = Clamp(tree->GetChildAsDouble("Contrast"), -1.0, 1.0);
  return result;
}

void* TYRNMapRGBLayer::RestoreState(void* state, int isUndo, int keepCurrent) {
  void* fresh = TYRNMapRasterLayer::RestoreState(state, isUndo, keepCurrent);
  // Sent once the base class has put the state back, so that listeners see the restored layer.
  SendEvent(new VLYRRestoreStateEvent(this));
  return fresh;
}
