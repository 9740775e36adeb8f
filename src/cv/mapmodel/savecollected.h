// What a project save writes besides the project file: the new layers
// (their save criteria), the style tables and the symbol files that exist
// only in memory. The project save coordinator collects them through
// these steps, offers them to the user, then writes or drops them.
#pragma once

#include "platform/export/zyqapi.h"

class RSTDuoList;
class SVLLayerSaveCriteriaList;
class SYMDuoList;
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

// Fills the coordinator's collect, write, drop and layer-question steps
// that are still empty with the four above.
ZYQ_API void SVLFillProjectSaveHooks(TYRNProjectSaveHooks* hooks);
