// What a project save writes besides the project file: the new layers
// (their save criteria), the style tables and the symbol files that exist
// only in memory. The project save coordinator collects them through
// these steps, offers them to the user, then writes or drops them. A map,
// an area or a layer that closes asks about its layers the same way.
#pragma once

#include "platform/export/zyqapi.h"

class RSTDuoList;
class SVLLayerSaveCriteriaList;
class SYMDuoList;
class TYRNObject;
class TYRNProject;
struct TYRNProjectSaveHooks;

// The lists of the save in progress; each null when nothing was collected.
struct SVLProjectSaveLists {
  SVLLayerSaveCriteriaList* layers;
  RSTDuoList* rsts;
  SYMDuoList* symbols;
};
ZYQ_API const SVLProjectSaveLists* SVLGetProjectSaveLists();

// The number of layers, tables and symbol sets collected for the project.
ZYQ_API int SVLCollectForProjectSave(TYRNProject* project);
// Writes the collected layers, then the tables (the chosen names first,
// new names beside the project file for the rest, writable ones in
// place), then the symbol files; the lists go.
ZYQ_API void SVLWriteCollected(TYRNProject* project);
ZYQ_API void SVLDropCollected(TYRNProject* project);
// The save questions about the project's new and modified layers, as the
// project closes; the layers to be kept that need a file of their own go
// to the save-as panel, which is waited for. 0 when the user cancelled a
// question or the panel.
ZYQ_API int SVLAskAboutLayers(TYRNProject* project);

// The same questions as a map, an area or a single map layer closes: -1
// when the user cancelled, which keeps it; else the number of layers to
// be kept that need a file of their own, held for SVLSaveBeforeClose
// (modified layers saved in place are saved, dropped ones discarded).
ZYQ_API int SVLAskBeforeClose(TYRNObject* object);
// The save-as panel over the layers the last SVLAskBeforeClose held,
// waited for; done(data, 1) when it saved them all, done(data, 0) when it
// was cancelled, failed or could not be shown.
ZYQ_API void SVLSaveBeforeClose(void (*done)(void* data, int saved), void* data);

// Fills the coordinator's collect, write, drop and layer-question steps
// that are still empty with the four above.
ZYQ_API void SVLFillProjectSaveHooks(TYRNProjectSaveHooks* hooks);
