// The File menu's handlers: new, open, add and save projects, opening map and data files, gathering, printing and
// export, closing and exit, the message centre, file utilities and panels, and the default style panels.
#include "cv/shell/projectcommands.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnwriter.h"
#include "base/xom/containers.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerviewer.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/projectsave.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/mapserver/xmlproject.h"
#include "cv/printing/exportpanel.h"
#include "cv/printing/printview.h"
#include "cv/styles/stylecommands.h"
#include "cv/styles/stylepanels.h"
#include "cv/viewer/analysiscommands.h"
#include "cv/viewer/editcommands.h"
#include "cv/viewer/launchcommands.h"
#include "cv/viewer/mainview.h"
#include "cv/viewer/mapcommands.h"
#include "cv/viewer/rastercommands.h"
#include "cv/viewer/rawfilepanel.h"
#include "cv/viewer/toolbarpanels.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewcommands.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewerpanels.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/sfselector.h"
#include "gearkit/wuutil.h"
#include "wux/display.h"

namespace {

// A writer onto a stream its caller keeps and closes.
class StreamWriter : public TYRNWriter {
 public:
  explicit StreamWriter(FILE* stream) : stream(stream) {}
  void Write(const char* text) override { std::fputs(text, stream); }
  void Write(const char* text, int start, int count) override {
    if (count > 0) std::fwrite(text + start, 1, static_cast<size_t>(count), stream);
  }
  void Close() override {}
  void Flush() override { std::fflush(stream); }

 private:
  FILE* stream;
};

// The project as the map server describes it to its clients: a
// map-service configuration.
int WriteMapServiceConfig(FILE* stream, TYRNProject* project, const char* hostName, int version) {
  StreamWriter out(stream);
  MapServiceConfigWriter config(&out, hostName, version);
  config.WriteProject(project);
  return 1;
}

TYRNProjectDescriptionWriter gDescriptionWriter = WriteMapServiceConfig;

// The style panels open on the viewer window. The chooser is one panel per
// map: it finds the map's selected shapes itself.
void RepCodeSelectionPanel(TYRNMap* map, int, WUXParent* parent) { OpenRepCodeSelection(map, parent); }

void LayerRepresentationEditorPanel(TYRNObject* layer, WUXParent*) {
  OpenLayerRepresentationEditor(ViewerWindow(), dynamic_cast<TYRNMapLayer*>(layer));
}

// The first style table the open file holds, shared with those already
// made on it; null when it holds none.
RSTAbstract* FirstTableOfFile(const char* path) {
  FMFileManager* files = GetProjectFileManager();
  const int fileId = files && path ? files->FindFileIdByName(path) : -1;
  if (fileId < 0) return nullptr;
  // A file keeps its style tables in vector segments.
  std::unique_ptr<XOMArray> segments(files->GetLayers(fileId, GDB_SEG_VECTOR));
  for (int i = 0; segments && i < segments->GetCount(); ++i) {
    const int layer = static_cast<FMLayerInfo*>((*segments)[i])->GetLayerNumber();
    if (files->GetRepTable(fileId, layer)) return RSTMgr::GetIndirectRSTByName(path, layer);
  }
  return nullptr;
}

void RepresentationEditorPanel(TYRNObject* table, const char* path, WUXParent*) {
  auto* rst = dynamic_cast<RSTAbstract*>(table);
  OpenRepresentationEditor(ViewerWindow(), rst ? rst : FirstTableOfFile(path));
}

TYRNObject* LinkNewRSTToLayer(TYRNObject* layer) { return LinkNewRST(dynamic_cast<TYRNMapLayer*>(layer), 1); }

void PrintMapToFile(TYRNObject*, WUXParent* parent) {
  if (TYRNViewWindow* window = ViewerWindow()) TKVOpenMapExportPanel(window, parent);
}

// The panels this library builds itself; the others come from the
// pieces that install a table of their own.
TYRNViewerPanelHooks DefaultPanels() {
  TYRNViewerPanelHooks panels{};
  panels.printView = TYRNPrintViewerWindow;
  panels.printToFile = PrintMapToFile;
  panels.repCodeSelection = RepCodeSelectionPanel;
  panels.linkNewRST = LinkNewRSTToLayer;
  panels.layerRepresentationEditor = LayerRepresentationEditorPanel;
  panels.representationEditor = RepresentationEditorPanel;
  return panels;
}

TYRNViewerPanelHooks gPanels = DefaultPanels();
const TYRNViewerPanelHooks* gPanelTable = &gPanels;

const char kHelpOpen[] = "Vezide_Rozezi|File_Open_Add";

int IsMapFilePath(const char* path) {
  const char* dot = path ? strrchr(path, '.') : nullptr;
  return dot && (!strcasecmp(dot + 1, "mah") || !strcasecmp(dot + 1, "cmd"));
}

void OpenMessageCentreWhenUnseen() {
  if (GetMessageCentre()->GetUnseenCount() > 0) RunViewerCommand("OpenMessageCentre");
}

void PostReport(const char* report) {
  if (report && *report) new TYRNMessage(GetMessageCentre(), report);
}

void ShowMap(TYRNObject* loaded) {
  auto* map = dynamic_cast<TYRNMap*>(loaded);
  if (TYRNViewWindow* window = ViewerWindow(); window && map) window->ShowArea(map, map->GetCurrentArea());
}

// A MAVRO map keeps its covers and its levels as the parts of
// one map: the vector layers that the file's first layer left out are
// added over it, so the map shows whole.
constexpr int kMavroMapFormat = 76;

void AddRemainingVectorLayers(TYRNProject* project, FILE* handle) {
  int pixels = 0, lines = 0, channels = 0;
  IMPWithoutFatal([&] { return GDBSizeInfo(handle, &pixels, &lines, &channels); });
  // Without channels the first layer shown was the first vector layer.
  const int shown = channels > 0 ? 0 : IMPWithoutFatal([&] { return GDBSegNext(handle, GDB_SEG_VECTOR, 0); });
  TYRNLayerViewer* viewer = TYRNLayerViewer::GetInstance(project);
  for (int s = 0; (s = IMPWithoutFatal([&] { return GDBSegNext(handle, GDB_SEG_VECTOR, s); })) > 0;)
    if (s != shown) viewer->AddVectorLayer(handle, s, 0, nullptr, nullptr);
}

// A style-table file adds its tables to the current map, made first when
// the project has none; any other file adds its layers to the map.
void AddOpenedFile(TYRNProject* project, int id) {
  FMFileManager* manager = project->GetFileManager();
  FMGDBFile* entry = manager ? manager->FindById(id) : nullptr;
  if (!entry) return;
  if (entry->GetFileType() != GDB_FORMAT_RST) {
    FILE* handle = manager->GetFileHandle(id);
    project->AddFileToMap(handle, 1, 0, 0, nullptr, nullptr);
    if (entry->GetFileType() == kMavroMapFormat) AddRemainingVectorLayers(project, handle);
    return;
  }
  TYRNMap* map = ViewerCurrentMap();
  if (!map) map = NewMapNamed(project, "QuickView", 1);
  if (!map) return;
  for (int n = 1; entry->GetRepTable(n); ++n) map->AddRST(RSTMgr::GetIndirectRSTForFile(id, n));
}

void OpenDataFile(TYRNProject* project, const char* path, int orProject) {
  FMFileManager* manager = project->GetFileManager();
  if (!manager) return;
  ViewerBusyCursor busy;
  const int id = orProject ? manager->OpenForDisplayOrProject(path) : manager->OpenForDisplay(path);
  if (id >= 0) AddOpenedFile(project, id);
}

void OpenMapFile(TYRNProject* project, const char* path) {
  ViewerBusyCursor busy;
  ShowMap(project->LoadMapFile(path));
}

// The open selector's callback, once per chosen path.
void OpenChosenCB(const char* path, XOMEvObject*) {
  TYRNProject* project = ViewerProject();
  if (!project || !path || !*path) return;
  if (IsMapFilePath(path)) {
    OpenMapFile(project, path);
  } else {
    OpenDataFile(project, path, 1);
    if (TYRNViewWindow* window = ViewerWindow()) window->ShowArea(window->GetMap(), window->GetArea());
  }
  OpenMessageCentreWhenUnseen();
}

void AddToProject(const char* path) {
  TYRNProject* project = ViewerProject();
  FMFileManager* manager = project ? project->GetFileManager() : nullptr;
  if (!manager || !path || !*path || manager->FindByName(path)) return;
  ViewerBusyCursor busy;
  if (manager->OpenForDisplay(path) >= 0) SetModifiedAndNotify(project, 1);
}

void AddChosenCB(const char* path, XOMEvObject*) { AddToProject(path); }

// ---- handlers ----

VORNNode* NewProjectCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  TYRNProjectSaveCoordinator::Instance()->AskSaveBeforeNew(ViewerProject());
  return nullptr;
}

// The project file a chosen or named path stands for: the path itself, or,
// for a name given without an extension, that name with the project
// extension when only that file exists. Empty after one box has told the
// user why nothing can be loaded: nothing is asked about the open project,
// and it stays as it is with its maps.
std::string ProjectFileToLoad(const char* path) {
  std::string file = path;
  if (!DKCheck(path)) {
    const char* name = IMPExtractFilenameRef(path, IMP_PATH_PARSE);
    HeapText withExtension(name && !strchr(name, '.') ? SetProjectExtension(path) : nullptr);
    if (!withExtension || !DKCheck(withExtension.get())) {
      PopupWarningF("@ProjFileNoExist:Can't load project.\nThe project file doesn't seem to exist.\nFile : %s", path);
      return "";
    }
    file = withExtension.get();
  }
  if (!IsProjectFile(file.c_str())) {
    PopupWarningF("@ProjFileFormatWrong:Can't load project.\nFile is not a recognised project file format.\nFile : %s",
                  file.c_str());
    return "";
  }
  return file;
}

void LoadChosenProject(const char* path) {
  const std::string file = ProjectFileToLoad(path);
  if (!file.empty()) TYRNProjectSaveCoordinator::Instance()->AskSaveBeforeLoad(ViewerProject(), file.c_str());
}

void ProjectChosenCB(const char* path, XOMEvObject*) {
  if (path && *path) LoadChosenProject(path);
}

VORNNode* OpenProjectCB(TYRNAction*, TYRNObject*, int argc, VORNNode** argv) {
  const char* path = ViewerArgText(argc, argv, 0);
  if (path && *path) {
    LoadChosenProject(path);
    return nullptr;
  }
  // The user picks the project first; the question about the modified
  // one comes before it is replaced.
  HeapText mask(HSPrintf("%s (.gpr) *.gpr|", NLSLookup("@CentrixProjectFiles:Centrix Project Files")));
  SFSelector::Open(SFS_MUST_EXIST, mask.get(), ProjectChosenCB, ViewerProject(), kHelpOpen, 0, 0, nullptr);
  return nullptr;
}

VORNNode* SaveProjectCB(TYRNAction* action, TYRNObject*, int, VORNNode**) {
  TYRNProject* project = ViewerProject();
  if (!project) return nullptr;
  if (!strcasecmp(action->GetNameRef(), "SaveProjectAs"))
    TYRNProjectSaveCoordinator::Instance()->SaveProjectAs(project);
  else
    TYRNProjectSaveCoordinator::Instance()->SaveProject(project);
  return nullptr;
}

VORNNode* OpenCB(TYRNAction*, TYRNObject*, int argc, VORNNode** argv) {
  TYRNProject* project = ViewerProject();
  if (!project) return nullptr;
  const char* path = ViewerArgText(argc, argv, 0);
  if (!path) {
    HeapText mask(ProjectFileMask());
    // Data sets that are no plain file are named through Choose Other.
    SFSelector::Open(SFS_MUST_EXIST | SFS_MULTI_SELECT, mask.get(), OpenChosenCB, project, kHelpOpen, 0, 1, nullptr);
    PostReport(SFSelector::GetMultiSelectReport());
    return nullptr;
  }
  GetMessageCentre()->MarkAllSeen();
  if (IsMapFilePath(path))
    OpenMapFile(project, path);
  else
    OpenDataFile(project, path, 0);
  OpenMessageCentreWhenUnseen();
  return nullptr;
}

void SelectedFileOpenedCB(TYRNObject*, int id) {
  TYRNProject* project = ViewerProject();
  if (!project || id < 0) return;
  ViewerBusyCursor busy;
  AddOpenedFile(project, id);
}

VORNNode* OpenFileCB(TYRNAction*, TYRNObject*, int argc, VORNNode** argv) {
  TYRNProject* project = ViewerProject();
  FMFileManager* manager = project ? project->GetFileManager() : nullptr;
  if (!manager) return nullptr;
  if (const char* path = ViewerArgText(argc, argv, 0))
    OpenDataFile(project, path, 0);
  else
    manager->SelectAndOpenFile(project, SelectedFileOpenedCB);
  return nullptr;
}

VORNNode* AddFileToProjectCB(TYRNAction*, TYRNObject*, int argc, VORNNode** argv) {
  if (const char* path = ViewerArgText(argc, argv, 0)) {
    AddToProject(path);
    return nullptr;
  }
  HeapText mask(GDBListFileMask(1, 0, 1, "ZYQ Representation Style Table (.rst) *.rst|", 0));
  SFSelector::Open(SFS_MUST_EXIST | SFS_MULTI_SELECT, mask.get(), AddChosenCB, ViewerProject(), kHelpOpen, 0, 0,
                   nullptr);
  if (const char* report = SFSelector::GetMultiSelectReport(); report && *report) {
    PostReport(report);
    RunViewerCommand("OpenMessageCentre");
  }
  return nullptr;
}

VORNNode* GatherCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  std::fputs("ProjectFileGatherCB() call is no longer supported\n", stdout);
  std::fflush(stdout);
  return nullptr;
}

VORNNode* TraceOnlyCB(TYRNAction* action, TYRNObject*, int, VORNNode**) {
  if (!strcasecmp(action->GetNameRef(), "NewFile")) action->Debug("<NewFileCB()>\n");
  return nullptr;
}

VORNNode* PrintCB(TYRNAction* action, TYRNObject*, int, VORNNode**) {
  TYRNViewWindow* window = ViewerWindow();
  const char* name = action->GetNameRef();
  if (!strcasecmp(name, "PrintSetup")) {
    action->Debug("<PrintSetupCB()>\n");
    if (TYRNViewerPanels().printSetup) TYRNViewerPanels().printSetup();
  } else if (!strcasecmp(name, "PrintMap")) {
    if (window && TYRNViewerPanels().printView) TYRNViewerPanels().printView(window);
    action->Debug("<PrintCB()>\n");
  } else {
    if (window && window->GetView() && TYRNViewerPanels().printToFile)
      TYRNViewerPanels().printToFile(window->GetView(), nullptr);
    action->Debug("<ExportCB()>\n");
  }
  return nullptr;
}

void ExportChosenCB(const char* path, XOMEvObject*) {
  TYRNProject* project = ViewerProject();
  if (!project || !path || !*path) return;
  if (!ExportProjectDescription(project, path))
    PopupWarningF("@ExportXmlProject-Failed:The project description could not be written to\n%s", path);
}

VORNNode* ExportXmlProjectCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  SFSelector::Open(72, "XML (*.xml) *.xml|", ExportChosenCB, ViewerProject(), nullptr, 0, 0, nullptr);
  return nullptr;
}

VORNNode* CloseCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  TYRNProject* project = ViewerProject();
  auto* window = dynamic_cast<TYRNViewWindow*>(target);
  if (!window) window = ViewerWindow();
  if (!project || !window) return nullptr;
  const int before = project->CountChildrenOfClass("TYRNMainView");
  const int after = before - (window->GetParent() == project && window->IsA("TYRNMainView") ? 1 : 0);
  if (before > 0 && after == 0) {
    // The last main view stays while the user is asked about leaving.
    TYRNProjectSaveCoordinator::Instance()->AskSaveBeforeExit(project);
    return nullptr;
  }
  if (project->GetViewWindow() == window) project->SetViewWindow(nullptr);
  window->Destroy();
  return nullptr;
}

VORNNode* ExitCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  TYRNProjectSaveCoordinator::Instance()->AskSaveBeforeExit(ViewerProject());
  return nullptr;
}

VORNNode* MessageCentreCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  TKVApp* app = GetTKVApp();
  if (app) OpenMessageCentre(app->GetDisplay());
  return nullptr;
}

VORNNode* ServerMonitorCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  if (TYRNViewerPanels().showServerMonitor) TYRNViewerPanels().showServerMonitor();
  return nullptr;
}

int FileUtilityOffers(const char* command) {
  const TYRNViewerPanelHooks& panels = TYRNViewerPanels();
  if (!panels.fileUtility) return 0;
  return !panels.fileUtilityOffers || panels.fileUtilityOffers(command) ? 1 : 0;
}

VORNNode* FileUtilityCB(TYRNAction* action, TYRNObject*, int, VORNNode**) {
  const char* name = action->GetNameRef();
  if (!strcasecmp(name, "FileUtility")) action->Debug("TYRNActionFileUtilityCB.\n");
  if (!TYRNViewerPanels().fileUtility) return nullptr;
  const int channels = !strcasecmp(name, "Link");
  FILE* file = strcasecmp(name, "FileUtility") ? GetSelectedFileHandle(channels) : nullptr;
  TYRNViewerPanels().fileUtility(name, ViewerProject(), file);
  return nullptr;
}

VORNNode* ModelEditorCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  const TKVModelEditorHooks* editor = TKVGetModelEditorHooks();
  if (editor && editor->start) editor->start();
  return nullptr;
}

// A program without the model editor greys its entries.
int ModelEditorAvailable(TYRNAction*, TYRNObject*) {
  const TKVModelEditorHooks* editor = TKVGetModelEditorHooks();
  return editor && editor->start;
}

VORNNode* PanelCB(TYRNAction* action, TYRNObject* target, int, VORNNode**) {
  const char* name = action->GetNameRef();
  const TYRNViewerPanelHooks& panels = TYRNViewerPanels();
  if (!strcasecmp(name, "Preferences") && panels.preferences) panels.preferences();
  if (!strcasecmp(name, "LaunchDovire") && panels.formBuilder) panels.formBuilder();
  if (!strcasecmp(name, "Properties") && panels.properties) {
    TYRNObject* object = target;
    if (!object) object = ViewerProject() ? ViewerProject()->GetActiveObject(nullptr) : nullptr;
    const int shown = object && (object->IsA("TYRNLayer") || object->IsA("FMGDBFile"));
    panels.properties(shown ? object : nullptr, ViewerWindow());
  }
  return nullptr;
}

}  // namespace

const TYRNViewerPanelHooks* TYRNSetViewerPanelHooks(const TYRNViewerPanelHooks* hooks) {
  const TYRNViewerPanelHooks* former = gPanelTable;
  gPanelTable = hooks ? hooks : &gPanels;
  return former;
}

const TYRNViewerPanelHooks& TYRNViewerPanels() { return *gPanelTable; }

char* ProjectFileMask() {
  HeapText own(HSPrintf("%s (.gpr) *.gpr|%s (.mah) *.mah|%s (.cmd) *.cmd|",
                        NLSLookup("@CentrixProjectFiles:Centrix Project Files"),
                        NLSLookup("@TKVMapFiles:TKV Map Files"), NLSLookup("@VEMBLMapFiles:VEMBL Map Files")));
  return GDBListFileMask(1, 0, 1, own.get(), 0);
}

FILE* GetSelectedFileHandle(int withChannels) {
  TYRNProject* project = ViewerProject();
  FMFileManager* manager = project ? project->GetFileManager() : nullptr;
  if (!manager) return nullptr;
  FILE* file = nullptr;
  TYRNObject* active = project->GetActiveObject(nullptr);
  if (auto* layer = dynamic_cast<TYRNLayer*>(active)) {
    file = layer->GetFilePointer();
  } else if (auto* entry = dynamic_cast<FMGDBFile*>(active)) {
    file = entry->GetGDBFile();
  } else if (auto* mapLayer = dynamic_cast<TYRNMapLayer*>(active)) {
    const int id = mapLayer->GetFileId();
    file = id >= 0 ? manager->GetFileHandle(id) : nullptr;
  } else {
    FMGDBFile* only = nullptr;
    int candidates = 0;
    for (int n = 0; manager->GetEntryAt(n); ++n) {
      FMGDBFile* entry = manager->GetEntryAt(n);
      if (!entry->GetGDBFile()) continue;
      ++candidates;
      if (!only) only = entry;
    }
    const char* path = only ? only->GetPath() : nullptr;
    const size_t length = path ? strlen(path) : 0;
    const int symbols = length >= 4 && !strcasecmp(path + length - 4, ".sym");
    if (candidates == 1 && only->GetFileType() != GDB_FORMAT_RST && !symbols) file = only->GetGDBFile();
  }
  if (file && withChannels && GDBChanNum(file) == 0) return nullptr;
  return file;
}

void OpenPathIntoProject(const char* path) {
  VORNNode* argument = NewStringValue(path);
  if (TYRNAction* action = FindAction("Open")) FreeValueNode(action->Invoke(nullptr, 1, &argument));
  FreeValueNode(argument);
}

TYRNProjectDescriptionWriter TYRNSetProjectDescriptionWriter(TYRNProjectDescriptionWriter writer) {
  TYRNProjectDescriptionWriter former = gDescriptionWriter;
  gDescriptionWriter = writer;
  return former;
}

int ExportProjectDescription(TYRNProject* project, const char* path) {
  if (!project || !path || !*path || !gDescriptionWriter) return 0;
  // The description goes to a file beside the target, which replaces the
  // target only when complete: a failed write never leaves half a file.
  std::string temp = std::string(path) + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return 0;
  // The replaced file keeps its permissions; a new one gets the usual ones.
  struct stat status;
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, stat(path, &status) == 0 ? status.st_mode & 07777 : 0666 & ~mask);
  FILE* stream = fdopen(fd, "w");
  if (!stream) {
    close(fd);
    unlink(temp.c_str());
    return 0;
  }
  char host[256] = "";
  if (gethostname(host, sizeof host - 1) != 0 || !host[0]) std::snprintf(host, sizeof host, "None");
  int ok = gDescriptionWriter(stream, project, host, 1450);
  ok = std::fflush(stream) == 0 && !std::ferror(stream) && ok;
  ok = std::fclose(stream) == 0 && ok;
  if (ok) ok = rename(temp.c_str(), path) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

void RegisterProjectCommands() {
  FMSetRawFileDefiner(RunRawFilePanel);
  BindActionHandler("NewProject", NewProjectCB, nullptr);
  BindActionHandler("OpenProject", OpenProjectCB, nullptr);
  BindActionHandler("SaveProject", SaveProjectCB, nullptr);
  BindActionHandler("SaveProjectAs", SaveProjectCB, nullptr);
  BindActionHandler("Open", OpenCB, nullptr);
  BindActionHandler("OpenFile", OpenFileCB, nullptr);
  BindActionHandler("AddFileToProject", AddFileToProjectCB, nullptr);
  BindActionHandler("PROJ_GA_FILE_PAN", GatherCB, nullptr);
  BindActionHandler("NewFile", TraceOnlyCB, nullptr);
  BindActionHandler("ExportMap", PrintCB, nullptr);
  BindActionHandler("PrintMap", PrintCB, nullptr);
  BindActionHandler("PrintSetup", PrintCB, nullptr);
  BindActionHandler("ExportXmlProject", ExportXmlProjectCB, nullptr);
  BindActionHandler("FM-Close", CloseCB, nullptr);
  BindActionHandler("FM-Exit", ExitCB, nullptr);
  TKVApp* app = GetTKVApp();
  BindActionHandler("OpenMessageCentre", app && app->IsWebServerMode() ? ServerMonitorCB : MessageCentreCB, nullptr);
}

void RegisterToolCommands() {
  // The File Utility window has a term of its own: the other file
  // utilities (export, import, link, reproject, transfer) go together.
  TYRNRegisterFacilityTerm("FileBrowserAvailable", [] { return FileUtilityOffers("FileUtility"); });
  TYRNRegisterFacilityTerm("FileUtilityAvailable", [] {
    for (const char* name : {"ExportToNew", "Import", "Link", "Reproject", "Transfer"})
      if (FileUtilityOffers(name)) return 1;
    return 0;
  });
  TYRNRegisterFacilityTerm("SubsetAvailable", [] { return FileUtilityOffers("Subset"); });
  // Reprojection and layer transfer stay grey until their own panels are
  // offered, whatever the other utilities offer.
  TYRNRegisterFacilityTerm("ReprojectAvailable", [] { return FileUtilityOffers("Reproject"); });
  TYRNRegisterFacilityTerm("TransferAvailable", [] { return FileUtilityOffers("Transfer"); });
  TYRNRegisterFacilityTerm("PropertiesPanelAvailable", [] { return TYRNViewerPanels().properties ? 1 : 0; });
  for (const char* name : {"FileUtility", "Import", "Link", "ExportToNew", "Reproject", "Subset", "Transfer"})
    BindActionHandler(name, FileUtilityCB, nullptr);
  for (const char* name : {"Preferences", "Properties", "LaunchDovire"}) BindActionHandler(name, PanelCB, nullptr);
  BindActionHandler("LaunchModeller", ModelEditorCB, ModelEditorAvailable);
  RegisterRasterToolCommands();
  RegisterAnalysisCommands();
  RegisterEditCommands();
  RegisterToolbarPanelCommands();
  RegisterViewStateCommands();
  RegisterLayerToolCommands();
  RegisterScriptCommands();
}
