// The label file: its name after the project or the source file, opened or created through the project's file
// manager, moved to the project's name once the project has one, and the label layers removed from it at a save.
#include "cv/styles/labelfiles.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"

namespace {

// The path with its base name replaced and the extension "zyq"; '/' and
// '\' both end a folder.
std::string WithBaseName(const std::string& path, const std::string& base) {
  // The last separator stays in the folder part, so "maps/roads.zyq" with base "_label" gives
  // "maps/_label.zyq". A path without a separator has an empty folder and gives a relative name.
  const size_t slash = path.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  return folder + base + ".zyq";
}

// The folder is cut off before the dot is searched for, so a dot in a folder name cannot shorten
// the path. The last extension alone is dropped: "a.b/roads.main.zyq" gives "roads.main".
std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);
  return base;
}

// A null or empty name counts as unnamed and is tested first, since strstr needs a string. The
// placeholder text is matched anywhere in the name in its exact case, or as the whole name in any
// case.
int IsUnnamed(const char* projectName) {
  const char* unnamed = NLSLookup("@unnamedproject:<unnamed project>");
  return !projectName || !*projectName || std::strstr(projectName, unnamed) || strcasecmp(projectName, unnamed) == 0;
}

}  // namespace

TYRNProjectLabelFiles::TYRNProjectLabelFiles(TYRNLabelManager* manager, const char* name)
    : TYRNLabelFileManager(manager, name) {
  mcRegisterTYRNClass("TYRNLabelFileManager", "TYRNObject", nullptr);
  // The name has to be known before the file is opened, as OpenLabelFile gives up on an empty one.
  // Its result is not kept: after a failure the handle stays null and IsOpen answers 0.
  ComputeFileName();
  OpenLabelFile();
}

GDBLayer_t* TYRNProjectLabelFiles::GetSourceLayer() {
  auto* manager = dynamic_cast<TYRNLabelManager*>(GetParent());
  TYRNMapVectorLayer* source = manager ? manager->GetOwnerLayer() : nullptr;
  return source ? source->GetGDBLayer() : nullptr;
}

// A project at "maps/town.x" gives "maps/town_label.zyq". RewriteLabelFileName in the observer
// uses this same function, so the stored name and the name of the file agree.
std::string TYRNProjectLabelFileName() {
  TYRNProject* project = TYRNGetCurrentProject();
  const char* path = project ? project->GetNameRef() : nullptr;
  if (!path || !*path) return "";
  return WithBaseName(path, BaseNameOf(path) + "_label");
}

// The whole base name has to match: "maps/_LABEL.zyq" answers 1, while "maps/town_label.zyq"
// answers 0 because its base name is "town_label". A null path answers 0.
int TYRNIsSourceNamedLabelFile(const char* path) { return path && strcasecmp(BaseNameOf(path).c_str(), "_label") == 0; }

std::string TYRNProjectLabelFiles::GetProjectLabelFileName() { return TYRNProjectLabelFileName(); }

// The source's path is found by way of its open file: layer to handle, handle to file id, id to
// name. A break anywhere in that chain gives an empty name.
std::string TYRNProjectLabelFiles::GetLayerLabelFileName() {
  GDBLayer_t* source = GetSourceLayer();
  FILE* fp = source ? GDBLayer2fp(source) : nullptr;
  FMFileManager* files = GetProjectFileManager();
  const int id = fp && files ? files->GetFileIdOfHandle(fp) : -1;
  const char* path = id >= 0 ? files->GetFileName(id) : nullptr;
  if (!path || !*path) return "";
  // A side effect that RenameToProjectName depends on: without this mark the file would keep the
  // source's name after the project gets one.
  temporaryName = 1;
  return WithBaseName(path, "_label");
}

void TYRNProjectLabelFiles::ComputeFileName() {
  TYRNProject* project = TYRNGetCurrentProject();
  const char* name = project ? project->GetNameRef() : nullptr;
  // Exactly one of the two names is computed, so temporaryName is not set for a project that
  // already has a name.
  fileName = IsUnnamed(name) ? GetLayerLabelFileName() : GetProjectLabelFileName();
}

// Answers 1 when the file is open on return and 0 otherwise; a second call on an open file changes
// nothing. A file found on disk leaves created at 0, which later keeps RenameToProjectName from
// moving it.
int TYRNProjectLabelFiles::OpenLabelFile() {
  FMFileManager* files = GetProjectFileManager();
  if (fileName.empty() || !files) return 0;
  if (IsOpen()) return 1;
  if (DKCheck(fileName.c_str())) {
    // The project may already hold this file open, so its existing id is preferred to opening the
    // file again.
    int id = files->FindFileIdByName(fileName.c_str());
    if (id < 0) id = files->OpenFile(fileName.c_str(), "r+");
    if (id < 0) return 0;
    fileId = id;
    handle = files->GetFileHandle(id);
    // IsOpen needs both the id and the handle, so an id without a handle is dropped to keep the
    // pair consistent.
    if (!handle) fileId = -1;
    return handle ? 1 : 0;
  }
  if (!CreateLabelFile()) return 0;
  created = 1;
  return 1;
}

int TYRNProjectLabelFiles::CreateLabelFile() {
  FMFileManager* files = GetProjectFileManager();
  if (!files || fileName.empty()) return 0;
  const int id = files->CreateFile(GDB_FORMAT_NATIVE, fileName.c_str(), 512, 512, 0, 1, "");
  FILE* fp = id >= 0 ? files->GetFileHandle(id) : nullptr;
  if (!fp) return 0;
  // The members are set once the handle is known to exist, and before UpdateEntrySerializable,
  // which reads both of them.
  fileId = id;
  handle = fp;
  UpdateEntrySerializable();
  return 1;
}

// Asks for the first vector segment; an answer of 0 or less means there is none. A closed file
// answers 0, the same as a file that has layers, so callers that need the difference must check
// IsOpen as well.
int TYRNProjectLabelFiles::HasNoLabelLayers() {
  if (!IsOpen()) return 0;
  return IMPWithoutFatal([&] { return GDBSegNext(handle, GDB_SEG_VECTOR, 0); }) <= 0;
}

// The entry is serializable as long as the file holds a vector segment. This has to run after each
// change to the segments, as creation, commit and the deletion of pending layers do.
void TYRNProjectLabelFiles::UpdateEntrySerializable() {
  FMFileManager* files = GetProjectFileManager();
  FMGDBFile* entry = files && fileId >= 0 ? files->FindById(fileId) : nullptr;
  if (entry) entry->SetSerializable(!HasNoLabelLayers());
}

void TYRNProjectLabelFiles::CommitLabelLayer(TYRNMapVectorLayer* layer) {
  // The commit comes first because the flag is worked out from the segments in the file. A null
  // layer just refreshes the flag.
  if (layer) layer->Commit();
  UpdateEntrySerializable();
}

void TYRNProjectLabelFiles::RenameToProjectName(const char* newName) {
  FMFileManager* files = GetProjectFileManager();
  // Only a file that this object created under the source's name is moved; one that was already on
  // disk stays where it is.
  if (!temporaryName || !created || !newName || !*newName || fileName.empty() || !IsOpen() || !files) return;
  // With equal names the copy would go onto itself and the delete would then remove the only file.
  if (fileName == newName) return;
  // The file is closed before it is copied. If closing fails, the id and handle are kept and
  // nothing is moved; if it succeeds they are cleared, so IsOpen answers 0 and a repeated call
  // returns early.
  if (!files->CloseFile(fileId, 0)) return;
  fileId = -1;
  handle = nullptr;
  // A rename may cross file systems and fail half-way: the old file goes
  // only once the new one is complete.
  if (DKCopy(fileName.c_str(), newName)) DKDelete(fileName.c_str());
}

// The temporary string lives until the call ends, so the pointer stays valid. Without a project
// name it is empty and the rename does nothing.
void TYRNProjectLabelFiles::OnProjectNamed() { RenameToProjectName(GetProjectLabelFileName().c_str()); }

void TYRNProjectLabelFiles::DeleteLabelFile(const char* name) {
  FMFileManager* files = GetProjectFileManager();
  if (!files || !name) return;
  const int id = files->FindFileIdByName(name);
  // A file that the project's file manager does not hold open is left on disk.
  if (id < 0 || !files->GetFileHandle(id)) return;
  if (files->CloseFile(id, 0) == 0) return;
  // The file has to be closed by now. The name may point into fileName, as it does from
  // CloseAndDeleteFile, so fileName must not change before this call.
  FMGDBFile::DeleteClosedFile(GDB_FORMAT_NATIVE, name);
  fileId = -1;
  handle = nullptr;
}

// Nothing is deleted yet: the segment waits in the list until DeletePendingLayers. -1 stands for
// no segment.
void TYRNProjectLabelFiles::RecordRemovedSegment(int segment) {
  if (segment != -1) pending.push_back(segment);
}

void TYRNProjectLabelFiles::DeleteLabelLayer(int segment) {
  if (segment == -1 || !handle) return;
  IMPWithoutFatal([&] { return GDBDeleteLayer(handle, segment); });
}

void TYRNProjectLabelFiles::DeletePendingLayers() {
  for (int segment : pending) DeleteLabelLayer(segment);
  // Updated after the deletions, so that removing the last label layer also turns the entry's
  // serializable flag off.
  UpdateEntrySerializable();
  pending.clear();
}

TYRNLabelFileManager* TYRNMakeLabelFileManager(TYRNLabelManager* manager) {
  if (!manager) return nullptr;
  // The child's name is the key that keeps one file manager per label manager. The lookup and the
  // constructor call below must use the same string, or a further object would be made on each
  // call.
  if (auto* existing = dynamic_cast<TYRNLabelFileManager*>(manager->GetNamedChild("TYRNLabelFileManager")))
    return existing;
  return new TYRNProjectLabelFiles(manager, "TYRNLabelFileManager");
}

// Without an argument the walk restarts on the layer given before; with no layer at all it answers
// -1.
int TYRNAllShapeIds::First(GDBLayer_t* source) {
  if (source) layer = source;
  current = layer ? GDBGetFirst(layer) : -1;
  return current;
}

// The end is sticky: once current is -1 the layer is not asked again until First restarts the
// walk.
int TYRNAllShapeIds::Next() {
  if (!layer || current == -1) return -1;
  current = GDBGetNext(layer, current);
  return current;
}

// position counts the ids handed out, so Current reads ids[position - 1]. With {7, 9}, First
// answers 7, Next 9, then -1, while Current still answers 9. A count given without a list is
// ignored.
int TYRNListShapeIds::First(const int* source, int count) {
  if (source) {
    ids = source;
    length = count;
  }
  position = 0;
  if (!ids || length <= 0) return -1;
  position = 1;
  return ids[0];
}

int TYRNListShapeIds::Next() {
  if (!ids || position >= length) return -1;
  return ids[position++];
}
