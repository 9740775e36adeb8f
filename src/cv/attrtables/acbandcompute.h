// The raster calculator: a raster model program written from an expression
// over channels and bitmaps, for a channel or bitmap target, with an
// optional mask and cross-file references.
#pragma once

#include <string>

#include "cv/attrtables/acselect.h"

class ZYQ_API ACBandCompute : public ACSelect {
 public:
  explicit ACBandCompute(TYRNObject* source);
  ~ACBandCompute() override;
  const char* GetClassName() const override { return "ACBandCompute"; }
  const char* GetNameKeyFormat() const override { return "BC_NAME_%d"; }
  const char* GetExpressionKeyFormat() const override { return "BC_EXPRESSION_%d"; }
  // Builds the program; with an output hands it out (the expression
  // library's export, run without the stop check), else runs it in a
  // private session. 1 when it ran or was handed out.
  int Compute(std::string* output, int withStop) override;
  // Where the result goes: the output file (empty: the source file), the
  // target channel or bitmap number (empty: none, the one-value program),
  // the mask bitmap number (empty: none).
  void SetOutputTarget(const std::string& file, const std::string& target, bool bitmap, const std::string& mask) {
    outputFile = file;
    outputTarget = target;
    bitmapTarget = bitmap;
    maskSegment = mask;
  }
  void SetSourceFileName(const std::string& name) { sourceFileName = name; }
  // Export: the program, without the stop check, written to the file,
  // whose name becomes the expression's; false after a warning.
  bool ExportTo(const std::string& path);

 protected:
  void CloseBranchValue(const std::string& text, size_t at, std::string* out) override;
  void OpenBranchValue(const std::string& text, size_t* at, std::string* out, const char* prefix) override;
  void AddMissingElse(std::string* out) override;

 private:
  int ComputeTrapped(std::string* output, int withStop);
  std::string outputFile;
  std::string outputTarget;
  bool bitmapTarget = false;
  std::string maskSegment;
};

// The joined attribute table of a channel of the source file, for the
// attribute statistics of a raster program: its vector segment number, or
// -1 when the channel has none. Tests and the file layer put their own in.
typedef int (*ACJoinedTableSegment)(const std::string& sourceFile, int channel);
ZYQ_API ACJoinedTableSegment ACSetJoinedTableSegment(ACJoinedTableSegment lookup);
