// A module's parameter values: reading the text as numbers and lists, the
// validity checks against the definition, enabling rules on other
// parameters and ports, export and import between modules, format kinds.
#include "model/m_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbinfo.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/xom/parsetree.h"
#include "model/m_event.h"
#include "model/m_keys.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticparam.h"
#include "model/m_staticport.h"

namespace {

// A parameter keeps its value as text, and numbers, lists and validity are worked out from that
// text when asked. A change of the text or of the choice list sends a value-changed event and then
// marks the module dirty. That event drives the enabling rules, which run immediately, and the
// imports, which copy the value into linked parameters of other modules. Import links are recorded
// at both ends so that either parameter can be destroyed first. The format functions share a list
// of table rows, which has to be built for a format before its rows can be turned into codes.
struct LayerKind {
  int code;
  const char* key;
};

// The row order is the order in which the names are offered, and formatKinds_ stores indices into
// this table. The codes are compared with port types, and the keys are looked up for display text.
const LayerKind kLayerKinds[] = {{2, "@@Imagery"},
                                 {101, "@MFormatSelector-BitLayers:BIT Layers"},
                                 {116, "@MFormatSelector-VecLayers:VEC Layers"},
                                 {121, "@MFormatSelector-SigLayers:SIG Layers"},
                                 {140, "@MFormatSelector-TexLayers:TEX Layers"},
                                 {150, "@MFormatSelector-GeoLayers:GEO Layers"},
                                 {170, "@MFormatSelector-LUTLayers:LUT Layers"},
                                 {171, "@MFormatSelector-PCTLayers:PCT Layers"},
                                 {180, "@MFormatSelector-BinLayers:BIN Layers"},
                                 {214, "@MFormatSelector-GCPLayers:GCP Layers"},
                                 {160, "@MFormatSelector-ORBLayers:ORB Layers"},
                                 {181, "@MFormatSelector-ArrLayers:ARR Layers"},
                                 {65652, "@MFormatSelector-TableLayers:Table Layers"},
                                 {131188, "@MFormatSelector-PointLayers:Point Layers"},
                                 {262260, "@MFormatSelector-LineLayers:Line Layers"},
                                 {524404, "@MFormatSelector-AreaLayers:Area Layers"},
                                 {172, "@MFormatSelector-BLUTLayers:BLUT Layers"},
                                 {173, "@MFormatSelector-BPCTLayers:BPCT Layers"}};

// A number read from a value as an int; 0 where it does not fit one.
int Truncated(double value) {
  // The range is tested before the cast because converting a double that does not fit an int is
  // undefined. 2.9 gives 2 and -2.9 gives -2, while 3e9 and NaN give 0.
  return std::isfinite(value) && std::fabs(value) < 2147483648.0 ? static_cast<int>(value) : 0;
}

// The items of a list text fitted to the value count; a parameter that is
// not list-valued counts no values and keeps the items of its text.
std::vector<double> FitToCount(std::vector<double> values, const MStaticParameter* definition, int count) {
  // The test relies on the list types lying next to each other in the enumeration. For a list type
  // with a count of 3, the items 1, 2 become 1, 2, 0; with a count of 1 only the first is kept.
  const int type = definition->GetValueType();
  if (type >= kMStringList && type <= kMDoubleList) values.resize(static_cast<size_t>(std::max(count, 0)), 0.0);
  return values;
}

}  // namespace

// The definition's value and choice list are copied as starting state, with no event and without
// marking the module dirty. The definition must not be null.
MParameter::MParameter(MModule* module, MStaticParameter* definition)
    : module_(module),
      definition_(definition),
      name_(definition->GetName()),
      value_(definition->GetValue()),
      validValues_(definition->GetValueList()) {
  DebugOver(3, "<MParameter::MParameter>\n");
  RecountItems();
}

MParameter::~MParameter() {
  DebugOver(0, "<MParameter::~MParameter>\n");
  // Unlinks from the source at both ends, so that it neither calls back nor lists this parameter
  // afterwards.
  ImportFrom(nullptr);
  // These ports live on, and a callback left on them would reach a destroyed parameter. Ports
  // destroyed earlier have already been dropped from the list by PortGoneCallback.
  for (MPort* port : watchedPorts_) port->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  for (MParameter* importer : importers_) {
    // The fields are reset directly because ImportFrom(nullptr) would erase the importer from
    // importers_ while this loop walks over it.
    importer->source_ = nullptr;
    importer->imported_ = 0;
  }
}

int MParameter::Validate() const {
  DebugOver(1, "<MParameter::Validate>\n");
  return 1;
}

const char* MParameter::GetClassName() const {
  DebugOver(2, "<MParameter::GetClassName>\n");
  return "MParameter";
}

// Export and import settings stay those of the target, and so does its definition. The fields are
// set without an event, so dependants and importers are not told.
void MParameter::Copy(MParameter* target, const MParameter* source) {
  DebugOver(0, "<MParameter::Copy>\n");
  target->name_ = source->name_;
  target->value_ = source->value_;
  target->validValues_ = source->validValues_;
  target->required_ = source->required_;
  target->enabled_ = source->enabled_;
  target->further_ = source->further_;
  target->RecountItems();
}

double MParameter::GetDoubleValue() const { return MReadNumber(value_.c_str()); }
float MParameter::GetFloatValue() const { return static_cast<float>(GetDoubleValue()); }

// The optional `real` receives the number before truncation: "3.7" returns 3 and stores 3.7.
int MParameter::GetIntValue(double* real) const {
  double value = GetDoubleValue();
  if (real) *real = value;
  return Truncated(value);
}

short MParameter::GetShortValue(double* real) const {
  double value = GetDoubleValue();
  if (real) *real = value;
  // The same guard as for int, with the limits of a short: 40000 gives 0, not a wrapped number.
  return std::isfinite(value) && std::fabs(value) < 32768.0 ? static_cast<short>(value) : 0;
}

char MParameter::GetCharValue() const { return value_.empty() ? '\0' : value_[0]; }

StringList MParameter::GetStringListValue() const {
  StringList list = nullptr;
  // An empty text means no items, not one empty item, so the list is null.
  if (value_.empty()) return list;
  for (const std::string& item : MSplitFields(value_, ',')) list = AddStringToList(list, item.c_str());
  return list;
}

std::vector<double> MParameter::GetDoubleArrayValue() const {
  std::vector<double> values;
  if (value_.empty()) return values;
  for (const std::string& item : MSplitFields(value_, ',')) values.push_back(MReadNumber(item.c_str()));
  return values;
}

std::vector<float> MParameter::GetFloatArrayValue() const {
  std::vector<float> values;
  for (double v : GetDoubleArrayValue()) values.push_back(static_cast<float>(v));
  return values;
}

std::vector<int> MParameter::GetIntArrayValue() const {
  std::vector<int> values;
  for (double v : GetDoubleArrayValue()) values.push_back(Truncated(v));
  return values;
}

double MParameter::GetValueAsInt(int* value) const {
  double real = 0;
  const int whole = GetIntValue(&real);
  if (value) *value = whole;
  return real;
}

double MParameter::GetValueAsFloat(float* value) const {
  const double real = GetDoubleValue();
  if (value) *value = static_cast<float>(real);
  return real;
}

// Unlike GetIntArrayValue, the result of a list type has as many entries as were last counted.
// After SetValueInt(5) on a list of three, which does not recount, the text "5" gives 5, 0, 0.
std::vector<int> MParameter::GetValueAsIntList() const {
  std::vector<int> values;
  for (double v : FitToCount(GetDoubleArrayValue(), definition_, listItems_)) values.push_back(Truncated(v));
  return values;
}

std::vector<float> MParameter::GetValueAsFloatList() const {
  std::vector<float> values;
  for (double v : FitToCount(GetDoubleArrayValue(), definition_, listItems_)) values.push_back(static_cast<float>(v));
  return values;
}

// Only list types are counted, so "4,5,6" sets 3 there; for other types listItems_ keeps what it
// had.
void MParameter::RecountItems() {
  int type = definition_->GetValueType();
  if (type >= kMStringList && type <= kMDoubleList)
    listItems_ = value_.empty() ? 0 : static_cast<int>(MSplitFields(value_, ',').size());
}

// Shared end of the value setters. The text and count are in place before the event goes out,
// because immediate callbacks read the new value from within SendEvent. The result is that of
// marking the module dirty, or 1 without a module.
int MParameter::ChangeValue(const std::string& text, bool recount) {
  value_ = text;
  if (recount) RecountItems();
  modified_ = 1;
  SendEvent(new MValueChangedEvent(this));
  return module_ ? module_->SetModuleDirty(1) : 1;
}

int MParameter::SetValue(const char* text) {
  std::string value = text ? text : "";
  // An unchanged text sends no event and leaves the module as it is. This also ends a round of
  // parameters that set each other, once their values settle.
  if (value == value_) return 0;
  return ChangeValue(value, true);
}

int MParameter::SetValueInt(int n) {
  std::string value = std::to_string(n);
  if (IMPSameName(value.c_str(), value_.c_str())) return 0;
  return ChangeValue(value, false);
}

int MParameter::SetValueReal(double x) {
  // The format follows the magnitude: 0.5 uses ten decimals, 1234.5 uses eight, and 250000 goes to
  // the exponent form, as does NaN, for which each comparison fails. The exponent form may be
  // padded with leading blanks, which IsNumericText accepts. There is no test for an equal value
  // here, so each call sends the event.
  const char* format = (x > -1 && x < 1)             ? "%2.10f"
                       : (x >= 1 && x < 1000)        ? "%4.8f"
                       : (x > -1000 && x <= -1)      ? "%5.8f"
                       : (x >= 1000 && x < 100000)   ? "%7.8f"
                       : (x > -100000 && x <= -1000) ? "%8.8f"
                                                     : "%24.16E";
  return ChangeValue(MFormatNumber(format, x), false);
}

// A new choice list counts as a change of the parameter: it sends the same event as a new value,
// so the enabling rules and importers run too. The current value is not checked against the new
// list.
int MParameter::SetValueList(const char* text) {
  std::string list = text ? text : "";
  if (list == validValues_) return 0;
  validValues_ = list;
  modified_ = 1;
  SendEvent(new MValueChangedEvent(this));
  return module_ ? module_->SetModuleDirty(1) : 1;
}

int MParameter::ResetValueList() { return SetValueList(definition_->GetValueList()); }

int MParameter::IsReady() const {
  DebugOver(3, "<MParameter::IsReady>\n");
  // An optional or disabled parameter never holds its module back, whatever its text.
  if (!definition_->IsMandatory() || !enabled_) return 1;
  return HasValue() && IsValueValid(value_.c_str());
}

// Looks at the characters only, not at their order; a comma or a letter other than e and E refuses
// the text, as does an empty one.
int MParameter::IsNumericText(const char* text) {
  if (!text || !*text) return 0;
  for (const char* p = text; *p; ++p)
    if (!std::strchr("0123456789eE +-.", *p)) return 0;
  return 1;
}

// Checks go from cheap to specific: emptiness, then item count and ranges, then the definition's
// own check. An empty text is refused only where the parameter is both mandatory and enabled.
int MParameter::IsValueValid(const char* text) const {
  std::string value = text ? text : "";
  if (value.empty()) return !(definition_->IsMandatory() && enabled_);
  double minimum = MReadNumber(definition_->GetMinimum());
  double maximum = MReadNumber(definition_->GetMaximum());
  // The integer limits as the definition's whole parts, clamped so that
  // limits beyond an int's range do not overflow.
  auto whole = [](double v) {
    // Limits of 0.5 and 9.7 become 0 and 9.
    return v >= 2147483647.0 ? 2147483647.0 : v <= -2147483648.0 ? -2147483648.0 : std::trunc(v);
  };
  auto inIntRange = [&](const std::string& item) {
    // The item is truncated before the comparison, so with limits 1 and 9 an integer list accepts
    // "9.6" as 9.
    double n = std::trunc(MReadNumber(item.c_str()));
    return IsNumericText(item.c_str()) && whole(minimum) <= n && n <= whole(maximum);
  };
  auto inRealRange = [&](const std::string& item) {
    double n = MReadNumber(item.c_str());
    return IsNumericText(item.c_str()) && minimum <= n && n <= maximum;
  };
  int type = definition_->GetValueType();
  if (definition_->GetControlType() == kMTextFieldList) {
    std::vector<std::string> items = MSplitFields(value, ',');
    int n = static_cast<int>(items.size());
    int low = definition_->GetIndexMin(), high = definition_->GetIndexMax();
    // A limit of 0 means no limit on that side: 0 and 3 accept up to three items.
    if ((low != 0 && n < low) || (high != 0 && n > high)) return 0;
    for (const std::string& item : items) {
      if (type == kMIntList && !inIntRange(item)) return 0;
      if ((type == kMFloatList || type == kMDoubleList) && !inRealRange(item)) return 0;
    }
    // Lists end here, so the definition's ParameterCheck is not asked about them, and items of a
    // string list are only counted.
    return 1;
  }
  // Both tests are needed for a single integer: with limits 1 and 9, "9.6" passes the first as 9
  // and is refused by the second.
  if (type == kMInt && !(inIntRange(value) && inRealRange(value))) return 0;
  if ((type == kMFloat || type == kMDouble) && !inRealRange(value)) return 0;
  if (module_ && !definition_->ParameterCheck(module_, value.c_str())) return 0;
  return 1;
}

void MParameter::DependencyCallback(XOMEvent* event) {
  static_cast<MParameter*>(event->GetTarget())->UpdateFromDependantParams();
}

void MParameter::WatchDependantParams() {
  if (!module_) return;
  // Immediate callbacks make the rule run while the other parameter is still inside its own
  // change, so enabling is up to date when its setter returns. Names the module does not have are
  // passed over.
  for (const std::string& name : definition_->GetDependantParamNames())
    if (MParameter* other = module_->GetNamedParameter(name.c_str()))
      other->AddCallback(MValueChangedEvent::Code, DependencyCallback, EvImmediate, this, nullptr);
}

void MParameter::PortDependencyCallback(XOMEvent* event) {
  static_cast<MParameter*>(event->GetTarget())->UpdateFromDependantPorts();
}

// Takes a port that is going away off the list, so that the destructor does not call into it. The
// pointer is only compared, never followed.
void MParameter::PortGoneCallback(XOMEvent* event) {
  auto* parameter = static_cast<MParameter*>(event->GetTarget());
  auto& ports = parameter->watchedPorts_;
  ports.erase(std::remove(ports.begin(), ports.end(), event->GetSource()), ports.end());
}

void MParameter::WatchDependantPorts() {
  if (!module_) return;
  for (const std::string& name : definition_->GetDependantPortNames()) {
    MPort* port = module_->GetNamedPort(name.c_str());
    // Ports already watched are skipped, so the method can be called again for ports added later
    // without doubling callbacks.
    if (!port || std::find(watchedPorts_.begin(), watchedPorts_.end(), port) != watchedPorts_.end()) continue;
    port->AddCallback(MPortConnectedEvent::Code, PortDependencyCallback, EvImmediate, this, nullptr);
    port->AddCallback(MPortDisconnectedEvent::Code, PortDependencyCallback, EvImmediate, this, nullptr);
    port->AddCallback(MPortDestroyEvent::Code, PortGoneCallback, EvImmediate, this, nullptr);
    watchedPorts_.push_back(port);
  }
}

// The conditions are read in step with the names, so each name needs one at the same index. All
// must hold for the parameter to be enabled, and the first that fails ends the loop.
void MParameter::UpdateFromDependantPorts() {
  const std::vector<std::string>& names = definition_->GetDependantPortNames();
  const std::vector<std::string>& conditions = definition_->GetDependantPortValues();
  if (names.empty() || !module_) return;
  bool holds = true;
  for (size_t i = 0; i < names.size() && holds; ++i) {
    MPort* port = module_->GetNamedPort(names[i].c_str());
    bool connected = port && port->IsConnected();
    // "_UnConnected" asks for a port without a pipe, any other text for a connected one. A port
    // the module lacks counts as unconnected.
    bool wanted = !IMPSameName(conditions[i].c_str(), "_UnConnected");
    holds = connected == wanted;
  }
  SetEnabledByRule(holds);
}

// Acts only when the state flips, so a value the user entered survives further events while the
// rule still holds. Re-enabling restores the definition's value, not the one held before
// disabling. SetValue comes first, so its immediate callbacks still see the old enabled state.
void MParameter::SetEnabledByRule(bool holds) {
  if (holds && !enabled_) {
    SetValue(definition_->GetValue());
    enabled_ = 1;
  } else if (!holds && enabled_) {
    SetValue(definition_->GetDependantOffValue());
    enabled_ = 0;
  }
}

// Every named parameter must meet its condition, but a condition may list alternatives between
// colons. "A:_Empty" is met by the value "A" or by an empty one, and not by "B".
void MParameter::UpdateFromDependantParams() {
  const std::vector<std::string>& names = definition_->GetDependantParamNames();
  const std::vector<std::string>& conditions = definition_->GetDependantParamValues();
  if (names.empty() || !module_) return;
  bool holds = true;
  for (size_t i = 0; i < names.size() && holds; ++i) {
    MParameter* other = module_->GetNamedParameter(names[i].c_str());
    // A parameter the module lacks counts as an empty one.
    const char* value = other ? other->GetValue() : "";
    bool present = *value != '\0';
    bool met = false;
    for (const std::string& accepted : MSplitFields(conditions[i], ':')) {
      if (IMPSameName(accepted.c_str(), "_NotEmpty"))
        met = met || present;
      else if (IMPSameName(accepted.c_str(), "_Empty"))
        met = met || !present;
      else
        met = met || IMPSameName(accepted.c_str(), value);
    }
    holds = met;
  }
  SetEnabledByRule(holds);
}

void MParameter::SetExported(int flag) {
  exported_ = flag;
  // With the name cleared, GetExportedName falls back to the parameter's own name.
  if (!flag) exportedName_.clear();
}

void MParameter::SetExportedName(const char* name) { exportedName_ = name ? name : ""; }
const char* MParameter::GetExportedName() const {
  return exportedName_.empty() ? name_.c_str() : exportedName_.c_str();
}
void MParameter::SetImportedName(const char* name) { importedName_ = name ? name : ""; }

// Setting the flag makes no link; that takes ImportFrom. Clearing it also undoes an existing link.
void MParameter::SetImported(int flag) {
  imported_ = flag;
  if (!flag) ImportFrom(nullptr);
}

// The importer is the callback's target and the changed parameter its source. Since the importer's
// SetValue sends an event of its own, a value travels on through a chain of imports.
void MParameter::ImportCallback(XOMEvent* event) {
  auto* importer = static_cast<MParameter*>(event->GetTarget());
  auto* source = static_cast<MParameter*>(event->GetSource());
  if (!importer || !source) return;
  // An output's value exists only after its module ran: the importer is
  // told that it changed, with a blank that marks it as not empty.
  bool isOutput = source->GetDefinition()->GetParameterType() == kMOutputParameter;
  importer->SetValue(isOutput ? " " : source->GetValue());
}

void MParameter::ImportFrom(MParameter* source) {
  // A parameter has one source at a time, so the old link is undone at both ends before the new
  // one is made. Importing again from the same source therefore leaves a single callback and a
  // single list entry.
  if (source_) {
    source_->RemoveCallback(MValueChangedEvent::Code, ImportCallback, EvAny, this, nullptr);
    std::vector<MParameter*>& list = source_->importers_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  source_ = source;
  imported_ = source ? 1 : 0;
  if (!source) return;
  source->AddCallback(MValueChangedEvent::Code, ImportCallback, EvNormal, this, nullptr);
  source->importers_.push_back(this);
}

// Asks whether this parameter could take the other's value; the answer may differ the other way
// round. A number can go into a free text, but a text is refused by a number.
int MParameter::IsImportCompatible(const MParameter* other) const {
  if (!other) return 0;
  int otherType = other->GetDefinition()->GetValueType();
  switch (definition_->GetValueType()) {
    case kMString: {
      int control = definition_->GetControlType();
      switch (control) {
        case kMRadioButton:
        case kMSlider:
        case kMLayerSelector:
        case kMGeoEdit:
        case 12:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
        case kMCheckBox:
          return 0;
        // A choice accepts only another choice whose current value is among its own. With
        // "Red|Green" here, a source at "Green" is accepted and one at "Blue" refused. The answer
        // can thus change with the source's value.
        case kMRadioManager:
        case kMOptionMenu:
        case kMList: {
          int otherControl = other->GetDefinition()->GetControlType();
          if (otherControl != kMRadioManager && otherControl != kMOptionMenu && otherControl != kMList) return 0;
          for (const std::string& valid : MSplitFields(validValues_, '|'))
            if (IMPSameName(valid.c_str(), other->GetValue())) return 1;
          return 0;
        }
        default:
          return 1;
      }
    }
    case kMChar:
      return otherType == kMString || otherType == kMChar;
    case kMInt:
    case kMFloat:
    case kMDouble:
      return otherType == kMInt || otherType == kMFloat || otherType == kMDouble;
    case kMBool:
      return otherType == kMBool;
    // A single string is accepted as well, as a list of one item.
    case kMStringList:
      return otherType == kMString || otherType == kMStringList;
    default:
      return 0;
  }
}

int MParameter::FormatSupportsKind(int format, int code) {
  if (code == 150) return 1;
  // Kinds that only the native raster format keeps.
  if (code == 121 || code == 160 || code == 180 || code == 181) return format == GDB_FORMAT_NATIVE;
  // A number outside the driver table is an error of the table's: here it
  // is a format that stores nothing more.
  const GDBInfo_s* info = IMPWithoutFatal(
      [&] { return IMPTrapCallValue<const GDBInfo_s*>(nullptr, [&] { return GDBGetFormatInfo(format); }); });
  if (!info) return 0;
  // A format keeps a kind when its table entry has a routine for it; where several are named, any
  // one of them is enough.
  switch (code) {
    case 2:
      return info->ByteChanIO || info->IntChanIO || info->RealChanIO;
    case 101:
      return info->BitmapIO != nullptr;
    case 140:
      return info->TextAccess || info->TextRead || info->TextWrite;
    case 170:
      return info->LutIO != nullptr;
    case 171:
      return info->PctIO != nullptr;
    case 172:
      return info->BreakPointLutIO != nullptr;
    case 173:
      return info->BreakPointPctIO != nullptr;
    case 214:
      return info->GcpIO != nullptr;
    case 116:
    case 65652:
    case 131188:
    case 262260:
    case 524404:
      return info->CreateLayer || info->VectorIO || info->CreateShape || info->SetShape;
    default:
      return 0;
  }
}

// Walks the other modules of the model and adds to the caller's list without clearing it; the
// membership test keeps repeated calls from adding a parameter twice. Without a model the list
// stays as it was.
void MParameter::CollectExported(MModule* module, XOMArray& list, bool outputs) const {
  MModel* model = module ? module->GetModel() : nullptr;
  for (int m = 0; model && m < model->GetModuleCount(); ++m) {
    MModule* other = model->GetModuleAt(m, 0);
    if (other == module) continue;
    for (int i = 0; i < other->GetParameterCount(outputs ? 1 : 0); ++i) {
      MParameter* candidate = outputs ? other->GetOutputParameter(i) : other->GetInputParameter(i);
      if (candidate && candidate->IsExported() && !list.IsMember(candidate) && IsImportCompatible(candidate))
        list.Add(candidate);
    }
  }
}

void MParameter::CollectExportedInputs(MModule* module, XOMArray& list) const { CollectExported(module, list, false); }
void MParameter::CollectExportedOutputs(MModule* module, XOMArray& list) const { CollectExported(module, list, true); }

void MParameter::CollectImporters(MModule* module, XOMArray& list) const {
  MModel* model = module ? module->GetModel() : nullptr;
  if (!exported_ || !model) return;
  for (int m = 0; m < model->GetModuleCount(); ++m) {
    MModule* other = model->GetModuleAt(m, 0);
    if (other == module) continue;
    for (int i = 0; i < other->GetParameterCount(0); ++i) {
      MParameter* candidate = other->GetInputParameter(i);
      // Importers are matched by the exported name, and only those with a live link count.
      if (candidate && candidate->GetImportSource() && candidate->GetImportedName() &&
          IMPSameName(candidate->GetImportedName(), GetExportedName()) && !list.IsMember(candidate))
        list.Add(candidate);
    }
  }
}

// Lets a caller find out, before setting the text, which importers would refuse it by their own
// definitions. Without a module or model there are no importers and the list is left alone.
void MParameter::CollectRejectingImporters(const char* text, XOMArray& list) const {
  XOMArray importers;
  CollectImporters(module_, importers);
  for (int i = 0; i < importers.GetCount(); ++i) {
    auto* importer = static_cast<MParameter*>(importers[i]);
    if (!importer->IsValueValid(text) && !list.IsMember(importer)) list.Add(importer);
  }
}

int MParameter::CheckFormatSelection(const char* text) {
  // An empty text, a negative number or one above 1000 selects the native format.
  int format = text && *text ? std::atoi(text) : -1;
  if (format < 0 || format > 1000) format = GDB_FORMAT_NATIVE;
  // The names are thrown away at once; the call is made because it rebuilds formatKinds_, which
  // the loop below turns into codes.
  StringList names = GetFormatKindNames(format);
  DestroyStringList(names);
  std::vector<int> supported;
  for (int row = 0; row < static_cast<int>(formatKinds_.size()); ++row) supported.push_back(GetFormatKindCode(row));
  MPortArea* area = module_ ? module_->GetPortAreaAt(0) : nullptr;
  if (!area) return 1;
  std::vector<MPort*> ports;
  for (int i = 0; i < area->GetPortCount(); ++i) ports.push_back(area->GetPort(i));
  const GDBInfo_s* info = IMPWithoutFatal(
      [&] { return IMPTrapCallValue<const GDBInfo_s*>(nullptr, [&] { return GDBGetFormatInfo(format); }); });
  int result = 1;
  // The ports were listed first: taking one away does not skip the next.
  for (MPort* port : ports) {
    // Unconnected ports stay, whatever their type.
    if (!port->IsConnected()) continue;
    if (std::find(supported.begin(), supported.end(), port->GetType()) != supported.end()) {
      // Clears a mark that an earlier format choice may have left.
      port->SetInvalid(0);
      continue;
    }
    // One refused port is enough for a result of 0, but the loop goes on so that each of them is
    // reported and removed.
    result = 0;
    port->SetInvalid(1);
    const char* kind = "";
    for (const LayerKind& row : kLayerKinds)
      if (row.code == port->GetType()) kind = NLSLookup(row.key);
    IMPError(-1, IMP_WARNING, NLSLookup("@MFormatSelector-war:%s Format does not support Layer Type;%s \n\n"),
             info && info->Description ? info->Description : "", kind);
    MModule* owner = port->GetModule();
    MModel* model = owner->GetModel();
    // The order matters: the pipe goes first, then the port leaves its area, and only then is it
    // deleted, since RemovePort lays out the module and sends events that must not meet a dead
    // port. Pointers to a refused port are no longer usable after this call.
    if (port->GetPipe() && model) model->DeletePipe(port->GetPipe());
    // The pipe the model let go of waits for its deferred deletion; the
    // port leaves it now.
    port->DetachPipe(1);
    owner->RemovePort(port);
    delete port;
  }
  return result;
}

// The names are lookup keys, not display text, and each has its table row at the same position in
// formatKinds_. A format with only bitmaps and the kind every format has yields rows {1, 5}, so
// GetFormatKindCode gives 101 for 0 and 150 for 1.
StringList MParameter::GetFormatKindNames(int format) {
  StringList names = nullptr;
  formatKinds_.clear();
  for (size_t row = 0; row < sizeof kLayerKinds / sizeof kLayerKinds[0]; ++row) {
    if (!FormatSupportsKind(format, kLayerKinds[row].code)) continue;
    names = AddStringToList(names, kLayerKinds[row].key);
    formatKinds_.push_back(static_cast<int>(row));
  }
  return names;
}

int MParameter::GetFormatKindCode(int row) const {
  // Covers rows out of range and calls made before any format was listed.
  if (row < 0 || row >= static_cast<int>(formatKinds_.size())) return -1;
  return kLayerKinds[formatKinds_[row]].code;
}

PTNSubTree* MParameter::Serialize() const {
  DebugOver(0, "<MParameter::Serialize>\n");
  auto* tree = new PTNSubTree("MParameter");
  auto addText = [&](const char* key, const char* value) { tree->AddChild(new PTNString(key, value)); };
  auto addBool = [&](const char* key, int value) { tree->AddChild(new PTNBool(key, value)); };
  auto addInt = [&](const char* key, int value) { tree->AddChild(new PTNInteger(key, value)); };
  addText("Name", definition_->GetName());
  // An output's value is made by running the module, so it is written empty.
  addText("Value", definition_->GetParameterType() == kMOutputParameter ? "" : value_.c_str());
  addBool("IsRequired", required_);
  addBool("IsExported", exported_);
  if (exported_) {
    addText("ExportedName", GetExportedName());
    // The owning module's present id is preferred, since ids can be set anew; the stored one only
    // serves a parameter without a module.
    addInt("ExportedModuleId", module_ ? module_->GetModuleId() : exportedModuleId_);
  }
  if (source_) {
    addText("ImportedName", importedName_.c_str());
    addInt("ImportedModuleId", source_->GetModule() ? source_->GetModule()->GetModuleId() : importedModuleId_);
  }
  // Written from the live link, not from the imported_ flag.
  addBool("IsImported", source_ != nullptr);
  return tree;
}

// Fills the fields directly, without events or marking the module dirty, and fields the tree does
// not mention keep their values. A child counts only when both its key and its leaf type match.
void MParameter::Initialize(const PTNSubTree* tree) {
  DebugOver(0, "<MParameter::Initialize>\n");
  const XOMArray& children = tree->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* node = static_cast<const XOMParseTreeNode*>(children[i]);
    const char* key = node->GetName();
    DebugOver(0, "<MParameter::Initialize:GetName %s>\n", key);
    bool isText = MIsLeaf(node, "PTNString"), isBool = MIsLeaf(node, "PTNBool"), isInt = MIsLeaf(node, "PTNInteger");
    const char* text = isText ? static_cast<const PTNString*>(node)->GetValue() : "";
    int flag = isBool ? static_cast<const PTNBool*>(node)->GetValue() : 0;
    int number = isInt ? static_cast<const PTNInteger*>(node)->GetValue() : 0;
    if (isBool && IMPSameName(key, "IsRequired")) {
      required_ = flag;
    } else if (isBool && IMPSameName(key, "IsExported")) {
      exported_ = flag;
    } else if (isBool && IMPSameName(key, "IsImported")) {
      // Only the flag is read here. The link to the source is not made, but the name and module id
      // needed to find it are kept.
      imported_ = flag;
    } else if (isText && IMPSameName(key, "Value")) {
      value_ = text;
      RecountItems();
    } else if (isText && IMPSameName(key, "ExportedName")) {
      exportedName_ = text;
    } else if (isText && IMPSameName(key, "ImportedName")) {
      importedName_ = text;
    } else if (isInt && IMPSameName(key, "ExportedModuleId")) {
      exportedModuleId_ = number;
    } else if (isInt && IMPSameName(key, "ImportedModuleId")) {
      importedModuleId_ = number;
    } else if ((isText && IMPSameName(key, "Name")) || (isInt && IMPSameName(key, "ParameterId"))) {
      // Found the parameter; nothing to keep.
    } else {
      DebugOver(0, "<MParameter::Initialize - Unknown token in model>\n");
    }
  }
}
