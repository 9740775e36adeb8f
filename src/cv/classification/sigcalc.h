// The two engines that turn a classification session into numbers and
// pixels: the signature calculation, which accumulates the statistics of
// each class over the pixels its training channel marks, and the
// supervised classification process, which classifies the window of the
// session file under each region the renderer asks of the result layer.
#pragma once

#include <cstdio>
#include <vector>

#include "base/low/imperror.h"
#include "base/render/renderers/tyrnprocess.h"
#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"

class TYRNClassInfo;
class TYRNClassInfoList;
class TYRNSession;
struct SigClassifyOptions;
struct SigRecord;

// The handler that shows the warnings raised while signatures are
// finished; the classification panel installs it. Without one the
// warnings are traced. Answers the former handler.
ZYQ_API IMPReportHandler TYRNSetClassWarningHandler(IMPReportHandler handler);
// A record of its own with the numbers the classifier reads (no texts),
// for a run that must not see the signatures change under it.
ZYQ_API SigRecord* TYRNCopySignature(const SigRecord* from);

class ZYQ_API TYRNSigCalc : public TYRNObject {
 public:
  // Replaces the running calculation by a new one; null when nothing was
  // queued (the calculation then finished at once).
  static TYRNSigCalc* Open(TYRNSession* session, TYRNClassInfo* classInfo, int synchronous);
  static TYRNSigCalc* GetCurrent();

  TYRNSigCalc(TYRNSession* session, TYRNClassInfo* classInfo, int synchronous);
  ~TYRNSigCalc() override;
  const char* GetClassName() const override { return "TYRNSigCalc"; }

  void Step();
  void Deliver();
  void BuildQueue();

  const XOMRect& GetExtent() const { return extent; }
  int GetQueuedCount() const { return static_cast<int>(signatures.size()); }
  int IsFinished() const { return finished; }

 private:
  void Queue(TYRNClassInfo* classInfo);
  void Finish();
  void Release();
  void Detach();
  static void SelfDestroyCB(XOMEvent* event);
  static void ListDestroyCB(XOMEvent* event);
  static void ComputeCB(XOMEvent* event);

  FILE* file = nullptr;
  XOMRect extent;
  int row = 0;
  std::vector<SigRecord*> signatures;
  std::vector<float> realRow;
  std::vector<uint8_t> byteRow;
  TYRNClassInfoList* classList = nullptr;
  TYRNClassInfo* classInfo = nullptr;
  TYRNSession* session = nullptr;
  double* accumulator = nullptr;
  int keyChannel = 0;
  std::vector<int> inputChannels;
  int stopped = 0;
  int synchronous = 1;
  int finished = 0;
};

class ZYQ_API SupervisedClassProcess : public TYRNProcess {
 public:
  SupervisedClassProcess(TYRNObject* parent, const char* name, TYRNSession* session, int algorithm);
  SupervisedClassProcess(TYRNObject* parent, const char* name);
  ~SupervisedClassProcess() override;
  const char* GetClassName() const override { return "SupervisedClassProcess"; }

  // The registered create function: null when the tree is refused.
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);
  // Registers the create function (the program does so at start-up).
  static void RegisterClass();

  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree);
  void ProcessRegion(TYRNTileRegion* region) override;
  void ProcessTile(TYRNTile*, int, int) override {}
  void InvalidateOutputRegion(const XOMRect* rect) override { TYRNProcess::InvalidateOutputRegion(rect); }

  void SetSession(TYRNSession* session);
  void SetAlgorithm(int code) { algorithm = code; }
  int GetAlgorithm() const { return algorithm; }
  TYRNSession* GetSession() const { return session; }
  // Takes the session's file, channels and signatures into the options.
  void UpdateOptions();

 private:
  void FreeOptions();

  int algorithm = 0;
  TYRNSession* session = nullptr;
  SigClassifyOptions* options = nullptr;
  // The process's own copies of the signatures: a signature object frees
  // its record when it recomputes, and a region drawn after that must not
  // read the freed one.
  std::vector<SigRecord*> signatures;
  std::vector<int32_t> channels;
};
