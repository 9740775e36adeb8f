// Reading and writing a parameter definition's library keys, the names of
// its value, control and orientation types, numbers read and formatted in
// the C locale, and the call of its check function.
#include "model/m_staticparam.h"

#include <locale.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/impinfo.h"
#include "base/low/vocabulary.h"
#include "base/xom/parsetree.h"
#include "model/m_keys.h"
#include "model/m_staticmodule.h"

namespace {

// Turns a parameter definition's library keys into typed fields and back, and runs its check
// function. The constructor calls Initialize, which maps type names to codes through the tables
// below, keeps values and limits as text and fills in missing limits; Serialize takes the same
// tables the other way. MReadNumber and MFormatNumber convert numbers with a decimal point
// whatever the user's locale, through the one locale object made here on first use and kept for
// the life of the process. Check functions are found by name during reading, so they must be
// registered before a definition is read.
locale_t CLocale() {
  static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  return cLocale;
}

}  // namespace

// Reading stops at the first character that does not fit: "2.5mm" gives 2.5, and "1,5" gives 1
// since the comma is no decimal sign here. Null, or text without a number, gives 0.0, which a
// caller cannot tell from a real zero.
double MReadNumber(const char* text) { return text ? strtod_l(text, nullptr, CLocale()) : 0.0; }

// The format must take exactly one double. Results longer than 63 characters are cut off, which
// "%e" stays well below but "%f" with a huge value does not.
std::string MFormatNumber(const char* format, double value) {
  // snprintf takes no locale argument, so the calling thread's locale is switched around it. The
  // former one must be put back before returning, or later output of this thread would lose the
  // user's number format.
  locale_t former = uselocale(CLocale());
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  uselocale(former);
  return text;
}

namespace {

struct NamedCode {
  int code;
  const char* name;
};

// Codes 2 and 8 have two names. Both are understood in reading, but ByCode returns the first
// entry, so "Integer" is written back as "Int" and "IntegerList" as "IntList"; the order of such
// pairs matters.
const NamedCode kValueTypes[] = {{0, "String"},    {1, "Char"},       {2, "Int"},         {2, "Integer"},
                                 {3, "Float"},     {4, "Bool"},       {5, "Double"},      {6, "StringList"},
                                 {7, "CharList"},  {8, "IntList"},    {8, "IntegerList"}, {9, "FloatList"},
                                 {10, "BoolList"}, {11, "DoubleList"}};
// The codes have gaps: 12 and 19 to 23 have no name, and ByCode answers null for them.
const NamedCode kControlTypes[] = {
    {0, "TextField"},        {1, "TextBlock"},      {2, "RadioButton"},  {3, "RadioManager"},   {4, "Button"},
    {5, "Slider"},           {6, "OptionMenu"},     {7, "FileSelector"}, {8, "FileSelector_r"}, {9, "FileSelector_w"},
    {10, "FileSelector_aw"}, {11, "LayerSelector"}, {13, "Label"},       {14, "List"},          {15, "ComboBox"},
    {16, "Table"},           {17, "CheckBox"},      {18, "Bound"},       {24, "TextFieldList"}, {25, "GeoEdit"},
    {26, "FormatSelector"}};
const NamedCode kOrientations[] = {{0, "Horizontal"}, {1, "Vertical"}, {2, "Both"}};

template <size_t N>
const NamedCode* ByName(const NamedCode (&table)[N], const char* text) {
  for (const NamedCode& entry : table)
    if (IMPSameName(entry.name, text)) return &entry;
  return nullptr;
}

template <size_t N>
const char* ByCode(const NamedCode (&table)[N], int code) {
  for (const NamedCode& entry : table)
    if (entry.code == code) return entry.name;
  return nullptr;
}

// Splits "name|value|name|value..." into the two lists.
void ReadPairs(const char* text, std::vector<std::string>& names, std::vector<std::string>& values) {
  // "a|1|b|2" gives the names a, b and the values 1, 2. In "a|1|b" the last field has no partner
  // and is dropped, so both lists always grow together. The pairs are appended, so a repeated key
  // adds to the earlier ones.
  std::vector<std::string> fields = MSplitFields(text, '|');
  for (size_t i = 0; i + 1 < fields.size(); i += 2) {
    names.push_back(fields[i]);
    values.push_back(fields[i + 1]);
  }
}

// Indexes both lists by the length of names, relying on ReadPairs to keep them equally long. Empty
// lists give an empty text.
std::string JoinPairs(const std::vector<std::string>& names, const std::vector<std::string>& values) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) text += '|';
    text += names[i] + '|' + values[i];
  }
  return text;
}

}  // namespace

// Without a tree the parameter keeps its initial field values, and the limits are not filled in
// either. The default group name is also what output parameters get, as ReadOutputParameters
// passes a null group.
MStaticParameter::MStaticParameter(MStaticModule* module, const PTNSubTree* tree, const char* group, int expectedType)
    : module_(module), group_(group ? group : "InputParams1"), expectedType_(expectedType) {
  DebugOver(3, "<MStaticParameter::MStaticParameter>");
  if (tree) Initialize(tree);
}

MStaticParameter::~MStaticParameter() { DebugOver(3, "<MStaticParameter::~MStaticParameter>"); }

const char* MStaticParameter::GetClassName() const {
  DebugOver(3, "<MStaticParameter::GetClassName>");
  return "MStaticParameter";
}

// Valid only if the module finds this very object under its name. A second parameter of the same
// name fails, because the look-up returns the first one, and so does a parameter without a module.
int MStaticParameter::Validate() const {
  DebugOver(3, "<MStaticParameter::Validate>");
  return module_ && module_->GetNamedParameter(name_.c_str()) == this;
}

void MStaticParameter::Initialize(const PTNSubTree* tree) {
  const XOMArray& children = tree->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* node = static_cast<const XOMParseTreeNode*>(children[i]);
    const char* key = node->GetName();
    auto text = [&](const char* k) { return IMPSameName(key, k) && MIsLeaf(node, "PTNString"); };
    auto number = [&](const char* k) { return IMPSameName(key, k) && MIsLeaf(node, "PTNInteger"); };
    auto flag = [&](const char* k) { return IMPSameName(key, k) && MIsLeaf(node, "PTNBool"); };
    const char* s = MIsLeaf(node, "PTNString") ? static_cast<const PTNString*>(node)->GetValue() : nullptr;
    if (!s) s = "";
    int n = MIsLeaf(node, "PTNInteger") ? static_cast<const PTNInteger*>(node)->GetValue()
            : MIsLeaf(node, "PTNBool")  ? static_cast<const PTNBool*>(node)->GetValue()
                                        : 0;
    if (text("ValueType")) {
      valueType_ = ConvertStringToDataType(s);
      // Depends on the list types having consecutive codes, 6 to 11 in kValueTypes; a new list
      // type must extend that run.
      list_ = valueType_ >= kMStringList && valueType_ <= kMDoubleList;
    } else if (text("ParameterType")) {
      parameterType_ = ConvertStringToParameterType(s);
      // A contradiction with the list the parameter stands in is only logged; the type given in
      // the file is kept.
      if (parameterType_ != expectedType_)
        DebugOver(0, "<MStaticParameter::Initialize - A parameter in %s was given the wrong ParameterType>",
                  module_ ? module_->GetShortName() : "");
    } else if (text("ControlType")) {
      controlType_ = ConvertStringToControlType(s);
    } else if (text("Orientation")) {
      orientation_ = ConvertStringToOrientation(s);
    } else if (text("DependantParam")) {
      ReadPairs(s, depParamNames_, depParamValues_);
    } else if (text("DependantPort")) {
      ReadPairs(s, depPortNames_, depPortValues_);
    } else if (text("Name")) {
      name_ = s;
    } else if (text("Value")) {
      value_ = s;
    } else if (text("DependantOffValue")) {
      offValue_ = s;
    } else if (text("InSensitiveValue")) {
      insensitiveValue_ = s;
    } else if (text("ValueList")) {
      valueList_ = s;
    } else if (text("Label")) {
      label_ = s;
    } else if (text("HintText")) {
      hint_ = s;
    } else if (text("LabelList")) {
      labelList_ = s;
    } else if (text("Maximum")) {
      maximum_ = s;
    } else if (text("Minimum")) {
      minimum_ = s;
    } else if (number("IndexMin")) {
      indexMin_ = n;
    } else if (number("IndexMax")) {
      indexMax_ = n;
    } else if (text("Increment")) {
      increment_ = s;
    } else if (flag("IsMandatory")) {
      mandatory_ = n;
    } else if (flag("IsRequired")) {
      required_ = n;
    } else if (flag("IsLocal")) {
      local_ = n;
    } else if (flag("IsHidden") || flag("IsDummy")) {
      hidden_ = n;
    } else if (flag("IsLibrarianOnly")) {
      // Shown only in the applications that host the engine besides the
      // modeller itself.
      hidden_ = IMPSameName(IMPGetInfo()->taskName, "modeller");
    } else if (text("ParameterCheckPF")) {
      // If the name is not found, check_ stays null and ParameterCheck then accepts every value.
      check_ = FindProcessFunction(s, "");
      if (!check_) DebugOver(0, "<MStaticModule %s's ParameterCheckPF %s not found>", name_.c_str(), s);
    } else {
      DebugOver(0, "<MStaticParameter::Initialize - Unknown token (%s,%s) in modules.dat>", key, node->GetClassName());
    }
  }
  // Done after the loop because the limits depend on the value type, and the keys may come in any
  // order. "%E" turns DBL_MAX into "1.797693E+308", rounded down, so it reads back as a finite
  // number. Types other than float and double, lists included, get the 32-bit integer limits.
  if (maximum_.empty())
    maximum_ = valueType_ == kMFloat    ? MFormatNumber("%e", FLT_MAX)
               : valueType_ == kMDouble ? MFormatNumber("%E", DBL_MAX)
                                        : "2147483647";
  if (minimum_.empty())
    minimum_ = valueType_ == kMFloat    ? MFormatNumber("%e", -FLT_MAX)
               : valueType_ == kMDouble ? MFormatNumber("%E", -DBL_MAX)
                                        : "-2147483648";
  if (increment_.empty()) increment_ = "1.0";
}

// The caller owns the returned tree. Limits and increment that Initialize filled in are written
// like given ones, so they are explicit when the definition is read again.
PTNSubTree* MStaticParameter::Serialize() const {
  DebugOver(3, "<MStaticParameter::Serialize>");
  auto* tree = new PTNSubTree("MStaticParameter");
  // The Convert functions return heap copies, which are freed here once the node has been made.
  auto addText = [&](const char* key, char* owned) {
    tree->AddChild(new PTNString(key, owned ? owned : ""));
    std::free(owned);
  };
  auto add = [&](const char* key, const std::string& value) { tree->AddChild(new PTNString(key, value.c_str())); };
  auto addInt = [&](const char* key, int value) { tree->AddChild(new PTNInteger(key, value)); };
  auto addBool = [&](const char* key, int value) { tree->AddChild(new PTNBool(key, value)); };
  addText("ParameterType", ConvertParameterTypeToString(parameterType_));
  addText("ControlType", ConvertControlTypeToString(controlType_));
  addText("ValueType", ConvertValueTypeToString(valueType_));
  addText("Orientation", ConvertOrientationTypeToString(orientation_));
  add("Name", name_);
  add("Label", label_);
  add("HintText", hint_);
  add("LabelList", labelList_);
  add("Value", value_);
  add("ValueList", valueList_);
  const char* check = check_ ? GetProcessFunctionName(check_) : nullptr;
  add("ParameterCheckPF", check ? check : "");
  add("DependantParam", JoinPairs(depParamNames_, depParamValues_));
  add("DependantPort", JoinPairs(depPortNames_, depPortValues_));
  add("Minimum", minimum_);
  add("Maximum", maximum_);
  addInt("IndexMin", indexMin_);
  addInt("IndexMax", indexMax_);
  add("Increment", increment_);
  addBool("IsMandatory", mandatory_);
  addBool("IsRequired", required_);
  addBool("IsLocal", local_);
  addBool("IsHidden", hidden_);
  return tree;
}

// A parameter without a check function accepts anything. Despite the wording of the message, a
// failed check is returned as 0, and the caller decides what to do. The check function gets the
// caller's own text with const cast away, so it must not write to it.
int MStaticParameter::ParameterCheck(MModule* module, const char* value) const {
  if (!check_) return 1;
  const char* function = GetProcessFunctionName(check_);
  DebugOver(2, "<MStaticParameter[%s]::ParameterCheck() -> %s>", name_.c_str(), function ? function : "");
  if (PFTExecute(check_, module, const_cast<char*>(value))) return 1;
  DebugOver(2, "<MStaticParameter[%s]::ParameterCheck() failed - ignored>", name_.c_str());
  return 0;
}

char* MStaticParameter::ConvertParameterTypeToString(int type) {
  DebugOver(3, "<MStaticParameter::ConvertParameterTypeToString>");
  return IMPCopyText(type == kMOutputParameter ? "OutputParameterType" : "InputParameterType");
}

// Anything except "InputParameterType" counts as output, without a message. A misspelt type on an
// input parameter thus shows up only as the mismatch logged by Initialize.
int MStaticParameter::ConvertStringToParameterType(const char* text) {
  DebugOver(3, "<MStaticParameter::ConvertStringToParameterType>");
  return IMPSameName(text, "InputParameterType") ? kMInputParameter : kMOutputParameter;
}

// The caller frees the result, as with the other conversions to text. A code without a name, such
// as 12, is logged and written as "TextField", so it reads back as code 0.
char* MStaticParameter::ConvertControlTypeToString(int type) {
  DebugOver(3, "<MStaticParameter::ConvertControlTypeToString>");
  const char* name = ByCode(kControlTypes, type);
  if (!name) DebugOver(0, "<******* MStaticParameter::Unknown Token in ConvertControlTypeToString ******>");
  return IMPCopyText(name ? name : "TextField");
}

int MStaticParameter::ConvertStringToControlType(const char* text) {
  DebugOver(3, "<MStaticParameter::ConvertStringToControlType>");
  if (const NamedCode* entry = ByName(kControlTypes, text)) return entry->code;
  DebugOver(0, "<******** MStaticParameter::%s:Unknown Token in  ConvertStringToControlType *******>",
            text ? text : "");
  return kMTextField;
}

char* MStaticParameter::ConvertValueTypeToString(int type) {
  DebugOver(3, "<MStaticParameter::ConvertValueTypeToString>");
  // The list types are written by their reading names, so that a written
  // definition reads back as the same type.
  const char* name = ByCode(kValueTypes, type);
  return IMPCopyText(name ? name : "String");
}

// An unknown name falls back to a string type. Misspelling "Float" therefore also changes the
// limits that Initialize fills in, from the float range to the integer range.
int MStaticParameter::ConvertStringToDataType(const char* text) {
  DebugOver(3, "<MStaticParameter::ConvertStringToDataType>");
  if (const NamedCode* entry = ByName(kValueTypes, text)) return entry->code;
  DebugOver(0, "<******** MStaticParameter::%s: Unknown Token in ConvertStringToDataType *****>", text ? text : "");
  return kMString;
}

char* MStaticParameter::ConvertOrientationTypeToString(int type) {
  DebugOver(3, "<MStaticParameter::ConvertOrientationTypeToString>");
  const char* name = ByCode(kOrientations, type);
  if (!name) DebugOver(0, "<******* MStaticParameter::Unknown Token in ConvertValueTypeToString ******>");
  return IMPCopyText(name ? name : "Horizontal");
}

// Unknown text is logged and gives 0, the code of "Horizontal", which is also what
// ConvertOrientationTypeToString writes for an unknown code.
int MStaticParameter::ConvertStringToOrientation(const char* text) {
  DebugOver(3, "<MStaticParameter::ConvertStringToOrientation>");
  if (const NamedCode* entry = ByName(kOrientations, text)) return entry->code;
  DebugOver(0, "<******** MStaticParameter::Unknown Token in ConvertToDataType *****>");
  return 0;
}
