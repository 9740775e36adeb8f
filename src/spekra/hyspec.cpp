// Spectra and spectra layers: field-name reading and writing, schemas
// from layers and sensor profiles, in-memory spectra layers, and spectra
// moved between shapes, records and data sets.
#include "spekra/hyspec.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "spekra/hyroi.h"
#include "spekra/hyroitext.h"
#include "spekra/hyspecint.h"
#include "spekra/hystats.h"

namespace {

// The spectral library format: its files hold measurements up to 3000 nm
// and padding fields beyond.
constexpr int kSpectralLibraryFormat = 29;
constexpr float kLibraryWlenLimit = 3000.0f;
constexpr int kDescriptionWidth = 80;
// WlenOfName looks at no more than this many characters after the letter; anything further along
// in a longer name is not examined.
constexpr int kMaxNameDigits = 27;

// The position of an entry is its HY_FLD_ id, so the order must follow the enum: entry 1 is
// HY_FLD_TARGET and entry 5 is HY_FLD_ROI. HYCreateSpectraLayer names fields from this table and
// EvalSTFldHdr recognises them by it, so a changed name stops existing layers from being read.
const HYNameDesc kFldID[] = {{"unknown", nullptr},
                             {"Target", "name for the measured target"},
                             {"Quantity", "measured physical quantity"},
                             {"Source_File", "file holding source image for image-derived spectrum"},
                             {"ROI_File", "file holding the ROI bitmap"},
                             {"ROI", "ROI description"}};
constexpr int kNumFldIDs = 6;
// Number of entries of aHYBandQual that are searched when reading and accepted when writing; it
// has to match that table.
constexpr int kNumBandQuals = 5;
// The same bound for aHYRadQuant.
constexpr int kNumRadQuants = 7;

template <class T>
T* Zeroed(int64_t count) {
  // At least one element is requested because calloc may return null for a size of zero. A null
  // result therefore means that memory ran out, even for a schema with no measurement fields.
  return static_cast<T*>(std::calloc(static_cast<size_t>(count > 0 ? count : 1), sizeof(T)));
}

// The wavelength of a measurement or quality name ("m450_5": 450.5), or
// false when the name is not one: the letter, digits, optionally "_" and
// more digits, at least one digit in all.
bool WlenOfName(const char* name, char letter, float* wlen) {
  if (name[0] != letter) return false;
  // The copy is bounded, so the scan below and strtod work on a short, terminated text.
  std::string rest(name + 1, strnlen(name + 1, kMaxNameDigits));
  size_t i = 0, digits = 0;
  while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i]))) ++i, ++digits;
  if (i < rest.size() && rest[i] == '_') {
    // The underscore stands for the decimal point, since strtod needs a point: "450_5" becomes
    // "450.5". A second underscore stops the digit scan and fails the test below.
    rest[i++] = '.';
    while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i]))) ++i, ++digits;
  }
  // Any leftover character rejects the name, so "mean" or "m450nm" is no measurement, and a lone
  // "m" or "m_" fails for want of digits. The output is written only on success, which lets
  // EvalSTFldHdr keep its preset 0.0.
  if (i != rest.size() || digits == 0) return false;
  *wlen = static_cast<float>(std::strtod(rest.c_str(), nullptr));
  return true;
}

// "m450_500" for 450.5 (the letter given), rounded to the nearest 0.001.
std::string NameOfWlen(char letter, float wlen, const char* label) {
  if (wlen < 0.0f) IMPError(83, IMP_FATAL, "%s: fWavelength (%f) < 0.0 .\n", label, static_cast<double>(wlen));
  // Rounding to whole thousandths before splitting lets a carry reach the whole part: 449.9996
  // gives 450000 and so "m450_000".
  const long long thousandths = std::llround(static_cast<double>(wlen) * 1000.0);
  char text[48];
  // The fraction is padded to three digits because WlenOfName reads it as decimals: 450.05 must
  // become "m450_050", as "m450_50" would read back as 450.5.
  std::snprintf(text, sizeof text, "%c%lld_%03lld", letter, thousandths / 1000, thousandths % 1000);
  return text;
}

// Leading (and, with `both`, trailing) blanks, tabs and line ends removed.
std::string Trimmed(const char* text, bool both) {
  std::string s(text);
  const char* ws = " \t\r\n";
  size_t first = s.find_first_not_of(ws);
  // A text of nothing but white space ends here, so the erase calls below have a valid position to
  // work with.
  if (first == std::string::npos) return "";
  s.erase(0, first);
  if (both) s.erase(s.find_last_not_of(ws) + 1);
  return s;
}

// The one ordering used for both sorting and searching in HYSTSchemaFromLayer. The binary search
// there is valid only while both use the same comparison.
bool WlenLess(const HYSTField& a, const HYSTField& b) { return HYWlenComp(a.fWavelength, b.fWavelength) < 0; }

// Lets values go into read-only fields while alive.
class AllWritable {
 public:
  // The flags are saved before the bit is set, so a layer that was already writable stays so
  // afterwards.
  explicit AllWritable(GDBLayer_t* layer) : layer_(layer), flags_(layer->nFlags) {
    layer->nFlags |= GDB_LAYER_ALL_WRITABLE;
  }
  // The whole flag word is put back, so any other flag changed during the object's life is undone
  // as well. The layer must outlive this object.
  ~AllWritable() { layer_->nFlags = flags_; }
  AllWritable(const AllWritable&) = delete;
  AllWritable& operator=(const AllWritable&) = delete;

 private:
  GDBLayer_t* layer_;
  uint32_t flags_;
};

// Replaces a heap text owned by a spectrum. The new copy comes from strdup, which fits the
// std::free in HYFreeSpec.
void ReplaceText(char** slot, const std::string& text) {
  std::free(*slot);
  *slot = strdup(text.c_str());
}

}  // namespace

const HYNameDesc* HYGetFldIDTable() { return kFldID; }

// Classifies a field by its name alone; the field's data type is not looked at. Returns 1 on bad
// arguments or an empty name and then leaves pField untouched. An unrecognised name is no error:
// it yields HY_FLD_UNKNOWN and 0.
int EvalSTFldHdr(GDBLayer_t* hLayer, int nFldInd, HYSTField* pField) {
  const char* label = "EvalSTFldHdr ()";
  if (!hLayer) return IMPError(83, IMP_FATAL, "%s: hLayer == NULL.\n", label), 1;
  if (nFldInd < 0) return IMPError(83, IMP_FATAL, "%s: nFldInd < 0.\n", label), 1;
  const int count = GDBGetNumFields(hLayer);
  if (count == 0) return IMPError(83, IMP_FATAL, "%s: GDBGetNumFields () returned 0.\n", label), 1;
  if (nFldInd >= count) return IMPError(83, IMP_FATAL, "%s: nFldInd > nNumFields.\n", label), 1;
  const char* name = GDBGetFieldName(hLayer, nFldInd);
  if (!name || !*name) return IMPError(83, IMP_FATAL, "%s: GDBGetFieldName () returned \"\".\n", label), 1;
  // No quality link can be known from a single field, so it starts at -1; HYSTSchemaFromLayer
  // fills it in once it has seen all fields.
  HYSTField f{HY_FLD_UNKNOWN, 0.0f, nFldInd, -1};
  for (int id = 1; id < kNumFldIDs; ++id)
    if (std::strcmp(name, kFldID[id].pszName) == 0) f.eFldID = id;
  // Measurement and quality names start with a lower-case letter and the description names with a
  // capital, so the two tests cannot both claim one field.
  if (WlenOfName(name, 'm', &f.fWavelength))
    f.eFldID = HY_FLD_MEAS;
  else if (WlenOfName(name, 'q', &f.fWavelength))
    f.eFldID = HY_FLD_QUAL;
  // A null pField is accepted, which turns the call into a mere check of the arguments and the
  // name.
  if (pField) *pField = f;
  return 0;
}

// Plans the fields of a layer that does not exist yet, numbering them in the order description,
// measurement, quality. Image-derived with 3 bands gives description fields 0 to 4, measurements 5
// to 7 and qualities 8 to 10. The caller owns the result and releases it with HYFreeSTSchema.
HYSTSchema* HYSTSchemaFromProfile(const HYSensor* pSensor, const int* panSelBands, int nNumSelBands,
                                  int bImageDerived) {
  const char* label = "HYSTSchemaFromProfile ()";
  if (!pSensor) return IMPError(83, IMP_FATAL, "%s: pSensor == NULL.\n", label), nullptr;
  if (!pSensor->pBandResp) return IMPError(374, IMP_ERROR, ""), nullptr;
  if (!panSelBands && nNumSelBands > 0) return IMPError(83, IMP_FATAL, "%s: panSelBands == NULL.\n", label), nullptr;
  // A negative count is taken as no bands, which gives a schema with description fields only.
  if (nNumSelBands < 0) nNumSelBands = 0;
  // The owner frees a partly built schema on each early return; the zeroed record makes the
  // members not yet allocated null, which free accepts.
  HYSTSchemaOwner s(Zeroed<HYSTSchema>(1));
  if (!s) return IMPError(83, IMP_FATAL, "%s: pRetVal == NULL, error in HMalloc ().\n", label), nullptr;
  // Target and Quantity are present in both cases; the source file, ROI file and ROI fields make
  // sense only for spectra taken from an image.
  const int metas = bImageDerived ? 5 : 2;
  s->pMetaFlds = Zeroed<HYSTField>(metas);
  if (!s->pMetaFlds)
    return IMPError(83, IMP_FATAL, "%s: pRetVal->pMetaFlds == NULL, error in HMalloc ().\n", label), nullptr;
  s->nNumMetaFlds = metas;
  // Relies on the ids from HY_FLD_TARGET to HY_FLD_ROI being consecutive.
  for (int i = 0; i < metas; ++i) s->pMetaFlds[i] = {HY_FLD_TARGET + i, 0.0f, i, -1};
  s->pMeasFlds = Zeroed<HYSTField>(nNumSelBands);
  if (!s->pMeasFlds)
    return IMPError(83, IMP_FATAL, "%s: pRetVal->pMeasFld == NULL, error in HMalloc ().\n", label), nullptr;
  s->nNumMeasFlds = nNumSelBands;
  // Without image derivation pQualFlds stays null and its count 0, and the measurements carry -1
  // as their quality link.
  if (bImageDerived) {
    s->pQualFlds = Zeroed<HYSTField>(nNumSelBands);
    if (!s->pQualFlds)
      return IMPError(83, IMP_FATAL, "%s: pRetVal->pQualFld == NULL, error in HMalloc ().\n", label), nullptr;
    s->nNumQualFlds = nNumSelBands;
  }
  for (int i = 0; i < nNumSelBands; ++i) {
    const int band = panSelBands[i];
    // Checked before pBandResp is indexed; the list comes from the caller and may name bands in
    // any order, even repeatedly.
    if (band < 0 || band >= pSensor->nNumBands)
      return IMPError(83, IMP_FATAL, "%s: panSelBands[%d] (%d) is not a band of the sensor.\n", label, i, band),
             nullptr;
    const HYBandResp& r = pSensor->pBandResp[band];
    // The band's centre becomes the wavelength, and later the name, of its fields, so a band
    // without a known response is refused.
    if (r.eRespType == HY_RT_UNKNOWN)
      return IMPError(83, IMP_FATAL, "%s: pSensor->pBandResp[%d].eRespType == HY_RT_UNKNOWN\n", label, band), nullptr;
    // Qualities follow the whole block of measurements. With 5 description fields and 3 bands,
    // band entry 1 has its measurement in field 6 and its quality in field 5 + 3 + 1 = 9.
    const int qual = bImageDerived ? metas + nNumSelBands + i : -1;
    s->pMeasFlds[i] = {HY_FLD_MEAS, r.fCentre, metas + i, qual};
    if (bImageDerived) s->pQualFlds[i] = {HY_FLD_QUAL, r.fCentre, qual, -1};
  }
  return s.release();
}

// Goes over the fields twice, first to size the three arrays and then to fill them, then sorts by
// wavelength and links each measurement to its quality. Fields of unknown kind are left out. The
// caller owns the result and releases it with HYFreeSTSchema.
HYSTSchema* HYSTSchemaFromLayer(GDBLayer_t* hLayer) {
  const char* label = "HYSTSchemaFromLayer ()";
  if (!hLayer) return IMPError(83, IMP_FATAL, "%s: hLayer == NULL.\n", label), nullptr;
  const int count = GDBGetNumFields(hLayer);
  if (count == 0) return IMPError(83, IMP_FATAL, "%s: nNumFields == 0.\n", label), nullptr;
  HYSTSchemaOwner s(Zeroed<HYSTSchema>(1));
  if (!s) return IMPError(83, IMP_FATAL, "%s: pRetVal == NULL,HMalloc () failed", label), nullptr;
  int metas = 0, meas = 0, quals = 0;
  for (int i = 0; i < count; ++i) {
    HYSTField f;
    EvalSTFldHdr(hLayer, i, &f);
    // The comparisons count as 0 or 1. They must stay the same as the tests of the second pass, or
    // the arrays would be too small for what is stored.
    metas += f.eFldID >= HY_FLD_TARGET && f.eFldID <= HY_FLD_ROI;
    meas += f.eFldID == HY_FLD_MEAS;
    quals += f.eFldID == HY_FLD_QUAL;
  }
  s->pMetaFlds = Zeroed<HYSTField>(metas);
  s->pMeasFlds = Zeroed<HYSTField>(meas);
  s->pQualFlds = Zeroed<HYSTField>(quals);
  if (!s->pMetaFlds || !s->pMeasFlds || !s->pQualFlds)
    return IMPError(83, IMP_FATAL, "%s: pRetVal->pMeasFlds == NULL,\nHMalloc () failed.\n", label), nullptr;
  // The counts started at zero with the record and serve here as the next free positions.
  for (int i = 0; i < count; ++i) {
    HYSTField f;
    EvalSTFldHdr(hLayer, i, &f);
    if (f.eFldID >= HY_FLD_TARGET && f.eFldID <= HY_FLD_ROI)
      s->pMetaFlds[s->nNumMetaFlds++] = f;
    else if (f.eFldID == HY_FLD_MEAS)
      s->pMeasFlds[s->nNumMeasFlds++] = f;
    else if (f.eFldID == HY_FLD_QUAL)
      s->pQualFlds[s->nNumQualFlds++] = f;
  }
  // The sort changes the order of the entries, not their nFldInd, which still points at the field
  // in the layer. Being stable, it keeps fields of equal wavelength in layer order.
  std::stable_sort(s->pMeasFlds, s->pMeasFlds + s->nNumMeasFlds, WlenLess);
  std::stable_sort(s->pQualFlds, s->pQualFlds + s->nNumQualFlds, WlenLess);
  if (GDBLayer2Type(hLayer) == kSpectralLibraryFormat) {
    // The limit itself is kept: with measurements at 2500, 3000 and 3001 the count becomes 2.
    auto above = [](const HYSTField& f) { return f.fWavelength > kLibraryWlenLimit; };
    // The cut works only on sorted entries, as everything from the first wavelength above the
    // limit is dropped. The dropped entries remain in the allocation and are merely no longer
    // counted.
    s->nNumMeasFlds =
        static_cast<int32_t>(std::find_if(s->pMeasFlds, s->pMeasFlds + s->nNumMeasFlds, above) - s->pMeasFlds);
    s->nNumQualFlds =
        static_cast<int32_t>(std::find_if(s->pQualFlds, s->pQualFlds + s->nNumQualFlds, above) - s->pQualFlds);
  }
  for (int i = 0; i < s->nNumMeasFlds; ++i) {
    HYSTField& m = s->pMeasFlds[i];
    const HYSTField* end = s->pQualFlds + s->nNumQualFlds;
    // Finds the first quality not below the measurement's wavelength; it is the partner only if
    // the two compare equal, which the next line tests.
    const HYSTField* q = std::lower_bound(static_cast<const HYSTField*>(s->pQualFlds), end, m, WlenLess);
    // The link holds the field index in the layer, not the position in pQualFlds, so the shape
    // functions can use it directly.
    m.nQualFldInd = q != end && HYWlenComp(q->fWavelength, m.fWavelength) == 0 ? q->nFldInd : -1;
  }
  return s.release();
}

// Accepts null and partly filled schemas, which the owners rely on when a construction is given up
// halfway.
void HYFreeSTSchema(HYSTSchema* pSTSchema) {
  if (!pSTSchema) return;
  std::free(pSTSchema->pMetaFlds);
  std::free(pSTSchema->pMeasFlds);
  std::free(pSTSchema->pQualFlds);
  std::free(pSTSchema);
}

// Needs a Target field and at least one measurement field; qualities and other description fields
// are optional. A layer without fields, or null, gives 0.
int HYIsASpectraLayer(GDBLayer_t* hLayer) {
  if (!hLayer) return 0;
  bool target = false, meas = false;
  const int count = GDBGetNumFields(hLayer);
  for (int i = 0; i < count; ++i) {
    // Tested here first because EvalSTFldHdr refuses an empty name without filling in the field
    // record that is read below.
    const char* name = GDBGetFieldName(hLayer, i);
    if (!name || !*name) return IMPError(83, IMP_FATAL, "%s: EvalSTFldHdr () failed.\n", "HYIsASpectraLayer ()"), 0;
    HYSTField f;
    EvalSTFldHdr(hLayer, i, &f);
    target = target || f.eFldID == HY_FLD_TARGET;
    meas = meas || f.eFldID == HY_FLD_MEAS;
  }
  return target && meas;
}

GDBLayer_t* HYCreateSpectraLayer(HYSTSchema* pSTSchema) {
  const char* label = "HYCreateSpectraLayer ()";
  if (!pSTSchema) return IMPError(83, IMP_FATAL, "%s: pSTSchema == NULL.\n", label), nullptr;
  // The ids index the name table further down, so they are checked before any file is made.
  for (int i = 0; i < pSTSchema->nNumMetaFlds; ++i) {
    const int id = pSTSchema->pMetaFlds[i].eFldID;
    if (id < HY_FLD_TARGET || id > HY_FLD_ROI)
      return IMPError(83, IMP_FATAL, "%s: Unrecognized spectrum metadata field type.\n", label), nullptr;
  }
  FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "", 512, 512, 0, 1, "");
  if (!fp)
    return IMPError(83, IMP_FATAL, "%s: Failed to create the in-memory file, error in GDBCreate ().\n", label), nullptr;
  // Closes the new file on each early return, until the pointer is cleared at the end.
  struct FileClose {
    FILE* fp;
    ~FileClose() {
      if (fp) GDBClose(fp);
    }
  } guard{fp};
  GDBLayer_t* layer = GDBCreateLayer(fp, "spectra", "", "");
  if (!layer)
    return IMPError(83, IMP_FATAL, "%s: Failed to create the layer, error in GDBCreateLayer ().\n", label), nullptr;
  // Adds one field and hands back the index the layer gave it, which is then stored in the schema
  // in place of any earlier number.
  auto add = [&](const std::string& name, int type, const char* format) {
    const int index = GDBAddField(layer, name.c_str(), type, nullptr, format);
    if (index < 0) IMPError(83, IMP_FATAL, "%s: Failed to add the field %s.\n", label, name.c_str());
    return index;
  };
  const std::string description = GDBGenFieldFormat(GDB_FIELD_STRING, kDescriptionWidth, 0, 0);
  // Fields are added in the order in which HYSTSchemaFromProfile numbers them. The quality links
  // in the measurement entries are not rewritten here, so they rest on this order.
  for (int i = 0; i < pSTSchema->nNumMetaFlds; ++i)
    pSTSchema->pMetaFlds[i].nFldInd =
        add(kFldID[pSTSchema->pMetaFlds[i].eFldID].pszName, GDB_FIELD_STRING, description.c_str());
  for (int i = 0; i < pSTSchema->nNumMeasFlds; ++i)
    pSTSchema->pMeasFlds[i].nFldInd =
        add(NameOfWlen('m', pSTSchema->pMeasFlds[i].fWavelength, "_WlenToMeasFldName ()"), GDB_FIELD_DOUBLE, nullptr);
  // A quality is named from its own entry's wavelength; equal wavelengths give "m450_500" and
  // "q450_500", which is how HYSTSchemaFromLayer pairs them again.
  for (int i = 0; i < pSTSchema->nNumQualFlds; ++i)
    pSTSchema->pQualFlds[i].nFldInd =
        add(NameOfWlen('q', pSTSchema->pQualFlds[i].fWavelength, "_WlenToQualFldName ()"), GDB_FIELD_STRING, nullptr);
  // From here on the file has to stay open for the layer. The caller reaches it through the layer
  // with GDBLayer2fp and has to close it.
  guard.fp = nullptr;
  return layer;
}

// Returns the first vector layer in segment order that qualifies as a spectra layer. Null means
// either a failure or that the file holds none. The file stays open and remains the caller's.
GDBLayer_t* HYReadSpectraLayer(FILE* fpFilI) {
  const char* label = "HYReadSpectraLayer ()";
  if (!fpFilI) return IMPError(83, IMP_FATAL, "%s: fpFilI == NULL.\n", label), nullptr;
  for (int seg = GDBSegNext(fpFilI, GDB_SEG_VECTOR, 0); seg > 0; seg = GDBSegNext(fpFilI, GDB_SEG_VECTOR, seg)) {
    GDBLayer_t* layer = GDBGetLayer(fpFilI, seg);
    // One unreadable layer ends the search, even if a spectra layer might follow.
    if (!layer) return IMPError(83, IMP_FATAL, "%s: Failed to read layer %d from file.\n", label, seg), nullptr;
    if (HYIsASpectraLayer(layer)) return layer;
  }
  return nullptr;
}

// Copies the layer's segment into a new file of the given format and then compares field counts,
// since a format may hold fewer fields. Lost fields bring only a warning, and the result is still
// 0.
int HYWriteSpectraLayer(const char* szFilO, GDBLayer_t* hLayer, int nFormat) {
  const char* label = "HYWriteSpectraLayer ()";
  if (!szFilO) return IMPError(83, IMP_FATAL, "%s: szFilO == NULL.\n", label), 1;
  if (!hLayer) return IMPError(83, IMP_FATAL, "%s: hLayer == NULL.\n", label), 1;
  FILE* out = GDBCreate(nFormat, szFilO, 512, 512, 0, 1, "");
  if (!out) return IMPError(83, IMP_FATAL, "%s: fpFilO == NULL, error ib GDBCreate.\n", label), 1;
  // Declared after the null test, so the destructor can close without testing again.
  struct FileClose {
    FILE* fp;
    ~FileClose() { GDBClose(fp); }
  } guard{out};
  if (GDBVectorCopy(GDBLayer2fp(hLayer), GDBLayer2Segment(hLayer), out, 0, nullptr, nullptr, nullptr) < 0)
    return IMPError(83, IMP_FATAL, "%s: GDBVectorCopy () failed.\n", label), 1;
  GDBLayer_t* written = GDBGetLayer(out, 1);
  // A written layer that cannot be fetched counts as having no fields, so all fields are then
  // reported as dropped.
  const int dropped = GDBGetNumFields(hLayer) - (written ? GDBGetNumFields(written) : 0);
  if (dropped > 0)
    IMPError(-1, IMP_WARNING,
             "The last %d fields were dropped when spectra were\noutput to %s, because the maxmium-number-of-fields\n"
             "limit of the file format was exceeded.",
             dropped, szFilO);
  return 0;
}

// Makes a spectrum sized for the schema's measurement fields. The texts and the region list stay
// null, to be filled by the functions below or by the caller, who releases the whole with
// HYFreeSpec.
HYSpec* HYCreateSpec(const HYSTSchema* pSTSchema) {
  const char* label = "HYCreateSpec ()";
  if (!pSTSchema) return IMPError(83, IMP_FATAL, "%s: pSTSchema == NULL\n", label), nullptr;
  HYSpecOwner s(Zeroed<HYSpec>(1));
  if (!s) return IMPError(83, IMP_FATAL, "%s: pSpectrum == NULL, HMalloc() failed.\n", label), nullptr;
  // The values, deviations, qualities and wavelengths all have this length and are indexed alike,
  // by position in pMeasFlds.
  const int n = pSTSchema->nNumMeasFlds;
  s->nNumMeasVals = n;
  s->pMeas = v_get(n);
  if (!s->pMeas) return IMPError(83, IMP_FATAL, "%s: pSpectrum->pMeas == NULL, v_get() failed.\n", label), nullptr;
  s->pSD = v_get(n);
  if (!s->pSD) return IMPError(83, IMP_FATAL, "%s: pSpectrum->pSD == NULL, v_get() failed.\n", label), nullptr;
  // Zeroed: a quality never set reads as "unknown", not as whatever the
  // heap held.
  s->peBandQual = Zeroed<int32_t>(n);
  if (!s->peBandQual)
    return IMPError(83, IMP_FATAL, "%s: pSpectrum->peBandQual == NULL, HMalloc() failed.\n", label), nullptr;
  s->pafWlen = Zeroed<float>(n);
  if (!s->pafWlen)
    return IMPError(83, IMP_FATAL, "%s: pSpectrum->pafWlen == NULL, HMalloc() failed.\n", label), nullptr;
  // Copied, so the spectrum does not depend on the schema staying alive.
  for (int i = 0; i < n; ++i) s->pafWlen[i] = pSTSchema->pMeasFlds[i].fWavelength;
  return s.release();
}

// Each member goes back the way it was made: v_free for the two vectors, HYFreeROIList for the
// regions and std::free for the rest. Texts put into a spectrum must therefore come from malloc or
// strdup.
void HYFreeSpec(HYSpec* pSpectrum) {
  if (!pSpectrum) return;
  std::free(pSpectrum->szTarget);
  std::free(pSpectrum->szSourceFile);
  std::free(pSpectrum->szROIFile);
  v_free(pSpectrum->pMeas);
  v_free(pSpectrum->pSD);
  std::free(pSpectrum->pafWlen);
  std::free(pSpectrum->peBandQual);
  HYFreeROIList(pSpectrum->paROI, pSpectrum->nNumROIs);
  std::free(pSpectrum);
}

// Adds one shape holding the spectrum's texts, values and quality names. The deviations, the pixel
// count and the wavelengths are not stored; the wavelengths live in the field names.
int HYAddShapeFromSpec(GDBLayer_t* hLayer, const HYSTSchema* pSTSchema, const HYSpec* pSpectrum) {
  const char* label = "HYAddShapeFromSpec ()";
  if (!pSTSchema) return IMPError(83, IMP_FATAL, "%s: pSTSchema == NULL.\n", label), 1;
  if (!hLayer) return IMPError(83, IMP_FATAL, "%s: hLayer == NULL.\n", label), 1;
  if (!pSpectrum) return IMPError(83, IMP_FATAL, "%s: pSpectrum == NULL.\n", label), 1;
  // Everything is checked before the shape is made, so that a refused
  // spectrum leaves no half-written shape behind.
  if (pSpectrum->nNumMeasVals != pSTSchema->nNumMeasFlds || !pSpectrum->pMeas ||
      static_cast<int64_t>(pSpectrum->pMeas->dim) < pSpectrum->nNumMeasVals)
    return IMPError(83, IMP_FATAL, "%s: pSpectrum->nNumMeasVals != pSTSchema->nNumMeasFlds.\n", label), 1;
  for (int i = 0; i < pSTSchema->nNumMeasFlds; ++i) {
    // A measurement without a quality field needs no valid quality, as none is written for it.
    if (pSTSchema->pMeasFlds[i].nQualFldInd < 0) continue;
    // A spectrum without a quality array gives -1 and is refused as soon as the schema links a
    // quality field.
    const int q = pSpectrum->peBandQual ? pSpectrum->peBandQual[i] : -1;
    if (q < 0 || q >= kNumBandQuals)
      return IMPError(83, IMP_FATAL, "%s: pSpectrum->peBandQual[%d] (%d) is not a band quality.\n", label, i, q), 1;
  }
  // Tested even if the schema has no Quantity field, because the value indexes aHYRadQuant below.
  if (pSpectrum->eRadQuant < 0 || pSpectrum->eRadQuant >= kNumRadQuants)
    return IMPError(83, IMP_FATAL, "%s: szString == NULL, error in _RadQuantEnumToStr ().\n", label), 1;
  // Stays empty when the spectrum has no region, which then writes an empty ROI text.
  std::string roi;
  if (pSpectrum->paROI && pSpectrum->nNumROIs > 0 && !ROIStructToStr(pSpectrum->paROI, &roi))
    return IMPError(83, IMP_FATAL, "%s: szString == NULL, error in _ROIStructToStr().\n", label), 1;

  // Holds for the rest of the function, so the values below can also go into read-only fields.
  AllWritable writable(hLayer);
  const int id = GDBCreateShape(hLayer, -1);
  if (id < 0) return IMPError(83, IMP_FATAL, "%s: GDBCreateShape () failed.\n", label), 1;
  for (int i = 0; i < pSTSchema->nNumMetaFlds; ++i) {
    const HYSTField& f = pSTSchema->pMetaFlds[i];
    const char* text = "";
    switch (f.eFldID) {
      case HY_FLD_TARGET:
        text = pSpectrum->szTarget;
        break;
      case HY_FLD_QUANTITY:
        text = aHYRadQuant[pSpectrum->eRadQuant].pszName;
        break;
      case HY_FLD_SOURCE_FILE:
        text = pSpectrum->szSourceFile;
        break;
      case HY_FLD_ROI_FILE:
        text = pSpectrum->szROIFile;
        break;
      case HY_FLD_ROI:
        text = roi.c_str();
        break;
      default:
        continue;
    }
    // The texts of a spectrum may be null and are stored as empty.
    GDBSetValueString(hLayer, id, f.nFldInd, text ? text : "");
  }
  for (int i = 0; i < pSTSchema->nNumMeasFlds; ++i) {
    const HYSTField& f = pSTSchema->pMeasFlds[i];
    GDBSetValue(hLayer, id, f.nFldInd, pSpectrum->pMeas->ve[i]);
    if (f.nQualFldInd >= 0) GDBSetValueString(hLayer, id, f.nQualFldInd, aHYBandQual[pSpectrum->peBandQual[i]].pszName);
  }
  return 0;
}

// Fills an existing spectrum, made by HYCreateSpec for a schema of the same size, from one shape.
// Deviations, wavelengths and the pixel count are left as they were, as are texts for which the
// schema has no field.
int HYEvalSpecFromShape(GDBLayer_t* hLayer, int hShapeID, const HYSTSchema* pSTSchema, HYSpec* pSpectrum) {
  const char* label = "HYEvalSpecFromShape ()";
  if (!pSTSchema) return IMPError(83, IMP_FATAL, "%s: pSTSchema == NULL.\n", label), 1;
  if (!hLayer) return IMPError(83, IMP_FATAL, "%s: hLayer == NULL.\n", label), 1;
  if (hShapeID < 0) return IMPError(83, IMP_FATAL, "%s: hShapeID < 0.\n", label), 1;
  if (!pSpectrum) return IMPError(83, IMP_FATAL, "%s: pSpectrum == NULL.\n", label), 1;
  if (pSpectrum->nNumMeasVals != pSTSchema->nNumMeasFlds)
    return IMPError(83, IMP_FATAL, "%s: pSpectrum->nNumMeasVals != pSTSchema->nNumMeasFlds.\n", label), 1;
  for (int i = 0; i < pSTSchema->nNumMetaFlds; ++i) {
    const HYSTField& f = pSTSchema->pMetaFlds[i];
    const char* raw = GDBGetValueString(hLayer, hShapeID, f.nFldInd);
    if (!raw) return IMPError(83, IMP_FATAL, "%s: szString == NULL.\n", label), 1;
    // The trimmed copy is made before ReplaceText frees the old text.
    const std::string text = Trimmed(raw, true);
    switch (f.eFldID) {
      case HY_FLD_TARGET:
        ReplaceText(&pSpectrum->szTarget, text);
        break;
      case HY_FLD_SOURCE_FILE:
        ReplaceText(&pSpectrum->szSourceFile, text);
        break;
      case HY_FLD_ROI_FILE:
        ReplaceText(&pSpectrum->szROIFile, text);
        break;
      case HY_FLD_QUANTITY:
        // A text that matches no table name leaves quantity 0. The comparison is exact, including
        // case.
        pSpectrum->eRadQuant = 0;
        for (int q = 0; q < kNumRadQuants; ++q)
          if (text == aHYRadQuant[q].pszName) pSpectrum->eRadQuant = q;
        break;
      case HY_FLD_ROI: {
        HYFreeROIList(pSpectrum->paROI, pSpectrum->nNumROIs);
        // The pointer and count are cleared before the parse, so that a failure which unwinds from
        // it does not leave the spectrum holding a freed list.
        pSpectrum->paROI = nullptr;
        pSpectrum->nNumROIs = 0;
        pSpectrum->paROI = ROIStrToStruct(text.c_str());
        pSpectrum->nNumROIs = pSpectrum->paROI ? 1 : 0;
        break;
      }
      default:
        break;
    }
  }
  // The measurements come from one look at the record: a look per field
  // made the driver hand out the whole record again for every band.
  std::vector<double> values(static_cast<size_t>(std::max(0, pSTSchema->nNumMeasFlds)), 0.0);
  if (const GDBField* record = GDBGetRecordRef(hLayer, hShapeID))
    for (int i = 0; i < pSTSchema->nNumMeasFlds; ++i) {
      const int k = pSTSchema->pMeasFlds[i].nFldInd;
      // A measurement whose field index lies outside the layer keeps the preset 0.0, and so does
      // every one when the record cannot be had.
      if (k >= 0 && k < hLayer->nFields)
        values[static_cast<size_t>(i)] = GDBFieldNumber(GDBGetFieldType(hLayer, k), record[k]);
    }
  for (int i = 0; i < pSTSchema->nNumMeasFlds; ++i) {
    const HYSTField& f = pSTSchema->pMeasFlds[i];
    const double v = values[static_cast<size_t>(i)];
    pSpectrum->pMeas->ve[i] = v;
    int qual = HY_BQ_PLOT;
    // A value of zero or less is marked to be skipped whatever its quality field says. A positive
    // value takes the quality named in its field, or HY_BQ_PLOT when it has no such field.
    if (v <= 0.0) {
      qual = HY_BQ_SKIP;
    } else if (f.nQualFldInd >= 0) {
      const char* raw = GDBGetValueString(hLayer, hShapeID, f.nQualFldInd);
      std::string text = Trimmed(raw ? raw : "", false);
      // Only the field's text is lowered, so a quality name can match only if it is lower case in
      // aHYBandQual.
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Kept when the text is empty or matches no table name.
      qual = HY_BQ_UNKNOWN;
      for (int q = 0; q < kNumBandQuals; ++q)
        if (text == aHYBandQual[q].pszName) qual = q;
    }
    pSpectrum->peBandQual[i] = qual;
  }
  return 0;
}

// Computes the spectrum of the region in paROI, which the caller must set beforehand. The bands
// are those of pSampDesc, in its order, and must be as many as the spectrum has values. Target,
// ROI file and wavelengths are not touched.
int HYEvalSpecFromDataSet(const HYDataSet* pDataSet, int nRadTransLev, const HYSampDesc* pSampDesc, HYSpec* pSpectrum) {
  const char* label = "HYEvalSpecFromDataSet ()";
  if (!pDataSet) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL.\n", label), 1;
  if (!pSampDesc) return IMPError(83, IMP_FATAL, "%s: pSampDesc == NULL.\n", label), 1;
  if (!pSpectrum) return IMPError(83, IMP_FATAL, "%s: pSpectrum == NULL.\n", label), 1;
  if (!pSpectrum->paROI) return IMPError(83, IMP_FATAL, "%s: pSpectrum->paROI == NULL.\n", label), 1;
  if (pSpectrum->nNumMeasVals != pSampDesc->nNumBands)
    return IMPError(83, IMP_FATAL, "%s: pSpectrum->nNumMeasVals != pSampDesc->nNumBands.\n", label), 1;
  if (!pDataSet->Sensor.pBandResp)
    return IMPError(83, IMP_FATAL, "%s: pDataSet->Sensor.pBandResp == NULL.\n", label), 1;
  if (nRadTransLev > pDataSet->nNumRadTrans)
    return IMPError(83, IMP_FATAL, "%s: nRadTransLev > pDataSet->nNumRadTrans.\n", label), 1;
  if (nRadTransLev > 0 && !pDataSet->papRadTransSeq)
    return IMPError(83, IMP_FATAL, "%s: nRadTransLev > 0 && pDataSet->papRadTransSeq == NULL.\n", label), 1;
  // All bands are checked before any image data is read. Without a band map, entry i is simply
  // band i.
  for (int i = 0; i < pSampDesc->nNumBands; ++i) {
    const int band = pSampDesc->panBandMap ? pSampDesc->panBandMap[i] : i;
    if (band < 0 || band >= pDataSet->Sensor.nNumBands)
      return IMPError(83, IMP_FATAL, "%s: pSampDesc->panBandMap[%d] (%d) is not a band of the data set.\n", label, i,
                      band),
             1;
    if (pDataSet->Sensor.pBandResp[band].eRespType == HY_RT_UNKNOWN)
      return IMPError(83, IMP_FATAL, "%s: pDataSet->Sensor.pBandResp[%d].eRespType == HY_RT_UNKNOWN.\n", label, band),
             1;
  }
  // The statistics write the mean straight into pMeas and the deviation into pSD. Both vectors
  // stay the spectrum's, so the members of this record must not be freed.
  HYBandStats stats{0, nullptr, nullptr, pSpectrum->pMeas, pSpectrum->pSD, nullptr};
  // A failing evaluation reports itself and unwinds.
  if (HYEvalBandStats(pDataSet, nRadTransLev, pSampDesc, pSpectrum->paROI, &stats) != 0)
    return IMPError(83, IMP_FATAL, "%s: Failed to evaluate the measurement vector, failure in HYEvalbandStats ().\n",
                    label),
           1;
  pSpectrum->nNumPixels = static_cast<int32_t>(stats.nNumSamples);
  // Level 0 is the data as stored; level n is the result of step n, found at n - 1, so level 2
  // takes its quantity from papRadTransSeq[1].
  pSpectrum->eRadQuant = nRadTransLev == 0 ? HY_RQ_UNCAL : pDataSet->papRadTransSeq[nRadTransLev - 1]->eRadQuant;
  for (int i = 0; i < pSampDesc->nNumBands; ++i) {
    const int band = pSampDesc->panBandMap ? pSampDesc->panBandMap[i] : i;
    // The sensor's qualities are indexed by band number and the spectrum's by position: with a map
    // of {4, 7}, entry 1 takes the quality of band 7.
    pSpectrum->peBandQual[i] = pDataSet->Sensor.peBandQual ? pDataSet->Sensor.peBandQual[band] : HY_BQ_UNKNOWN;
  }
  std::free(pSpectrum->szSourceFile);
  pSpectrum->szSourceFile = IMPCopyText(pDataSet->szFileName);
  return 0;
}
