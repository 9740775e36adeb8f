// The label file of a label manager: a native file beside the project
// ("%s_label.zyq") or, while the project has no name, beside the source
// layer's file ("_label.zyq"), whose vector segments are the label layers.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cv/mapmodel/labelmanager.h"
#include "platform/export/zyqapi.h"

class ZYQ_API TYRNProjectLabelFiles : public TYRNLabelFileManager {
 public:
  // Computes the name and opens the file, or creates it when it is not on
  // disk.
  TYRNProjectLabelFiles(TYRNLabelManager* manager, const char* name);

  FILE* GetLabelFile() override { return handle; }
  int GetLabelFileId() override { return fileId; }
  const char* GetLabelFileName() override { return fileName.empty() ? nullptr : fileName.c_str(); }
  void NoteLabelLayer(TYRNMapVectorLayer* layer) override { CommitLabelLayer(layer); }
  int HoldsNoVectorSegment() override { return HasNoLabelLayers(); }
  int IsNewlyCreated() override { return IsCreated(); }
  int IsNamedAfterSource() override { return HasTemporaryName(); }
  void DeleteDroppedSegments() override { DeletePendingLayers(); }
  void CloseAndDeleteFile() override { DeleteLabelFile(GetLabelFileName()); }
  void RenameAfterProject() override { OnProjectNamed(); }

  void ComputeFileName();
  // The names after the project and after the source file; empty when
  // there is none.
  std::string GetProjectLabelFileName();
  std::string GetLayerLabelFileName();
  GDBLayer_t* GetSourceLayer();
  int OpenLabelFile();
  int CreateLabelFile();
  int IsCreated() const { return IsOpen() && created; }
  int HasTemporaryName() const { return IsOpen() && temporaryName; }
  int HasNoLabelLayers();
  // Moves a file this manager made under the source's name to the new
  // name: copied, and the old one deleted only once the copy is whole.
  void RenameToProjectName(const char* newName);
  void OnProjectNamed();
  void DeleteLabelFile(const char* name);
  // Records the segment of a removed label layer; it leaves the file at
  // the next save.
  void RecordRemovedSegment(int segment);
  void DeletePendingLayers();
  void DeleteLabelLayer(int segment);
  void CommitLabelLayer(TYRNMapVectorLayer* layer);
  void UpdateEntrySerializable();
  const std::vector<int>& GetPendingSegments() const { return pending; }

 private:
  int IsOpen() const { return fileId != -1 && handle; }

  std::string fileName;
  FILE* handle = nullptr;
  int fileId = -1;
  int created = 0;
  int temporaryName = 0;
  std::vector<int> pending;
};

// The shapes a label run walks: every shape of a layer, or a list of
// shape ids (the selection); each step answers a shape id or -1.
class ZYQ_API TYRNShapeIdSource {
 public:
  virtual ~TYRNShapeIdSource() = default;
  virtual int Next() = 0;
  virtual int Current() const = 0;
};

class ZYQ_API TYRNAllShapeIds : public TYRNShapeIdSource {
 public:
  // A layer given replaces the one walked.
  int First(GDBLayer_t* source = nullptr);
  int Next() override;
  int Current() const override { return current; }

 private:
  GDBLayer_t* layer = nullptr;
  int current = -1;
};

class ZYQ_API TYRNListShapeIds : public TYRNShapeIdSource {
 public:
  // A list given replaces the one walked; the caller keeps it.
  int First(const int* source = nullptr, int count = 0);
  int Next() override;
  int Current() const override { return position > 0 && ids ? ids[position - 1] : -1; }

 private:
  const int* ids = nullptr;
  int length = 0;
  int position = 0;
};

// The label manager's file-manager hook: the manager's keeper, made when
// missing.
ZYQ_API TYRNLabelFileManager* TYRNMakeLabelFileManager(TYRNLabelManager* manager);
// The label file named after the current project ("%s_label.zyq" beside
// it); empty without a project name.
ZYQ_API std::string TYRNProjectLabelFileName();
// 1 when the file's base name is the one of a file named after its source
// ("_label", any case).
ZYQ_API int TYRNIsSourceNamedLabelFile(const char* path);
