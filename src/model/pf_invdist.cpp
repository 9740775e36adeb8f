// Inverse-distance gridding in a model: the output sized over the point
// layer, the module's parameters turned into the interpolation request,
// the history line that records them, and the field choices offered for
// the layers piped in.
#include "model/pf_invdist.h"

#include <strings.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "base/gdb/raster/chancheck.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "base/proj/projinfo.h"
#include "base/raster/invdist.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticparam.h"
#include "model/pf_frame.h"
#include "model/pf_rasterize.h"

// Grids point layers into a raster channel and offers field names as parameter choices. IDINTPF
// reads its parameters first, lets SetupVectorAreaRaster make the output channel and fill the
// window, runs InvDistInterp on a request that points into its own locals, and then records the
// settings as the channel's history. The two configuration functions share no state with it: they
// look up the pipe behind a port and turn a layer's field names into a parameter's value list, or
// reset that list when there is no pipe.
int IDINTPF(MModule* module, void*) {
  MPort* input = MRequirePort(module, "Input");
  MPort* output = MRequirePort(module, "Output");
  const std::string field = MRequireParameter(module, "FieldName")->GetValue();
  int exponent = 0, minPoints = 0;
  MRequireParameter(module, "EXPONEN")->GetValueAsInt(&exponent);
  MRequireParameter(module, "MINPNT")->GetValueAsInt(&minPoints);
  float maxRadius = 0, startRadius = 0, emptyValue = 0;
  MRequireParameter(module, "MAXRD")->GetValueAsFloat(&maxRadius);
  MParameter* start = MRequireParameter(module, "STARTRD");
  // The fallback is an eighth of MAXRD, so a maximum of 800 starts at 100; MAXRD therefore has to
  // be read before this point.
  if (start->HasValue())
    start->GetValueAsFloat(&startRadius);
  else
    startRadius = maxRadius * 0.125f;
  // Without a value the empty value stays 0, and it is still applied, since useEmptyValue is set
  // in either case.
  MParameter* empty = MRequireParameter(module, "EMPTYVL");
  if (empty->HasValue()) empty->GetValueAsFloat(&emptyValue);
  const bool simple = strcasecmp(MRequireParameter(module, "SimpleWeight")->GetValue(), "SIMPLE") == 0;

  FILE* points = input->GetLayerFile(0, kMDefaultLayers);
  const int count = input->GetLayerCount(kMDefaultLayers);
  if (!points || count <= 0) IMPError(-1, IMP_ERROR, "Port Input holds no layer.\n");
  int checked[4] = {0, 0, 0, 0};
  CheckWin(points, "DBIW", checked);
  int window[4];
  FILE* out = nullptr;
  int channel = 0;
  if (!SetupVectorAreaRaster(module, input, output, &out, &channel, window)) return 0;

  // The request takes plain pointers, so layers, area and field must live until InvDistInterp
  // returns. The count test above guarantees at least one entry, which the history line reads as
  // layers[0].
  std::vector<int32_t> layers;
  for (int i = 0; i < count; ++i) layers.push_back(input->GetLayerNumber(i, kMDefaultLayers));
  // Just the size is taken from the window; the origin is 0, 0 because the area is counted within
  // the new output.
  const int32_t area[4] = {0, 0, window[2], window[3]};
  InvDistParams p{};
  p.vectorFile = points;
  p.layers = layers.data();
  p.layerCount = count;
  p.fieldName = field.c_str();
  p.outputFile = out;
  p.window = area;
  p.outputChannel = channel;
  // Any text other than SIMPLE, whatever its case, asks for weighting.
  p.weighted = simple ? 0 : 1;
  p.startRadius = startRadius;
  p.maxRadius = maxRadius;
  p.minPoints = minPoints;
  p.useEmptyValue = 1;
  p.emptyValue = emptyValue;
  p.exponent = exponent;
  p.progress = MModule::GetProgressFunction();
  p.progressData = module->GetSelf();
  if (p.progress) p.progress(0, "", module);
  if (!InvDistInterp(&p)) return 0;
  if (p.progress) p.progress(1.0001, "", module);
  // The exponent is recorded in the simple form alone, and the first layer's number stands for all
  // the layers gridded.
  std::string history =
      simple ? MkName("SIVD: E=%d,MNPTS=%d,MXR=%g,DBVS=%d,FLD=%s\n", exponent, minPoints, maxRadius, layers[0],
                      field.c_str())
             : MkName("WIVD: MNPTS=%d,MXR=%g,DBVS=%d,FLD=%s\n", minPoints, maxRadius, layers[0], field.c_str());
  // A long line loses its end, so the newline and then the tail of the field name go first.
  if (history.size() > 47) history.resize(47);
  GDBWriteHistory(out, 2, channel, history.c_str());
  return 1;
}

int IDINTConfigPF(MModule* module, void*) {
  // The lists are set while changes are held, and the pending change is cleared before the
  // release. Nothing returns in between, which keeps hold and release paired.
  module->HoldConfigChanges();
  MParameter* field = module->GetNamedParameter("FieldName");
  MPortArea* inputs = module->GetCurrentModule()->GetPortAreaAt(0);
  // A missing parameter or input area skips the loop instead of returning, so the release below
  // still runs. Ports are taken in order and the last call on the field decides its choices.
  for (int k = 0; field && inputs && k < inputs->GetPortCount(); ++k) {
    MPort* port = inputs->GetPort(k);
    if (MPipe* pipe = port ? port->GetPipe() : nullptr) {
      for (int i = 0; i < pipe->GetLayerCount(); ++i)
        if (GDBLayer_t* layer = MPipeLayerWithFields(pipe, i)) field->SetValueList(MFieldNameList(layer).c_str());
    } else {
      field->ResetValueList();
    }
  }
  module->ClearPendingConfigChange();
  module->ReleaseConfigChanges();
  return 1;
}

// Splits the arguments by hand on bars and then colons. "Field:InputA:2|Other:InputB" gives Field
// the names of InputA's second layer and Other those of InputB's first.
int VectorConfigPF(MModule* module, void*) {
  const std::string args = module->GetConfigChangeArgs();
  size_t start = 0;
  // After the last item start becomes size() + 1, which ends the loop. A start equal to size() is
  // still valid for substr and gives an empty item, which is passed over.
  while (start <= args.size()) {
    const size_t bar = args.find('|', start);
    const std::string item = args.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    start = bar == std::string::npos ? args.size() + 1 : bar + 1;
    const size_t colon = item.find(':');
    if (item.empty() || colon == std::string::npos) continue;
    const std::string parameterName = item.substr(0, colon);
    const size_t second = item.find(':', colon + 1);
    const std::string portName =
        item.substr(colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1);
    // Layers count from 1 in the text and default to 1; the pipe counts from 0, hence the
    // subtraction below.
    const int position = second == std::string::npos ? 1 : std::atoi(item.c_str() + second + 1);
    MParameter* parameter = module->GetNamedParameter(parameterName.c_str());
    MPort* port = module->GetNamedPort(portName.c_str());
    if (!parameter) continue;
    MPipe* pipe = port ? port->GetPipe() : nullptr;
    if (!port || !port->IsConnected() || !pipe) {
      parameter->ResetValueList();
      continue;
    }
    // A layer that yields nothing here leaves the list as it was, while an unconnected port resets
    // it.
    if (GDBLayer_t* layer = MPipeLayerWithFields(pipe, position - 1))
      parameter->SetValueList(MFieldNameList(layer).c_str());
  }
  return 1;
}
