// The program's main viewer window, "CommonViewer" of a project. Its
// splitter, menus and tool bars are still to come: for now it is a viewer
// window that fills none of the hooks.
#pragma once

#include "cv/viewwindow.h"
#include "platform/export/zyqapi.h"

class ZYQ_API TYRNMainView : public TYRNViewWindow {
 public:
  TYRNMainView(TYRNObject* parent, const char* name);
  ~TYRNMainView() override;
  const char* GetClassName() const override { return "TYRNMainView"; }
};
