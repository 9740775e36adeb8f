// The foundation classes as script classes (objects, events, event
// objects, containers, iterators, colours) and script functions called
// back from the events of event objects.
#pragma once

// The methods, intrinsics and priority constants; later calls in the same
// start of the language do nothing.
void RegisterXOMIntrinsics();
