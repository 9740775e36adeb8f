// What the map model lends the project and the application: its classes in
// the registry (a project file names them before any map exists) and the
// links through which the project and the application reach maps.
#include <cstring>
#include <string>

#include "base/raster/rasteroverlay.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/renderers/abstractmap.h"
#include "base/render/renderers/layerrenderers.h"
#include "base/render/renderers/rasterview.h"
#include "base/render/renderers/renderer.h"
#include "base/render/renderers/renderport.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "cv/app/tkvapp.h"
#include "cv/attrtables/digtestpanel.h"
#include "cv/attrtables/saveasareas.h"
#include "cv/attrtables/yxtgdbtabless.h"
#include "cv/attrtables/yxtspreadsheet.h"
#include "cv/attrtables/yxtsswindow.h"
#include "cv/classification/classmerge.h"
#include "cv/classification/jms_impbit.h"
#include "cv/classification/jms_sesedit.h"
#include "cv/classification/metalayer.h"
#include "cv/classification/pedseed.h"
#include "cv/classification/polygonseed.h"
#include "cv/classification/postclasssetup.h"
#include "cv/classification/roieditpanel.h"
#include "cv/classification/session.h"
#include "cv/classification/sigcalc.h"
#include "cv/classification/sigstats.h"
#include "cv/classification/subsetpanel.h"
#include "cv/classification/trainp.h"
#include "cv/display/drawingstrategy.h"
#include "cv/display/graphobjectrenderer.h"
#include "cv/display/highlightrenderer.h"
#include "cv/display/omxrenderer.h"
#include "cv/display/thematicrenderer.h"
#include "cv/display/vectorhighlight.h"
#include "cv/editing/layoutgrid.h"
#include "cv/editing/mapselectors.h"
#include "cv/editing/pedbuild.h"
#include "cv/editing/pedlayout.h"
#include "cv/editing/pedmeasure.h"
#include "cv/editing/pedroam.h"
#include "cv/editing/pedsearch.h"
#include "cv/editing/pedselection.h"
#include "cv/editing/pedzoom.h"
#include "cv/editing/pullicon.h"
#include "cv/layout/srdquickstylelist.h"
#include "cv/layout/srdsurround.h"
#include "cv/mapmodel/activeobjects.h"
#include "cv/mapmodel/clipbitmaplayer.h"
#include "cv/mapmodel/cmdmap.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/graphobject.h"
#include "cv/mapmodel/labelmanager.h"
#include "cv/mapmodel/layerlegend.h"
#include "cv/mapmodel/layerviewer.h"
#include "cv/mapmodel/layoutguide.h"
#include "cv/mapmodel/mahmap.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/maplabels.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/pixelburn.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/projectsave.h"
#include "cv/mapmodel/rasterediting.h"
#include "cv/mapmodel/rastertransparency.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/saveaspanel.h"
#include "cv/mapmodel/savecollected.h"
#include "cv/mapmodel/styleduos.h"
#include "cv/mapmodel/tkvviewlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/mapmodel/wysiwyg.h"
#include "cv/mapserver/lfihandler.h"
#include "cv/mapserver/webserver.h"
#include "cv/mapserver/wmthandler.h"
#include "cv/panels/addlayerwizard.h"
#include "cv/panels/gatewaypanels.h"
#include "cv/panels/layermanager.h"
#include "cv/panels/layersaveas.h"
#include "cv/panels/layerselect.h"
#include "cv/panels/newlayerpanels.h"
#include "cv/printing/cubeexport.h"
#include "cv/rastertools/cubeviewer.h"
#include "cv/rastertools/vistoolspanel.h"
#include "cv/shell/tabletdigitizer.h"
#include "cv/shell/tiedownpanel.h"
#include "cv/shell/webserverpanel.h"
#include "cv/shellbase/scriptrun.h"
#include "cv/styles/labelfiles.h"
#include "cv/styles/labelobserver.h"
#include "cv/styles/labelplacement.h"
#include "cv/styles/stylecommands.h"
#include "cv/viewer/appoptionspanel.h"
#include "cv/viewer/fbexport.h"
#include "cv/viewer/fbimport.h"
#include "cv/viewer/fbreproj.h"
#include "cv/viewer/fbtransfer.h"
#include "cv/viewer/filebrowser.h"
#include "cv/viewer/gpstool.h"
#include "cv/viewer/layoutgridpanel.h"
#include "cv/viewer/namedregion.h"
#include "cv/viewer/optionseditorpanel.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewcommands.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewerpanels.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/viewzoomer.h"
#include "cv/viewer/vnrpanel.h"
#include "cv/viewer/wuxview.h"
#include "cv/viewer/wysiwygpanel.h"
#include "cv/viewer/zoomview.h"
#include "gearkit/sfselector.h"
#include "wux/display.h"

namespace {

void FileUtilityPanels(const char* command, TYRNProject* project, FILE* file) {
  if (command && strcasecmp(command, "FileUtility") == 0)
    OpenFileBrowser(nullptr);
  else if (command && strcasecmp(command, "ExportToNew") == 0)
    ExportFileUtility(file);
  else if (command && strcasecmp(command, "Import") == 0)
    ImportFileUtility(file);
  else if (command && strcasecmp(command, "Link") == 0)
    LinkFileUtility(file);
  else if (command && strcasecmp(command, "Reproject") == 0)
    ReprojectFileUtility(file);
  else if (command && strcasecmp(command, "Transfer") == 0)
    TransferLayersFileUtility(file);
  else
    TYRNSubsetFileUtility(command, project, file);
}

int FileUtilityPanelsOffer(const char* command) {
  if (!command) return 0;
  return strcasecmp(command, "FileUtility") == 0 || strcasecmp(command, "ExportToNew") == 0 ||
         strcasecmp(command, "Import") == 0 || strcasecmp(command, "Link") == 0 ||
         strcasecmp(command, "Reproject") == 0 || strcasecmp(command, "Transfer") == 0 ||
         TYRNSubsetFileUtilityOffers(command);
}

// The project tree's file entries stand for their files.
void ShowFileOrLayerProperties(TYRNObject* object, TYRNViewWindow*) {
  if (auto* entry = dynamic_cast<FMGDBFile*>(object)) object = entry->GetTYRNFile();
  ShowPropertiesPanel(object);
}

// The columns highlighted in the layer's attribute table, or its rows
// when the table shows one record with the fields down the side.
int HighlightedColumns(GDBLayer_t* layer, int** columns, int* count) {
  YXTSSWindow* window = YXTSSWindow::FindForLayer(layer);
  YXTSpreadSheet* sheet = window ? window->GetSpreadSheet() : nullptr;
  YXTGDBTableSS* table = sheet ? sheet->GetTable() : nullptr;
  if (!table) return 0;
  *columns = window->IsTableDisplay() ? table->GetHighlightedColumns(count) : table->GetHighlightedRows(count);
  return 1;
}

// The project's file name as the user chooses it in the file selector,
// which holds the program until it is answered.
std::string gChosenPath;
bool gPathChosen = false;

void KeepChosenPathCB(const char* path, XOMEvObject*) {
  gPathChosen = path && *path;
  gChosenPath = gPathChosen ? path : "";
}

char* ChooseProjectPath(int mode, const char* filter, const char* helpTopic) {
  gPathChosen = false;
  SFSelector::Open(mode, filter, KeepChosenPathCB, nullptr, helpTopic, 0, 0, nullptr);
  return gPathChosen ? strdup(gChosenPath.c_str()) : nullptr;
}

// A style table's or a symbol set's save waits for the save-as window over
// them: told once the window went, with whether it saved everything.
struct PendingTableSave {
  XOMArray* list;
  void (*done)(void* data, int saved);
  void* data;
};

void TableSaveClosedCB(XOMEvent* event) {
  auto* pending = static_cast<PendingTableSave*>(event->GetUserData());
  auto* panel = dynamic_cast<LYRSaveAsPanel*>(event->GetSource());
  const int saved = panel && !panel->IsCancelled();
  if (panel) panel->RemoveCallback(-1, TableSaveClosedCB, EvAny, nullptr, pending);
  // The list's symbol sets were made for the window; its tables are the
  // maps'.
  for (int i = 0; i < pending->list->GetCount(); ++i)
    if (auto* set = dynamic_cast<TYRNSymbolDataSet*>(static_cast<XOMObject*>((*pending->list)[i]))) set->DestroyNow();
  delete pending->list;
  if (pending->done) pending->done(pending->data, saved);
  delete pending;
}

void ShowTableSavePanel(XOMArray* list, void (*done)(void* data, int saved), void* data) {
  LYRSaveAsPanel* panel = list && !LYRSaveAsPanel::Current() ? LYRSaveAsPanel::InstanceFor(list, 0) : nullptr;
  if (!panel) {
    for (int i = 0; list && i < list->GetCount(); ++i)
      if (auto* set = dynamic_cast<TYRNSymbolDataSet*>(static_cast<XOMObject*>((*list)[i]))) set->DestroyNow();
    delete list;
    if (done) done(data, 0);
    return;
  }
  panel->AddCallback(WObjectDestroyEvent::Code, TableSaveClosedCB, EvImmediate, nullptr,
                     new PendingTableSave{list, done, data});
  panel->Popup(1, static_cast<const WUXArray*>(nullptr));
}

void OpenLayerSaveAs(TYRNObject* layer) {
  if (LYRSaveAsPanel* panel = LYRSaveAsPanel::Instance(layer, 0, 0))
    panel->Popup(1, static_cast<const WUXArray*>(nullptr));
}

TYRNMap* AsMap(TYRNObject* object) { return dynamic_cast<TYRNMap*>(object); }
TYRNViewWindow* AsWindow(TYRNObject* object) { return dynamic_cast<TYRNViewWindow*>(object); }

const TYRNProjectHooks kMapModelLinks = [] {
  TYRNProjectHooks links{};
  links.mapSerial = [](TYRNObject* object) {
    TYRNMap* map = AsMap(object);
    return map ? static_cast<int>(map->GetUniqueId()) : -1;
  };
  links.getTileCaching = [](TYRNObject* object) {
    auto* map = dynamic_cast<TYRNAbstractMap*>(object);
    return map ? map->IsTileCachingOn() : 0;
  };
  links.setTileCaching = [](TYRNObject* object, int on) {
    if (auto* map = dynamic_cast<TYRNAbstractMap*>(object)) map->SetTileCaching(on);
  };
  links.currentArea = [](TYRNObject* object) -> TYRNObject* {
    TYRNMap* map = AsMap(object);
    return map ? map->GetCurrentArea() : nullptr;
  };
  links.setUndo = [](TYRNObject* object, int on) {
    if (TYRNMap* map = AsMap(object)) map->EnableUndo(on);
  };
  links.createMahMap = MahMapCreate;
  links.createCmdMap = CmdMapCreate;
  links.readMap = [](TYRNObject* object, const char* path, const char*) {
    TYRNMap* map = AsMap(object);
    return map && map->Open(path, nullptr) && map->Load() ? 1 : 0;
  };
  links.finishLoading = [](TYRNObject* object) {
    if (TYRNMap* map = AsMap(object)) map->CloseFile();
  };
  links.setMapDescription = [](TYRNObject* object, const char* description) {
    if (TYRNMap* map = AsMap(object)) map->SetDescription(description);
  };
  links.addFileLayer = [](TYRNProject* project, FILE* handle, int kind, int number) -> TYRNObject* {
    return TYRNLayerViewer::GetInstance(project)->AddLayerOfKind(handle, kind, number, nullptr, nullptr);
  };
  links.layerMap = [](TYRNObject* object) -> TYRNObject* {
    auto* layer = dynamic_cast<TYRNMapLayer*>(object);
    return layer ? layer->GetMap() : nullptr;
  };
  links.setSelectable = [](TYRNObject* object, int selectable) {
    if (auto* layer = dynamic_cast<TYRNMapLayer*>(object)) layer->SetSelectable(selectable);
  };
  links.registerLabels = [](TYRNObject* object) {
    TYRNMapLabels::Instance()->LoadLabelLayers(dynamic_cast<TYRNMapLayer*>(object));
  };
  links.windowMap = [](TYRNObject* object) -> TYRNObject* {
    TYRNViewWindow* window = AsWindow(object);
    return window ? window->GetMap() : nullptr;
  };
  links.windowArea = [](TYRNObject* object) -> TYRNObject* {
    TYRNViewWindow* window = AsWindow(object);
    return window ? window->GetArea() : nullptr;
  };
  links.showArea = [](TYRNObject* object, TYRNObject* map, TYRNObject* area) {
    TYRNViewWindow* window = AsWindow(object);
    if (window && (map || area)) window->ShowArea(AsMap(map), dynamic_cast<TYRNMapArea*>(area));
  };
  links.windowView = [](TYRNObject* object) -> TYRNObject* {
    TYRNViewWindow* window = AsWindow(object);
    return window ? window->GetView() : nullptr;
  };
  links.bindWindow = [](TYRNObject* object, TYRNProject*) {
    if (TYRNViewWindow* window = AsWindow(object)) window->MakeUndoContextCurrent();
  };
  links.linkActiveEntry = [](TYRNObject* map, TYRNObject* object) {
    TYRNViewWindow* window = AsWindow(object);
    if (!window) return;
    TYRNActiveMapObjectLink* link = TYRNLinkMapToWindow(map, window->GetNameRef());
    auto* project = dynamic_cast<TYRNProject*>(window->GetParent());
    auto* manager = project ? dynamic_cast<TYRNActiveObjectManager*>(project->GetActiveObjectManager()) : nullptr;
    if (link && manager && project->GetViewWindow() == window)
      manager->SetLinkObjects(window->GetDefaultObject(), link);
  };
  links.cursorPositionCallback = [](TYRNObject* object, int add) {
    if (TYRNViewWindow* window = AsWindow(object)) window->SetCursorPositionCallback(add);
  };
  return links;
}();

// The map's own entries of the layers' and areas' tables; the other
// entries stay as installed.
void FillMapLayerHooks(TYRNMapLayerHooks* seams) {
  seams->addLayerToMap = [](TYRNMap* map, TYRNMapLayer* layer, TYRNMapArea* area) {
    return map ? map->AddLayer(layer, area, 0, 0, 0) : -1;
  };
  seams->removeLayersOfSource = [](TYRNMap* map, int32_t layerId) {
    if (map) map->RemoveLayersOfSource(layerId);
    return 0;
  };
}

void FillMapAreaHooks(TYRNMapAreaHooks* seams) {
  seams->graphObjectPriority = [](TYRNObject* object) -> int32_t {
    auto* graph = dynamic_cast<TYRNGraphObject*>(object);
    return graph ? graph->GetPriority() : 0;
  };
  seams->getLayerOfFile = TYRNAreaLayerOfFile;
  seams->layerGeoref = [](TYRNObject* object) -> TYRNGeoref* {
    auto* layer = dynamic_cast<TYRNMapLayer*>(object);
    return layer ? layer->GetGeorefRef() : nullptr;
  };
  seams->layerHasValidExtents = [](TYRNObject* object) {
    auto* layer = dynamic_cast<TYRNMapLayer*>(object);
    return layer ? layer->HasValidExtents() : 0;
  };
  seams->setLayerDrawable = [](TYRNObject* object, int32_t flag) {
    if (auto* layer = dynamic_cast<TYRNMapLayer*>(object)) layer->SetDrawable(flag);
  };
  seams->setLayerDisplayable = [](TYRNObject* object, int32_t flag) {
    if (auto* layer = dynamic_cast<TYRNMapLayer*>(object)) layer->SetDisplayable(flag);
  };
}

// What a view shows of a layer's port: the tile layer bound first to that
// port of the layer's renderer, and the view's visible rectangle. A default
// stretch takes its histogram from it, so that it fits what is on screen.
// A raster layer burnt into a clip bitmap: every pixel of the channel, or
// only those of its selected classes.
int ConvertRasterToBitmapSeam(FILE* source, int channel, int selectedOnly, FILE* clip, int segment) {
  ConvertRastertoBitmap op;
  op.SetLayer(source, LAYERDEF_IMAGE, channel, selectedOnly ? 1 : 0);
  op.SetOutput(clip, LAYERDEF_BITMAP, segment);
  return op.Run();
}

TYRNTileLayer* VisibleTileLayer(TYRNObject* object, TYRNMapLayer* layer, const char* portName, XOMRect* rect) {
  auto* view = dynamic_cast<TYRNRasterView*>(object);
  if (!view || !layer || !portName || !rect) return nullptr;
  TYRNRenderer* renderer = nullptr;
  TYRNMap* layerMap = layer->GetMap();
  if (layerMap && layerMap != view->GetMap()) {
    // A layer of another map: that map's view layer for this view, with
    // its chain built when it has no renderer for the layer yet.
    XOMEvObject* area = view->GetArea() ? static_cast<XOMEvObject*>(layer->GetArea()) : nullptr;
    TYRNViewLayer* other = layerMap->FindViewLayer(view, area, view->GetRasterXSize(), view->GetRasterYSize());
    if (!other) return nullptr;
    renderer = other->GetAssociatedRenderer(layer);
    if (!renderer) {
      other->CreateRenderingChain();
      renderer = other->GetAssociatedRenderer(layer);
    }
    // The find locked it; only the histogram is wanted of it here.
    layerMap->Unlock(other);
  } else if (TYRNViewLayer* own = view->GetViewLayerRef()) {
    renderer = own->GetAssociatedRenderer(layer);
  }
  TYRNRenderPort* port = renderer ? renderer->GetPortInfoRef(portName) : nullptr;
  auto* tiles = port ? dynamic_cast<TYRNTileLayer*>(port->GetLayerRef(0)) : nullptr;
  if (tiles) *rect = view->GetViewport();
  return tiles;
}

TYRNWUXView* AsWUXView(TYRNObject* object) {
  return object && object->IsA("TYRNWUXView") ? static_cast<TYRNWUXView*>(object) : nullptr;
}

// The layer viewer zooms the window's view onto a new layer.
const TYRNLayerViewerHooks kLayerViewerSeams = [] {
  TYRNLayerViewerHooks seams{};
  seams.zoomToLayerCentre = [](TYRNObject* window, TYRNMapLayer* layer) {
    const TYRNProjectHooks* links = TYRNGetProjectHooks();
    TYRNWUXView* view = links && links->windowView ? AsWUXView(links->windowView(window)) : nullptr;
    if (!view || !view->GetZoomer()) return 0;
    view->GetZoomer()->ZoomToLayerCentre(layer);
    return 1;
  };
  return seams;
}();

const TKVAppHooks kMapModelAppLinks = [] {
  TKVAppHooks links{};
  links.viewCursor = [](TYRNObject* object) -> TKVViewCursor* {
    TYRNWUXView* view = AsWUXView(object);
    return view ? view->GetCursor() : nullptr;
  };
  links.zoomToAreaOverview = [](TYRNObject* object) {
    if (TYRNWUXView* view = AsWUXView(object); view && view->GetZoomer())
      view->GetZoomer()->ZoomToAreaOverview(view->GetMapArea());
  };
  links.currentArea = [](TYRNAbstractMap* abstractMap) -> TYRNObject* {
    TYRNMap* map = dynamic_cast<TYRNMap*>(abstractMap);
    return map ? map->GetCurrentArea() : nullptr;
  };
  links.runStartupCommands = TKVAppRunStartupCommands;
  links.bindActionHandlers = [](TKVApp*) { BindViewerCommands(); };
  links.viewerStartup = [](TKVApp*) { ShowStartupMessages(); };
  links.viewerArea = [](TYRNObject* object) -> TYRNObject* {
    TYRNViewWindow* window = AsWindow(object);
    return window ? window->GetArea() : nullptr;
  };
  links.startWebServer = TKVStartWebServer;
  links.quickStyleManager = [](TKVApp* app) { return SRDQuickStyleManager::Instance(app); };
  return links;
}();

}  // namespace

namespace {

// The raster highlight finds the layers it paints once the view layer has
// made the layers' renderers.
void BindHighlightRenderer(TYRNRenderer* renderer, TYRNTKVViewLayer* view) {
  if (auto* raster = dynamic_cast<TYRNHighlightRasterRenderer*>(renderer)) raster->ConnectLayers(view);
  if (auto* vector = dynamic_cast<TYRNHighLightRenderer*>(renderer)) vector->ConnectMap(view);
}

}  // namespace

void TKVAppInstallMapModel() {
  TYRNRegistry* registry = GetTYRNRegistry();
  registry->RegisterClass(nullptr, "TYRNMap", "TYRNAbstractMap", TYRNMap::CreateFromTree);
  // A MAH map, once read, is saved and comes back as an ordinary map.
  registry->RegisterClass(nullptr, "MahMap", "TYRNMap", TYRNMap::CreateFromTree);
  registry->RegisterClass(nullptr, "CmdMap", "TYRNMap", CmdMap::CreateFromTree);
  registry->RegisterClass(nullptr, "TYRNMapArea", "TYRNUndo", TYRNMapArea::CreateFromTree);
  registry->RegisterClass(nullptr, "TYRNWysiwyg", "TYRNObject", TYRNWysiwyg::CreateFromTree);
  registry->RegisterClass(nullptr, "TYRNMapRGBLayer", "TYRNMapRasterLayer", TYRNMapRGBLayer::Create);
  // Layers find their renderer by class name before any was made.
  registry->RegisterClass(nullptr, "TYRNRGBRenderer", "TYRNRenderer", CreateTYRNRGBRenderer);
  registry->RegisterClass(nullptr, "TYRNPCTRenderer", "TYRNRenderer", CreateTYRNPCTRenderer);
  registry->RegisterClass(nullptr, "TYRNBitmapRenderer", "TYRNRenderer", CreateTYRNBitmapRenderer);
  registry->RegisterClass(nullptr, "TYRNThematicRenderer", "TYRNRenderer",
                          TYRNThematicRenderer::CreateThematicRenderer);
  registry->RegisterClass(nullptr, "TYRNHighlightRasterRenderer", "TYRNRenderer",
                          TYRNHighlightRasterRenderer::CreateHighlightRasterRenderer);
  registry->RegisterClass(nullptr, "TYRNHighLightRenderer", "TYRNRenderer",
                          TYRNHighLightRenderer::CreateHighLightRenderer);
  registry->RegisterClass(nullptr, "TYRNGraphObjectRenderer", "TYRNRenderer", TYRNGraphObjectRenderer::Create);
  registry->RegisterClass(nullptr, "TYRNGraphObject", "TYRNObject", CreateGraphObject);
  registry->RegisterClass(nullptr, "TYRNEraseEditing", "TYRNObject", CreateEraseEditing);
  registry->RegisterClass(nullptr, "TYRNRasterEditing", "TYRNObject", CreateRasterEditing);
  registry->RegisterClass(nullptr, "JGOLayoutGuide", "TYRNGraphObject", CreateLayoutGuide);
  // Maps and areas bring their named regions back with them.
  RegisterNamedRegionClasses();
  // Hooks already in place (the tests' own, or a fuller set) stay.
  TYRNTKVViewLayerHooks viewLinks = *TYRNGetTKVViewLayerHooks();
  if (!viewLinks.bindHighlightRenderer) viewLinks.bindHighlightRenderer = BindHighlightRenderer;
  if (!viewLinks.fillGraphObjectRenderer) viewLinks.fillGraphObjectRenderer = TYRNGraphObjectRenderer::Fill;
  TYRNSetTKVViewLayerHooks(&viewLinks);
  // Vector groups draw through the output-device renderers.
  TYRNInstallOMXRenderers();
  registry->RegisterClass(nullptr, "TYRNMapPCTLayer", "TYRNMapRasterLayer", TYRNMapPCTLayer::CreateFromTree);
  registry->RegisterClass(nullptr, "TYRNMapClipBitmapLayer", "TYRNMapBitmapLayer",
                          TYRNMapClipBitmapLayer::CreateFromTree);
  registry->RegisterClass(nullptr, "TYRNMapRasterLayerTransparency", "TYRNObject", CreateRasterLayerTransparency);
  registry->RegisterClass(nullptr, "TYRNMapBitmapLayer", "TYRNMapRasterLayer", TYRNMapBitmapLayer::CreateFromTree);
  registry->RegisterClass(nullptr, "TYRNViewWindow", "TYRNObject", TYRNViewWindow::CreateTYRNViewWindow);
  // Viewer windows restored from a project find their views by class name.
  registry->RegisterClass(nullptr, "TYRNWUXView", "TYRNRasterView", TYRNWUXView::CreateTYRNWUXView);
  // Default style tables and legends come back from project trees and the
  // initial display file by class name.
  RegisterDefaultTableClasses();
  registry->RegisterClass(nullptr, "TYRNLayerLegend", "TYRNObject", TYRNLayerLegend::CreateByName);
  registry->RegisterClass(nullptr, "TYRNMapVectorLayer", "TYRNMapLayer", TYRNMapVectorLayer::CreateFromTree);
  TYRNInstallVectorLayerHooks();
  // A table already in place (the tests' own, or a fuller one) stays.
  if (const TYRNProjectHooks* former = TYRNSetProjectHooks(&kMapModelLinks)) TYRNSetProjectHooks(former);
  if (!TKVGetAppHooks()) TKVSetAppHooks(&kMapModelAppLinks);
  if (const TYRNLayerViewerHooks* former = TYRNSetLayerViewerHooks(&kLayerViewerSeams)) TYRNSetLayerViewerHooks(former);
  // The map's and the view layer's entries join what is installed.
  TYRNMapLayerHooks layerSeams = TYRNGetMapLayerHooks();
  FillMapLayerHooks(&layerSeams);
  TYRNTKVViewLayer::FillMapLayerHooks(&layerSeams);
  TYRNSetMapLayerHooks(&layerSeams);
  TYRNMapBitmapLayerHooks bitmapSeams{};
  bitmapSeams.replayBitmapBurns = TYRNReplayBitmapBurns;
  TYRNSetMapBitmapLayerHooks(&bitmapSeams);
  TYRNMapAreaHooks areaSeams = GetMapAreaHooks();
  FillMapAreaHooks(&areaSeams);
  TYRNSetMapAreaHooks(&areaSeams);
  SRDInstallSurroundHooks();
  TYRNMapRasterLayerHooks rasterSeams = TYRNGetMapRasterLayerHooks();
  if (!rasterSeams.visibleTileLayer) rasterSeams.visibleTileLayer = VisibleTileLayer;
  if (!rasterSeams.convertRasterToBitmap) rasterSeams.convertRasterToBitmap = ConvertRasterToBitmapSeam;
  TYRNSetMapRasterLayerHooks(&rasterSeams);
  TYRNInstallDrawingStrategies();
  // Labels are placed, and kept in their file, by the style editors' own
  // unless others are in.
  TYRNLabelHooks labelSeams = TYRNSetLabelHooks(nullptr);
  if (!labelSeams.createPlacers) labelSeams.createPlacers = TYRNCreateLabelPlacers;
  if (!labelSeams.fileManager) labelSeams.fileManager = TYRNMakeLabelFileManager;
  if (!labelSeams.createObserver) labelSeams.createObserver = TYRNMakeLabelObserver;
  TYRNSetLabelHooks(&labelSeams);
  // A project save writes its new layers, style tables and symbol files
  // too; steps already installed stay.
  static TYRNProjectSaveHooks saveSteps{};
  if (const TYRNProjectSaveHooks* former = TYRNSetProjectSaveHooks(nullptr)) saveSteps = *former;
  SVLFillProjectSaveHooks(&saveSteps);
  // Without a way to ask for a name a project never saved, and Save As,
  // would do nothing at all.
  if (!saveSteps.choosePath) saveSteps.choosePath = ChooseProjectPath;
  LYRFillProjectSaveHooks(&saveSteps);
  TYRNSetProjectSaveHooks(&saveSteps);
  // Closing a map, an area or a layer asks about its unsaved layers and
  // writes those kept through the save-as panel, as a project's close
  // does; a table of panels installed before stays.
  {
    static TYRNViewerPanelHooks panels{};
    const TYRNViewerPanelHooks* installed = TYRNSetViewerPanelHooks(nullptr);
    const TYRNViewerPanelHooks* none = TYRNSetViewerPanelHooks(installed);
    if (installed == none) {
      panels = *none;
      panels.collectModified = SVLAskBeforeClose;
      panels.showSavePanel = SVLSaveBeforeClose;
      // The viewer's "OpenLayerManager" opens the one layer manager.
      if (!panels.layerManager) panels.layerManager = LayerManager::Open;
      // "NewImageLayer", "NewBitmapLayer" and "NewVectorLayer" open the new-layer windows.
      if (!panels.newLayerPanel) panels.newLayerPanel = OpenNewLayerPanel;
      // The viewer's "AddLayer" opens the add-layer wizard on the area.
      if (!panels.addLayerWizard) panels.addLayerWizard = AddLayerWizard::Open;
      // "Preferences" opens the options window.
      if (!panels.preferences) panels.preferences = AppOptionsPanel::Open;
      // Its tablet page rebuilds the tablet digitizer after Apply.
      AppOptionsSetTabletReload(ResetTabletDigitizer);
      // Its tablet test window closes the program's digitizer while it reads.
      DIGTestConnectionPanel::SetDigitizerState(IsTabletDigitizerOpen, SetTabletDigitizerOpen);
      // "Properties" on a file or a file's layer opens its properties panel.
      if (!panels.properties) panels.properties = ShowFileOrLayerProperties;
      // "PolygonSeeding" opens the map's seed panel in the viewer's seed mode.
      if (!panels.seedPanel) panels.seedPanel = OpenPolygonSeeding;
      // "VisTools" opens new visualisation tools on the viewer's view.
      if (!panels.visualizationTools) panels.visualizationTools = TYRNOpenVisualizationTools;
      // "CubeViewer" opens the layer's cube viewer where OpenGL draws.
      if (!panels.cubeViewer) {
        panels.openGLAvailable = TYRNCubeViewerOpenGLAvailable;
        panels.cubeViewer = TYRNOpenCubeViewer;
        TYRNCubeViewer::SetExportHook(TKVOpenCubeExportPanel);
      }
      // The files tree's "Subset" opens the subset panel on the selected file.
      // "FileUtility" opens the File Utility on its default context; the
      // files tree's "Subset" opens the subset panel on the selected file.
      if (!panels.fileUtility) {
        panels.fileUtility = FileUtilityPanels;
        panels.fileUtilityOffers = FileUtilityPanelsOffer;
      }
      // In web-server mode "OpenMessageCentre" opens the server's monitor.
      if (!panels.showServerMonitor) panels.showServerMonitor = [] { ShowWebServerPanel(); };
      TYRNSetViewerPanelHooks(&panels);
    }
  }
  // New layers kept when the project closes, and layers saved from the
  // attribute tables, are written where the user names in the save-as
  // panel; a panel a test installed stays.
  if (const LYRSaveAsPanelHooks* former = LYRSetSaveAsPanelHooks(nullptr))
    LYRSetSaveAsPanelHooks(former);
  else
    LYRInstallSaveAsPanel();
  // Every kind of layer, style table and symbol set is saved by an area
  // of its own.
  LYRRegisterSaveAsAreas();
  // A style table's and a symbol set's "Save As..." name their files in
  // the same window; a table of style hooks installed before stays.
  {
    static TYRNStyleCommandHooks styles{};
    if (const TYRNStyleCommandHooks* former = TYRNSetStyleCommandHooks(nullptr)) styles = *former;
    if (!styles.showSavePanel) styles.showSavePanel = ShowTableSavePanel;
    TYRNSetStyleCommandHooks(&styles);
  }
  // The save panels' "Options..." edits a format's creation options.
  GDBInstallOptionsEditorPanel();
  // Tools that ask for one layer open the layer selection panel.
  TYRNInstallLayerSelectPanel();
  // A layer saved with its chosen fields only takes those highlighted in
  // its attribute table.
  LYRSetHighlightedColumnsFunc(HighlightedColumns);
  // A layer's Save As opens the same window on that layer.
  static TYRNViewCommandHooks viewSteps{};
  if (const TYRNViewCommandHooks* former = TYRNSetViewCommandHooks(nullptr)) viewSteps = *former;
  if (!viewSteps.saveAsMapLayer) viewSteps.saveAsMapLayer = OpenLayerSaveAs;
  // "WysiwygSetup" opens the display options.
  if (!viewSteps.wysiwygSetup) viewSteps.wysiwygSetup = WysiwygPanel::Open;
  // "ViewNamedRegions" opens the named regions window.
  if (!viewSteps.namedRegions) viewSteps.namedRegions = VNRPanel::Open;
  // "LayoutGridSetup" opens the layout grid window.
  if (!viewSteps.layoutGridSetup) viewSteps.layoutGridSetup = LayoutGridPanel::Open;
  // "GPSTool" opens the GPS tool on the command's port settings.
  if (!viewSteps.gpsTool)
    viewSteps.gpsTool = [](WUXDisplay* display, const char* port, const char* mode, int baud, int parity, int dataBits,
                           int stopBits) { GPSToolPanel::Open(display, port, mode, baud, parity, dataBits, stopBits); };
  // "RegisterTablet" opens the tablet registration window, which the
  // rules see while it shows.
  if (!viewSteps.registerTablet) viewSteps.registerTablet = DIGTieDownPanel::Open;
  TYRNRegisterFacilityTerm("RegisterTabletPanelIsOpened", DIGTieDownPanel::IsShown);
  // "ZoomToNamedRegion" brings the window to the region.
  if (!viewSteps.zoomToNamedRegion)
    viewSteps.zoomToNamedRegion = [](TYRNObject* object, TYRNViewWindow* window) {
      auto* region = dynamic_cast<TYRNNamedRegion*>(object);
      return region ? region->ShowInView(window) : 0;
    };
  // "LockWindow" locks and unlocks a zoom window.
  if (!viewSteps.toggleLock)
    viewSteps.toggleLock = [](TYRNViewWindow* window) {
      auto* zoom = dynamic_cast<TYRNZoomView*>(window);
      if (!zoom) return -1;
      zoom->SetLocked(!zoom->IsLocked());
      return zoom->IsLocked();
    };
  TYRNSetViewCommandHooks(&viewSteps);
  // The map server's image and feature proxies make their handlers
  // through these.
  WMTInstallHandlerMaker();
  LFIInstallHandlerMaker();
  RegisterLayoutGrid();
  RegisterMeasureMode();
  RegisterBuildModes();
  RegisterSelectionModes();
  RegisterSearchModes();
  RegisterRoamMode();
  RegisterZoomMode();
  RegisterSeedMode();
  // The zoom box and click zoom of the zoom and roam modes are the active
  // view's zoomer's.
  PEDZoomBoxHooks zoomBox{};
  ViewZoomerFillZoomBoxHooks(&zoomBox);
  PEDSetZoomBoxHooks(&zoomBox);
  RegisterLayoutMode();
  RegisterPullIcons();
  // A saved live classification is recreated with the project; the class
  // lists learn of sessions from the start.
  SupervisedClassProcess::RegisterClass();
  TYRNInstallSessionHooks();
  RegisterTrainingPanelScriptClass();
  TYRNInstallSessionEditHooks();
  TYRNInstallClassMergeOpener();
  TYRNInstallTrainingImportOpeners();
  TYRNInstallSignatureWindowOpeners();
  TYRNInstallROIEditor();
  // Classification and correction layers are grouped by meta layers; the
  // viewer's classification commands reach them and the classify panel.
  TYRNInstallMetaLayers();
  TYRNInstallPostClassificationHooks();
  // Every map picks and selects through a selector of its own.
  if (!TYRNGetMapHooks().createSelector) TYRNInstallMapSelectors();
}
