// The steps of a project save that collect the new layers, style tables and symbol files, ask about the layers,
// write or drop what was collected, and fill the save coordinator's hooks; the same questions as a map, an area or
// a layer closes.
#include "cv/mapmodel/savecollected.h"

#include <memory>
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

namespace {

// Counts the layers the walk meets, then asks about them as a close does:
// the query holds the answers. False when nothing needs asking.
template <class Walk>
bool Ask(SVLLayerSaveQuery& query, Walk walk) {
  SVLLayerCounter counter;
  walk(&counter);
  if (counter.newCount + counter.modifiedCount == 0) return false;
  query.singleNew = counter.newCount == 1;
  query.singleModified = counter.modifiedCount == 1;
  walk(&query);
  return true;
}

// The layers a close of a map, an area or a layer holds for the save-as
// panel that follows its questions.
std::unique_ptr<SVLLayerSaveQuery> gClosing;

}  // namespace

int SVLAskAboutLayers(TYRNProject* project) {
  if (!project) return 1;
  SVLLayerSaveQuery query;
  if (!Ask(query, [&](TYRNLayerCallback* callback) {
        TYRNLayerVisitor walk;
        walk.VisitMaps(callback, project);
        walk.ResetStopping();
      }))
    return 1;
  if (query.cancelled) return 0;
  // The layers the user wants kept that need a file of their own: the
  // close goes on once the save-as panel wrote them, and stops when the
  // user cancelled it, so that nothing is lost unasked.
  if (query.layersToSave->GetCount() == 0) return 1;
  WUXWindow* panel = LYRSaveAsPanelInstanceFor(query.layersToSave, 0);
  return panel ? LYRSaveAsPanelWait(panel) : 1;
}

int SVLAskBeforeClose(TYRNObject* object) {
  gClosing.reset();
  if (!object) return 0;
  auto query = std::make_unique<SVLLayerSaveQuery>();
  if (object->IsA("TYRNMapLayer")) {
    // One layer is asked about alone, with the questions for one layer.
    query->singleNew = query->singleModified = 1;
    if (query->Test(object)) query->Visit(object);
  } else if (!Ask(*query, [&](TYRNLayerCallback* callback) {
               TYRNLayerVisitor walk;
               if (object->IsA("TYRNMapArea"))
                 walk.VisitLayers(callback, object);
               else
                 walk.VisitAreas(callback, object);
               walk.ResetStopping();
             })) {
    return 0;
  }
  if (query->cancelled) return -1;
  const int kept = query->layersToSave->GetCount();
  if (kept > 0) gClosing = std::move(query);
  return kept;
}

void SVLSaveBeforeClose(void (*done)(void* data, int saved), void* data) {
  std::unique_ptr<SVLLayerSaveQuery> closing = std::move(gClosing);
  WUXWindow* panel = closing ? LYRSaveAsPanelInstanceFor(closing->layersToSave, 0) : nullptr;
  const int saved = panel ? LYRSaveAsPanelWait(panel) : 0;
  closing.reset();
  if (done) done(data, saved);
}

void SVLFillProjectSaveHooks(TYRNProjectSaveHooks* hooks) {
  if (!hooks) return;
  if (!hooks->collect) hooks->collect = SVLCollectForProjectSave;
  if (!hooks->writeCollected) hooks->writeCollected = SVLWriteCollected;
  if (!hooks->dropCollected) hooks->dropCollected = SVLDropCollected;
  if (!hooks->askAboutLayers) hooks->askAboutLayers = SVLAskAboutLayers;
}
