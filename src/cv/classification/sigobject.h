// The signature of one class with the state the session keeps around it:
// whether it is up to date, whether it was supplied from outside (a
// custom signature, stored in a signature segment of the file), its
// threshold and bias, and the scatter plots that draw its mean and ellipse.
//
// States: invalid (custom 0, valid 0), computed (0, 1), custom (1, 1). A
// custom signature stays valid until SetCustom(0).
#pragma once

#include <cstdio>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/containers.h"
#include "platform/export/zyqapi.h"

struct SigRecord;
class TYRNClassInfo;
typedef char** StringList;

class ZYQ_API TYRNSigObject : public TYRNObject {
 public:
  // Loads the signature entries of the class from the metadata (null: a
  // fresh record) and, when they name one, its custom signature segment.
  TYRNSigObject(TYRNClassInfo* owner, int value, FILE* fp, StringList metadata);
  ~TYRNSigObject() override;
  const char* GetClassName() const override { return "TYRNSigObject"; }

  void Load(int value, FILE* fp, StringList metadata);
  // 1 when the segment was read (the signature is then custom and valid),
  // 0 when the read failed (segment then 0).
  int ReadSegment(FILE* fp, int segment);
  // The segment number written.
  int WriteSegment(FILE* fp, int segment);
  void Save(FILE* fp);
  // The reference text of a signature segment, kept until the next call.
  static const char* BuildSegmentRef(int segment);
  // The segment a reference text names, 0 for none.
  static int ParseSegmentRef(FILE* fp, const char* text);
  // "Class_%d_Bias", "Class_%d_Threshold" and, for a stored custom
  // signature, "Class_%d_SigSegment"; the caller frees the list.
  StringList GetMetadata() const;

  void SetClassValue(int value);
  void SetCustom(int on);
  void SetValid(int on);
  // Takes over the record (the old one is freed).
  void SetSignature(SigRecord* record);
  void SetThreshold(double threshold);
  void SetBias(double bias);

  int IsMeanPlottedIn(XOMObject* plot);
  int IsEllipsePlottedIn(XOMObject* plot);
  void PlotMean(int on, XOMObject* plot);
  void PlotEllipse(int on, XOMObject* plot);
  void PlotROIMean(int on);
  void PlotROIEllipse(int on);

  TYRNClassInfo* GetOwner() const { return owner; }
  SigRecord* GetSignature() const { return signature; }
  int IsCustom() const { return custom; }
  int IsValid() const { return valid; }
  int GetSegment() const { return segment; }
  int IsPending() const { return pending; }
  void SetPending(int on) { pending = on; }
  int IsROIMeanShown() const { return roiMeanShown; }
  int IsROIEllipseShown() const { return roiEllipseShown; }

 private:
  void SendChange();

  TYRNClassInfo* owner;
  SigRecord* signature = nullptr;
  int custom = 0;
  int valid = 0;
  int segment = 0;
  XOMBag meanPlots;
  XOMBag ellipsePlots;
  int pending = 0;
  int roiMeanShown = 0;
  int roiEllipseShown = 0;
};
