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

// Fills the label manager's file-manager hook, keeping its other entries.
ZYQ_API TYRNLabelFileManager* TYRNMakeLabelFileManager(TYRNLabelManager* manager);
