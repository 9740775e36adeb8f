// The correction meta layer: its image and mask files, following the image file, and saving and reading the
// parameter record with the project.
#include "cv/rastertools/atcormetalayer.h"

#include <strings.h>
#include <unistd.h>

#include <cstring>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/xom/events.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/rastertools/atcorlib.h"
#include "gearkit/wuutil.h"
#include "wux/display.h"
#include "wux/monitor.h"

namespace {

constexpr int kAtcorLayers = 4;

// The A0bb value is kept only for the sensors that have one.
bool HasA0bb(int sensorId) { return sensorId == 0 || sensorId == 6 || sensorId == 31; }

float& Entry(std::vector<float>& values, int index) {
  if (static_cast<size_t>(index) >= values.size()) values.resize(index + 1, 0.0f);
  return values[index];
}

std::string Text(const PTNSubTree* tree, const char* key) { return tree->GetChildAsString(key); }

bool Has(const PTNSubTree* tree, const char* key) { return tree->GetChild(key) != nullptr; }

void AddDoubleList(PTNSubTree* tree, const char* key, const std::vector<int32_t>& values, int count) {
  std::vector<double> reals(count, 0.0);
  for (int i = 0; i < count && i < static_cast<int>(values.size()); ++i) reals[i] = values[i];
  tree->AddChild(new PTNDoubleList(key, count, reals.data()));
}

std::vector<int32_t> ReadIntList(const PTNSubTree* tree, const char* key) {
  auto* node = dynamic_cast<PTNDoubleList*>(tree->GetChild(key, "PTNDoubleList"));
  int count = 0;
  const double* values = node ? node->GetValue(&count) : nullptr;
  std::vector<int32_t> out;
  for (int i = 0; values && i < count; ++i) out.push_back(static_cast<int32_t>(values[i]));
  return out;
}

struct FileKey {
  std::string AtcorParams::*file;
  int32_t AtcorParams::*channel;
  const char* fileKey;
  const char* channelKey;
};

const FileKey kTerrainFiles[] = {
    {&AtcorParams::elevationFile, &AtcorParams::elevationChannel, "ATEleFile", "ATEleMask"},
    {&AtcorParams::slopeFile, &AtcorParams::slopeChannel, "ATSlpFile", "ATSlpMask"},
    {&AtcorParams::aspectFile, &AtcorParams::aspectChannel, "ATAsptFile", "ATAspMask"},
    {&AtcorParams::skyViewFile, &AtcorParams::skyViewChannel, "ATSkyFile", "ATSkyMask"},
    {&AtcorParams::shadowFile, &AtcorParams::shadowChannel, "ATShdFile", "ATShdMask"},
};

FILE* OpenIfThere(const std::string& name, const char* mode) {
  return !name.empty() && access(name.c_str(), F_OK) == 0 ? GDBOpen(name.c_str(), mode) : nullptr;
}

}  // namespace

TYRNAtcorMetaLayer::TYRNAtcorMetaLayer(TYRNMapArea* area, const char* name) : TYRNMetaLayer(area, name) { Init(); }

TYRNAtcorMetaLayer::TYRNAtcorMetaLayer(TYRNMapArea* area, const char* name, int type)
    : TYRNMetaLayer(area, name), metaLayerType(type) {
  Init();
}

void TYRNAtcorMetaLayer::Init() {
  WatchImageFile();
  AddCallback(JMiscChangedEvent::Code, ChangedCB, EvUrgent, this, nullptr);
}

TYRNAtcorMetaLayer::~TYRNAtcorMetaLayer() {
  SetWatchedFile(nullptr);
  CloseFiles();
}

void TYRNAtcorMetaLayer::CloseFiles() {
  AtcorParams* params = GetParams();
  if (!params) return;
  for (FILE** fp : {&params->inputFile, &params->hazeFile, &params->cloudFile}) {
    if (*fp) GDBClose(*fp);
    *fp = nullptr;
  }
  inputFile = nullptr;
}

AtcorParams* TYRNAtcorMetaLayer::GetParams() const { return atcorLib ? atcorLib->GetSetup() : nullptr; }

void TYRNAtcorMetaLayer::SetAtcorLib(AtcorLib* lib) {
  if (lib == atcorLib.get()) return;
  CloseFiles();
  atcorLib.reset(lib);
}

TYRNMapLayer* TYRNAtcorMetaLayer::FindImageLayer() const {
  StringList names = GetChannelNames();
  if (!names || !names[0] || !GetArea() || metaLayerType != kAtcorLayers || !GetNameRef()) return nullptr;
  static const char* const kSlots[] = {"RGB Slot",       "Corrected Image", "Flux Image",
                                       "Visual Channel", "Haze Mask",       "Cloud Mask"};
  const char* slot = nullptr;
  for (const char* s : kSlots)
    if (strcasecmp(names[0], s) == 0) slot = s;
  if (!slot) return nullptr;
  const bool mask = strstr(slot, "Mask") != nullptr;
  for (int i = 0; i < GetArea()->GetChildCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapLayer*>(GetArea()->GetChild(i));
    const bool kind =
        mask ? dynamic_cast<TYRNMapBitmapLayer*>(layer) != nullptr : dynamic_cast<TYRNMapRGBLayer*>(layer) != nullptr;
    if (kind && layer->GetMetaLayerName() && strcasecmp(layer->GetMetaLayerName(), GetNameRef()) == 0 &&
        layer->GetSlotName() && strcasecmp(layer->GetSlotName(), slot) == 0)
      return layer;
  }
  return nullptr;
}

void TYRNAtcorMetaLayer::WatchImageFile() {
  TYRNMapLayer* layer = FindImageLayer();
  const bool bitmap = dynamic_cast<TYRNMapBitmapLayer*>(layer) != nullptr;
  TYRNMapLayerPort* port = layer ? layer->FindPort(bitmap ? "BitmapImage" : "RedImage") : nullptr;
  auto* image = port ? dynamic_cast<TYRNLayer*>(port->GetObject()) : nullptr;
  FILE* fp = image ? image->GetFilePointer() : nullptr;
  if (bitmap && !fp) return;  // a bitmap without a handle keeps the file watched
  SetWatchedFile(fp ? fp2TYRNFile(fp) : nullptr);
}

void TYRNAtcorMetaLayer::SetWatchedFile(TYRNFile* file) {
  if (file == watchedFile) return;
  if (watchedFile) watchedFile->RemoveCallback(WObjectDestroyEvent::Code, FileGoneCB, EvAny, this, nullptr);
  watchedFile = file;
  if (watchedFile) watchedFile->AddCallback(WObjectDestroyEvent::Code, FileGoneCB, EvImmediate, this, nullptr);
}

void TYRNAtcorMetaLayer::ChangedCB(XOMEvent* event) {
  static_cast<TYRNAtcorMetaLayer*>(event->GetTarget())->WatchImageFile();
}

void TYRNAtcorMetaLayer::FileGoneCB(XOMEvent* event) {
  static_cast<TYRNAtcorMetaLayer*>(event->GetTarget())->watchedFile = nullptr;
}

int TYRNAtcorMetaLayer::Serialize(PTNSubTree* tree) const {
  Debug("<%s::Serialize called\n>", GetClassName());
  if (!tree) return 0;
  tree->AddChild(new PTNInteger("MetaLayerType", metaLayerType));
  tree->AddChild(new PTNStringList("ATSlots", GetChannelNames()));
  static const AtcorParams kNone;
  const AtcorParams& p = GetParams() ? *GetParams() : kNone;
  auto integer = [&](const char* key, int value) { tree->AddChild(new PTNInteger(key, value)); };
  auto real = [&](const char* key, double value) { tree->AddChild(new PTNDouble(key, value)); };
  auto text = [&](const char* key, const std::string& value) { tree->AddChild(new PTNString(key, value.c_str())); };
  integer("ATType", p.terrainType);
  integer("ATSenid", p.sensorId);
  integer("ATSensorType", p.sensorIndex);
  integer("ATTemch", p.thermalOn);
  text("ATInputFile", p.inputFileName);
  text("ATCalFile", p.calibrationFile);
  real("ATVisib", p.visibilityKm);
  real("ATAdj", p.adjacencyKm);
  real("ATPixelsize", p.pixelSize);
  real("ATSolze", p.solarZenith);
  if (p.terrainType == 1) {
    real("ATAltit", p.elevationKm);
  } else {
    real("ATSolaz", p.solarAzimuth);
    text("ATEleFile", p.elevationFile);
    integer("ATEleMask", p.elevationChannel);
  }
  if (HasA0bb(p.sensorId))
    real("ATA0bb",
         static_cast<size_t>(p.sensorId) < p.thermalCalibration.size() ? p.thermalCalibration[p.sensorId] : 0.0);
  integer("ATnADefP", p.aerosolIndex);
  integer("ATnADefS", p.seasonIndex);
  integer("ATnTADef", p.thermalAtmosphereIndex);
  integer("ATMonth", p.month);
  integer("ATDay", p.day);
  integer("ATYear", p.year);
  if (!p.thermalAtmosphereFile.empty()) text("ATAtmFileT", p.thermalAtmosphereFile);
  if (!p.atmosphereFile.empty()) text("ATAtmFile", p.atmosphereFile);
  real("ReflRef", p.redReflectance);
  real("ATTh1", p.threshold1);
  real("ATTh2", p.threshold2);
  if (!p.hazeFileName.empty()) {
    text("ATHazeFile", p.hazeFileName);
    integer("ATHazeMask", p.hazeSegment);
  }
  if (!p.cloudFileName.empty()) {
    text("ATCloudFile", p.cloudFileName);
    integer("ATCloudMask", p.cloudSegment);
  }
  tree->AddChild(new PTNBool("ATHazeDspl", p.hazeIsTemporary));
  tree->AddChild(new PTNBool("ATCloudDspl", p.cloudIsTemporary));
  if (p.terrainType == 2) {
    for (const FileKey& k : kTerrainFiles) {
      if ((p.*k.file).empty()) continue;
      text(k.fileKey, p.*k.file);
      integer(k.channelKey, p.*k.channel);
    }
    integer("ATSlope", p.slopeMode);
    integer("ATASpect", p.aspectMode);
    integer("ATSky", p.skyViewMode);
    integer("ATShadow", p.shadowMode);
  }
  integer("ATnOutBand", p.outputBandCount);
  integer("ATnInBand", p.inputBandCount);
  AddDoubleList(tree, "ATChan", p.inputChannels, p.bandCount);
  AddDoubleList(tree, "ATOutChan", p.outputNumbers, p.bandCount);
  return TYRNMetaLayer::Serialize(tree);
}

int TYRNAtcorMetaLayer::Deserialize(const PTNSubTree* tree) {
  Debug("<%s::Deserialize called\n>", GetClassName());
  if (!tree) return 0;
  if (Has(tree, "MetaLayerType")) metaLayerType = tree->GetChildAsInteger("MetaLayerType");
  SetAtcorLib(AtcorLib::Create());
  AtcorLib& lib = *atcorLib;
  AtcorParams& p = *lib.GetSetup();

  p.terrainType = tree->GetChildAsInteger("ATType");
  p.sensorId = tree->GetChildAsInteger("ATSenid");
  p.sensorIndex = tree->GetChildAsInteger("ATSensorType");
  p.inputFileName = Text(tree, "ATInputFile");
  p.calibrationFile = Text(tree, "ATCalFile");
  p.visibilityKm = static_cast<float>(tree->GetChildAsDouble("ATVisib"));
  p.adjacencyKm = static_cast<float>(tree->GetChildAsDouble("ATAdj"));
  p.pixelSize = static_cast<float>(tree->GetChildAsDouble("ATPixelsize"));
  p.solarZenith = static_cast<float>(tree->GetChildAsDouble("ATSolze"));
  if (p.terrainType == 1) p.elevationKm = static_cast<float>(tree->GetChildAsDouble("ATAltit"));
  p.solarAzimuth = static_cast<float>(tree->GetChildAsDouble("ATSolaz"));
  if (HasA0bb(p.sensorId))
    Entry(p.thermalCalibration, p.sensorId) = static_cast<float>(tree->GetChildAsDouble("ATA0bb"));
  p.aerosolIndex = tree->GetChildAsInteger("ATnADefP");
  p.seasonIndex = tree->GetChildAsInteger("ATnADefS");
  p.thermalAtmosphereIndex = tree->GetChildAsInteger("ATnTADef");
  p.day = tree->GetChildAsInteger("ATDay");
  p.month = tree->GetChildAsInteger("ATMonth");
  p.year = tree->GetChildAsInteger("ATYear");

  const std::vector<int32_t> inChannels = ReadIntList(tree, "ATChan");
  const std::vector<int32_t> outChannels = ReadIntList(tree, "ATOutChan");
  // Without the library nothing else tells how many channels there are.
  if (p.bandCount <= 0) p.bandCount = static_cast<int32_t>(inChannels.size());
  const size_t n = p.bandCount > 0 ? static_cast<size_t>(p.bandCount) : 0;
  const bool knownType = p.sensorIndex >= 0 && static_cast<size_t>(p.sensorIndex) < p.sensorTable.size();
  lib.SelectSensor(p.sensorIndex, knownType ? p.sensorTable[p.sensorIndex] : 0);
  AtcorResetBandArrays(p);

  CloseFiles();
  p.inputFile = p.inputFileName.empty() ? nullptr : GDBOpen(p.inputFileName.c_str(), "r");
  if (p.inputFile) {
    int width = 0, height = 0, channels = 0;
    if (GDBSizeInfo(p.inputFile, &width, &height, &channels)) {
      p.imageWidth = width;
      p.imageHeight = height;
    }
    inputFile = fp2TYRNFile(p.inputFile);
  }
  lib.ReadCal();

  if (p.gainFlag == 1) {
    lib.GainSet();
    AtcorDivideByGains(p);
  }
  AtcorSetSunDistance(p);

  if (p.adjacencyWindow % 2 == 0) ++p.adjacencyWindow;
  if (p.adjacencyWindow > 50) p.adjacencyWindow = 50;

  lib.FindBand();
  p.bandsFound = 1;
  if (p.sensorIndex == 2) p.terrainBandValues.assign(n, 10.0f);

  p.redReflectance = static_cast<float>(tree->GetChildAsDouble("ReflRef"));
  p.threshold1 = static_cast<float>(tree->GetChildAsDouble("ATTh1"));
  p.threshold2 = static_cast<float>(tree->GetChildAsDouble("ATTh2"));
  if (Has(tree, "ATAtmFileT")) p.thermalAtmosphereFile = Text(tree, "ATAtmFileT");
  if (Has(tree, "ATAtmFile")) p.atmosphereFile = Text(tree, "ATAtmFile");

  const bool hazeNamed = Has(tree, "ATHazeFile");
  if (hazeNamed) {
    p.hazeFileName = Text(tree, "ATHazeFile");
    p.hazeSegment = tree->GetChildAsInteger("ATHazeMask");
    p.hazeFile = OpenIfThere(p.hazeFileName, "r+");
  }
  if (Has(tree, "ATCloudFile")) {
    p.cloudFileName = Text(tree, "ATCloudFile");
    p.cloudSegment = tree->GetChildAsInteger("ATCloudMask");
    p.cloudFile = OpenIfThere(p.cloudFileName, "r+");
  }
  if (p.terrainType == 2) {
    for (const FileKey& k : kTerrainFiles) {
      if (!Has(tree, k.fileKey)) continue;
      p.*k.file = Text(tree, k.fileKey);
      p.*k.channel = tree->GetChildAsInteger(k.channelKey);
    }
    p.slopeMode = tree->GetChildAsInteger("ATSlope");
    p.aspectMode = tree->GetChildAsInteger("ATASpect");
    p.skyViewMode = tree->GetChildAsInteger("ATSky");
    p.shadowMode = tree->GetChildAsInteger("ATShadow");
  }
  p.hazeIsTemporary = tree->GetChildAsBool("ATHazeDspl");
  p.cloudIsTemporary = tree->GetChildAsBool("ATCloudDspl");
  AdoptChannelNames(tree->GetChildAsStringList("ATSlots"));

  // A haze mask named but gone is made again.
  const bool remask = hazeNamed && access(p.hazeFileName.c_str(), F_OK) != 0;
  if (remask) {
    p.hazeSegment = 0;
    p.cloudSegment = 0;
  }

  p.thermalOn = tree->GetChildAsInteger("ATTemch");
  p.outputBandCount = tree->GetChildAsInteger("ATnOutBand");
  p.inputBandCount = tree->GetChildAsInteger("ATnInBand");
  p.inputChannels.assign(n, 0);
  p.outputNumbers.assign(n, 0);
  for (size_t i = 0; i < n && i < inChannels.size(); ++i) p.inputChannels[i] = inChannels[i];
  for (size_t i = 0; i < n && i < outChannels.size(); ++i) p.outputNumbers[i] = outChannels[i];

  // The names written under "Slots" as well are taken once.
  const int read = TYRNMetaLayer::Deserialize(tree);
  if (remask) RecomputeMasks();
  return read;
}

namespace {

TYRNAtcorMaskHooks gMaskHooks{};

}  // namespace

void TYRNSetAtcorMaskHooks(const TYRNAtcorMaskHooks* hooks) { gMaskHooks = hooks ? *hooks : TYRNAtcorMaskHooks{}; }

TYRNAtcorProgress::TYRNAtcorProgress(const char* name, const char* shown) : text(shown ? shown : "") {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  window = new WUXMonitor(display, name, wuxText, text.c_str(), wuxEnd);
  window->Popup(0, static_cast<WUXWindow*>(nullptr));
}

TYRNAtcorProgress::~TYRNAtcorProgress() {
  if (!window) return;
  window->Popdown();
  window->DestroyNow();
}

int TYRNAtcorProgress::Say(const char* shown, double fraction) {
  if (shown) text = shown;
  return window ? WUXMonitorProgress(fraction, text.c_str(), window) : 1;
}

int TYRNAtcorProgress::Progress(void* data, double fraction) {
  return static_cast<TYRNAtcorProgress*>(data)->Say(nullptr, fraction);
}

void TYRNAtcorMetaLayer::RecomputeMasks() {
  AtcorLib* lib = atcorLib.get();
  if (!lib) return;
  {
    TYRNAtcorProgress monitor("AtcorMaskM1", "@HazeMaskM:Haze/Cloud Mask");
    lib->SetIMPProgFunc(TYRNAtcorProgress::Progress, &monitor);
    lib->Masking();
    lib->SetIMPProgFunc(nullptr, nullptr);
  }
  // Without the library no mask was made, and none joins the meta layer.
  if (!lib->IsLoaded()) return;
  HeapList names(AddStringToList(nullptr, "RGB Slot"));
  TYRNMap* map = GetMap();
  if (gMaskHooks.makeCloudMaskLayer) names.reset(gMaskHooks.makeCloudMaskLayer(this, map, names.release()));
  if (gMaskHooks.makeHazeMaskLayer) names.reset(gMaskHooks.makeHazeMaskLayer(this, map, names.release()));
  SetChannelNames(names.get());
}

void TYRNAtcorMetaLayer::OfferMaskSaving() {
  const AtcorParams* p = GetParams();
  if (!p) return;
  if (FindMapLayer("Cloud Mask") && p->cloudFile && p->cloudIsTemporary) OpenMaskSavePanel(1);
  if (FindMapLayer("Haze Mask") && p->hazeFile && p->hazeIsTemporary) OpenMaskSavePanel(0);
}

namespace {

void WindowGoneCB(XOMEvent* event) { *static_cast<bool*>(event->GetUserData()) = true; }

}  // namespace

void TYRNAtcorMetaLayer::OpenMaskSavePanel(int cloud) {
  XOMEvObject* panel = gMaskHooks.openMaskSavePanel ? gMaskHooks.openMaskSavePanel(this, cloud ? 1 : 0) : nullptr;
  if (!panel) return;
  bool gone = false;
  panel->AddCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvImmediate, nullptr, &gone);
  while (!gone) WUDispatchEvents(4);
}

TYRNObject* TYRNAtcorMetaLayer::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* meta = new TYRNAtcorMetaLayer(dynamic_cast<TYRNMapArea*>(parent), name);
  if (!meta->Deserialize(tree)) {
    meta->DestroyNow();
    return nullptr;
  }
  meta->SendEvent(new JMiscChangedEvent(meta));
  return meta;
}
