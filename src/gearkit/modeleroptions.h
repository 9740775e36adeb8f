// What the viewer hands the model editor when it opens the algorithm
// selection: the project and layer the user works on, where the viewer
// stands on the screen and which algorithm to open directly. One object
// per run, the child "MROptions" of the application object.
#pragma once

#include "base/low/stringlist.h"
#include "base/render/objects/tyrnobject.h"
#include "base/xom/containers.h"
#include "platform/export/zyqapi.h"

class ZYQ_API MRModelerOptions : public TYRNObject {
 public:
  explicit MRModelerOptions(TYRNObject* parent = nullptr, const char* name = nullptr);
  ~MRModelerOptions() override;
  const char* GetClassName() const override { return "MRModelerOptions"; }

  // Each setter keeps its own copy; null clears.
  void SetText(char** slot, const char* text);

  char* projectName = nullptr;
  char* fileName = nullptr;
  char* algorithmName = nullptr;
  char* modelName = nullptr;
  char* libraryName = nullptr;
  char* helpReference = nullptr;
  StringList categories = nullptr;
  XOMArray objects;
  int layerType = 0;
  int layerNumber = 0;
  int secondChannel = 0;
  int screenX = 0;
  int screenY = 0;
  int openNamedAlgorithm = 0;
  int showWaitWindow = 1;
  int refreshLibrary = 1;
};

// The application's "MROptions" child, made on first use.
ZYQ_API MRModelerOptions* MRGetModelerOptions(TYRNObject* application);
