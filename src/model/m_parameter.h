// One named value of a module instance: an option of its process function
// or a value the function leaves behind, held as text.
#pragma once

#include "base/xom/events.h"

#include <string>
#include <vector>

#include "base/low/stringlist.h"

class MModule;
class MPort;
class MStaticParameter;
class PTNSubTree;

class MParameter : public XOMEvObject {
 public:
  MParameter(MModule* module, MStaticParameter* definition);
  ~MParameter() override;

  int Validate() const override;
  const char* GetClassName() const override;

  // Takes the source's value, valid values and flags; no event, and the
  // export and import state stays.
  static void Copy(MParameter* target, const MParameter* source);

  MModule* GetModule() const { return module_; }
  MStaticParameter* GetDefinition() const { return definition_; }
  const char* GetName() const { return name_.c_str(); }
  const char* GetValue() const { return value_.c_str(); }
  int HasValue() const { return !value_.empty(); }
  const char* GetValidValues() const { return validValues_.c_str(); }
  double GetDoubleValue() const;
  float GetFloatValue() const;
  int GetIntValue(double* real = nullptr) const;
  short GetShortValue(double* real = nullptr) const;
  char GetCharValue() const;
  StringList GetStringListValue() const;
  // One element per comma-separated item (integers truncated).
  std::vector<double> GetDoubleArrayValue() const;
  std::vector<float> GetFloatArrayValue() const;
  std::vector<int> GetIntArrayValue() const;
  int GetListItemCount() const { return listItems_; }
  // The value truncated to an int (0 beyond an int's range) or narrowed to
  // a float, through the pointer when given; each answers the number read.
  double GetValueAsInt(int* value) const;
  double GetValueAsFloat(float* value) const;
  // One element per value of the list's value count (the items of the
  // text for a parameter that is not list-valued); values the text lacks
  // read as 0 and items beyond the count are left out.
  std::vector<int> GetValueAsIntList() const;
  std::vector<float> GetValueAsFloatList() const;

  // Each answers what marking the module dirty answers, 0 when the value
  // did not change.
  int SetValue(const char* text);
  int SetValueInt(int value);
  int SetValueReal(double value);
  // The "|"-separated choices: a change marks the parameter changed,
  // tells its watchers and answers what marking the module dirty answers;
  // 0 when the choices are the same.
  int SetValueList(const char* text);
  int SetValidValues(const char* text) { return SetValueList(text); }
  // The choices of the definition again.
  int ResetValueList();

  int IsReady() const;
  int IsValueValid(const char* text) const;
  static int IsNumericText(const char* text);

  int IsEnabled() const { return enabled_; }
  int IsModified() const { return modified_; }
  int IsRequired() const { return required_; }

  // Dependencies on other parameters of the module.
  void WatchDependantParams();
  void UpdateFromDependantParams();
  // The ports whose connection enables the parameter ("_Connected") or
  // disables it ("_UnConnected").
  void WatchDependantPorts();
  void UpdateFromDependantPorts();

  void SetExported(int flag);
  int IsExported() const { return exported_; }
  void SetExportedName(const char* name);
  const char* GetExportedName() const;
  void SetImportedName(const char* name);
  const char* GetImportedName() const { return importedName_.empty() ? nullptr : importedName_.c_str(); }
  void SetImported(int flag);
  int IsImported() const { return imported_; }
  // The id of the module a model file names as the import's source, -1
  // for none.
  int GetImportedModuleId() const { return importedModuleId_; }
  // Follows the source's value from now on; null ends the link.
  void ImportFrom(MParameter* source);
  MParameter* GetImportSource() const { return source_; }
  int IsImportCompatible(const MParameter* other) const;
  // The exported inputs (outputs) of the model's other modules this
  // parameter can import, added to the list once each.
  void CollectExportedInputs(MModule* module, XOMArray& list) const;
  void CollectExportedOutputs(MModule* module, XOMArray& list) const;
  // The inputs of the model's other modules that import this exported
  // parameter, and of those the ones the text would not be valid for.
  void CollectImporters(MModule* module, XOMArray& list) const;
  void CollectRejectingImporters(const char* text, XOMArray& list) const;
  // Checks the connected inputs of the module against what the selected
  // format can store: a port of a kind it cannot is warned about, loses
  // its pipe and goes. 1 when every connected input could stay.
  int CheckFormatSelection(const char* text);

  // The layer kinds a format can store, for a "FormatSelector": a new
  // list of their display-name keys in table order (the rows' codes kept
  // for GetFormatKindCode).
  StringList GetFormatKindNames(int format);
  // The kind code of a row of the last GetFormatKindNames list; -1 outside.
  int GetFormatKindCode(int row) const;
  static int FormatSupportsKind(int format, int code);

  PTNSubTree* Serialize() const;
  void Initialize(const PTNSubTree* tree);

 private:
  int ChangeValue(const std::string& text, bool recount);
  void RecountItems();
  void SetEnabledByRule(bool holds);
  static void ImportCallback(XOMEvent* event);
  static void DependencyCallback(XOMEvent* event);
  static void PortDependencyCallback(XOMEvent* event);
  static void PortGoneCallback(XOMEvent* event);
  void CollectExported(MModule* module, XOMArray& list, bool outputs) const;

  MModule* module_;
  MStaticParameter* definition_;
  std::string name_;
  std::string value_;
  std::string validValues_;
  int required_ = 1;
  int enabled_ = 1;
  int further_ = 1;
  int modified_ = 0;
  MParameter* source_ = nullptr;
  // The parameters that import this one's value: they forget this source
  // when it goes, whichever module goes first.
  std::vector<MParameter*> importers_;
  // The ports whose connection the parameter follows, until they go.
  std::vector<MPort*> watchedPorts_;
  int exported_ = 0;
  int imported_ = 0;
  std::string exportedName_;
  std::string importedName_;
  int exportedModuleId_ = -1;
  int importedModuleId_ = -1;
  int listItems_ = 0;
  std::vector<int> formatKinds_;
};
