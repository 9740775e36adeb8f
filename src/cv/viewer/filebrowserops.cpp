// The File Utility's operations on the browsed file: deleting the data set,
// its channels, segments, metadata and overviews, and creating empty table
// and text segments.
#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/viewer/filebrowser.h"
#include "cv/viewer/filetreeitems.h"
#include "cv/viewer/legacycontext.h"
#include "gearkit/compat.h"
#include "gearkit/fbnodes.h"
#include "gearkit/textformat.h"
#include "gearkit/wuevents.h"
#include "wux/yxt/yxttree.h"

namespace {

constexpr int kOpsTextSegment = 140;

bool OpsWritable(FILE* file) { return IMPHandleValid(file) && fpTestFlag(file, FPF_WRITE); }
bool OpsNative(FILE* file) { return IMPHandleValid(file) && fp2type(file) == GDB_FORMAT_NATIVE; }

// True when some part of the program other than the browser and its
// context holds the data set open: a third reference to the browser's
// handle, or another data-set handle of the same file (a viewer that
// opened it read-only before the browser asked for update gets one of
// its own).
bool OpsHeldElsewhere(FILE* file) {
  if (fpGetRefCount(file) > 2) return true;
  const FMFileIdentity mine = FMFileIdentity::Of(fp2filename(file));
  void** handles = fpFileList();
  bool held = false;
  for (int i = 0; handles && handles[i] && !held; ++i) {
    if (handles[i] == file || !fpTestFlag(handles[i], FPF_GDB)) continue;
    held = mine.SameAs(FMFileIdentity::Of(fp2filename(handles[i])));
  }
  std::free(static_cast<void*>(handles));
  return held;
}

std::string OpsJoinNumbers(const std::vector<int>& numbers) {
  std::string text;
  for (int n : numbers) text += (text.empty() ? "" : ", ") + std::to_string(n);
  return text;
}

bool OpsAskYesNo(const std::string& text) { return PopupQuestion(text.c_str(), "@@Yes", "@@No", nullptr) == 1; }

}  // namespace

int CanDeleteLayers(const std::vector<FBNode*>& selection) {
  if (selection.empty() || !OpsWritable(selection.front()->GetFile())) return 0;
  for (FBNode* node : selection) {
    FILE* file = node->GetFile();
    if (auto* channel = dynamic_cast<FBRasterLayerNode*>(node)) {
      if (!channel->IsRead()) channel->Read();
      GDBInfo_s* info =
          IMPTrapCallValue(static_cast<GDBInfo_s*>(nullptr), [&] { return GDBGetFormatInfo(fp2type(file)); });
      IMPSetErrno(0);
      if (!info || !info->ChanDelete || channel->writeLocked) return 0;
    } else if (auto* segment = dynamic_cast<FBSegmentLayerNode*>(node)) {
      if (!OpsNative(file) || segment->layerType == GDB_SEG_GEOREF) return 0;
    } else {
      return 0;
    }
  }
  return 1;
}

int SelectionIsOverviews(const std::vector<FBNode*>& selection) {
  if (selection.empty()) return 0;
  for (FBNode* node : selection)
    if (node->GetNodeType() != 14 || !OpsNative(node->GetFile()) || !OpsWritable(node->GetFile())) return 0;
  return 1;
}

int FBFileHasOverviews(FILE* file) {
  if (!OpsNative(file) || !OpsWritable(file)) return 0;
  int count = 0;
  GDBOverview* list = GDBGetOverviews(file, &count);
  IMPSetErrno(0);
  std::free(list);
  return count > 0;
}

std::vector<FBNode*> FBMainPanel::GetSelectedNodes() const {
  std::vector<FBNode*> nodes;
  YXTTreeItem** selection = tree ? tree->GetSelection() : nullptr;
  for (int i = 0; selection && selection[i]; ++i)
    if (auto* item = dynamic_cast<FBTreeItem*>(selection[i]))
      if (item->GetNode()) nodes.push_back(item->GetNode());
  return nodes;
}

void FBMainPanel::GetSelectedRasterLayerNodes(std::vector<FBRasterLayerNode*>& nodes) const {
  nodes.clear();
  for (FBNode* node : GetSelectedNodes())
    if (node->GetNodeType() == 3) nodes.push_back(static_cast<FBRasterLayerNode*>(node));
}

void FBMainPanel::UpdateHViewRasterInfo() {
  if (!window || fileNodes.size() != 1) return;
  ClearSelections();
  RefreshHView(1);
}

void FBMainPanel::FileDelete() {
  if (fileNodes.size() != 1) return;
  FBFileNode* node = fileNodes.front();
  FILE* file = node->GetFile();
  const std::string name = fp2filename(file) ? fp2filename(file) : "";
  if (!DKCheck(name.c_str())) {
    PopupWarning(
        GKFormat(NLSLookup("@FBMain-DelNoFile:Unable to locate file,\n%s, for deletion."), name.c_str()).c_str(),
        nullptr);
    return;
  }
  if (OpsHeldElsewhere(file)) {
    PopupWarning(GKFormat(NLSLookup("@FBMain-DelLocked:File, %s, appears to\nbe in use elsewhere. Unable to delete "
                                    "file.\n"),
                          name.c_str())
                     .c_str(),
                 nullptr);
    return;
  }
  if (!OpsAskYesNo(
          GKFormat(NLSLookup("@FBMain-DelFileQ:Are you sure you want to delete the file,\n%s?\n"), name.c_str())))
    return;
  // The context lets go of its reference first, so that closing the
  // browser's closes the data set.
  if (context && context->file == file && fpGetRefCount(file) == 2) context->AttachFile(nullptr, 0);
  DeleteFile(node);
}

void FBMainPanel::DeleteFile(FBFileNode* node) {
  FILE* file = node->GetFile();
  const int format = fp2type(file);
  const std::string name = fp2filename(file) ? fp2filename(file) : "";
  CloseAllFiles();
  IMPTrapCallHere([&] { GDBDelete(format, name.c_str()); });
  IMPSetErrno(0);
  UpdateTView(1);
  UpdateMenuItemSensitivities();
  UpdateWindowTitle();
}

void FBMainPanel::HandleDeleteLayers() {
  const std::vector<FBNode*> selection = GetSelectedNodes();
  if (selection.empty() || !CanDeleteLayers(selection)) return;
  FILE* file = selection.front()->GetFile();
  std::vector<int> channels, segments;
  for (FBNode* node : selection) {
    if (auto* channel = dynamic_cast<FBRasterLayerNode*>(node)) channels.push_back(channel->channel);
    if (auto* segment = dynamic_cast<FBSegmentLayerNode*>(node)) segments.push_back(segment->segment);
  }
  const std::string channelList = OpsJoinNumbers(channels), segmentList = OpsJoinNumbers(segments);
  std::string question;
  if (segments.empty())
    question = GKFormat(NLSLookup("@FBMain-DeleteChannelsQ:Delete channel(s): %s ?\n"), channelList.c_str());
  else if (channels.empty())
    question = GKFormat(NLSLookup("@FBMain-DeleteSegmentsQ:Delete segment(s): %s ?\n"), segmentList.c_str());
  else
    question = GKFormat(NLSLookup("@FBMain-DeleteLayersQ:Delete channel(s): %s\nand segment(s): %s ?\n"),
                        channelList.c_str(), segmentList.c_str());
  if (!OpsAskYesNo(question)) return;
  // The tree's nodes name layers that are about to go.
  ClearSelections();
  if (OpsNative(file))
    for (int segment : segments) {
      IMPTrapCallHere([&] { IDBSegDelete(file, segment); });
      IMPSetErrno(0);
    }
  // Channels go in one call: the driver renumbers the rest after each.
  if (!channels.empty())
    FBDeleteChannels(parent, NLSLookup("@FBMain-DeleteCounter:Deleting image channel(s)..."), file, channels);
  // Compaction moves channel data as well; after a channel deletion it is
  // left to the user's next save.
  GDBInfo_s* info = IMPTrapCallValue(static_cast<GDBInfo_s*>(nullptr), [&] { return GDBGetFormatInfo(fp2type(file)); });
  if (channels.empty() && info && info->Compress) GDBCompress(file);
  IMPSetErrno(0);
  FBFileSync(file);
  if (context)
    context->SendEvent(new WDataMappingEvent(context));
  else
    RefreshHView(1);
}

void FBMainPanel::HandleAddMetaData() {
  const std::vector<FBNode*> selection = GetSelectedNodes();
  if (selection.size() != 1 || !OpsWritable(selection.front()->GetFile())) return;
  FBNode* node = selection.front();
  int layerType = 0, number = 0;
  if (node->GetNodeType() == 1) {
    layerType = GDB_LAYERTYPE_FILE;
  } else if (auto* channel = dynamic_cast<FBRasterLayerNode*>(node)) {
    layerType = GDB_LAYERTYPE_IMAGE;
    number = channel->channel;
  } else if (auto* segment = dynamic_cast<FBSegmentLayerNode*>(node)) {
    layerType = segment->layerType;
    number = segment->segment;
  } else {
    return;
  }
  FILE* file = node->GetFile();
  const int showHidden = GetDebugMode() > 0;
  if (!FBMetaDataIO(file, 0, layerType, number, {}, showHidden).empty()) return;
  FBMetaDataIO(file, 1, layerType, number, {"DEFAULTNAME: DEFAULTVALUE"}, showHidden);
  FBFileSync(file);
  RebuildAndSelect(layerType, number, 6);
}

void FBMainPanel::HandleDeleteMetaData() {
  const std::vector<FBNode*> selection = GetSelectedNodes();
  if (selection.size() != 1) return;
  auto* node = dynamic_cast<FBMetaDataNode*>(selection.front());
  if (!node || !OpsWritable(node->GetFile())) return;
  FBMetaDataIO(node->GetFile(), 1, node->layerType, node->number, {}, GetDebugMode() > 0);
  FBFileSync(node->GetFile());
  RebuildAndSelect(0, 0, 0);
}

void FBMainPanel::DeleteOverviews() {
  FBFileNode* fileNode = GetFileNode();
  if (!fileNode) return;
  FILE* file = fileNode->GetFile();
  if (!OpsNative(file) || !OpsWritable(file)) return;
  int count = 0;
  GDBOverview* list = GDBGetOverviews(file, &count);
  IMPSetErrno(0);
  if (!list || count <= 0) {
    std::free(list);
    return;
  }
  const std::vector<FBNode*> selection = GetSelectedNodes();
  const bool some = SelectionIsOverviews(selection) != 0;
  if (!some && !FBFileHasOverviews(file)) {
    std::free(list);
    return;
  }
  // A record whose validity is cleared is dropped by the next compaction.
  for (int i = 0; i < count; ++i) {
    bool chosen = !some;
    for (FBNode* node : selection)
      if (auto* overview = dynamic_cast<FBRasterOverviewNode*>(node))
        chosen = chosen || (some && overview->channel == list[i].baseChannel);
    if (chosen) GDBDeleteOverview(file, &list[i]);
  }
  std::free(list);
  IMPSetErrno(0);
  IMPTrapCallHere([&] { GDBCompress(file); });
  IMPSetErrno(0);
  FBFileSync(file);
  if (some || !context) {
    RebuildAndSelect(0, 0, 0);
    return;
  }
  context->SendEvent(new WDataMappingEvent(context));
}

void FBMainPanel::HandleCreateNewSegment(int layerType) {
  if (fileNodes.size() != 1) return;
  FILE* file = fileNodes.front()->GetFile();
  if (!OpsNative(file) || !OpsWritable(file)) return;
  const char* name = layerType == GDB_SEG_LUT ? "NEWLUT" : layerType == GDB_SEG_PCT ? "NEWPCT" : "NEWTEXT";
  if (layerType != GDB_SEG_LUT && layerType != GDB_SEG_PCT && layerType != kOpsTextSegment) return;
  // A text segment gets room for a page of text; the tables take the
  // native layer's own size.
  const int size = layerType == kOpsTextSegment ? 66 : 0;
  int segment = 0;
  IMPTrapCallHere([&] { segment = IDBSegCreate(file, name, "", layerType, size); });
  IMPSetErrno(0);
  // A new segment's blocks are zeros; as a lookup table that would map
  // every value to 0, so a new LUT starts as the identity.
  if (segment > 0 && layerType == GDB_SEG_LUT) {
    uint8_t identity[256];
    for (int i = 0; i < 256; ++i) identity[i] = static_cast<uint8_t>(i);
    IMPTrapCallHere([&] { GDBLutIO(file, 1, segment, identity); });
    IMPSetErrno(0);
  }
  FBFileSync(file);
  RebuildAndSelect(0, 0, 0);
}

namespace {

FBNode* OpsFindMetaDataNode(FBNode* node, int layerType, int number) {
  if (auto* meta = dynamic_cast<FBMetaDataNode*>(node))
    if (meta->layerType == layerType && meta->number == number) return meta;
  for (int i = 0; i < node->ChildCount(); ++i)
    if (FBNode* found = OpsFindMetaDataNode(node->ChildAt(i), layerType, number)) return found;
  return nullptr;
}

}  // namespace

void FBMainPanel::RebuildAndSelect(int layerType, int number, int nodeType) {
  if (tree) tree->FlushSelection(nullptr);
  current = nullptr;
  RefreshHView(1);
  FBFileNode* root = GetFileNode();
  FBNode* chosen = root && nodeType == 6 ? OpsFindMetaDataNode(root, layerType, number) : nullptr;
  if (YXTTreeItem* item = chosen && tree ? tree->FindItemWithReference(chosen) : nullptr) {
    item->SelectAndHighligth(0);
    return;
  }
  UpdateTView(0);
  UpdateMenuItemSensitivities();
}
