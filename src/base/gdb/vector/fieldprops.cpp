// Loading a layer's field properties from its metadata, and the getter and setter of each property, which write
// the entry where the file allows and keep the definition's copy; also the system-field tests.
#include "base/gdb/vector/fieldprops.h"

#include <strings.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/conunits.h"
#include "base/proj/projinfo.h"

namespace {

// These default texts are what GDBSetFieldNoDataValue compares its input with, as text and not as
// numbers. For an Integer field "-2147483648" is taken as the default, while "-2147483648.0"
// parses to the same value but is written as an entry.
const char kFloatNoData[] = "-3.402823466e+38";
// The last digit is 8 here and 7 in GDBGetQuickFieldNoDataDouble; both round to the same double,
// -DBL_MAX.
const char kDoubleNoData[] = "-1.7976931348623158e+308";
const char kIntegerNoData[] = "-2147483648";

// Holds the result of GDBGenFieldFormat, so a caller that keeps a format must copy it before the
// next call, as GDBInitializeFieldFormats does through ReplaceText.
char gFormat[64];

GDBDefn* DefnOf(GDBLayer_t* layer, int index) { return GDBGetFieldDefn(layer, index); }

bool IsTrue(const char* text) { return text && strcasecmp(text, "TRUE") == 0; }

// The slot owns its text and must hold null or malloc'ed memory. The old text is freed before the
// new one is copied, so the argument must not point into the slot's current text.
void ReplaceText(char** slot, const char* text) {
  std::free(*slot);
  *slot = _HString(text ? text : "");
}

// A double narrowed to float, without leaving the float range by a cast:
// values beyond it become the infinity of their sign.
float NarrowToFloat(double value) {
  // The default Float no-data value, -3.402823466e+38, lies just inside the range and rounds to
  // -FLT_MAX. The Double default lies far outside and becomes minus infinity. NaN fails both
  // comparisons and stays NaN through the cast.
  if (value < -FLT_MAX) return -INFINITY;
  if (value > FLT_MAX) return INFINITY;
  return static_cast<float>(value);
}

// The test for a non-negative index keeps the shape id, -1, from matching a special field whose
// stored index is -1.
bool IsLinearMeasure(const GDBLayer_t* layer, int index) {
  return index >= 0 && (index == layer->nLengthField || index == layer->nPerimeterField);
}

// The factor of a unit name for the layer's Length, Perimeter or Area
// field; *known false for other fields.
double MeasureFactor(GDBLayer_t* layer, int index, const char* unitName, bool* known) {
  *known = true;
  // The projection is read only inside the two branches that need it, so other fields cost no
  // lookup.
  ProjInfo_t projection = {};
  if (IsLinearMeasure(layer, index)) {
    GDBGetProjectionInfo(layer, &projection);
    return CONGetLinearConversionFactor(projection.geosys, unitName);
  }
  // An area scales with the square of the length unit, hence a conversion function of its own.
  if (index >= 0 && index == layer->nAreaField) {
    GDBGetProjectionInfo(layer, &projection);
    return CONGetAreaConversionFactor(projection.geosys, unitName);
  }
  *known = false;
  // A neutral value; both callers leave the field's factor alone when *known is false.
  return 1.0;
}

// Sets the last character of the format by the scientific setting;
// answers whether it changed.
bool ApplyScientific(char* format, const char* setting, bool offKeeps) {
  // The length test guards format[n - 1] below. A null or empty setting means none was made, and
  // the format keeps its ending.
  size_t n = format ? std::strlen(format) : 0;
  if (!n || !setting || !*setting) return false;
  // Swapping just the conversion letter keeps width and decimals: "%15.4f" becomes "%15.4e" for On
  // and "%15.4g" for Auto.
  char& last = format[n - 1];
  if (strcasecmp(setting, "Auto") == 0) {
    // An upper-case letter already gives the wanted notation, so it is kept.
    if (last == 'g' || last == 'G') return false;
    last = 'g';
  } else if (strcasecmp(setting, "On") == 0) {
    if (last == 'e' || last == 'E') return false;
    last = 'e';
  } else if (strcasecmp(setting, "Off") == 0) {
    // offKeeps is set for Integer fields by GDBSetFieldScientificFormat, so that "%8d" does not
    // turn into "%8f".
    if (offKeeps || last == 'f') return false;
    last = 'f';
  } else {
    return false;
  }
  return true;
}

// Sets a flag in the definition and in the metadata. A null member is for a flag without a copy in
// the definition, such as Unique_Values, where just the entry is written.
void SetFlag(GDBLayer_t* layer, int index, const char* property, int on, int32_t GDBDefn::*member) {
  GDBDefn* defn = DefnOf(layer, index);
  if (!defn) return;
  // Loading has to come before the assignment; a first load afterwards would overwrite the new
  // flag with what the file holds.
  _GDBLoadFieldProperties(layer);
  if (member) defn->*member = on ? 1 : 0;
  _GDBSetFieldMetadata(layer, index, property, on ? "TRUE" : nullptr);
}

}  // namespace

// Fills the definitions' conversion factor, flags and scientific setting from the layer's entries.
// Functions here that read or set one of these call it first, and repeated calls return at once on
// the layer's flag.
void _GDBLoadFieldProperties(GDBLayer_t* layer) {
  if (!layer || (layer->nFlags & GDB_LAYER_PROPS_LOADED)) return;
  // The flag is set before any work, so a property function reached during the load returns here
  // instead of recursing. It also stays set when the file is not valid, and the definitions then
  // keep the values they have.
  layer->nFlags |= GDB_LAYER_PROPS_LOADED;
  if (!layer->fp || !fpValidate(layer->fp)) return;
  // The whole entry list is read once and searched for every field, rather than read again for
  // each property.
  HeapList entries(GDBMetaDataIO(layer->fp, 0, 116, layer->nSegment, nullptr));
  for (int i = 0; i < layer->nFields; ++i) {
    GDBDefn* defn = &layer->pasFieldDefn[i];
    const char* name = defn->pszName ? defn->pszName : "";
    // Builds the key from field name and property, so a field AREA looks up "Field_AREA_Hidden".
    // The result is null when there is no such entry.
    auto entry = [&](const char* property) {
      return FetchAuxEntry(entries.get(), MkName("Field_%s_%s", name, property));
    };
    const char* unitName = entry("ConversionName");
    // An explicit factor wins over one derived from the unit name. With neither, or with a unit
    // name on a field that is no length, perimeter or area, the factor already in the definition
    // stays.
    if (const char* value = entry("ConversionValue")) {
      defn->dfConversionFactor = std::atof(value);
    } else if (unitName) {
      bool known = false;
      double factor = MeasureFactor(layer, i, unitName, &known);
      if (known) defn->dfConversionFactor = factor;
    }
    const char* hidden = entry("Hidden");
    // An entry decides by itself, so any text but TRUE shows even a system field; without one the
    // system-field rule applies.
    defn->bHidden = hidden ? IsTrue(hidden) : GDBIsHiddenSysField(layer, i);
    defn->bReadOnly = IsTrue(entry("Read_Only"));
    const char* scientific = entry("Scientific");
    // A missing entry is kept as empty text, which ApplyScientific takes as no setting.
    ReplaceText(&defn->pszScientific, scientific);
  }
}

// ---- formats ----

int GDBGetFieldWidth(const GDBLayer_t* layer, int index, int* decimals, int* rightJustified) {
  // These values hold for types without a case below and for an index without a definition.
  int width = 24, places = 0, right = 1;
  if (index == -1) {
    width = 8;
  } else if (const GDBDefn* defn = GDBGetFieldDefn(layer, index)) {
    switch (defn->nType) {
      case GDB_FIELD_FLOAT:
        width = 15, places = 4;
        break;
      case GDB_FIELD_DOUBLE:
        width = 20, places = 8;
        break;
      case GDB_FIELD_INTEGER:
        width = 8;
        break;
      default:
        break;
    }
    // What the format spells out replaces the defaults of the type. Parts it leaves out keep them:
    // "%lf" on a Double field still answers width 20 and 8 decimals.
    if (const char* percent = defn->pszFormat ? std::strchr(defn->pszFormat, '%') : nullptr) {
      right = percent[1] != '-';
      // atoi takes the '-' of a left-justified format as a sign, so "%-24s" gives -24 and the
      // absolute value 24. Zero means that no width was given.
      int given = std::atoi(percent + 1);
      if (given != 0) width = std::abs(given);
      if (const char* dot = std::strchr(percent, '.')) places = std::atoi(dot + 1);
    }
  }
  // Either output may be null when the caller needs just the width.
  if (decimals) *decimals = places;
  if (rightJustified) *rightJustified = right;
  return width;
}

const char* GDBGenFieldFormat(int type, int width, int decimals, int rightJustified) {
  // The doubled percent signs below leave one in the result: width 12, 3 decimals and no right
  // justification give "%-12.3f".
  const char* sign = rightJustified ? "" : "-";
  switch (type) {
    case GDB_FIELD_FLOAT:
    case GDB_FIELD_DOUBLE:
      // Only -1 asks for a format without width here; the integer case below drops the width for
      // anything under 1.
      if (width == -1)
        std::snprintf(gFormat, sizeof gFormat, "%%lf");
      else
        std::snprintf(gFormat, sizeof gFormat, "%%%s%d.%df", sign, width, decimals);
      break;
    case GDB_FIELD_STRING:
      if (width == -1)
        std::snprintf(gFormat, sizeof gFormat, "%%s");
      else
        std::snprintf(gFormat, sizeof gFormat, "%%%s%ds", sign, width);
      break;
    case GDB_FIELD_INTEGER:
    case GDB_FIELD_COUNTED_INT:
      if (width < 1)
        std::snprintf(gFormat, sizeof gFormat, "%%d");
      else
        std::snprintf(gFormat, sizeof gFormat, "%%%s%dd", sign, width);
      break;
    default:
      // Other types have no printable format and get an empty one.
      gFormat[0] = '\0';
      break;
  }
  return gFormat;
}

// More than a getter: it rewrites the definition's format in place to follow the scientific
// setting. The pointer returned belongs to the definition and is good until the format is next
// replaced.
const char* GDBGetFieldFormat(GDBLayer_t* layer, int index) {
  if (index == -1) return "%d";
  GDBDefn* defn = DefnOf(layer, index);
  if (!defn) return nullptr;
  _GDBLoadFieldProperties(layer);
  // Strings and lists are left out because the change overwrites the last character, which in
  // "%24s" is the conversion itself.
  if (defn->nType != GDB_FIELD_STRING && defn->nType != GDB_FIELD_COUNTED_INT)
    ApplyScientific(defn->pszFormat, defn->pszScientific, false);
  return defn->pszFormat;
}

// Changes the definition alone; no metadata entry is written for the format here.
void GDBSetFieldFormat(GDBLayer_t* layer, int index, const char* format) {
  if (GDBDefn* defn = DefnOf(layer, index)) ReplaceText(&defn->pszFormat, format);
}

// The loader builds its metadata keys from this name, so properties loaded after a rename are
// looked up under the new one.
void GDBSetFieldName(GDBLayer_t* layer, int index, const char* name) {
  if (GDBDefn* defn = DefnOf(layer, index)) ReplaceText(&defn->pszName, name);
}

void GDBSetFieldDesc(GDBLayer_t* layer, int index, const char* description) {
  if (GDBDefn* defn = DefnOf(layer, index)) ReplaceText(&defn->pszDescription, description);
}

const char* GDBGetFieldDesc(const GDBLayer_t* layer, int index) {
  if (index == -1) return "<Shape Id>";
  const GDBDefn* defn = GDBGetFieldDefn(layer, index);
  if (!defn) return nullptr;
  return defn->pszDescription ? defn->pszDescription : "";
}

void GDBSetDefault(GDBLayer_t* layer, int index, const GDBField* value) {
  GDBDefn* defn = DefnOf(layer, index);
  if (!defn || !value) return;
  // The copy is taken before the old default is freed, since value may point at that very default.
  GDBField copy = GDBFieldCopy(defn->nType, value);
  GDBFieldFree(defn->nType, &defn->uDefault);
  defn->uDefault = copy;
}

int GDBInitializeFieldFormats(GDBLayer_t* layer) {
  if (!layer) return 0;
  for (int i = 0; i < layer->nFields; ++i) {
    int decimals = 0, right = 1;
    // Width, decimals and justification are read back from the present format, so a custom layout
    // survives while its ending returns to the plain one of the type. A Float's "%12.3e" becomes
    // "%12.3f" until GDBGetFieldFormat applies the scientific setting again.
    int width = GDBGetFieldWidth(layer, i, &decimals, &right);
    GDBDefn* defn = &layer->pasFieldDefn[i];
    ReplaceText(&defn->pszFormat, GDBGenFieldFormat(defn->nType, width, decimals, right));
  }
  return layer->nFields;
}

void GDBSetFieldScientificFormat(GDBLayer_t* layer, int index, const char* setting) {
  GDBDefn* defn = DefnOf(layer, index);
  if (!defn) return;
  int type = defn->nType;
  if (type != GDB_FIELD_FLOAT && type != GDB_FIELD_DOUBLE && type != GDB_FIELD_INTEGER) return;
  _GDBLoadFieldProperties(layer);
  bool integer = type == GDB_FIELD_INTEGER;
  // Null, empty and "Off" count alike for an Integer, whose plain format ends in d. For Float and
  // Double "Off" is stored as a setting, while null or empty leaves the format's last letter as it
  // is.
  bool off = !setting || !*setting || strcasecmp(setting, "Off") == 0;
  _GDBSetFieldMetadata(layer, index, "Scientific", integer && off ? nullptr : setting);
  // The definition follows what was asked even where the file keeps no entry.
  ReplaceText(&defn->pszScientific, integer && off ? nullptr : setting);
  // Called for its effect, not its result: it brings the stored format in line with the setting
  // just saved.
  GDBGetFieldFormat(layer, index);
  ApplyScientific(defn->pszFormat, setting, integer);
}

const char* GDBGetFieldScientificFormat(GDBLayer_t* layer, int index) {
  GDBDefn* defn = DefnOf(layer, index);
  if (!defn) return nullptr;
  _GDBLoadFieldProperties(layer);
  return defn->pszScientific;
}

// ---- no-data values ----

void GDBSetFieldNoDataValue(GDBLayer_t* layer, int index, const char* text) {
  GDBDefn* defn = DefnOf(layer, index);
  if (!defn) return;
  _GDBLoadFieldProperties(layer);
  // Stays null for types that are not numeric, and so also tells the two kinds apart below.
  const char* fallback = nullptr;
  switch (defn->nType) {
    case GDB_FIELD_FLOAT:
      fallback = kFloatNoData;
      break;
    case GDB_FIELD_DOUBLE:
      fallback = kDoubleNoData;
      break;
    case GDB_FIELD_INTEGER:
      fallback = kIntegerNoData;
      break;
    default:
      break;
  }
  // From here entry is what the file gets and text is what the value is parsed from. They part
  // when the default is chosen: the value is still set, but the entry is removed.
  const char* entry = text;
  if (fallback) {
    if (!text || strcasecmp(text, fallback) == 0) {
      text = fallback;
      entry = nullptr;
    }
    // Float fields keep their no-data value as a double too and narrow it on use. Text that holds
    // no number parses to 0.
    if (defn->nType == GDB_FIELD_INTEGER)
      defn->uNoData.i = static_cast<int32_t>(std::strtol(text, nullptr, 10));
    else
      defn->uNoData.d = std::strtod(text, nullptr);
  } else if (defn->nType == GDB_FIELD_STRING) {
    // Null text leaves an empty string as the no-data value.
    ReplaceText(&defn->uNoData.s, text);
  } else if (defn->nType == GDB_FIELD_COUNTED_INT && text && std::strcmp(text, "0") == 0) {
    // "0" is the default of a list field, as in GDBGetQuickFieldNoDataCountInteger, and needs no
    // entry.
    entry = nullptr;
  }
  _GDBSetFieldMetadata(layer, index, "NoData_Value", entry);
}

const char* GDBGetFieldNoDataValue(GDBLayer_t* layer, int index) {
  GDBDefn* defn = DefnOf(layer, index);
  if (!defn) return nullptr;
  _GDBLoadFieldProperties(layer);
  switch (defn->nType) {
    case GDB_FIELD_FLOAT:
    case GDB_FIELD_DOUBLE:
      // Six decimals are printed, so a no-data value of 0.0000001 reads back as "0.000000".
      return MkName("%f", defn->uNoData.d);
    case GDB_FIELD_INTEGER:
    case GDB_FIELD_COUNTED_INT:
      return MkName("%d", defn->uNoData.i);
    case GDB_FIELD_STRING:
      // This is the definition's own string, which the next GDBSetFieldNoDataValue on the field
      // frees.
      return defn->uNoData.s;
    default:
      return nullptr;
  }
}

const char* GDBGetFieldNoDataValueRaw(GDBLayer_t* layer, int index) {
  return GDBGetFieldMetadata(layer, index, "NoData_Value");
}

// The quick readers skip loading the properties, and the numeric ones do not check the type
// either. The caller must pick the reader that matches the field's type; without a definition each
// answers a default.
int32_t GDBGetQuickFieldNoDataInteger(GDBLayer_t* layer, int index) {
  const GDBDefn* defn = DefnOf(layer, index);
  return defn ? defn->uNoData.i : INT32_MIN;
}

int32_t GDBGetQuickFieldNoDataCountInteger(GDBLayer_t* layer, int index) {
  const GDBDefn* defn = DefnOf(layer, index);
  return defn ? defn->uNoData.i : 0;
}

double GDBGetQuickFieldNoDataDouble(GDBLayer_t* layer, int index) {
  const GDBDefn* defn = DefnOf(layer, index);
  return defn ? defn->uNoData.d : -1.7976931348623157e308;
}

float GDBGetQuickFieldNoDataFloat(GDBLayer_t* layer, int index) {
  const GDBDefn* defn = DefnOf(layer, index);
  // The fallback is -FLT_MAX, the same float that the default no-data text narrows to.
  return defn ? NarrowToFloat(defn->uNoData.d) : -3.4028234663852886e38f;
}

const char* GDBGetQuickFieldNoDataString(GDBLayer_t* layer, int index) {
  const GDBDefn* defn = DefnOf(layer, index);
  // The type is checked before s is read, as it is a pointer only for String fields. An empty
  // no-data text is returned as it is, not replaced by "NoData".
  return defn && defn->nType == GDB_FIELD_STRING && defn->uNoData.s ? defn->uNoData.s : "NoData";
}

int GDBIsNoData(GDBLayer_t* layer, const GDBField* value, int index) {
  const GDBDefn* defn = DefnOf(layer, index);
  if (!defn || !value) return 0;
  _GDBLoadFieldProperties(layer);
  switch (defn->nType) {
    case GDB_FIELD_FLOAT:
      // Comparing with the unnarrowed double would miss: a no-data value of 0.1 differs from the
      // 0.1f that a record holds. GDBSetFieldAsNoData narrows in the same way, so what it stores
      // is found here.
      return value->f == NarrowToFloat(defn->uNoData.d);
    case GDB_FIELD_DOUBLE:
      // NaN never matches, since it is unequal even to itself.
      return value->d == defn->uNoData.d;
    case GDB_FIELD_STRING:
      // A null string is not no-data here, although GDBGetValueString shows it as "NoData".
      return value->s && defn->uNoData.s && strcasecmp(value->s, defn->uNoData.s) == 0;
    case GDB_FIELD_INTEGER:
      return value->i == defn->uNoData.i;
    default:
      return 0;
  }
}

void GDBSetFieldAsNoData(GDBLayer_t* layer, GDBField* record, int index) {
  const GDBDefn* defn = DefnOf(layer, index);
  if (!defn || !record) return;
  _GDBLoadFieldProperties(layer);
  // The record is indexed by field number, so it must have an entry for every field up to this
  // one.
  GDBField& value = record[index];
  switch (defn->nType) {
    case GDB_FIELD_FLOAT:
      value.f = NarrowToFloat(defn->uNoData.d);
      break;
    case GDB_FIELD_DOUBLE:
      value.d = defn->uNoData.d;
      break;
    case GDB_FIELD_STRING:
      // The record owns its string, which must be null or malloc'ed; it is replaced by a copy, so
      // the definition keeps its own.
      std::free(value.s);
      value.s = _HString(defn->uNoData.s ? defn->uNoData.s : "");
      break;
    case GDB_FIELD_INTEGER:
      value.i = defn->uNoData.i;
      break;
    // List fields have no no-data form and keep their value.
    default:
      break;
  }
}

// ---- flags and texts ----

void GDBSetFieldReadOnly(GDBLayer_t* layer, int index, int readOnly) {
  SetFlag(layer, index, "Read_Only", readOnly, &GDBDefn::bReadOnly);
}

int GDBIsFieldReadOnly(GDBLayer_t* layer, int index) {
  const GDBDefn* defn = DefnOf(layer, index);
  if (!defn) return 0;
  _GDBLoadFieldProperties(layer);
  return defn->bReadOnly;
}

void GDBSetFieldHidden(GDBLayer_t* layer, int index, int hidden) {
  SetFlag(layer, index, "Hidden", hidden, &GDBDefn::bHidden);
}

int GDBIsFieldHidden(GDBLayer_t* layer, int index) {
  const GDBDefn* defn = DefnOf(layer, index);
  if (!defn) return 0;
  _GDBLoadFieldProperties(layer);
  return defn->bHidden;
}

void GDBSetFieldUniqueValues(GDBLayer_t* layer, int index, int unique) {
  // There is no copy in the definition, so GDBHasFieldUniqueValues asks the metadata on every
  // call.
  SetFlag(layer, index, "Unique_Values", unique, nullptr);
}

int GDBHasFieldUniqueValues(GDBLayer_t* layer, int index) {
  return IsTrue(GDBGetFieldMetadata(layer, index, "Unique_Values")) ? 1 : 0;
}

// This text is separate from the '-' in the field's format: setting it does not change what
// GDBGetFieldWidth reports.
void GDBSetFieldJustification(GDBLayer_t* layer, int index, const char* justification) {
  _GDBSetFieldMetadata(layer, index, "Justification", justification);
}

const char* GDBGetFieldJustification(GDBLayer_t* layer, int index) {
  if (!DefnOf(layer, index)) return nullptr;
  if (const char* entry = GDBGetFieldMetadata(layer, index, "Justification")) return entry;
  // "RIght" is the text the attribute editors have always stored and compare.
  return GDBGetFieldType(layer, index) == GDB_FIELD_STRING ? "Left" : "RIght";
}

void GDBSetFieldAlias(GDBLayer_t* layer, int index, const char* alias) {
  _GDBSetFieldMetadata(layer, index, "Alias", alias);
}

const char* GDBGetFieldAlias(GDBLayer_t* layer, int index) { return GDBGetFieldMetadata(layer, index, "Alias"); }

void GDBSetFieldValidationRule(GDBLayer_t* layer, int index, const char* rule) {
  _GDBSetFieldMetadata(layer, index, "Validation_Rule", rule);
}

const char* GDBGetFieldValidationRule(GDBLayer_t* layer, int index) {
  return GDBGetFieldMetadata(layer, index, "Validation_Rule");
}

void GDBSetFieldAngularUnits(GDBLayer_t* layer, int index, const char* units) {
  _GDBSetFieldMetadata(layer, index, "AngularUnits", units);
}

const char* GDBGetFieldAngularUnits(GDBLayer_t* layer, int index) {
  if (!DefnOf(layer, index)) return nullptr;
  if (const char* entry = GDBGetFieldMetadata(layer, index, "AngularUnits")) return entry;
  // The order must follow the layer's angle unit numbers, which index this table: 0 is Radians and
  // 3 is Mils.
  static const char* const kNames[] = {"Radians", "Degrees", "Grads", "Mils"};
  if (GDBLayer2fp(layer) && fpValidate(layer->fp) && fp2type(layer->fp) == GDB_FORMAT_NATIVE &&
      index == layer->nAngleField) {
    int unit = GDBGetAngleUnit(layer);
    // A unit outside the table falls through to null instead of reading past its end.
    if (unit >= 0 && unit <= 3) return kNames[unit];
  }
  return nullptr;
}

// ---- units ----

void GDBSetFieldConversionName(GDBLayer_t* layer, int index, const char* unitName) {
  GDBDefn* defn = DefnOf(layer, index);
  if (!defn) return;
  // The cache is flushed before the factor changes, so what it holds is dealt with under the old
  // one.
  GDBFlushCache(layer);
  // Without this a first load later on would replace the factor set below by the one from the
  // file.
  _GDBLoadFieldProperties(layer);
  _GDBSetFieldMetadata(layer, index, "ConversionName", unitName);
  if (!unitName) {
    defn->dfConversionFactor = 1.0;
    return;
  }
  bool known = false;
  double factor = MeasureFactor(layer, index, unitName, &known);
  // For a field that is no length, perimeter or area the name is a label and the factor stays. A
  // stored ConversionValue also takes precedence over the name at the next load.
  if (known) defn->dfConversionFactor = factor;
}

const char* GDBGetFieldConversionName(GDBLayer_t* layer, int index) {
  return GDBGetFieldMetadata(layer, index, "ConversionName");
}

void GDBSetFieldConversionValue(GDBLayer_t* layer, int index, const char* value) {
  GDBDefn* defn = DefnOf(layer, index);
  if (!defn) return;
  GDBFlushCache(layer);
  _GDBLoadFieldProperties(layer);
  // Text that does not start with a number gives a factor of 0, not 1.
  defn->dfConversionFactor = value ? std::atof(value) : 1.0;
  _GDBSetFieldMetadata(layer, index, "ConversionValue", value);
}

double GDBGetFieldConversionValue(GDBLayer_t* layer, int index) {
  const GDBDefn* defn = DefnOf(layer, index);
  if (!defn) return 1.0;
  _GDBLoadFieldProperties(layer);
  return defn->dfConversionFactor;
}

// ---- system fields ----

int GDBIsSysField(const char* name, GDBLayer_t* layer, int index) {
  if (!name && !layer) return 0;
  // A name takes precedence: the index passed in is then ignored.
  if (name) index = GDBGetFieldIndex(layer, name);
  if (index == -1) return 1;
  if (!GDBGetFieldDefn(layer, index)) return 0;
  if (!name) name = GDBGetFieldName(layer, index);
  auto is = [&](const char* system) { return strcasecmp(name, system) == 0; };
  if (is("RingStart") || is(NLSLookup("@ShapeId:ShapeID"))) return 1;
  // The names below count only in layers of the matching type; a StartNodeId column in any other
  // layer is the user's own.
  unsigned type = GDBGetLayerType(layer, 0);
  if (type == GDB_LTYPE_TOPO_ARCS) {
    if (is("StartNodeId") || is("EndNodeId") || is("FNODE#") || is("TNODE#")) return 1;
    // The left and right area columns belong to the system only while the topology has an area
    // layer for them to refer to.
    if (GDBTopoHasAreaLayer(layer) && (is("LeftAreaId") || is("RightAreaId") || is("LPOLY#") || is("RPOLY#"))) return 1;
  }
  if ((type == GDB_LTYPE_TOPO_AREAS || type == GDB_LTYPE_TOPO_NODES) && is("ArcIdList")) return 1;
  // The name alone is not enough; a PixelValue column further along is an ordinary field.
  if (index == 0 && is("PixelValue")) return 1;
  // The shape id's -1 has returned above, so it cannot match a special field marked absent by -1.
  return index == layer->nLengthField || index == layer->nAreaField || index == layer->nPerimeterField ||
                 index == layer->nGroupIdField
             ? 1
             : 0;
}

int GDBIsHiddenSysField(GDBLayer_t* layer, int index) {
  if (!GDBGetFieldDefn(layer, index)) return 0;
  // The group field is hidden whatever its type, before the list-type test is made.
  if (index == layer->nGroupIdField) return 1;
  return GDBGetFieldType(layer, index) == GDB_FIELD_COUNTED_INT && GDBIsSysField(nullptr, layer, index) ? 1 : 0;
}

int GDBAddPointLayerMetadata(GDBLayer_t* layer, StringList* list) {
  if (!layer || !list) return 0;
  // The order is the priority: a table with both lon/lat and x/y takes its coordinates from
  // lon/lat.
  static const char* const kPairs[][2] = {
      {"lon", "lat"}, {"x", "y"}, {"easting", "northing"}, {"longitude", "latitude"}};
  for (const auto& pair : kPairs) {
    // Both columns of a pair must exist. A table with x, lat, lon and z passes on the first pair
    // and gets lon, lat and the height column z.
    if (GDBGetFieldIndex(layer, pair[0]) < 0 || GDBGetFieldIndex(layer, pair[1]) < 0) continue;
    *list = SetAuxEntry(*list, "XCoord_FieldID", pair[0]);
    *list = SetAuxEntry(*list, "YCoord_FieldID", pair[1]);
    if (GDBGetFieldIndex(layer, "z") >= 0) *list = SetAuxEntry(*list, "Height", "z");
    *list = SetAuxEntry(*list, "LAYER_TYPE", "POINTS");
    return 1;
  }
  // Without a complete pair *list is left untouched.
  return 0;
}
