#include "modelgui/mporttrees.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/nls.h"
#include "cv/cvbase/filemanager.h"
#include "cv/cvbase/fmentries.h"
#include "cv/cvbase/project.h"
#include "cv/tkvapp.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "modelgui/mcontrolpanel.h"
#include "modelgui/mporttab.h"
#include "wux/yxt/yxtresources.h"

namespace {

WUXResList ItemResources(int checkBox) {
  WUXResList list;
  YXTRegisterResources();
  list.AddInt(YXTResShowCheckBox, checkBox);
  return list;
}

// Port items hold files of the port's kind; a lookup or pseudo-colour
// port also takes the break-point tables.
bool FitsPort(int portType, int layerType) {
  portType &= 0xffff;
  if (portType == layerType || portType == kMPortAny) return true;
  if (portType == 170) return layerType == 172;
  if (portType == 171) return layerType == 173;
  return false;
}

int Max(const MPort* port) { return port->GetStaticPort() ? port->GetStaticPort()->GetLayerMax() : 1; }

// The items ticked under an item, in tree order.
std::vector<YXTTreeItem*> Ticked(const YXTTreeItem* item) {
  std::vector<YXTTreeItem*> ticked;
  int count = 0;
  YXTTreeItem** items = item->GetAllCheckedChildren(&count);
  for (int i = 0; i < count; ++i) ticked.push_back(items[i]);
  std::free(items);
  return ticked;
}

// After a change of the input ticks: the module's grid and fields follow
// the first ticked item of the whole tree.
void Follow(MMCPPort* entry) {
  MPort* port = entry->GetPort();
  MModule* module = port ? port->GetModule() : nullptr;
  MMegaTab* set = entry->GetTabSet();
  MPortMCPTab* tab = set ? set->GetPortTab() : nullptr;
  if (!module) return;
  module->UpdateGeoParameters();
  MCPPortSelectableChildTI* first = nullptr;
  if (YXTTree* tree = tab ? tab->GetInputTree() : nullptr)
    for (YXTTreeItem* item : Ticked(tree->GetRoot()))
      if ((first = dynamic_cast<MCPPortSelectableChildTI*>(item))) break;
  if (first)
    module->SetMasterLayer(first->GetFile(), first->GetLayerType(), first->GetLayerNumber());
  else
    module->SetMasterLayer(nullptr, -1, -1);
  module->UpdateExecutionState();
  if (MModuleControlPanel* panel = set ? set->GetPanel() : nullptr) panel->SetDirty(1);
  if (tab) tab->UpdateIcons();
}

}  // namespace

MCPPortTI::MCPPortTI(YXTTreeItem* parent, const char* text, MMCPPort* entry)
    : YXTTreeItem(parent, text, ItemResources(0), 0), entry_(entry) {}

MCPPortChildTI::MCPPortChildTI(YXTTreeItem* parent, const char* text, int kind, int checkBox)
    : YXTTreeItem(parent, text, ItemResources(checkBox), 0), kind_(kind) {
  SetEditable(0);
}

MCPPortTI* MCPPortChildTI::GetPortItem() const {
  for (YXTTreeItem* at = GetParent(); at; at = at->GetParent())
    if (auto* port = dynamic_cast<MCPPortTI*>(at)) return port;
  return nullptr;
}

MMCPPort* MCPPortChildTI::GetEntry() const {
  MCPPortTI* port = GetPortItem();
  return port ? port->GetEntry() : nullptr;
}

void MCPPortSelectableChildTI::ActionWhenChecked() {
  MMCPPort* entry = GetEntry();
  MPort* port = entry ? entry->GetPort() : nullptr;
  const char* name = GetFileName();
  const int number = GetLayerNumber(), type = GetLayerType();
  if (!port || !port->GetModule() || !GetFile() || !name || number <= 0 || type <= 0) return;
  const bool multiple = Max(port) > 1 || port->IsFat();
  if (multiple && Ticked(GetParent()).size() >= 2 && strcasecmp(name, entry->GetFileName()) == 0 &&
      FitsPort(port->GetType(), type)) {
    entry->AddLayer(number);
    std::vector<YXTTreeItem*> ticked = Ticked(GetPortItem());
    if (static_cast<int>(ticked.size()) > Max(port))
      for (YXTTreeItem* other : ticked)
        if (other != this) {
          other->SetChecked(0, 1);
          break;
        }
  } else {
    entry->SetFileName(name);
    entry->SetLayerText(std::to_string(number).c_str());
    for (YXTTreeItem* other : Ticked(GetPortItem()))
      if (other != this) other->SetChecked(0, 0);
  }
  if ((port->GetType() & 0xffff) != type && !FitsPort(port->GetType(), type)) port->SetType(type, 0);
  port->SetConnected(1);
  entry->SetMapLayerPort(GetKind() == 6);
  Follow(entry);
}

void MCPPortSelectableChildTI::ActionWhenUnChecked() {
  MMCPPort* entry = GetEntry();
  MPort* port = entry ? entry->GetPort() : nullptr;
  if (!port) return;
  entry->RemoveLayer(GetLayerNumber());
  if (Ticked(GetPortItem()).empty()) {
    entry->SetFileName("");
    entry->SetLayerText("");
    entry->SetMapLayerPort(0);
    port->SetConnected(0);
    if (port->GetStaticPort()) port->SetType(port->GetStaticPort()->GetType(), 0);
  }
  Follow(entry);
}

MCPFileTI::MCPFileTI(YXTTreeItem* parent, FMGDBFile* file)
    : MCPPortChildTI(parent, file->GetPath(), 1, 0), file_(file) {
  file_->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, this, this);
}

MCPFileTI::~MCPFileTI() = default;

int MCPFileTI::CompareItems(YXTTreeItem* other) {
  const char* a = GetText();
  const char* b = other ? other->GetText() : nullptr;
  if (!a || !b) return 0;
  const char* an = std::strrchr(a, '/');
  const char* bn = std::strrchr(b, '/');
  return strcasecmp(an ? an + 1 : a, bn ? bn + 1 : b);
}

// The file left the project: what was ticked under it unticks, telling the
// port, and the item goes.
void MCPFileTI::GoneCB(XOMEvent* event) {
  auto* item = static_cast<MCPFileTI*>(event->GetUserData());
  for (YXTTreeItem* ticked : Ticked(item)) ticked->SetChecked(0, 1);
  item->file_ = nullptr;
  YXTTree* tree = item->GetTree();
  item->DestroyNow();
  if (tree) tree->RemakeTree();
}

MCPFileLayerTI::MCPFileLayerTI(YXTTreeItem* parent, FMLayerInfo* layer)
    : MCPPortSelectableChildTI(parent, layer->GetFullDescription(), 2, 1), layer_(layer) {}

FILE* MCPFileLayerTI::GetFile() const { return layer_ ? layer_->GetGDBFile() : nullptr; }

const char* MCPFileLayerTI::GetFileName() const {
  auto* file = dynamic_cast<MCPFileTI*>(GetParent());
  return file && file->GetFileEntry() ? file->GetFileEntry()->GetPath() : nullptr;
}

int MCPFileLayerTI::GetLayerType() const { return layer_ ? layer_->GetLayerType() : -1; }
int MCPFileLayerTI::GetLayerNumber() const { return layer_ ? layer_->GetLayerNumber() : -1; }

MCPNewFileTI::MCPNewFileTI(YXTTreeItem* parent, const char* text) : MCPPortChildTI(parent, text, 7, 1) {
  SetEditable(1);
}

std::string MCPNewFileTI::GetNormalisedText() const {
  std::string text = GetText() ? GetText() : "";
  if (text.empty()) return text;
  const size_t slash = text.find_last_of("/\\");
  const std::string base = slash == std::string::npos ? text : text.substr(slash + 1);
  if (base.find('.') == std::string::npos) text += ".zyq";
  if (slash == std::string::npos) {
    char path[4096];
    std::snprintf(path, sizeof path, "%s//%s", IMPGetUserHome(), text.c_str());
    text = path;
  }
  return text;
}

void MCPNewFileTI::ActionWhenChecked() {
  if (MMCPPort* entry = GetEntry()) entry->SetFileName(GetNormalisedText().c_str());
}

void MCPNewFileTI::ActionWhenUnChecked() {
  if (MMCPPort* entry = GetEntry()) entry->SetFileName("");
}

void MCPNewFileTI::ActionWhenNameChanged() {
  if (IsChecked()) ActionWhenChecked();
}

MCPViewerTI::MCPViewerTI(YXTTreeItem* parent) : MCPPortChildTI(parent, "Viewer", 8, 1) {}

void MCPViewerTI::ActionWhenChecked() {
  if (MMCPPort* entry = GetEntry()) entry->SetViewer(1);
}

void MCPViewerTI::ActionWhenUnChecked() {
  if (MMCPPort* entry = GetEntry()) entry->SetViewer(0);
}

// ------------------------------------------------------------ the port tab

int MPortMCPTab::ProjectIsOpen() { return GetTKVApp() && TYRNGetCurrentProject() && GetProjectFileManager(); }

void MPortMCPTab::CreateInputFromProject() {
  inputArea_ = new WUXArea(content_, "InputArea", wuxText, NLSLookup("@PortTab-InputArea:Input Ports"), wuxFrame,
                           WUXFrameDefault, wuxResizable, int{WUXOBoth}, wuxEnd);
  YXTRegisterResources();
  inputTree_ = new YXTTree(inputArea_, "InputTreeT", wuxXSize, 300, wuxYSize, 180, YXTResUseCheckMark, 1, wuxResizable,
                           int{WUXOBoth}, wuxEnd);
  auto* root = new YXTTreeItem(inputTree_, "RootInput", WUXResList(), 0);
  FMFileManager* manager = GetProjectFileManager();
  const std::vector<MMCPPort*>& entries = set_->GetInputPorts();
  for (MMCPPort* entry : entries) {
    MPort* port = entry->GetPort();
    const MStaticPort* definition = port->GetStaticPort();
    char label[512];
    std::snprintf(label, sizeof label, "%s: %s", port->GetName(), definition ? definition->GetLabel() : "");
    auto* portItem = new MCPPortTI(root, label, entry);
    if (entries.size() == 1) portItem->SetState(YXTExpanded, 0);
    auto* files = new MCPPortChildTI(portItem, NLSLookup("@@Files"), 0, 0);
    FMFileIterator it;
    it.Start(manager, 6);
    for (FMGDBFile* file = it.First(); file; file = it.Next()) {
      if (file->GetFileType() == 62) continue;
      auto* fileItem = new MCPFileTI(files, file);
      FMLayerIterator layers;
      layers.Start(file, -1);
      for (FMLayerInfo* layer = layers.First(); layer; layer = layers.Next())
        if (FitsPort(port->GetType(), layer->GetLayerType())) new MCPFileLayerTI(fileItem, layer);
      layers.Destroy();
    }
    it.Destroy();
  }
  inputTree_->RemakeTree();
}

void MPortMCPTab::CreateOutputFromProject() {
  outputArea_ = new WUXArea(content_, "OutputArea", wuxText, NLSLookup("@PortTab-OutputArea:Output Ports"), wuxFrame,
                            WUXFrameDefault, wuxResizable, int{WUXOBoth}, wuxEnd);
  YXTRegisterResources();
  outputTree_ = new YXTTree(outputArea_, "OutputTreeT", wuxXSize, 300, wuxYSize, 120, YXTResUseCheckMark, 1,
                            YXTResDragAndDropMode, 2, wuxResizable, int{WUXOBoth}, wuxEnd);
  auto* root = new YXTTreeItem(outputTree_, "RootOutput", WUXResList(), 0);
  viewerItems_.clear();
  newFileItems_.clear();
  const std::vector<MMCPPort*>& entries = set_->GetOutputPorts();
  for (size_t n = 0; n < entries.size(); ++n) {
    MMCPPort* entry = entries[n];
    MPort* port = entry->GetPort();
    const MStaticPort* definition = port->GetStaticPort();
    char label[512];
    std::snprintf(label, sizeof label, "%s: %s", port->GetName(), definition ? definition->GetLabel() : "");
    auto* portItem = new MCPPortTI(root, label, entry);
    auto* viewer = new MCPViewerTI(portItem);
    const int type = port->GetType() & 0xffff;
    const bool shown =
        type == 2 || type == 101 || type == 116 || type == 121 || type == 140 || type == 150 || type == 180;
    entry->SetViewer(shown);
    if (shown || entries.size() == 1) portItem->SetState(YXTExpanded, 0);
    if (!shown) {
      viewer->SetDisplayable(0);
      viewer->SetVisible(0);
    }
    char name[4096];
    if (n == 0)
      std::snprintf(name, sizeof name, "%s/%s.zyq", IMPGetUserHome(), "Untitled");
    else
      std::snprintf(name, sizeof name, "%s/%s%d.zyq", IMPGetUserHome(), "Untitled", static_cast<int>(n) + 1);
    auto* newFile = new MCPNewFileTI(portItem, name);
    viewerItems_.push_back(viewer);
    newFileItems_.push_back(newFile);
  }
  outputTree_->RemakeTree();
  // The viewer ticks need a drawn tree.
  for (size_t n = 0; n < entries.size(); ++n)
    if (entries[n]->GetViewer()) viewerItems_[n]->SetChecked(1, 0);
}

void MPortMCPTab::TickShownViewers() {
  const std::vector<MMCPPort*>& entries = set_->GetOutputPorts();
  for (size_t n = 0; n < entries.size() && n < viewerItems_.size(); ++n)
    if (entries[n]->GetViewer() && !viewerItems_[n]->IsChecked()) viewerItems_[n]->SetChecked(1, 0);
}

int MPortMCPTab::IsNewFileTicked(int index) const {
  if (index < 0 || index >= static_cast<int>(newFileItems_.size())) return 0;
  auto* item = static_cast<MCPNewFileTI*>(newFileItems_[index]);
  return item->IsChecked() && !item->GetNormalisedText().empty();
}

std::string MPortMCPTab::GetNewFileText(int index) const {
  if (index < 0 || index >= static_cast<int>(newFileItems_.size())) return "";
  return static_cast<MCPNewFileTI*>(newFileItems_[index])->GetNormalisedText();
}

int MPortMCPTab::IsViewerTicked(int index) const {
  return index >= 0 && index < static_cast<int>(viewerItems_.size()) && viewerItems_[index]->IsChecked();
}

YXTTreeItem* MPortMCPTab::GetNewFileItem(int index) const {
  return index >= 0 && index < static_cast<int>(newFileItems_.size()) ? newFileItems_[index] : nullptr;
}
