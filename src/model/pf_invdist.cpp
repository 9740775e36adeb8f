// Inverse-distance gridding in a model: the output sized over the point
// layer, the module's parameters turned into the interpolation request,
// and the history line that records them.
#include "model/pf_invdist.h"

#include <strings.h>

#include <string>
#include <vector>

#include "base/gdb/raster/chancheck.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "base/proj/projinfo.h"
#include "base/raster/invdist.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pf_frame.h"
#include "model/pf_rasterize.h"

int IDINTPF(MModule* module, void*) {
  MPort* input = MRequirePort(module, "Input");
  MPort* output = MRequirePort(module, "Output");
  const std::string field = MRequireParameter(module, "FieldName")->GetValue();
  const int exponent = MRequireParameter(module, "EXPONEN")->GetIntValue();
  const int minPoints = MRequireParameter(module, "MINPNT")->GetIntValue();
  const double maxRadius = MRequireParameter(module, "MAXRD")->GetDoubleValue();
  MParameter* start = MRequireParameter(module, "STARTRD");
  const double startRadius = start->HasValue() ? start->GetDoubleValue() : maxRadius * 0.125;
  MParameter* empty = MRequireParameter(module, "EMPTYVL");
  const float emptyValue = empty->HasValue() ? empty->GetFloatValue() : 0.0f;
  const bool simple = strcasecmp(MRequireParameter(module, "SimpleWeight")->GetValue(), "SIMPLE") == 0;

  FILE* points = input->GetLayerFile(0, kMDefaultLayers);
  const int count = input->GetLayerCount(kMDefaultLayers);
  if (!points || count <= 0) IMPError(-1, IMP_ERROR, "Port Input holds no layer.\n");
  int checked[4] = {0, 0, 0, 0};
  CheckWin(points, "DBIW", checked);
  ProjInfo_t georef;
  int window[4];
  if (!GetVectorLayerRasterArea(input, &georef, module, window))
    IMPError(-1, IMP_ERROR, "The output raster's size cannot be found from the points and XPixSize, YPixSize.\n");
  if (!output->SetupRasterLayers(1, window[2], window[3], 4, &georef)) return 0;
  FILE* out = output->GetLayerFile(0, kMDefaultLayers);
  const int channel = output->GetLayerNumber(0, kMDefaultLayers);

  std::vector<int32_t> layers;
  for (int i = 0; i < count; ++i) layers.push_back(input->GetLayerNumber(i, kMDefaultLayers));
  const int32_t area[4] = {0, 0, window[2], window[3]};
  InvDistParams p{};
  p.vectorFile = points;
  p.layers = layers.data();
  p.layerCount = count;
  p.fieldName = field.c_str();
  p.outputFile = out;
  p.window = area;
  p.outputChannel = channel;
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
  std::string history =
      simple ? MkName("SIVD: E=%d,MNPTS=%d,MXR=%g,DBVS=%d,FLD=%s\n", exponent, minPoints, maxRadius, layers[0],
                      field.c_str())
             : MkName("WIVD: MNPTS=%d,MXR=%g,DBVS=%d,FLD=%s\n", minPoints, maxRadius, layers[0], field.c_str());
  if (history.size() > 47) history.resize(47);
  GDBWriteHistory(out, 2, channel, history.c_str());
  return 1;
}
