// The filter job: one image filter of the base library run over the
// channels a map layer shows, each result written into the output channel
// the user picked, a new channel added first when asked. It steps one
// channel per event so that the interface stays live between channels, and
// tells its creator the outcome by a JGenPtrEvent whose first value is 1
// (finished) or 2 (cancelled).
#pragma once

#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNMapLayer;
class WUXElement;
class XOMEvent;

class ZYQ_API TYRNVornFilter : public TYRNObject {
 public:
  // One filtered channel: where it comes from and where it goes. An output
  // channel of -1 asks for a new channel of the input's type.
  struct ChannelRecord {
    std::string inputFile;
    int inputChannel = 0;
    std::string outputFile;
    std::string description;
    int outputChannel = 0;
  };

  TYRNVornFilter(WUXElement* parent, TYRNMapLayer* layer, int code, int width, int height);
  ~TYRNVornFilter() override;
  const char* GetClassName() const override { return "TYRNVornFilter"; }

  // Whether a job exists: creators start no second one.
  static int IsRunning();

  void SetProgressData(void* data) { progressData = data; }
  void SetKernel(const std::vector<double>& values) { kernel = values; }
  void SetLooks(int looks, int option) {
    numberOfLooks = looks;
    speckleOption = option;
  }
  void SetBackgroundValue(double value) {
    backgroundValue = value;
    backgroundFlag = 1;
  }
  void SetFailValue(double value) {
    failValue = value;
    failFlag = 1;
  }
  // The bitmap layer that restricts the filter; the save-filter panel
  // resolves it to its file and segment.
  void SetMask(TYRNMapLayer* layer) { maskLayer = layer; }
  TYRNMapLayer* GetMaskLayer() const { return maskLayer; }
  TYRNMapLayer* GetMapLayer() const { return mapLayer; }
  WUXElement* GetParentElement() const { return parentElement; }
  int GetFilterCode() const { return filterCode; }
  // The bitmap segment that restricts the filter.
  void SetMaskFile(const std::string& fileName, int segment) {
    maskFile = fileName;
    maskSegment = segment;
  }

  // Offers the save-filter panel, which answers with Begin when accepted
  // and Cancelled when it goes without; with no panel installed the job
  // is cancelled at once.
  void Start();
  // The accepted save-filter choices: one record per filtered channel and
  // whether the layer shows the results afterwards. Steps start with the
  // next round of events.
  void Begin(const std::vector<ChannelRecord>& records, int showResults);
  // The save-filter panel went without being accepted.
  void Cancelled();
  void Step();
  void AddChannel(int step);
  void RunFilter(int step);

  int GetStep() const { return step; }
  const std::vector<ChannelRecord>& GetRecords() const { return channels; }

  // The size rule of the filters that take any odd size: below 3 becomes
  // 3, an even size the next odd one, each change warned about.
  static void CheckFilterSize(int* width, int* height);
  // Edge detectors of type 1 and 2, width x height values row by row.
  static std::vector<float> LaplacianKernel(int type, int width, int height);
  // The Gaussian's weights, adding up to exactly 1.
  static std::vector<float> GaussianKernel(int width);

 private:
  static void StepCB(XOMEvent* event);
  void Finish(int value);
  // After the last channel: the output channels' tiles are read again,
  // the layer shows them when asked, and the active map is redrawn.
  void RefreshOutputs();

  WUXElement* parentElement = nullptr;
  TYRNMapLayer* mapLayer = nullptr;
  void* progressData = nullptr;
  int step = 0;
  int showResults = 0;
  int filterCode = 0;
  int width = 0;
  int height = 0;
  int numberOfLooks = 0;
  int speckleOption = 0;
  std::vector<double> kernel;
  double backgroundValue = 0;
  int backgroundFlag = 0;
  double failValue = 0;
  int failFlag = 0;
  std::vector<ChannelRecord> channels;
  TYRNMapLayer* maskLayer = nullptr;
  std::string maskFile;
  int maskSegment = 0;
  int started = 0;
  int finished = 0;
  // The file manager's uses of the input and output files, given back
  // when the job goes.
  std::vector<int> fileUses;
};

// The save-filter panel: it lets the user pick the output channels of the
// job and answers through the job's Begin or Cancelled. Answers the opener
// installed before.
using TYRNSaveFilterOpener = void (*)(TYRNVornFilter* job);
ZYQ_API TYRNSaveFilterOpener TYRNSetSaveFilterOpener(TYRNSaveFilterOpener opener);
