// The module's port operations beyond making its ports from the
// definition: template and dynamic ports, the readiness of mandatory
// inputs, the layer summaries and georeferencing that process functions
// size their outputs with, and the georeferencing parameter's text.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/debug.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "model/m_event.h"
#include "model/m_fileinfo.h"
#include "model/m_keys.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticmodule.h"
#include "model/m_staticparam.h"
#include "model/m_staticport.h"

// Changes to the set of ports follow one sequence: a pre-change event, the change in the port's
// area, a new layout with moved pipes, and a change event. Template and master-port lookups read
// the definition of the current inner module, so a mega module answers for the module inside it.
// The layer helpers collect sizes and georeferencing from the files behind the ports, and output
// sizing falls back from a raster file to a grid over a vector layer. The two text functions at
// the end must agree on field order, since one reads what the other writes.
MStaticPort* MModule::GetTemplatePort(int output) const {
  MStaticModule* definition = GetCurrentModule()->definition_;
  if (!definition) return nullptr;
  XOMArray& list = output ? definition->GetOutputPorts() : definition->GetInputPorts();
  for (int i = 0; i < list.GetCount(); ++i) {
    auto* port = static_cast<MStaticPort*>(list[i]);
    if (port->IsTemplate()) return port;
  }
  return nullptr;
}

void MModule::PortsRearranged() {
  UpdateLayout();
  RepositionPipes();
}

// Without a template in the definition nothing is made and no event goes out. The new port belongs
// to the current inner module, while both events name this module, so for a mega module the two
// differ.
MPort* MModule::AddTemplatePort(int output, int type) {
  MStaticPort* definition = GetTemplatePort(output);
  if (!definition) return nullptr;
  SendEvent(new MPreModuleChangeEvent(this));
  // The port files itself into the area its definition names.
  auto* port = new MPort(GetCurrentModule(), definition);
  port->MakeTemplateName(0);
  port->SetType(type, 1);
  PortsRearranged();
  SendEvent(new MModuleChangedEvent(this));
  return port;
}

// The port itself names the area it is filed into, which is how a spare port taken off earlier
// finds its way back. A null port or one without an area is ignored, without events.
void MModule::AddPort(MPort* port) {
  MPortArea* area = port ? port->GetArea() : nullptr;
  if (!area) return;
  SendEvent(new MPreModuleChangeEvent(this));
  area->AddPort(port);
  PortsRearranged();
  SendEvent(new MModuleChangedEvent(this));
}

// The port is only taken off its area, not deleted, so the caller still holds it. Both events go
// out even when the area reports that it removed nothing.
int MModule::RemovePort(MPort* port) {
  MPortArea* area = port ? port->GetArea() : nullptr;
  if (!area) return 0;
  SendEvent(new MPreModuleChangeEvent(this));
  int removed = area->RemovePort(port);
  PortsRearranged();
  SendEvent(new MModuleChangedEvent(this));
  return removed;
}

int MModule::AreDataTypesCompatible(int a, int b) {
  return a == b || MIsBreakpointPair(a, b) || MIsBreakpointPair(b, a);
}

// The first compatible spare wins and keeps the type it had, which may be the other half of a
// breakpoint pair; only a new port is given `type`. The result is null when no spare fits and the
// definition has no output template.
MPort* MModule::ReuseOutputPort(int type, int reuse, std::vector<MPort*>& spare, const char* name) {
  MPort* port = nullptr;
  if (reuse)
    for (auto it = spare.begin(); it != spare.end(); ++it)
      if (AreDataTypesCompatible((*it)->GetType(), type)) {
        port = *it;
        // Erasing invalidates the iterator, so the port is copied out first and the loop is left
        // straight after.
        spare.erase(it);
        port->SetInvalid(0);
        AddPort(port);
        break;
      }
  if (!port) port = AddTemplatePort(1, type);
  if (port && name) port->SetName(name);
  return port;
}

MPort* MModule::ReuseOutputPortWithLayers(int type, const int* numbers, int count, int reuse,
                                          std::vector<MPort*>& spare, FILE* fp) {
  MPort* port = ReuseOutputPort(type, reuse, spare, nullptr);
  if (!port) return nullptr;
  // A reused port may still hold layers from an earlier run. Clearing first leaves exactly `count`
  // of them: numbers {4, 7} put layer 4 in slot 0 and layer 7 in slot 1.
  port->ClearLayers(kMDefaultLayers);
  for (int i = 0; i < count; ++i) port->SetLayer(fp, numbers[i], type, i, kMDefaultLayers);
  return port;
}

MPort* MModule::GetPort(const MPoint& point) const {
  for (int a = 0; a < 4; ++a) {
    MPortArea* area = GetPortAreaAt(a);
    for (int i = 0; area && i < area->GetPortCount(); ++i)
      if (area->GetPort(i)->ContainsPoint(point)) return area->GetPort(i);
  }
  return nullptr;
}

int MModule::AreMandatoryPortsConnected() const {
  // Areas 0 and 2 are the primary and secondary inputs; outputs have no say in readiness.
  for (int a : {0, 2}) {
    MPortArea* area = GetPortAreaAt(a);
    for (int i = 0; area && i < area->GetPortCount(); ++i) {
      MPort* port = area->GetPort(i);
      if (port->GetStaticPort() && port->GetStaticPort()->IsMandatory() && !port->IsConnected()) return 0;
    }
  }
  return 1;
}

MStaticPort* MModule::GetMasterPort() const {
  MStaticModule* definition = GetCurrentModule()->definition_;
  if (!definition) return nullptr;
  // The order decides when several ports name a master: inputs, outputs, secondary outputs, then
  // secondary inputs.
  for (XOMArray* list : {&definition->GetInputPorts(), &definition->GetOutputPorts(), &definition->GetSecOutputPorts(),
                         &definition->GetSecInputPorts()})
    for (int i = 0; i < list->GetCount(); ++i)
      if (MStaticPort* master = static_cast<MStaticPort*>((*list)[i])->GetMasterPort()) return master;
  return nullptr;
}

std::vector<int> MModule::ParseLayerNumberList(int type, const char* text, const char* delimiters) {
  std::vector<int> numbers;
  if (!text || !delimiters) return numbers;
  // Empty fields count, so that an empty file name is still the first.
  std::vector<std::string> items(1);
  // Each delimiter opens a new item, so with ";" the text "f;x;;y" gives "f", "x", "" and "y". The
  // loop below skips "f" by its index and the empty item by its test, leaving "x" and "y" to be
  // read as layers.
  for (const char* c = text; *c; ++c) {
    if (std::strchr(delimiters, *c))
      items.emplace_back();
    else
      items.back() += *c;
  }
  for (size_t i = 1; i < items.size(); ++i) {
    if (items[i].empty()) continue;
    MLayerInfo info(items[i].c_str(), "^");
    if (type == 1 || info.GetLayerType() == type) numbers.push_back(info.GetLayerNumber());
  }
  return numbers;
}

void MModule::SummarizePortLayers(const std::vector<MPort*>& ports, int* width, int* height, int* rasters,
                                  int* channelType, ProjInfo_t* georef) {
  *width = *height = *rasters = 0;
  *channelType = 1;
  // Ports without layers leave these starting values: sizes and count of 0, channel type 1 and an
  // initialized georeference.
  InitProjInfo(georef, 0);
  bool rasterSeen = false;
  for (MPort* port : ports) {
    int n = port ? port->GetLayerCount(kMDefaultLayers) : 0;
    if (n == 0) continue;
    // Width and height are maximized separately, so the result may match no single file: 100 by
    // 400 and 300 by 200 give 300 by 400.
    for (int i = 0; i < n; ++i) {
      FILE* fp = port->GetLayerFile(i, kMDefaultLayers);
      if (!fp) continue;
      *width = std::max(*width, GDBChanXSize(fp));
      *height = std::max(*height, GDBChanYSize(fp));
      if (port->GetType() == kMPortRaster) {
        ++*rasters;
        *channelType = std::max(*channelType, GDBChanType(fp, port->GetLayerNumber(i, kMDefaultLayers)));
      }
    }
    FILE* first = port->GetLayerFile(0, kMDefaultLayers);
    int kind = port->GetType();
    bool imagery = kind == kMPortRaster || kind == kMPortBitmap;
    // Imagery replaces what was read before it, a vector port does so only until a raster port has
    // been seen. For vector, raster, vector the raster's georeferencing stays. A bitmap does not
    // set rasterSeen, so a vector port after it still counts.
    if (first && (imagery || (MIsVectorType(kind) && !rasterSeen))) GDBProjectionIO(first, 0, georef);
    rasterSeen = rasterSeen || kind == kMPortRaster;
  }
}

int MModule::GeorefFromVectorExtents(MPort* port, ProjInfo_t* georef, MModule* module, int* pixels, int* lines) {
  FILE* fp = port ? port->GetLayerFile(0, kMDefaultLayers) : nullptr;
  GDBLayer_t* layer = fp ? GDBGetLayer(fp, port->GetLayerNumber(0, kMDefaultLayers)) : nullptr;
  return module->GeorefFromLayerExtents(layer, georef, pixels, lines);
}

int MModule::GetOutputGeoref(MModule* module, const char* vectorPort, const char* portName, const char* alternative,
                             ProjInfo_t* georef, int* pixels, int* lines) {
  MPort* port = module->GetNamedPort(portName);
  MPort* other = module->GetNamedPort(alternative);
  FILE* fp = nullptr;
  if (port && port->IsConnected())
    fp = port->GetLayerFile(0, kMDefaultLayers);
  else if (other && other->GetLayerCount(kMDefaultLayers) > 0)
    fp = other->GetLayerFile(0, kMDefaultLayers);
  // This is also the way out when the connected port has no file in its first slot; the
  // alternative port is not tried then.
  if (!fp) return GeorefFromVectorExtents(module->GetNamedPort(vectorPort), georef, module, pixels, lines);
  *pixels = GDBChanXSize(fp);
  *lines = GDBChanYSize(fp);
  InitProjInfo(georef, 0);
  GDBProjectionIO(fp, 0, georef);
  return 1;
}

std::string FormatGeoEditValue(const ProjInfo_t* georef, int pixels, int lines) {
  ProjInfo_t empty;
  if (!georef) {
    InitProjInfo(&empty, 0);
    georef = &empty;
  }
  char geosys[20] = "";
  int kind = DecodeGeosys(georef->geosys, geosys);
  // A zoned system (UTM, the state planes) names its zone after the
  // keyword; the others have none.
  bool zoned = kind == 1 || kind == 2 || kind == 37 || kind == 43 || kind == 44;
  // The zone is read from the five characters at offset 5: "UTM   11 S" yields " 11 S", which atoi
  // turns into 11.
  int zone = zoned ? std::atoi(std::string(geosys + 5, 5).c_str()) : 0;
  std::string text = std::to_string(kind) + "|" + std::to_string(zone) + "|" + geosys;
  for (double v : {georef->ul_x, georef->pixel_x, georef->rot_x, georef->ul_y, georef->pixel_y, georef->rot_y})
    text += "|" + MFormatNumber("%.9f", v);
  if (RequiresProjInfo(kind)) {
    // The text returned here is allocated for the caller, hence the free below.
    char* parameters = ProjInfo2Parms(georef);
    text += std::string("|") + (parameters ? parameters : "");
    std::free(parameters);
  } else {
    // The placeholder keeps the field count at 12 (3 + 6 + 1 + 2), which the reader uses to tell
    // the two forms apart.
    text += "|Not required";
  }
  return text + "|" + std::to_string(pixels) + "|" + std::to_string(lines);
}

int ParseGeoEditValue(const char* text, ProjInfo_t* georef, int* pixels, int* lines) {
  std::vector<std::string> fields = MSplitFields(text ? text : "", '|');
  // A text of the wrong length is refused before any of the outputs is touched.
  if (fields.size() != 12 && fields.size() != 10) return 0;
  int kind = std::atoi(fields[0].c_str());
  double affine[6] = {0, 0, 0, 0, 0, 0};
  // The short form leaves out the two rotation terms.
  const int full[6] = {3, 4, 5, 6, 7, 8}, brief[6] = {3, 4, -1, 5, 6, -1};
  // The table maps each affine term to its field; -1 leaves the term at 0. The y origin is field 6
  // in the long form and field 5 in the short one.
  const int* at = fields.size() == 12 ? full : brief;
  for (int i = 0; i < 6; ++i)
    if (at[i] >= 0) affine[i] = MReadNumber(fields[at[i]].c_str());
  // Index of the projection parameters, with pixels and lines right behind: 9, 10, 11 in the long
  // form and 7, 8, 9 in the short one.
  size_t rest = fields.size() == 12 ? 9 : 7;
  // The call takes origins, sizes, then rotations, while affine holds the x terms before the y
  // terms, hence the crossed indices. The zone field is not read, as the system text carries it.
  Geosys2ProjInfo2(georef, fields[2].c_str(), affine[0], affine[3], affine[1], affine[4], affine[2], affine[5]);
  if (RequiresProjInfo(kind)) {
    // The parameters are parsed into a separate structure and only three members copied, so that
    // the system and affine terms just set in georef are not overwritten.
    ProjInfo_t parsed;
    InitProjInfo(&parsed, 0);
    ProjParms2Info(fields[rest].c_str(), &parsed);
    std::copy(std::begin(parsed.parms), std::end(parsed.parms), std::begin(georef->parms));
    georef->lsat_number = parsed.lsat_number;
    georef->path_number = parsed.path_number;
  }
  if (pixels) *pixels = std::atoi(fields[rest + 1].c_str());
  if (lines) *lines = std::atoi(fields[rest + 2].c_str());
  return 1;
}
