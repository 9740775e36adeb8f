// Whether a file name a person chose is acceptable as the file a layer is
// saved into, with the dialog that says why not.
#pragma once

#include <string>

#include "platform/export/zyqapi.h"
#include "wux/yxt/yxtfilecombo.h"

class TYRNObject;
class WUXDisplay;

// mode 0: an existing native raster file; 1: a file that does not exist
// yet; any other mode: any new or existing name. A name without an
// extension is taken with "zyq". 1 acceptable; 0 otherwise, explained on
// the display when there is one. *tested, when given, gets the name that
// was tested.
ZYQ_API int MGZCheckSaveTarget(WUXDisplay* display, const char* fileName, TYRNObject* layer, int mode,
                               std::string* tested = nullptr);

// A file combo selector whose entries must pass the check above (mode 0)
// for the layer it saves; without a layer it accepts every name.
class ZYQ_API MGZSaveTargetSelector : public YXTFileComboSelector {
 public:
  template <class... A>
  MGZSaveTargetSelector(WUXParent* parent, const char* name, const char* extension, A... args)
      : YXTFileComboSelector(parent, name, extension, args...) {}
  const char* GetClassName() const override { return "MGZSaveTargetSelector"; }
  void SetLayer(TYRNObject* saved) { layer = saved; }
  int Validate(WUXElement* display, const char* name) override;

 private:
  TYRNObject* layer = nullptr;
};
