// The math model base classes and the factory, which answers a data set's GCP model when its metadata names one.

#include "base/render/objects/tyrnmathmodel.h"

#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngcp.h"
#include "base/render/objects/tyrnregistry.h"

namespace {

TYRNMathModelFactory* gFactory = nullptr;

}  // namespace

TYRNMathModel::TYRNMathModel(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNMathModel", "TYRNObject", nullptr);
}

TYRN2DMathModel::TYRN2DMathModel(TYRNObject* parent, const char* name) : TYRNMathModel(parent, name) {
  mcRegisterTYRNClass("TYRN2DMathModel", "TYRNMathModel", nullptr);
}

TYRNMathModelFactory::TYRNMathModelFactory() : TYRNObject(nullptr, "MathModelFactory") {
  mcRegisterTYRNClass("TYRNMathModelFactory", "TYRNObject", nullptr);
}

TYRNMathModelFactory* TYRNMathModelFactory::Instance() {
  // The registry destroys every remaining root object at exit; a factory
  // gone that way is made again rather than used.
  TYRNRegistry* registry = TYRNRegistryIfAny();
  if (!gFactory || !registry || !registry->Verify(gFactory, "TYRNMathModelFactory"))
    gFactory = new TYRNMathModelFactory();
  return gFactory;
}

TYRNMathModel* TYRNMathModelFactory::GetMathModel(FILE* fp, int segment) {
  if (!fpValidate(fp)) IMPErrChar(46, IMP_ERROR, "fp", "");
  // The reference lives in the data set's own metadata (file level, 0).
  if (!TYRNFetchLayerMetaDataEntry(fp, 1, 0, "GEOREF_GCP_REF")) return nullptr;
  return TYRNNewGCPModel(fp, segment);
}

TYRNMathModel* TYRNMathModelFactory::GetMathModel(FILE*, const char*) { return nullptr; }
