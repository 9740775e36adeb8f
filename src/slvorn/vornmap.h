// The script classes of the application, its project, maps, map areas,
// raster export, edit modes and tree widgets, and the arrow-heading names.
#pragma once

// The application's class names for the registry, the script classes of
// the application, project, maps, areas and raster export, XYRange,
// ReadTYRNProjectFile, theApp and theProject; then the map layers, the
// views and the application's event codes. Later calls do nothing.
void RegisterMapIntrinsics();
// The YXTTree and YXTTreeItem classes; later calls do nothing.
void RegisterTreeItemIntrinsics();
// The class names of the map-layer family with their create functions,
// the script classes of map layers and the layer-making intrinsics; later
// calls do nothing.
void RegisterLayerScriptClasses();
// The class names of views and viewer windows with their create
// functions, the view, viewer window and message bar script classes and
// the intrinsics making views and windows; later calls do nothing.
void RegisterViewScriptClasses();
// The same registrations under the names the map bindings call them by.
void RegisterMapLayerIntrinsics();
void RegisterViewIntrinsics();
// A numeric global per application event, skipping names already known.
void RegisterAppEventGlobals();

// The display names of a north arrow heading's angle kind (0 to 4) and of
// its alignment (0 to 5); null for any other index.
const char* ArrowHeadingAngleName(int index);
const char* ArrowHeadingAlignmentName(int index);
