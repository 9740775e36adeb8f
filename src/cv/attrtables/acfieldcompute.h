// The attribute field calculator: one field of a vector layer computed
// record by record from an expression, in a private interpreter session,
// or one value (a statistic) shown at once.
#pragma once

#include <string>
#include <vector>

#include "cv/attrtables/acselect.h"

class ZYQ_API ACFieldCompute : public ACSelect {
 public:
  // Record states kept while a calculation runs.
  enum Status {
    kWritten = 0,
    kInfinite = 1,
    kIntOverflow = 2,
    kFloatOverflow = 3,
    kBadText = 4,
    kNoData = 5,
    kArithmetic = 6
  };

  explicit ACFieldCompute(TYRNObject* source);
  ~ACFieldCompute() override;
  const char* GetClassName() const override { return "ACFieldCompute"; }
  int Compute(std::string* output, int withStop) override;
  const char* GetNameKeyFormat() const override { return "AC_NAME_%d"; }
  const char* GetExpressionKeyFormat() const override { return "AC_EXPRESSION_%d"; }

  // The source's attribute table directly (a layer opened without a map).
  void SetAttributeLayer(GDBLayer_t* layer);
  GDBLayer_t* AttributeLayer() const { return sourceAttributes; }
  // The attribute layer's description (its name when it has none).
  std::string SourceLayerDescription() const;
  // The output settings of the dialog: the name box, the description box
  // and the Type menu's field type code.
  void SetOutput(const std::string& name, const std::string& description, int type) {
    outputName = name;
    outputDescription = description;
    outputMenuType = type;
  }
  // The message the last calculation left in the message centre (empty
  // without record errors).
  const std::string& ErrorReport() const { return errorReport; }
  // The type code of the first value the procedure gives to Result.
  int ProbeExpressionType(GDBLayer_t* layer);

 private:
  int ComputeTrapped();
  ACScriptSession* probeSession = nullptr;
  std::string outputName;
  std::string outputDescription;
  int outputMenuType = 3;
  std::string errorReport;
};
