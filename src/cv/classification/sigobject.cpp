// A signature's loading and saving in signature segments and metadata, its custom and valid states, threshold
// and bias, and the plots that draw its mean and ellipse.
#include "cv/classification/sigobject.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/layerref.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_signatures.h"
#include "base/low/heap.h"
#include "base/low/imptrapcall.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/sessionevents.h"

namespace {

enum { kSignatureSegment = GDB_SEG_SIGNATURE };

// The old text is freed before the new one is copied, so text must not point into slot.
void ReplaceText(char*& slot, const char* text) {
  std::free(slot);
  slot = _HString(text);
}

}  // namespace

TYRNSigObject::TYRNSigObject(TYRNClassInfo* owner, int value, FILE* fp, StringList metadata)
    : TYRNObject(owner, "TYRNSigObject"), owner(owner) {
  mcRegisterTYRNClass("TYRNSigObject", "TYRNObject", nullptr);
  pending = 0;
  Load(value, fp, metadata);
  roiMeanShown = 0;
  roiEllipseShown = 0;
}

TYRNSigObject::~TYRNSigObject() {
  SigFree(signature);
  meanPlots.Empty();
  ellipsePlots.Empty();
}

// Starts again from a fresh record with default bias and threshold, then applies what the metadata
// holds for this class value. Unless a segment is read, the signature ends neither custom nor
// valid, which makes TYRNSigCalc queue it.
void TYRNSigObject::Load(int value, FILE* fp, StringList metadata) {
  custom = 0;
  valid = 0;
  SigFree(signature);
  signature = SigCreate();
  signature->Encoding = value;
  signature->Bias = 1.0;
  signature->Threshold = 3.0;
  segment = 0;
  if (!metadata) return;
  if (const char* bias = FetchAuxEntry(metadata, MkName("Class_%d_Bias", value)))
    signature->Bias = ScanDouble(bias, static_cast<int>(std::strlen(bias)));
  if (const char* threshold = FetchAuxEntry(metadata, MkName("Class_%d_Threshold", value)))
    signature->Threshold = ScanDouble(threshold, static_cast<int>(std::strlen(threshold)));
  if (const char* ref = FetchAuxEntry(metadata, MkName("Class_%d_SigSegment", value))) {
    segment = ParseSegmentRef(fp, ref);
    {
      // A missing or damaged segment must not stop the session from loading: ReadSegment traps the
      // error and the class goes on without a stored signature.
      IMPFatalScope trappable(0);
      ReadSegment(fp, segment);
    }
    // The read brings the stored class code; the class's own value wins.
    signature->Encoding = value;
  }
}

// A signature read from a segment counts as custom, so calculations leave it alone. On failure
// segment becomes 0, and a later WriteSegment creates a new segment rather than writing to the one
// that could not be read.
int TYRNSigObject::ReadSegment(FILE* fp, int number) {
  int read = 0;
  if (number > 0 && IMPTrapCallHere([&] { read = IDBSignatureIO(fp, 0, number, signature); }) && read == 1) {
    custom = 1;
    valid = 1;
    return 1;
  }
  segment = 0;
  return 0;
}

// A number other than 0 names the segment to write. With 0 the signature's own segment is written
// again, or a new one is created if it has none. The segment name is limited to 8 characters, so
// the class "Broadleaf" is stored as "Broadlea"; the description keeps the full name.
int TYRNSigObject::WriteSegment(FILE* fp, int number) {
  const char* className = owner ? owner->GetName() : "";
  std::string name = owner ? std::string(className).substr(0, 8) : "MS-Sig";
  ReplaceText(signature->Name, name.c_str());
  ReplaceText(signature->Description, MkName("%s - Encoding: %d", className, signature->Encoding));
  if (number == 0 && segment == 0)
    number = fp2TYRNFile(fp)->SegCreate(signature->Name, signature->Description, kSignatureSegment);
  else if (number == 0)
    number = segment;
  segment = number;
  IDBSignatureIO(fp, 1, segment, signature);
  IDBSegDescIO(fp, 1, kSignatureSegment, segment, signature->Description);
  return segment;
}

// Just custom signatures are stored. A calculated one can be computed again from the training
// pixels.
void TYRNSigObject::Save(FILE* fp) {
  if (custom) WriteSegment(fp, segment);
}

const char* TYRNSigObject::BuildSegmentRef(int number) {
  // The static slot owns the text, so the returned pointer holds only until the next call.
  static HeapText slot;
  slot.reset(GDBBuildREF(1, "", "", kSignatureSegment, number));
  return slot.get();
}

// Answers 0 when the text is absent or cannot be parsed, which ReadSegment takes as no segment.
int TYRNSigObject::ParseSegmentRef(FILE* fp, const char* text) {
  if (!text) return 0;
  GDBLRef* ref = GDBParseREF(fp, text);
  if (!ref) return 0;
  int number = ref->number;
  GDBDestroyLRef(ref);
  return number;
}

// Writes the keys that Load looks for; for class value 7 they begin with "Class_7_". The %g format
// keeps six significant digits, so a bias of 0.12345678 comes back as 0.123457. The caller
// receives a new list.
StringList TYRNSigObject::GetMetadata() const {
  int value = owner ? owner->GetValue() : signature->Encoding;
  StringList list = nullptr;
  list = SetAuxEntry(list, MkName("Class_%d_Bias", value), MkName("%g", signature->Bias));
  list = SetAuxEntry(list, MkName("Class_%d_Threshold", value), MkName("%g", signature->Threshold));
  if (segment != 0 && custom) list = SetAuxEntry(list, MkName("Class_%d_SigSegment", value), BuildSegmentRef(segment));
  return list;
}

void TYRNSigObject::SetClassValue(int value) { signature->Encoding = value; }

void TYRNSigObject::SetCustom(int on) {
  if (on == custom) return;
  // Must come before SetValid, which refuses to invalidate a signature that is still custom.
  custom = on;
  SetValid(on);
}

void TYRNSigObject::SetValid(int on) {
  // Cleared even when the state stays the same, so that a running calculation drops its result for
  // this class.
  pending = 0;
  if (on == valid) return;
  if (custom && !on) return;
  valid = on;
}

// Takes ownership of the record and frees the one held before, so the two must differ and earlier
// pointers to the old one are no longer usable. Null leaves an empty record, never a null
// signature.
void TYRNSigObject::SetSignature(SigRecord* record) {
  SigFree(signature);
  signature = record ? record : SigCreate();
  SendChange();
  SetValid(1);
}

// Changes the number in place without touching the valid state, as the statistics do not depend on
// it.
void TYRNSigObject::SetThreshold(double threshold) {
  signature->Threshold = threshold;
  SendChange();
  SendEvent(new JSigValidChangeEvent());
}

void TYRNSigObject::SetBias(double bias) {
  signature->Bias = bias;
  SendChange();
  SendEvent(new JSigValidChangeEvent());
}

int TYRNSigObject::IsMeanPlottedIn(XOMObject* plot) { return meanPlots.IsMember(plot); }
int TYRNSigObject::IsEllipsePlottedIn(XOMObject* plot) { return ellipsePlots.IsMember(plot); }

// A plot is entered once however often it is switched on. The change event is sent even when
// nothing changed.
void TYRNSigObject::PlotMean(int on, XOMObject* plot) {
  if (!on)
    meanPlots.Remove(plot);
  else if (!meanPlots.IsMember(plot))
    meanPlots.Add(plot);
  SendChange();
}

void TYRNSigObject::PlotEllipse(int on, XOMObject* plot) {
  if (!on)
    ellipsePlots.Remove(plot);
  else if (!ellipsePlots.IsMember(plot))
    ellipsePlots.Add(plot);
  SendChange();
}

void TYRNSigObject::PlotROIMean(int on) {
  roiMeanShown = on;
  SendChange();
}

void TYRNSigObject::PlotROIEllipse(int on) {
  roiEllipseShown = on;
  SendChange();
}

void TYRNSigObject::SendChange() { SendEvent(new WSigObjectChangeEvent(this)); }
