// The seams a viewer window of the tests stands on: a view whose strategy
// draws nothing and the program's message bar.
#pragma once

#include "cv/viewer/messagebar.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"

inline const TYRNWUXViewHooks kViewSeams = [] {
  TYRNWUXViewHooks seams{};
  seams.createDefaultStrategy = [](TYRNWUXView* view) { return new TYRNObject(view, "Default Strategy"); };
  seams.refreshStrategy = [](TYRNObject*, XOMRect*, int) { return 1; };
  return seams;
}();

inline const TYRNViewWindowHooks kWindowSeams = [] {
  TYRNViewWindowHooks seams{};
  seams.createMessageBar = CreateViewerMessageBar;
  return seams;
}();
