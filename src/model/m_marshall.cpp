// The marshaller's work: links to source channels, copies of segments,
// the file's creation under a reserved temporary name and deletion at exit,
// and its script class with the methods scripts call.
#include "model/m_marshall.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_georef.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/imptime.h"
#include "base/low/imptrapcall.h"
#include "base/low/paths.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "cv/mapmodel/scriptvalues.h"
#include "model/m_port.h"

namespace {

const int kMaxName = 1024;

// Deletes the file now or, failing that, at exit.
void DeleteOrDefer(const std::string& name) {
  if (name.empty()) return;
  if (!DKCheck(name.c_str())) return;
  if (!DKDelete(name.c_str())) RegisterFileToDelete(name.c_str());
}

}  // namespace

namespace {

// The files to delete when the program ends. One that still cannot be
// deleted then stays where it is.
std::vector<std::string>* gDeleteAtExit = nullptr;

void DeleteLeftovers() {
  if (!gDeleteAtExit) return;
  std::vector<std::string> kept;
  for (const std::string& name : *gDeleteAtExit)
    if (DKCheck(name.c_str()) && !DKDelete(name.c_str())) kept.push_back(name);
  for (const std::string& name : kept) DebugOver(1, "<RegisterFileToDelete: %s could not be deleted>\n", name.c_str());
  delete gDeleteAtExit;
  gDeleteAtExit = nullptr;
}

VORNNode* RegisterFileToDeleteIntrinsic(int argc, VORNNode** argv) {
  if (argc >= 1 && argv[0] && argv[0]->kind == VORN_STRING) RegisterFileToDelete(argv[0]->value.text);
  return nullptr;
}

// The script class: each script variable of the class owns one marshaller,
// which goes (with its file) when the variable goes.
DBMarshall* Self(VORNNode** argv) {
  return argv[0] && argv[0]->kind == VORN_POINTER ? static_cast<DBMarshall*>(argv[0]->value.pointer.address) : nullptr;
}

FILE* FileArgument(VORNNode* value) {
  const VORNScriptTables* tables = VORNGetScriptTables();
  return tables && tables->EvalFileSpecifier ? tables->EvalFileSpecifier(value, -1) : nullptr;
}

// The script file number of the marshaller's file, registered once.
VORNNode* FileNumber(FILE* fp) {
  const VORNScriptTables* tables = VORNGetScriptTables();
  if (!fp || !tables || !tables->RegisterScriptFile) return NewNumberValue(0);
  if (tables->UnregisterScriptFile) tables->UnregisterScriptFile(fp);
  return NewNumberValue(tables->RegisterScriptFile(fp));
}

// The file leaves the script's table before the marshaller closes it.
void ForgetFile(DBMarshall* marshall) {
  const VORNScriptTables* tables = VORNGetScriptTables();
  if (marshall->IsOpen() && tables && tables->UnregisterScriptFile) tables->UnregisterScriptFile(marshall->GetFP());
}

double NumberArgument(int argc, VORNNode** argv, int k) {
  return k < argc && argv[k] && argv[k]->kind == VORN_NUMBER ? argv[k]->value.number : 0;
}

VORNNode* SetupMethod(int argc, VORNNode** argv) {
  if (DBMarshall* m = Self(argv))
    m->Setup(argc > 1 && argv[1] && argv[1]->kind == VORN_STRING && *argv[1]->value.text ? argv[1]->value.text
                                                                                         : nullptr);
  return NewNumberValue(1);
}

VORNNode* CreateMethod(int, VORNNode** argv) {
  DBMarshall* m = Self(argv);
  return FileNumber(m ? m->Create() : nullptr);
}

VORNNode* CloseMethod(int, VORNNode** argv) {
  if (DBMarshall* m = Self(argv)) {
    ForgetFile(m);
    m->Close();
  }
  return NewNumberValue(1);
}

VORNNode* GetFPMethod(int, VORNNode** argv) {
  DBMarshall* m = Self(argv);
  return FileNumber(m ? m->GetFP() : nullptr);
}

VORNNode* AddChannelLinkMethod(int argc, VORNNode** argv) {
  DBMarshall* m = Self(argv);
  FILE* fp = argc > 1 ? FileArgument(argv[1]) : nullptr;
  return NewNumberValue(m && fp ? m->AddChannelLink(fp, static_cast<int>(NumberArgument(argc, argv, 2))) : 0);
}

VORNNode* AddSegmentCopyMethod(int argc, VORNNode** argv) {
  DBMarshall* m = Self(argv);
  FILE* fp = argc > 1 ? FileArgument(argv[1]) : nullptr;
  const char* shortName = argc > 3 && argv[3] && argv[3]->kind == VORN_STRING ? argv[3]->value.text : "";
  if (!m || !fp) return NewNumberValue(0);
  return NewNumberValue(
      m->AddSegmentCopy(fp, static_cast<int>(NumberArgument(argc, argv, 2)), GDBShortNameToLayerType(shortName)));
}

// The marshaller is done with its file; the object itself stays for the
// variable that holds it, so a later call cannot reach freed memory.
VORNNode* DestroyMethod(int, VORNNode** argv) {
  if (DBMarshall* m = Self(argv)) {
    ForgetFile(m);
    m->Destroy();
  }
  return nullptr;
}

VORNNode* RemapSegmentMethod(int argc, VORNNode** argv) {
  DBMarshall* m = Self(argv);
  return NewNumberValue(m ? m->RemapSegment(static_cast<int>(NumberArgument(argc, argv, 1))) : 0);
}

VORNNode* RemapChannelMethod(int argc, VORNNode** argv) {
  DBMarshall* m = Self(argv);
  return NewNumberValue(m ? m->RemapChannel(static_cast<int>(NumberArgument(argc, argv, 1))) : 0);
}

void* MakeMarshall() { return new DBMarshall; }

// A variable going closes its marshaller's file but leaves it on disk, as
// Close does: only Destroy deletes it.
void ReleaseMarshall(void* object) {
  auto* m = static_cast<DBMarshall*>(object);
  ForgetFile(m);
  delete m;
}

void DefineMarshallClass(const VORNScriptTables* tables) {
  if (!tables->DefineNativeClass || !tables->AddSymbolName || !tables->AddIntrinsicMethod) return;
  const int id = tables->AddSymbolName("DBMarshall", 0);
  tables->DefineNativeClass(id, MakeMarshall, ReleaseMarshall);
  tables->AddIntrinsicMethod(id, "Setup", SetupMethod, "RSN");
  tables->AddIntrinsicMethod(id, "Create", CreateMethod, "R");
  tables->AddIntrinsicMethod(id, "Close", CloseMethod, "R");
  tables->AddIntrinsicMethod(id, "GetFP", GetFPMethod, "R");
  tables->AddIntrinsicMethod(id, "AddChannelLink", AddChannelLinkMethod, "RFN");
  tables->AddIntrinsicMethod(id, "AddSegmentCopy", AddSegmentCopyMethod, "RFNS");
  tables->AddIntrinsicMethod(id, "Destroy", DestroyMethod, "R");
  tables->AddIntrinsicMethod(id, "RemapSegment", RemapSegmentMethod, "RN");
  tables->AddIntrinsicMethod(id, "RemapChannel", RemapChannelMethod, "RN");
}

}  // namespace

void RegisterFileToDelete(const char* name) {
  if (!name || !*name) return;
  if (!gDeleteAtExit) {
    gDeleteAtExit = new std::vector<std::string>;
    IMPAtExit(DeleteLeftovers);
  }
  gDeleteAtExit->push_back(name);
}

void MRegisterMarshallIntrinsics() {
  const VORNScriptTables* tables = VORNGetScriptTables();
  if (!tables || !tables->AddIntrinsic) return;
  static bool registered = false;
  if (registered) return;
  registered = true;
  tables->AddIntrinsic("RegisterFileToDelete", RegisterFileToDeleteIntrinsic, "S");
  DefineMarshallClass(tables);
}

int LinkChannelFromFile(FILE* source, int channel, FILE* destination, int position) {
  return IMPTrapCallHere([&] {
    int type = GDBChanType(source, channel);
    char name[kMaxName] = {};
    int64_t offset = 0, pixelStep = 0, lineStep = 0;
    int swapped = 0;
    const char* own = fp2filename(source);
    if (GDBGetChanInfo(source, channel, name, sizeof name, &offset, &pixelStep, &lineStep, &swapped) && *name &&
        !(own && IMPFilenameCompare(name, own))) {
      IDBSetChanFile(destination, position, name, type, offset, pixelStep, lineStep, swapped);
      return;
    }
    int window[4] = {}, sourceChannel = 0, linkedType = type;
    if (fp2type(source) == GDB_FORMAT_NATIVE &&
        IDBGetGDBChanInfo(source, channel, name, sizeof name, &linkedType, window, &sourceChannel)) {
      IDBSetGDBChanFile(destination, position, name, linkedType, window, sourceChannel);
      return;
    }
    char* relative = IMPMakeRelativePath(fp2filename(destination), own ? own : "");
    std::string path = relative ? relative : (own ? own : "");
    std::free(relative);
    IDBSetGDBChanFile(destination, position, path.c_str(), type, nullptr, channel);
  });
}

int CopyLayerToFile(FILE* source, int layerType, int layer, FILE* destination, int destinationLayer, bool keepData) {
  bool contents = layerType == 101 || layerType == 2 || (layerType & 0xffff) == 116;
  int options = contents ? (keepData ? 47 : 10) : (keepData ? 39 : 2);
  return CopyLayerToFile(source, layerType, layer, destination, destinationLayer, options);
}

int CopyLayerToFile(FILE* source, int layerType, int layer, FILE* destination, int destinationLayer,
                    int transferOptions) {
  int result = destinationLayer;
  if (layerType == 150) {
    ProjInfo_t georef{};
    if (fp2type(source) == GDB_FORMAT_NATIVE)
      IDBProjectionIO(source, 0, layer, &georef);
    else
      GDBProjectionIO(source, 0, &georef);
    if (result <= 0) {
      char normal[32] = {};
      if (!DecodeGeosys(georef.geosys, normal)) IMPErrChar(32, IMP_ERROR, "PROJECT", georef.geosys);
      std::string name = normal;
      name = name.substr(0, name.find(' '));
      result = IDBSegCreate(destination, name.c_str(), "", 150, 8);
    }
    IDBProjectionIO(destination, 1, result, &georef);
  } else {
    GDBTransferInfo* request = GDBCreateTransfer();
    request->fpDst = destination;
    request->nFlags = transferOptions;
    GDBTransferLayerInfo* entry = GDBAddTransferLayer(request, source, layerType, layer, nullptr, destinationLayer);
    double start = GetMicroSeconds();
    GDBTransferLayers(request);
    DebugOver(1, "GDBTransferLayers time: %.2f\n", (GetMicroSeconds() - start) / 1e6);
    result = entry->nDstLayer;
    GDBDestroyTransfer(request);
  }
  GDBSync(destination);
  return result;
}

DBMarshall::DBMarshall() { InitProjInfo(&georef_, 0); }

DBMarshall::~DBMarshall() {
  Close();
  ReleaseSources();
}

void DBMarshall::ReleaseSources() {
  for (std::vector<Layer>* list : {&links_, &copies_}) {
    for (const Layer& layer : *list) MReleaseLayerFile(layer.fp);
    list->clear();
  }
}

void DBMarshall::Reset(const char* name) {
  Close();
  ReleaseSources();
  pixels_ = lines_ = -1;
  InitProjInfo(&georef_, 0);
  channelMap_.clear();
  segmentMap_.clear();
  progress_ = nullptr;
  progressData_ = nullptr;
  progressText_.clear();
  Setup(name);
}

void DBMarshall::Setup(const char* name) {
  if (name) {
    name_ = name;
    return;
  }
  char* made = MNewTemporaryLayerName();
  name_ = made ? made : "";
  std::free(made);
}

void DBMarshall::SetProgress(IMPProgressFunc callback, const char* text, void* data) {
  progress_ = callback;
  progressData_ = data;
  if (text) progressText_ = text;
}

int DBMarshall::AddChannelLink(FILE* fp, int channel) {
  if (!fp || channel < 1 || links_.size() >= kMaxLayers) {
    DebugOver(0, "Error in FileObject. fp = %p or nLayerNumber = %d  or nType = %d is invalid\n",
              static_cast<void*>(fp), channel, fp ? GDBChanType(fp, channel) : -1);
    return 0;
  }
  fpReference(fp);
  links_.push_back({fp, channel, GDBChanType(fp, channel)});
  int position = static_cast<int>(links_.size());
  channelMap_.push_back(position);
  return position;
}

int DBMarshall::AddSegmentCopy(FILE* fp, int segment, int layerType) {
  if (!fp || segment < 0 || layerType < 0 || copies_.size() >= kMaxLayers) {
    DebugOver(0, "Error in FileObject. fp = %p or nLayerNumber = %d  or nType = %d is invalid\n",
              static_cast<void*>(fp), segment, layerType);
    return 0;
  }
  fpReference(fp);
  copies_.push_back({fp, segment, layerType});
  int position = static_cast<int>(copies_.size());
  segmentMap_.push_back(position + 1);
  return position + 1;
}

FILE* DBMarshall::Create() {
  if (name_.empty()) Setup(nullptr);
  if (pixels_ == -1) {
    FILE* model = !links_.empty() ? links_[0].fp : !copies_.empty() ? copies_[0].fp : nullptr;
    if (model) {
      pixels_ = GDBChanXSize(model);
      lines_ = GDBChanYSize(model);
      if (GDBProjectionIO(model, 0, &georef_) < 0) InitProjInfo(&georef_, 0);
    } else {
      pixels_ = lines_ = 512;
      InitProjInfo(&georef_, 0);
    }
  }
  if (progress_) progress_(0.0, progressText_.c_str(), progressData_);
  FILE* fp = nullptr;
  int links = static_cast<int>(links_.size());
  // A temporary name of our own is reserved by an empty file, which the
  // native driver will not create over.
  if (MIsOwnTemporaryFile(name_.c_str()) && DKCheck(name_.c_str())) IMPTrapCallHere([&] { DKDelete(name_.c_str()); });
  if (!IMPTrapCallHere([&] { fp = IDBCreate(name_.c_str(), pixels_, lines_, links, 0, 0, 0, "FILENOCREATE"); }) ||
      !fp) {
    IMPTrapCallHere([&] { DeleteOrDefer(name_); });
    MWarnFileNotCreated(name_.c_str());
    name_.clear();
    return nullptr;
  }
  IMPTrapCallHere([&] { GDBProjectionIO(fp, 1, &georef_); });
  GDBTransferInfo* request = GDBCreateTransfer();
  request->fpDst = fp;
  request->nFlags = 47;
  if (progress_) {
    request->pfnProgress = progress_;
    request->pProgressData = progressData_;
  }
  FILE* first = !links_.empty() ? links_[0].fp : !copies_.empty() ? copies_[0].fp : nullptr;
  if (first) GDBAddTransferLayer(request, first, 1, 0, nullptr, 0);
  std::vector<GDBTransferLayerInfo*> channelEntries, segmentEntries;
  for (int p = 1; p <= links; ++p) {
    const Layer& link = links_[p - 1];
    LinkChannelFromFile(link.fp, link.number, fp, p);
    GDBTransferLayerInfo* entry = GDBAddTransferLayer(request, link.fp, 2, link.number, nullptr, p);
    entry->nFlags = 37;
    channelEntries.push_back(entry);
  }
  for (const Layer& copy : copies_) {
    int type = copy.type;
    if (fp2type(copy.fp) == GDB_FORMAT_NATIVE) {
      int found = type;
      IMPTrapCallHere([&] { IDBSegInfoIO(copy.fp, copy.number, 0, nullptr, &found, nullptr, nullptr, nullptr); });
      if (type >= 170 && type <= 173 && (found & 0xffff) != type) {
        DebugOver(0, "Warning: Expected segment type %d, got %d\n", type, found);
        type = found;
      }
    }
    GDBTransferLayerInfo* entry = GDBAddTransferLayer(request, copy.fp, type, copy.number, nullptr, 0);
    entry->nFlags = 59;
    segmentEntries.push_back(entry);
  }
  int transferred = GDBTransferLayers(request);
  for (size_t i = 0; i < channelEntries.size(); ++i) channelMap_[i] = channelEntries[i]->nDstLayer;
  for (size_t i = 0; i < segmentEntries.size(); ++i) segmentMap_[i] = segmentEntries[i]->nDstLayer;
  GDBDestroyTransfer(request);
  IMPTrapCallHere([&] {
    GDBSetMetaDataEntry(fp, 1, 0, "_MPIPE_TEMPORARY_FILE", "TRUE");
    GDBSync(fp);
  });
  if (progress_) progress_(1.0, progressText_.c_str(), progressData_);
  if (!transferred) {
    IMPTrapCallHere([&] { GDBClose(fp); });
    IMPTrapCallHere([&] { DeleteOrDefer(name_); });
    return nullptr;
  }
  fp_ = fp;
  return fp_;
}

FILE* DBMarshall::GetFP() {
  if (!fp_ && !name_.empty()) IMPTrapCallHere([&] { fp_ = GDBOpen(name_.c_str(), "r+"); });
  return fp_;
}

void DBMarshall::Close() {
  if (!fp_) return;
  FILE* fp = fp_;
  fp_ = nullptr;
  IMPTrapCallHere([&] { GDBClose(fp); });
}

int DBMarshall::RemapChannel(int position) const {
  if (position >= 1 && position <= static_cast<int>(links_.size())) return channelMap_[position - 1];
  return position - 1;
}

int DBMarshall::RemapSegment(int position) const {
  if (position >= 2 && position <= static_cast<int>(copies_.size()) + 1) return segmentMap_[position - 2];
  return position - 2;
}

void DBMarshall::Destroy() {
  Close();
  IMPTrapCallHere([&] { DeleteOrDefer(name_); });
  name_.clear();
  progressText_.clear();
  ReleaseSources();
}
