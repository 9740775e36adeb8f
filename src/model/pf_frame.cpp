// The process functions' shared fetches (port, parameter and streamed
// chunk by name), a layer's file name, the copy of georeferencing, the
// one-per-run history record, and field names offered as choices.
#include "model/pf_frame.h"

#include <cstdlib>
#include <cstring>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/m_staticparam.h"
#include "model/m_staticport.h"

MPort* MRequirePort(MModule* module, const char* name) {
  // A null module is reported in the same way as an unknown name.
  MPort* port = module ? module->GetNamedPort(name) : nullptr;
  if (!port) IMPError(-1, IMP_ERROR, "Cannot get port %s.\n", name);
  return port;
}

MParameter* MRequireParameter(MModule* module, const char* name) {
  MParameter* parameter = module ? module->GetNamedParameter(name) : nullptr;
  if (!parameter) IMPError(-1, IMP_ERROR, "Cannot get parameter %s.\n", name);
  return parameter;
}

MSRChunk* MRequireChunk(MModule* module, const char* name) {
  // Called only for its error: it stops on a null module or unknown port before module is
  // dereferenced on the next line.
  MRequirePort(module, name);
  MSRChunk* chunk = module->GetPortChunk(name);
  if (!chunk) IMPError(-1, IMP_ERROR, "Port %s has no data to stream.\n", name);
  return chunk;
}

float MParameterFloatOrZero(const MParameter* parameter) {
  return parameter && parameter->HasValue() ? parameter->GetFloatValue() : 0.0f;
}

std::string MParameterText(MModule* module, const char* name) {
  const MParameter* parameter = module ? module->GetNamedParameter(name) : nullptr;
  // The null test on GetValue matters because a std::string must not be built from a null pointer.
  return parameter && parameter->GetValue() ? parameter->GetValue() : "";
}

GDBLayer_t* MPortFirstLayer(MPort* port) {
  // A null port, an empty layer list and a layer without a file all end in null, so callers need
  // one test only.
  FILE* fp = port && port->GetLayerCount(kMDefaultLayers) > 0 ? port->GetLayerFile(0, kMDefaultLayers) : nullptr;
  return fp ? GDBGetLayer(fp, port->GetLayerNumber(0, kMDefaultLayers)) : nullptr;
}

GDBLayer_t* MAddLayerBeside(MPort* port, const char* name, const char* description, const ProjInfo_t& georef) {
  FILE* fp = port->GetLayerFile(0, kMDefaultLayers);
  // Segment numbers start at 1 here, so -1 for a missing file and any failed result fall through
  // to the same error. The port itself must not be null.
  const int segment = fp ? MAddVectorLayer(fp, name, description, kMPortVector, &georef) : -1;
  GDBLayer_t* layer = segment > 0 ? GDBGetLayer(fp, segment) : nullptr;
  if (!layer) IMPError(-1, IMP_ERROR, "Failed to add layer %s to the output file.\n", name);
  return layer;
}

std::string MLayerFileName(FILE* fp) {
  const char* path = fp ? fp2filename(fp) : nullptr;
  char* part = path ? MModule::GetFileNamePart(path) : nullptr;
  // Falls back to the whole path when no name part is returned, and to an empty string without a
  // path. The text is copied into name before part is freed.
  std::string name = part ? part : path ? path : "";
  std::free(part);
  return name;
}

void MCopyGeoref(FILE* source, FILE* target) {
  ProjInfo_t georef;
  InitProjInfo(&georef, 0);
  // The target is written only if the read succeeds, so a source without georeferencing leaves it
  // unchanged.
  if (GDBProjectionIO(source, 0, &georef)) GDBProjectionIO(target, 1, &georef);
}

void MWriteHistoryOnce(FILE* fp, int layerType, int number, const char* text) {
  // A record is "<task>:<first 55 characters of the text> <time>".
  size_t compared = std::strlen(text) < 55 ? std::strlen(text) : 55;
  // Looks at records 0 to 20, and a missing one does not end the search. A matching line further
  // back is not seen, and the text is then written again.
  for (int record = 0; record <= 20; ++record) {
    const char* held = GDBReadHistory(fp, layerType, number, record);
    // The text starts at offset 8, after the task and its colon, and the length test keeps held +
    // 8 inside the record. An 80-character text is compared over 55 characters, a 12-character one
    // over 12, so the time that follows never counts.
    if (held && std::strlen(held) > 8 && std::strncmp(held + 8, text, compared) == 0) return;
  }
  GDBWriteHistory(fp, layerType, number, text);
}

std::string MFieldNameList(const GDBLayer_t* layer) {
  std::string list;
  for (int i = 0; i < GDBGetNumFields(layer); ++i) {
    const char* name = GDBGetFieldName(layer, i);
    DebugOver(2, "Field returned is %d %s\n", i + 1, name);
    // The separator goes in before each name but the first, so fields A and B give "A|B" with none
    // at the end.
    if (!list.empty()) list += "|";
    if (name && *name) list += name;
  }
  DebugOver(2, "Value List %s\n", list.c_str());
  return list;
}

GDBLayer_t* MPipeLayerWithFields(const MPipe* pipe, int i) {
  // The range is checked before the pipe is asked for a file, so any i may be passed. A layer
  // without fields gives null too, as it has no names to offer.
  if (i < 0 || i >= pipe->GetLayerCount() || !pipe->GetLayerFile(i)) return nullptr;
  GDBLayer_t* layer = GDBGetLayer(pipe->GetLayerFile(i), pipe->GetLayerNumber(i));
  return layer && GDBGetNumFields(layer) > 0 ? layer : nullptr;
}

void MRestoreChoices(MParameter* parameter) { parameter->ResetValueList(); }
