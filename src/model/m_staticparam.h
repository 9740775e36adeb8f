// The definition of one module parameter, as the module library gives it:
// name, direction, value and control type, default, limits, choices,
// dependencies and an optional check function.
#pragma once

#include "base/xom/events.h"

#include <string>
#include <vector>

#include "model/pfuncman.h"

class MStaticModule;
class PTNSubTree;

enum MParameterType { kMInputParameter = 0, kMOutputParameter = 1 };

// Value types of a parameter; 6 to 11 are lists of comma-separated items.
enum MValueType {
  kMString = 0,
  kMChar = 1,
  kMInt = 2,
  kMFloat = 3,
  kMBool = 4,
  kMDouble = 5,
  kMStringList = 6,
  kMCharList = 7,
  kMIntList = 8,
  kMFloatList = 9,
  kMBoolList = 10,
  kMDoubleList = 11
};

// Control types through which the editor shows a parameter.
enum MControlType {
  kMTextField = 0,
  kMTextBlock = 1,
  kMRadioButton = 2,
  kMRadioManager = 3,
  kMButton = 4,
  kMSlider = 5,
  kMOptionMenu = 6,
  kMFileSelector = 7,
  kMFileSelectorRead = 8,
  kMFileSelectorWrite = 9,
  kMFileSelectorAppend = 10,
  kMLayerSelector = 11,
  kMLabel = 13,
  kMList = 14,
  kMComboBox = 15,
  kMTable = 16,
  kMCheckBox = 17,
  kMBound = 18,
  kMTextFieldList = 24,
  kMGeoEdit = 25,
  kMFormatSelector = 26
};

class MStaticParameter : public XOMEvObject {
 public:
  // Reads the definition from its subtree; a null group name stands for
  // "InputParams1". `expectedType` is the kind of list being read.
  MStaticParameter(MStaticModule* module, const PTNSubTree* tree, const char* group, int expectedType);
  ~MStaticParameter() override;

  const char* GetClassName() const override;
  int Validate() const override;

  void Initialize(const PTNSubTree* tree);
  PTNSubTree* Serialize() const;

  // 1 when the value passes the check function (or there is none).
  int ParameterCheck(MModule* module, const char* value) const;

  static char* ConvertParameterTypeToString(int type);
  static int ConvertStringToParameterType(const char* text);
  static char* ConvertControlTypeToString(int type);
  static int ConvertStringToControlType(const char* text);
  static char* ConvertValueTypeToString(int type);
  static int ConvertStringToDataType(const char* text);
  static char* ConvertOrientationTypeToString(int type);
  static int ConvertStringToOrientation(const char* text);

  MStaticModule* GetModule() const { return module_; }
  int GetParameterType() const { return parameterType_; }
  int GetValueType() const { return valueType_; }
  int GetControlType() const { return controlType_; }
  int GetOrientation() const { return orientation_; }
  const char* GetName() const { return name_.c_str(); }
  const char* GetGroup() const { return group_.c_str(); }
  const char* GetValue() const { return value_.c_str(); }
  const char* GetDependantOffValue() const { return offValue_.c_str(); }
  const char* GetInSensitiveValue() const { return insensitiveValue_.c_str(); }
  const char* GetValueList() const { return valueList_.c_str(); }
  const char* GetLabel() const { return label_.c_str(); }
  const char* GetHintText() const { return hint_.c_str(); }
  const char* GetLabelList() const { return labelList_.c_str(); }
  const char* GetMaximum() const { return maximum_.c_str(); }
  const char* GetMinimum() const { return minimum_.c_str(); }
  int GetIndexMin() const { return indexMin_; }
  int GetIndexMax() const { return indexMax_; }
  const char* GetIncrement() const { return increment_.c_str(); }
  int IsMandatory() const { return mandatory_; }
  int IsRequired() const { return required_; }
  int IsLocal() const { return local_; }
  int IsHidden() const { return hidden_; }
  int IsList() const { return list_; }
  ProcessFunction GetCheckFunction() const { return check_; }
  const std::vector<std::string>& GetDependantParamNames() const { return depParamNames_; }
  const std::vector<std::string>& GetDependantParamValues() const { return depParamValues_; }
  const std::vector<std::string>& GetDependantPortNames() const { return depPortNames_; }
  const std::vector<std::string>& GetDependantPortValues() const { return depPortValues_; }

 private:
  MStaticModule* module_;
  int parameterType_ = kMInputParameter;
  int valueType_ = kMString;
  int controlType_ = kMTextField;
  int orientation_ = 0;
  std::vector<std::string> depParamNames_, depParamValues_;
  std::vector<std::string> depPortNames_, depPortValues_;
  std::string name_;
  std::string group_;
  std::string value_;
  std::string offValue_;
  std::string insensitiveValue_;
  std::string valueList_;
  std::string label_;
  std::string hint_;
  std::string labelList_;
  std::string maximum_;
  std::string minimum_;
  int indexMin_ = 0;
  int indexMax_ = 0;
  std::string increment_ = "1.0";
  int mandatory_ = 1;
  int required_ = 1;
  int local_ = 0;
  int hidden_ = 0;
  int list_ = 0;
  ProcessFunction check_ = nullptr;
  int expectedType_;
};

// The number in the C locale's notation, whatever the user's locale says,
// so that stored values read back everywhere.
std::string MFormatNumber(const char* format, double value);
// The number at the start of the text, read in the C locale's notation (0
// when there is none).
double MReadNumber(const char* text);
