// The foundation classes as script classes (objects, events, event
// objects, containers, iterators, colours) and script functions called
// back from the events of event objects.
#pragma once

#include "cv/mapmodel/scriptvalues.h"

// The methods, intrinsics and priority constants; later calls in the same
// start of the language do nothing.
void RegisterXOMIntrinsics();
// XOMEvObject.AddCallback: (object, code, function unevaluated, data,
// priority); gives the callback record, or the number 0 after an error.
VORNNode* XOMAddCallbackHandler(int argc, VORNNode** argv);
// A copy of the data of the callback that delivered the event (none).
VORNNode* XOMEventCBDataHandler(int argc, VORNNode** argv);
// Counts the object among those made for scripts, which
// XOMObject.Destroy may delete.
class XOMObject;
void XOMTrackScriptObject(XOMObject* object);
