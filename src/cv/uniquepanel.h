// The registry of panels that exist once per object: a command that would
// open a second panel of one kind for the same object brings up the first
// one instead. The application owns the one registry for its whole life.
#pragma once

#include "base/render/tyrnobject.h"
#include "platform/export/zyqapi.h"

class ZYQ_API UniquePanel : public TYRNObject {
 public:
  // A root object: the application destroys it itself, after the
  // application's own children are gone.
  UniquePanel();
  const char* GetClassName() const override { return "UniquePanel"; }
};
