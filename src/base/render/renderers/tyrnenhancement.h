// The settings of one contrast stretch: its kind (the TYRN_ENHANCE_ numbers
// shared with the main program), the table to fill, and either a tail trim
// with exclusion of the extreme bins or explicit input and output bounds.
// A histogram turns them into a lookup table (TYRNHistogram::
// ComputeEnhancement). A plain value object, copied freely.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/xom/object.h"

class TYRNLUT;

class ZYQ_API TYRNEnhancement : public XOMObject {
 public:
  // trimFraction is the part of the pixels cut from each tail (0.02: two
  // percent).
  TYRNEnhancement(int type, TYRNLUT* lut, double trimFraction, int tailTrim, int excludeMin, int excludeMax);
  // Maps inputLow to outputLow and inputHigh to outputHigh.
  TYRNEnhancement(int type, TYRNLUT* lut, double inputLow, double outputLow, double inputHigh, double outputHigh);
  const char* GetClassName() const override { return "TYRNEnhancement"; }

  int GetType() const { return type; }
  void SetType(int value) { type = value; }
  int UseTailTrim() const { return tailTrim; }
  double GetTrimPercent() const { return trimFraction; }
  void SetTailTrim(int use, double fraction) {
    tailTrim = use;
    trimFraction = fraction;
  }
  int ExcludeMin() const { return excludeMin; }
  int ExcludeMax() const { return excludeMax; }
  void SetExcludeMinMax(int minimum, int maximum) {
    excludeMin = minimum;
    excludeMax = maximum;
  }
  // The table is not owned.
  TYRNLUT* GetLUT() const { return lut; }
  void SetLUT(TYRNLUT* table) { lut = table; }
  int SpecificBounds() const { return specificBounds; }
  int GetBounds(double* inputLow, double* outputLow, double* inputHigh, double* outputHigh) const;

 private:
  int type = 0;
  TYRNLUT* lut = nullptr;
  int tailTrim = 0;
  int excludeMin = 0;
  int excludeMax = 0;
  double trimFraction = 0;
  int specificBounds = 0;
  double inputLow = 0;
  double outputLow = 0;
  double inputHigh = 0;
  double outputHigh = 0;
};
