// The warper's members: callbacks on its layers, set-up of source, output, transforms and resampling, the source
// tile layer, the classification into transform types, point mappings, invalidation and its event handlers.

#include "base/render/renderers/tyrnwarper.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnaffine.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnmathmodel.h"
#include "base/render/objects/tyrnmatrix.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/render/renderers/tyrnprocess.h"
#include "base/xom/dispatcher.h"

namespace {

// Indexed directly by JWTransformType, so the entries must stay in the order of the enum values
// from JWTNone to JWTReprojection, with one entry for each.
const char* const kTypeNames[] = {"None",     "UserPixelByPixel", "UserScanlineByScanline",
                                  "OneToOne", "OneToOneOffset",   "Stretch",
                                  "Affine",   "GenericGeoref",    "Reprojection"};

// The range check keeps a value outside the table from indexing past its end; such a value prints
// as "Unknown".
const char* TypeName(JWTransformType type) {
  return type >= JWTNone && type <= JWTReprojection ? kTypeNames[type] : "Unknown";
}

// The copy comes from malloc, so whoever holds it releases it with std::free. The text must not be
// null; a failed allocation gives null.
char* CopyText(const char* text) {
  const size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

// Half away from zero, nudged so that a half computed a hair low still
// rounds outwards.
int RoundOffset(double v) { return v >= 0 ? static_cast<int>(v + 0.5 + 1e-9) : static_cast<int>(v - 0.5 - 1e-9); }

// Both bounds are included, and a NaN fails the test because its comparisons are false.
bool Within(double v, double lo, double hi) { return v >= lo && v <= hi; }

// The six coefficients of a georef's affine placement; the identity when
// it has none.
void Coefficients(const TYRNGeoref* g, double* a, double* b, double* c, double* d, double* e, double* f) {
  *a = 1, *b = 0, *c = 0, *d = 0, *e = 1, *f = 0;
  // The identity is written first and overwritten here, so callers can compute with all six values
  // whether or not the georef has a transform.
  if (const TYRNAffineTransform* t = g->GetAffineTransformRef()) t->GetTransform(a, b, c, d, e, f);
}

// Georef equality looks at the affine placement only: a math model on one
// side makes the two different all the same.
bool SameMathModel(const TYRNGeoref* a, const TYRNGeoref* b) {
  const TYRNMathModel* ma = a->GetMathModelRef();
  const TYRNMathModel* mb = b->GetMathModelRef();
  // Two null pointers compare equal, so two georefs without a math model pass; a model on one side
  // only fails.
  return ma == mb || (ma && mb && ma->IsEqual(mb));
}

// Adds or removes a callback with one argument list. A removal has to name the same code,
// function, priority and target as the addition, so both go through here. A null source is
// ignored, which lets callers pass a slot that may be empty.
void Register(XOMEvObject* on, int code, XOMEventCallback fn, EvPriority priority, XOMEvObject* target, bool add) {
  if (!on) return;
  if (add)
    on->AddCallback(code, fn, priority, target, nullptr);
  else
    on->RemoveCallback(code, fn, priority, target, nullptr);
}

// Far-off and failed points (NaN from a reprojection) must not reach an
// integer conversion.
bool IntegerPoint(double x, double y, int* ix, int* iy) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  // The clamp keeps the cast within a 32-bit int, and even the distance between two clamped
  // extremes, 2,000,000,000, still fits. The cast cuts towards zero: 3.9 becomes 3 and -0.5
  // becomes 0.
  const double limit = 1e9;
  *ix = static_cast<int>(std::max(-limit, std::min(limit, x)));
  *iy = static_cast<int>(std::max(-limit, std::min(limit, y)));
  return true;
}

}  // namespace

TYRNRasterWarper::TYRNRasterWarper(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNRasterWarper", "TYRNObject", nullptr);
  // A heap copy even for the default, because the setter, DestroyRespond and the destructor all
  // pass this pointer to std::free.
  overviewResampling = CopyText("NEAREST");
}

// Frees nothing twice after DestroyRespond, which leaves the pointer null.
TYRNRasterWarper::~TYRNRasterWarper() { std::free(overviewResampling); }

// Cuts the ties to other objects while this one is still whole; the base class's part comes last.
// Layers, process and background are only referenced, so they are let go and not destroyed.
void TYRNRasterWarper::DestroyRespond() {
  additionalOutputLayers.Empty();
  additionalSourceLayers.Empty();
  // The process may outlive the warper, and its destroy event would then call back with a target
  // that no longer exists.
  if (process) process->RemoveCallback(WObjectDestroyEvent::Code, ProcessDestroyedCB, EvImmediate, this, nullptr);
  process = nullptr;
  std::free(overviewResampling);
  overviewResampling = nullptr;
  CleanUpAfterImageLayerDestroy();
  InitializeManyApproxSourceRegion();
  TYRNObject::DestroyRespond();
}

void TYRNRasterWarper::Dump(FILE* file) const {
  TYRNObject::Dump(file);
  if (sourceTileLayer)
    std::fprintf(file, "Source Layer: %s\n", sourceTileLayer->GetNameRef());
  else
    std::fprintf(file, "Source Layer: NULL\n");
  if (outputTileLayer)
    std::fprintf(file, "Output Layer: %s\n", outputTileLayer->GetNameRef());
  else
    std::fprintf(file, "Output Layer: NULL\n");
  std::fprintf(file, "TransformType: %s\n", TypeName(transformType));
  std::fprintf(file, "Resample Method: %d\n", resampleMethod);
  // nA1 and nB1 are set only when the type is classified as OneToOneOffset, so they are printed
  // for that type alone.
  if (transformType == JWTOneToOneOffset) std::fprintf(file, "nA1=%d\nnB1=%d\n", nA1, nB1);
  // These are the types classified from the matrix coefficients; for the others A1 to B3 may be
  // left from an earlier classification.
  if (transformType == JWTOneToOneOffset || transformType == JWTStretch || transformType == JWTAffine) {
    std::fprintf(file, "A1=%f, A2=%f, A3=%f\n", A1, A2, A3);
    std::fprintf(file, "B1=%f, B2=%f, B3=%f\n", B1, B2, B3);
  }
}

// ---- callbacks on the layers ----

void TYRNRasterWarper::AttachOutputCallbacks(TYRNTileLayer* layer, bool add) {
  // Data requests are registered at normal priority and may wait in the queue. DetachOutput clears
  // them by the same code, priority and function, so a change here must be made there too.
  Register(layer, JDataRequestEvent::Code, WarperEventHandlerCB, EvNormal, this, add);
  Register(layer, JDataFetchEvent::Code, WarperEventHandlerCB, EvImmediate, this, add);
  Register(layer, JGeorefChangedEvent::Code, OutputGeorefChangedCB, EvImmediate, this, add);
  // An output destroyed apart from the warper must not be reached later.
  Register(layer, WObjectDestroyEvent::Code, WarperEventHandlerCB, EvImmediate, this, add);
}

// These go on the full-resolution layer, even when the tiles actually read come from an overview
// or a process, because edits and georef changes are followed from there.
void TYRNRasterWarper::AttachFullResCallbacks(TYRNTileLayer* layer, bool add) {
  Register(layer, JTileModifiedEvent::Code, WarperEventHandlerCB, EvImmediate, this, add);
  Register(layer, JTileInvalidatedEvent::Code, WarperEventHandlerCB, EvImmediate, this, add);
  Register(layer, JOverviewChangedEvent::Code, WarperEventHandlerCB, EvImmediate, this, add);
  Register(layer, JGeorefChangedEvent::Code, SourceGeorefChangedCB, EvImmediate, this, add);
}

// Stops watching the tile layer and forgets it without destroying it. Calling it with no tile
// layer set does nothing.
void TYRNRasterWarper::DetachSourceTiles() {
  Register(sourceTileLayer, WObjectDestroyEvent::Code, WarperEventHandlerCB, EvImmediate, this, false);
  sourceTileLayer = nullptr;
}

void TYRNRasterWarper::DetachOutput() {
  // Makes repeated calls harmless: the method is reached from a change of output, from the
  // output's destruction and from the general clean-up.
  if (!outputTileLayer) return;
  AttachOutputCallbacks(outputTileLayer, false);
  // Requests still queued for this warper would be answered for a layer it
  // no longer fills.
  DestroyMatchingEvents(EvNormal, JDataRequestEvent::Code, outputTileLayer, this, WarperEventHandlerCB, nullptr);
  // Undoes both links made in SetOutputData, one in each direction; the names have to match those
  // used there.
  BreakLink(outputTileLayer, "OutputTileLayer");
  outputTileLayer->BreakLink(this, "Warper");
  outputTileLayer = nullptr;
  // Cleared together with the layer: the rest of the code takes a non-null outputGeoref to mean
  // that there is an output layer.
  outputGeoref = nullptr;
}

void TYRNRasterWarper::ForgetTransformType() {
  // The user types come from the caller's functions and not from the georefs, so they survive.
  // JWTNone is what makes the next SetupSourceTileLayer classify again.
  if (transformType != JWTUserPixelByPixel && transformType != JWTUserScanlineByScanline) transformType = JWTNone;
}

void TYRNRasterWarper::EnsureCoordinateBuffers(size_t pixels) {
  // The buffers only grow, and both are resized together, so testing one is enough. After a 256 by
  // 256 tile they hold 65536 entries, and a later 128 by 128 tile keeps that size.
  if (sourceXs.size() < pixels) {
    sourceXs.resize(pixels);
    sourceYs.resize(pixels);
  }
}

// ---- set-up ----

void TYRNRasterWarper::SetSourceData(TYRNRasterLayer* layer) {
  // Setting the same layer again changes nothing; ResetSourceData does the full reset even for the
  // same layer, which ProcessDestroyedCB relies on.
  if (layer == sourceLayer) return;
  ResetSourceData(layer);
}

void TYRNRasterWarper::ResetSourceData(TYRNRasterLayer* layer) {
  // The tile layer read so far belongs to the old source (or to a process
  // that went away): the next fill chooses again, and classifies again.
  DetachSourceTiles();
  ForgetTransformType();
  // The old callbacks come off while the pointer still names the old layer; once it is overwritten
  // they could no longer be removed.
  if (fullResTileLayer) AttachFullResCallbacks(fullResTileLayer, false);
  fullResTileLayer = nullptr;
  if (sourceLayer) BreakLink(sourceLayer, "SourceLayer");
  Register(sourceLayer, WObjectDestroyEvent::Code, WarperEventHandlerCB, EvImmediate, this, false);
  sourceLayer = layer;
  // Watched from the moment it is the source, not from the first fill on:
  // a source closed before the warper read it (or after a process went
  // away) must not be reached when the warper goes.
  Register(sourceLayer, WObjectDestroyEvent::Code, WarperEventHandlerCB, EvImmediate, this, true);
  // Wraps the georef and layer made for the old source in a Choice so that ReleaseChoice can take
  // them. The members are nulled afterwards, so a later reset does not release them again.
  Choice made{nullptr, nullptr, nullptr, nullptr, 0, madeGeoref, madeLayer};
  ReleaseChoice(&made);
  madeGeoref = nullptr;
  madeLayer = nullptr;
  DropAdditionalChoices();
  overviewLayer = nullptr;
  dynamicOverview = 0;
  sourceGeoref = nullptr;
  // A null layer is valid and leaves the warper without a source.
  if (!layer) return;
  MakeLink(layer, "SourceLayer", 1);
  fullResTileLayer = layer->GetTileLayerRef();
  if (fullResTileLayer) {
    // Starts from the full-resolution georef, so the mapping can be classified before any tile
    // layer has been chosen.
    sourceGeoref = fullResTileLayer->GetGeorefRef();
    AttachFullResCallbacks(fullResTileLayer, true);
  }
}

void TYRNRasterWarper::SetOutputData(TYRNTileLayer* layer) {
  if (layer == outputTileLayer) return;
  // The old output is let go before the null test, so passing null simply detaches.
  DetachOutput();
  if (!layer) return;
  outputTileLayer = layer;
  MakeLink(layer, "OutputTileLayer", 1);
  layer->MakeLink(this, "Warper", 0);
  AttachOutputCallbacks(layer, true);
  outputTileWidth = layer->GetTileXSize();
  outputTileHeight = layer->GetTileYSize();
  outputWidth = static_cast<int>(std::lround(layer->GetXSize()));
  outputHeight = static_cast<int>(std::lround(layer->GetYSize()));
  outputGeoref = layer->GetGeorefRef();
  // One coordinate pair for each pixel of an output tile. The factors are widened before the
  // multiplication so that the product is not formed in int.
  EnsureCoordinateBuffers(static_cast<size_t>(outputTileWidth) * static_cast<size_t>(outputTileHeight));
  // Resets the active area to the whole output, so SetActiveArea has to be called after
  // SetOutputData to have an effect on this layer.
  activeArea = TYRNDoubleRect{0.0, 0.0, static_cast<double>(outputWidth), static_cast<double>(outputHeight)};
  // A mapping worked out for the previous output does not hold for this
  // one.
  if (transformType != JWTNone && sourceGeoref) GeorefChanged();
}

void TYRNRasterWarper::SetProcess(TYRNProcess* newProcess) {
  if (newProcess == process) return;
  // Moves the destroy callback from the old process to the new one; either may be null. The
  // process itself is first consulted at the next SetupSourceTileLayer.
  Register(process, WObjectDestroyEvent::Code, ProcessDestroyedCB, EvImmediate, this, false);
  process = newProcess;
  Register(process, WObjectDestroyEvent::Code, ProcessDestroyedCB, EvImmediate, this, true);
}

void TYRNRasterWarper::SetActiveArea(const TYRNDoubleRect* area) {
  // Null leaves the present area as it is.
  if (area) activeArea = *area;
}

void TYRNRasterWarper::SetPixelTransform(TYRNWarpPointFunction outputToSource, TYRNWarpPointFunction sourceToOutput,
                                         void* userData) {
  pointToSource = outputToSource;
  pointToOutput = sourceToOutput;
  pointUserData = userData;
  transformType = JWTUserPixelByPixel;
  // Only one kind of user function may stay in force, so a point function displaces the scanline
  // functions.
  if (outputToSource) {
    scanlineToSource = nullptr;
    scanlineToOutput = nullptr;
    scanlineUserData = nullptr;
  }
}

void TYRNRasterWarper::SetScanlineTransform(TYRNWarpScanlineFunction outputToSource,
                                            TYRNWarpScanlineFunction sourceToOutput, void* userData) {
  scanlineToSource = outputToSource;
  scanlineToOutput = sourceToOutput;
  scanlineUserData = userData;
  transformType = JWTUserScanlineByScanline;
  // DetermineTransformType tests the point function first; if it were left set, the next
  // classification would choose pixel by pixel over this scanline function.
  if (outputToSource) {
    pointToSource = nullptr;
    pointToOutput = nullptr;
    pointUserData = nullptr;
  }
}

void TYRNRasterWarper::SetOverviewResampling(const char* name) {
  std::free(overviewResampling);
  // Null selects the same default as the constructor.
  overviewResampling = CopyText(name ? name : "NEAREST");
}

// The background is watched but not owned. Its destruction reaches BGValueDestroyedCB, which
// cleans up the whole warper and not just this pointer.
void TYRNRasterWarper::SetWarperBG(TYRNTransparencyNoDataValue* newBackground) {
  if (newBackground == background) return;
  Register(background, WObjectDestroyEvent::Code, BGValueDestroyedCB, EvImmediate, this, false);
  background = newBackground;
  Register(background, WObjectDestroyEvent::Code, BGValueDestroyedCB, EvImmediate, this, true);
}

void TYRNRasterWarper::SetResampleMethod(int method) {
  resampleMethod = method;
  // Chooses the routine again but does not classify again. Leaving method 1 can turn Stretch into
  // Affine; going back to 1 keeps Affine until the next DetermineTransformType.
  if (outputTileLayer) DetermineResamplingFunction(outputTileLayer->GetDataType());
}

void TYRNRasterWarper::AddAdditionalLayer(TYRNTileLayer* source, TYRNTileLayer* output) {
  // Additional pairs are ignored while a process is set.
  if (process) return;
  // The fill keeps one background flag per layer for three layers.
  if (additionalOutputLayers.GetCount() >= 2) {
    Debug("TYRNRasterWarper::AddAdditionalLayer(): a third pair is refused.\n");
    return;
  }
  // Source and output of a pair share the same index in the two lists, so both must be added, and
  // emptied, together.
  additionalSourceLayers.Add(source);
  additionalOutputLayers.Add(output);
}

void TYRNRasterWarper::ResetAdditionalLayerList() {
  additionalSourceLayers.Empty();
  additionalOutputLayers.Empty();
  DropAdditionalChoices();
}

TYRNTileLayer* TYRNRasterWarper::GetSourceTileLayer() {
  // The tile layer is chosen on first use. The result can still be null, for example when no
  // source is set.
  if (!sourceTileLayer) SetupSourceTileLayer();
  return sourceTileLayer;
}

// ---- the source tile layer ----

void TYRNRasterWarper::SetupSourceTileLayer() {
  if (!sourceLayer) return;
  // Also stops watching a process output used so far, so that destroying it further down does not
  // set off the general clean-up.
  DetachSourceTiles();
  // Delivers its result through the member sourceTileLayer, which is why that member is tested
  // next.
  GetOverviewLayer(sourceLayer, outputTileLayer);
  if (!sourceTileLayer) return;
  Register(sourceTileLayer, WObjectDestroyEvent::Code, WarperEventHandlerCB, EvImmediate, this, true);

  // Only an unset type is classified here. Callers that need a new classification go through
  // ForgetTransformType first or call GeorefChanged afterwards.
  if (transformType == JWTNone && outputGeoref && sourceGeoref) {
    DetermineTransformType(outputGeoref, sourceGeoref);
    // Has to follow the classification, because the routine depends on the type and the type may
    // still be changed there.
    DetermineResamplingFunction(outputTileLayer->GetDataType());
  }

  // With a process, its output replaces the chosen layer as the source. While it is running or has
  // been told to quit, the chosen layer is read directly.
  if (process && !process->WasQuitRequested() && !process->IsProcessing()) {
    TYRNTileLayer* from = sourceTileLayer;
    TYRNTileLayer* found = nullptr;
    const XOMArray& outputs = process->GetOutputLayersRef();
    XOMIter it;
    for (XOMObject* o = it.Start(&outputs); o && !found; o = it.Next()) {
      TYRNTileLayer* candidate = static_cast<TYRNTileLayer*>(o);
      // An output of the process is reused only if it lies on the same grid: equal georef and
      // equal tile size. Otherwise a new one is made below.
      if (candidate->GetGeorefRef()->IsEqual(from->GetGeorefRef()) &&
          candidate->GetTileXSize() == from->GetTileXSize() && candidate->GetTileYSize() == from->GetTileYSize())
        found = candidate;
    }
    if (!found) {
      found = new TYRNTileLayer(process, from->GetNameRef(), from->GetGeorefRef(), from->GetDataType(), 2, 0,
                                from->GetTileXSize(), from->GetTileYSize());
      // Input and output both use slot 0, because the process answers a request on an output slot
      // from the input slot of the same index.
      process->AddInputLayer(from, 0);
      // The process owns none of its layers, so the output that held the slot is destroyed here
      // before the new one takes its place.
      if (TYRNTileLayer* old = process->GetOutputLayer(0)) old->DestroyNow();
      process->AddOutputLayer(found, 0);
    }
    // The destroy callback moves along with the pointer; DetachSourceTiles later removes it only
    // from the layer that sourceTileLayer names.
    Register(sourceTileLayer, WObjectDestroyEvent::Code, WarperEventHandlerCB, EvImmediate, this, false);
    sourceTileLayer = found;
    Register(sourceTileLayer, WObjectDestroyEvent::Code, WarperEventHandlerCB, EvImmediate, this, true);
  }

  // Read after the process step, so the sizes describe the layer that is actually read.
  sourceTileWidth = sourceTileLayer->GetTileXSize();
  sourceTileHeight = sourceTileLayer->GetTileYSize();
  sourceWidth = static_cast<int>(sourceTileLayer->GetXSize());
  sourceHeight = static_cast<int>(sourceTileLayer->GetYSize());
}

// ---- classification ----

int TYRNRasterWarper::PrecomputeTransformMatrix(TYRNGeoref* output, TYRNGeoref* source) {
  // Combines the output's affine with the inverse of the source's, giving source x = A1 + A2*x +
  // A3*y and source y = B1 + B2*x + B3*y. With source pixels of 10 from (1000, 5000) and output
  // pixels of 20 from (1100, 4900), y running down, det is -100, A2 and B3 are 2, A1 and B1 are
  // 10: output (1, 1) maps to source (12, 12).
  double a, b, c, d, e, f, a2, b2, c2, d2, e2, f2;
  Coefficients(source, &a, &b, &c, &d, &e, &f);
  Coefficients(output, &a2, &b2, &c2, &d2, &e2, &f2);
  const double det = a * e - b * d;
  // A zero determinant has no inverse; the coefficients keep their former values.
  if (det == 0.0) return 0;
  A2 = (e * a2 - b * d2) / det;
  A3 = (e * b2 - b * e2) / det;
  B2 = (a * d2 - d * a2) / det;
  B3 = (a * e2 - d * b2) / det;
  A1 = (e * (c2 - c) - b * (f2 - f)) / det;
  B1 = (a * (f2 - f) - d * (c2 - c)) / det;
  // No negative zeros in traces and dumps.
  for (double* v : {&A1, &A2, &A3, &B1, &B2, &B3}) *v += 0.0;
  return 1;
}

void TYRNRasterWarper::DetermineTransformType(TYRNGeoref* output, TYRNGeoref* source) {
  const ProjInfo_t* sourceProjection = source->GetProjectionRef();
  const ProjInfo_t* outputProjection = output->GetProjectionRef();
  // Runs from the special to the general: the caller's functions win over the georefs, then come
  // equal placement, a shared projection and finally reprojection. DetermineResamplingFunction has
  // to run afterwards to match the routine to the type.
  if (pointToSource) {
    transformType = JWTUserPixelByPixel;
  } else if (scanlineToSource) {
    transformType = JWTUserScanlineByScanline;
  } else if (source->IsEqual(output) && SameMathModel(source, output)) {
    transformType = JWTOneToOne;
  } else if (ProjCompatible(sourceProjection, outputProjection)) {
    // A math model on either side cannot be expressed by six coefficients, so points go through
    // the georefs instead.
    if (source->GetMathModelRef() || output->GetMathModelRef()) {
      transformType = JWTGenericGeoref;
    } else {
      if (!PrecomputeTransformMatrix(output, source)) {
        transformType = JWTNone;
        IMPError(-1, IMP_ERROR, "%s",
                 NLSLookup("@SourceMatrixNotInvertible:Source affine transform matrix is not invertible."));
      }
      const bool nearest = resampleMethod == 1;
      const bool rotated = sourceLayer && sourceLayer->IsRotated(nullptr);
      const bool axisParallel = Within(A3, -0.001, 0.001) && Within(B2, -0.001, 0.001);
      // A pure shift copies pixels and needs no resampling. A2 and B3 of 1.0005 with A3 and B2 of
      // 0 count as a shift, a scale of 2 gives Stretch, and an A3 of 0.01 gives Affine.
      if (nearest && !rotated && axisParallel && Within(A2, 0.999, 1.001) && Within(B3, 0.999, 1.001)) {
        transformType = JWTOneToOneOffset;
        // Whole-pixel shift, halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        nA1 = RoundOffset(A1);
        nB1 = RoundOffset(B1);
      } else if (nearest && !rotated && axisParallel) {
        // Provisional: DetermineResamplingFunction turns it into Affine where tile scaling does
        // not apply.
        transformType = JWTStretch;
      } else {
        transformType = JWTAffine;
      }
    }
  } else if (IsProjectable(nullptr, sourceProjection) && IsProjectable(nullptr, outputProjection)) {
    transformType = JWTReprojection;
  } else {
    transformType = JWTNone;
    if (!IsProjectable(nullptr, sourceProjection)) {
      source->Dump(stdout);
      IMPError(-1, IMP_ERROR, NLSLookup("@SourceGeoRef_UNIT_NotProjectable:Source georef %s is not projectable."),
               sourceProjection->geosys);
    }
    IMPError(-1, IMP_ERROR, NLSLookup("@OutputGeoRef_UNIT_NotProjectable:Output georef %s is not projectable."),
             outputProjection->geosys);
  }
  Debug("Transform type is: %s\n", TypeName(transformType));
}

void TYRNRasterWarper::DetermineResamplingFunction(int outputDataType) {
  // Both are cleared first, so at most one is set afterwards and no routine remains from an
  // earlier type.
  copyRoutine = nullptr;
  resampleRoutine = nullptr;
  // The stretch is done by scaling whole tiles, which knows nearest
  // neighbour on sample data only.
  if (transformType == JWTStretch && (resampleMethod != 1 || outputDataType == 10)) transformType = JWTAffine;
  // A mirrored axis would give the tile scaling a window of negative
  // size: the coefficients handle it.
  if (transformType == JWTStretch && (A2 <= 0 || B3 <= 0)) transformType = JWTAffine;
  // Runs after the two changes from Stretch to Affine above, so a stretch that was turned down
  // gets a resampling routine.
  switch (transformType) {
    case JWTOneToOne:
    case JWTOneToOneOffset:
      copyRoutine = TYRNWarpCopyRoutineFor(outputDataType);
      break;
    case JWTUserPixelByPixel:
    case JWTUserScanlineByScanline:
    case JWTAffine:
    case JWTGenericGeoref:
    case JWTReprojection:
      resampleRoutine = TYRNWarpResampleRoutineFor(outputDataType, resampleMethod);
      break;
    // Stretch and None end here with neither routine; a stretch scales whole tiles instead.
    default:
      break;
  }
}

// ---- point mappings ----

int TYRNRasterWarper::OutputToSource(double x, double y, double* sx, double* sy) {
  if (transformType == JWTNone) return 0;
  if (transformType == JWTUserPixelByPixel) return pointToSource ? pointToSource(pointUserData, x, y, sx, sy) : 0;
  // Works on the local copies of x and y, so on failure the caller's results stay untouched.
  // Either result pointer may be null on this path.
  if (!OutputToSource(&x, &y, 1)) return 0;
  if (sx) *sx = x;
  if (sy) *sy = y;
  return 1;
}

// Converts the arrays in place and returns 0 on failure. The contents are then not to be relied
// on, since some steps or points may already have been converted.
int TYRNRasterWarper::OutputToSource(double* xs, double* ys, int count) {
  if (!xs || !ys || count < 1) return 0;
  switch (transformType) {
    case JWTUserPixelByPixel: {
      if (!pointToSource) return 0;
      int ok = 1;
      // The bitwise and does not stop early: a failed point makes the result 0, but the remaining
      // points are still mapped.
      for (int i = 0; i < count; ++i) ok &= pointToSource(pointUserData, xs[i], ys[i], &xs[i], &ys[i]) != 0;
      return ok;
    }
    case JWTUserScanlineByScanline: {
      if (!scanlineToSource) return 0;
      // The function gets copies as input because its results go into xs and ys; otherwise it
      // could overwrite coordinates it has yet to read.
      std::vector<double> inX(xs, xs + count), inY(ys, ys + count);
      return scanlineToSource(scanlineUserData, inX.data(), inY.data(), xs, ys, count);
    }
    case JWTOneToOne:
      return 1;
    case JWTOneToOneOffset:
      for (int i = 0; i < count; ++i) {
        // Adds the exact shift and not the rounded nA1, so points keep their fraction.
        xs[i] += A1;
        ys[i] += B1;
      }
      return 1;
    case JWTStretch:
    case JWTAffine:
      for (int i = 0; i < count; ++i) {
        // Both coordinates are read first, because the new y depends on the old x.
        const double x = xs[i], y = ys[i];
        xs[i] = A1 + A2 * x + A3 * y;
        ys[i] = B1 + B2 * x + B3 * y;
      }
      return 1;
    case JWTGenericGeoref:
      // Output pixel to map coordinates to source pixel; both sides share a projection, so no step
      // between projections is needed.
      return outputGeoref && sourceGeoref && outputGeoref->RasterToGeoref(xs, ys, count) &&
             sourceGeoref->GeorefToRaster(xs, ys, count);
    case JWTReprojection:
      // As for the generic case, with a step from the output's projection to the source's in
      // between.
      return outputGeoref && sourceGeoref && outputGeoref->RasterToGeoref(xs, ys, count) &&
             outputGeoref->GeorefToGeoref(sourceGeoref, xs, ys, count) && sourceGeoref->GeorefToRaster(xs, ys, count);
    default:
      return 0;
  }
}

int TYRNRasterWarper::SourceToOutput(double x, double y, double* ox, double* oy) {
  if (transformType == JWTNone) return 0;
  if (transformType == JWTUserPixelByPixel) return pointToOutput ? pointToOutput(pointUserData, x, y, ox, oy) : 0;
  if (!SourceToOutput(&x, &y, 1)) return 0;
  if (ox) *ox = x;
  if (oy) *oy = y;
  return 1;
}

int TYRNRasterWarper::SourceToOutput(double* xs, double* ys, int count) {
  if (!xs || !ys || count < 1) return 0;
  switch (transformType) {
    case JWTUserPixelByPixel: {
      if (!pointToOutput) return 0;
      int ok = 1;
      for (int i = 0; i < count; ++i) ok &= pointToOutput(pointUserData, xs[i], ys[i], &xs[i], &ys[i]) != 0;
      return ok;
    }
    case JWTUserScanlineByScanline: {
      if (!scanlineToOutput) return 0;
      std::vector<double> inX(xs, xs + count), inY(ys, ys + count);
      return scanlineToOutput(scanlineUserData, inX.data(), inY.data(), xs, ys, count);
    }
    case JWTOneToOne:
      return 1;
    case JWTOneToOneOffset:
    case JWTStretch:
    case JWTAffine:
    case JWTGenericGeoref:
      // The coefficients hold only the direction from output to source, so the way back goes
      // through the georefs. Unlike OutputToSource, these types therefore need both georefs here.
      return outputGeoref && sourceGeoref && sourceGeoref->RasterToGeoref(xs, ys, count) &&
             outputGeoref->GeorefToRaster(xs, ys, count);
    case JWTReprojection:
      return outputGeoref && sourceGeoref && sourceGeoref->RasterToGeoref(xs, ys, count) &&
             sourceGeoref->GeorefToGeoref(outputGeoref, xs, ys, count) && outputGeoref->GeorefToRaster(xs, ys, count);
    default:
      return 0;
  }
}

// ---- invalidation ----

void TYRNRasterWarper::InvalidateOutputLayer(const XOMRect& rect) {
  // With nothing valid left there is nothing to invalidate, which saves the tracing during a run
  // of edits.
  if (!outputTileLayer || outputTileLayer->IsAllTilesInvalid()) return;
  Debug("<TYRNRasterWarper::InvalidateOutputLayer(src=%d,%d,%dx%d)>\n", rect.x, rect.y, rect.width, rect.height);
  // A negative x is taken to mean the whole layer.
  if (rect.x < 0) {
    outputTileLayer->InvalidatePix(nullptr);
    return;
  }
  // The edit grown by a pixel and a half on every side (the reach of the
  // widest resampling kernel), traced along its border into the output.
  const int x = rect.x, y = rect.y, w = rect.width, h = rect.height;
  // For an edit at (10, 20) of 4 by 3 pixels, the columns run from 8.5 to 15.5 along y 18.5 and
  // 24.5, and the rows from 18.5 to 24.5 along x 8.5 and 15.5. Tracing the whole border, not just
  // the corners, catches edges that a reprojection bends outwards.
  std::vector<double> xs, ys;
  xs.push_back(x - 0.5);
  ys.push_back(y - 1.5);
  for (int i = x - 2; i <= x + w + 1; ++i) {
    xs.insert(xs.end(), {i + 0.5, i + 0.5});
    ys.insert(ys.end(), {y - 1.5, y + h + 1.5});
  }
  for (int j = y - 2; j <= y + h + 1; ++j) {
    xs.insert(xs.end(), {x - 1.5, x + w + 1.5});
    ys.insert(ys.end(), {j + 0.5, j + 0.5});
  }
  SourceToOutput(xs.data(), ys.data(), static_cast<int>(xs.size()));
  int minX = 0, minY = 0, maxX = -1, maxY = -1;
  bool any = false;
  for (size_t k = 0; k < xs.size(); ++k) {
    int px = 0, py = 0;
    // Points that failed to map are left out, and the box is built from the rest.
    if (!IntegerPoint(xs[k], ys[k], &px, &py)) continue;
    // The first usable point sets all four bounds; starting from the initial zeros would wrongly
    // draw the box towards the origin.
    if (!any) {
      minX = maxX = px;
      minY = maxY = py;
      any = true;
    } else {
      ExpandBoundary(px, py, &minX, &minY, &maxX, &maxY);
    }
  }
  if (!any) return;
  outputTileLayer->ClipPoint(&minX, &minY);
  outputTileLayer->ClipPoint(&maxX, &maxY);
  // Both ends are included, hence the added one: 8 to 15 is a width of 8.
  const XOMRect pixels(minX, minY, maxX - minX + 1, maxY - minY + 1);
  Debug("<poOutputTileLayer->InvalidatePix(%d,%d,%dx%d)>\n", pixels.x, pixels.y, pixels.width, pixels.height);
  outputTileLayer->InvalidatePix(&pixels);
}

// ---- life cycle ----

void TYRNRasterWarper::CleanUpAfterImageLayerDestroy() {
  Debug("Souce layer was destroyed clean up callback\n");
  SetWarperBG(nullptr);
  // Needs both the source layer and its full-resolution tiles, so it has to come before the
  // pointers are cleared below.
  if (sourceLayer && sourceLayer->GetTransparencyRef() && fullResTileLayer)
    fullResTileLayer->SetTileBGValue2(sourceLayer->GetTransparencyRef());
  // The output goes too, although only the source or the background may have been destroyed. The
  // warper is idle afterwards until source and output are set again.
  DetachOutput();
  DetachSourceTiles();
  if (fullResTileLayer) AttachFullResCallbacks(fullResTileLayer, false);
  fullResTileLayer = nullptr;
  if (sourceLayer) BreakLink(sourceLayer, "SourceLayer");
  // The callback is removed while sourceLayer still names the layer, and only then is the pointer
  // cleared.
  Register(sourceLayer, WObjectDestroyEvent::Code, WarperEventHandlerCB, EvImmediate, this, false);
  sourceLayer = nullptr;
  Choice made{nullptr, nullptr, nullptr, nullptr, 0, madeGeoref, madeLayer};
  ReleaseChoice(&made);
  madeGeoref = nullptr;
  madeLayer = nullptr;
  DropAdditionalChoices();
  overviewLayer = nullptr;
  dynamicOverview = 0;
  sourceGeoref = nullptr;
}

void TYRNRasterWarper::GeorefChanged() {
  if (!outputGeoref || !sourceGeoref) return;
  // The order matters: the type decides the routine, and the output is invalidated last, so that
  // tiles requested again are computed with the new mapping.
  DetermineTransformType(outputGeoref, sourceGeoref);
  if (outputTileLayer) {
    DetermineResamplingFunction(outputTileLayer->GetDataType());
    outputTileLayer->InvalidatePix(nullptr);
  }
}

// ---- event handlers ----

void TYRNRasterWarper::WarperEventHandlerCB(XOMEvent* event) {
  TYRNRasterWarper* self = static_cast<TYRNRasterWarper*>(event->GetTarget());
  if (!self) return;
  switch (event->GetCode()) {
    case JDataRequestEvent::Code: {
      TYRNTileRegion* region = static_cast<JDataRequestEvent*>(event)->region;
      if (!region) return;
      self->WarpTileRegion(region);
      // Sent only after the region has been filled, so a receiver that reacts to it finds the
      // tiles computed.
      region->SendEvent(new JRequestReadyEvent(nullptr));
      break;
    }
    case JDataFetchEvent::Code:
      // A fetch is answered within the event itself, and no ready event follows.
      self->WarpTileRegion(static_cast<JDataFetchEvent*>(event)->region);
      break;
    case JTileModifiedEvent::Code:
    case JTileInvalidatedEvent::Code:
      // The full-resolution pixels changed: so did what the output shows
      // of them.
      self->RefreshDynamicOverview(event, &static_cast<XOMRectEvent*>(event)->rect);
      break;
    case JOverviewChangedEvent::Code:
      // Another resolution has other coefficients.
      self->ForgetTransformType();
      self->DropAdditionalChoices();
      // The type was forgotten just before, so this also works out the coefficients for the newly
      // chosen level.
      self->SetupSourceTileLayer();
      break;
    case WObjectDestroyEvent::Code:
      // Losing the output leaves the source in place. The other objects watched with this handler
      // are the source layer and its tile layer, and losing either of them cleans up everything.
      if (event->GetSource() == self->outputTileLayer)
        self->DetachOutput();
      else
        self->CleanUpAfterImageLayerDestroy();
      break;
    default:
      break;
  }
}

void TYRNRasterWarper::OutputGeorefChangedCB(XOMEvent* event) {
  TYRNRasterWarper* self = static_cast<TYRNRasterWarper*>(event->GetTarget());
  if (!self || !self->outputTileLayer) return;
  // Refreshed before SetupSourceTileLayer, which may classify with it.
  self->outputGeoref = self->outputTileLayer->GetGeorefRef();
  // Another scale may call for another level of the source.
  self->DropAdditionalChoices();
  // If no tile layer has been chosen yet, the choice is left to the first use.
  if (self->sourceTileLayer) self->SetupSourceTileLayer();
  // Needed even after the set-up above, which keeps a type that is already known.
  self->GeorefChanged();
}

void TYRNRasterWarper::SourceGeorefChangedCB(XOMEvent* event) {
  TYRNRasterWarper* self = static_cast<TYRNRasterWarper*>(event->GetTarget());
  if (!self || !self->sourceTileLayer) return;
  self->DropAdditionalChoices();
  // A reduced level's georef is derived from the full resolution's: it
  // is chosen and derived again.
  if (self->overviewLayer)
    self->SetupSourceTileLayer();
  else
    self->sourceGeoref = self->sourceTileLayer->GetGeorefRef();
  self->GeorefChanged();
}

void TYRNRasterWarper::ProcessDestroyedCB(XOMEvent* event) {
  TYRNRasterWarper* self = static_cast<TYRNRasterWarper*>(event->GetTarget());
  if (!self) return;
  // Uses the process pointer for the removal, so it comes before the pointer is cleared.
  Register(self->process, WObjectDestroyEvent::Code, ProcessDestroyedCB, EvImmediate, self, false);
  self->process = nullptr;
  // The source tile layer may be the process's output, which goes with it.
  self->ResetSourceData(self->sourceLayer);
}

void TYRNRasterWarper::BGValueDestroyedCB(XOMEvent* event) {
  TYRNRasterWarper* self = static_cast<TYRNRasterWarper*>(event->GetTarget());
  // The clean-up calls SetWarperBG(nullptr), which drops the pointer to the dying background and
  // removes this callback.
  if (self) self->CleanUpAfterImageLayerDestroy();
}
