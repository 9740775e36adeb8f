// The steps of a project save that collect the new layers, style tables and symbol files, ask about the layers,
// write or drop what was collected, and fill the save coordinator's hooks.
#include "cv/mapmodel/savecollected.h"

#include <string>

#include "cv/mapmodel/layervisitor.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/projectsave.h"
#include "cv/mapmodel/saveaspanel.h"
#include "cv/mapmodel/savelayers.h"
#include "cv/mapmodel/styleduos.h"

namespace {

SVLProjectSaveLists gLists{};
TYRNProject* gProject = nullptr;
// The criteria list keeps a pointer to the name it proposes files from.
std::string gProjectName;

template <class T>
void Drop(T*& list) {
  if (list) list->DestroyNow();
  list = nullptr;
}

int Count(TYRNObject* list) { return list ? list->GetChildCount() : 0; }

}  // namespace

const SVLProjectSaveLists* SVLGetProjectSaveLists() { return &gLists; }

void SVLDropCollected(TYRNProject*) {
  Drop(gLists.layers);
  Drop(gLists.rsts);
  Drop(gLists.symbols);
  gProject = nullptr;
}

int SVLCollectForProjectSave(TYRNProject* project) {
  SVLDropCollected(nullptr);
  if (!project) return 0;
  gProject = project;
  gProjectName = project->GetNameRef() ? project->GetNameRef() : "";
  gLists.layers = new SVLLayerSaveCriteriaList(project, gProjectName.c_str());
  gLists.rsts = new RSTDuoList;
  gLists.rsts->Collect(project);
  gLists.symbols = new SYMDuoList;
  gLists.symbols->Collect(project);
  return Count(gLists.layers) + Count(gLists.rsts) + Count(gLists.symbols);
}

void SVLWriteCollected(TYRNProject* project) {
  if (!project || project != gProject) return SVLDropCollected(nullptr);
  if (gLists.layers) SVLNewLayersSaver(gLists.layers, project).Run();
  Drop(gLists.layers);
  // The name may have been chosen since the lists were made.
  const std::string projectName(project->GetNameRef() ? project->GetNameRef() : "");
  if (gLists.rsts && gLists.rsts->GetChildCount() > 0) gLists.rsts->SaveAll();
  Drop(gLists.rsts);
  {
    RSTNewFileNamer namer(projectName.c_str());
    TYRNVisitingIterator walk;
    WalkMapRSTs(walk, namer, *project);
  }
  if (gLists.symbols && gLists.symbols->GetChildCount() > 0) gLists.symbols->SaveAll();
  Drop(gLists.symbols);
  {
    SYMSaver saver;
    TYRNVisitingIterator walk;
    WalkMapSymbolSets(walk, saver, *project);
  }
  gProject = nullptr;
}

int SVLAskAboutLayers(TYRNProject* project) {
  if (!project) return 1;
  SVLLayerCounter counter;
  TYRNLayerVisitor counting;
  counting.VisitMaps(&counter, project);
  counting.ResetStopping();
  if (counter.newCount + counter.modifiedCount == 0) return 1;
  SVLLayerSaveQuery query;
  query.singleNew = counter.newCount == 1;
  query.singleModified = counter.modifiedCount == 1;
  TYRNLayerVisitor asking;
  asking.VisitMaps(&query, project);
  asking.ResetStopping();
  if (query.cancelled) return 0;
  // The layers the user wants kept that need a file of their own: the
  // close goes on once the save-as panel wrote them, and stops when the
  // user cancelled it, so that nothing is lost unasked.
  if (query.layersToSave->GetCount() == 0) return 1;
  WUXWindow* panel = LYRSaveAsPanelInstanceFor(query.layersToSave, 0);
  return panel ? LYRSaveAsPanelWait(panel) : 1;
}

void SVLFillProjectSaveHooks(TYRNProjectSaveHooks* hooks) {
  if (!hooks) return;
  if (!hooks->collect) hooks->collect = SVLCollectForProjectSave;
  if (!hooks->writeCollected) hooks->writeCollected = SVLWriteCollected;
  if (!hooks->dropCollected) hooks->dropCollected = SVLDropCollected;
  if (!hooks->askAboutLayers) hooks->askAboutLayers = SVLAskAboutLayers;
}
