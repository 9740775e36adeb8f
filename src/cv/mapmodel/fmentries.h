// The entries of a project's file manager: one FMGDBFile per open data
// file and, below it, one FMLayerInfo per layer of that file (the file
// itself, each image channel, each segment), with two small iterators that
// walk them by a class mask or a layer kind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "cv/mapmodel/factorybuilder.h"
#include "platform/export/zyqapi.h"

struct ARTStyleList_t;
struct GDBLayer_t;
class FMFileManager;
class FMLayerInfo;
class TYRNFile;
class TYRNLayer;
class XOMArray;
typedef char** StringList;

// Whether closing an entry that the manager created as a temporary file
// deletes its data set (1 unless the program was told to keep them).
ZYQ_API void SetDeleteTempFiles(int on);
ZYQ_API int GetDeleteTempFiles();
// Registers the entry classes with their create functions, so that a
// saved manager's entries can be read back before any entry was made.
void FMRegisterEntryClasses();

// The device and inode of a file on disk; valid 0 for data sets that are
// not files (database connections, memory data sets).
struct FMFileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int valid = 0;
  static FMFileIdentity Of(const char* path);
  bool SameAs(const FMFileIdentity& other) const {
    return valid && other.valid && device == other.device && inode == other.inode;
  }
};

class ZYQ_API FMGDBFile : public TYRNFactoryBuilder {
 public:
  // Class bits of an entry, matched against the iterators' masks.
  enum { kHidden = 1, kNotHidden = 2, kUserVisible = 4, kNotUserVisible = 8 };

  // Opens the path as a child of the manager; the manager destroys the
  // entry when no file object results.
  FMGDBFile(FMFileManager* manager, int fileId, const char* path, const char* mode, int hidden);
  // For a file just created: attached, held till commit, mode 2, layer
  // infos built.
  FMGDBFile(FMFileManager* manager, TYRNFile* file, int fileId, int hidden);
  ~FMGDBFile() override;
  const char* GetClassName() const override { return "FMGDBFile"; }
  void DestroyRespond() override;
  TYRNFactory* CreateFactory() override;
  int Serialize(PTNSubTree* instanceInfo) const override;

  // ---- opening and closing ----
  int OpenFile(const char* mode);
  TYRNFile* Open(const char* mode);
  // What the data layer said when the last open failed; empty after one
  // that succeeded.
  const std::string& GetOpenFailure() const { return openFailure; }
  int CloseFile();
  void Commit();
  void SetAccessMode(const char* mode);
  int GetAccessMode() const { return accessMode; }

  // ---- use count, driven by the manager ----
  void AddUse() { ++useCount; }
  void ReleaseUse() { --useCount; }
  int GetUseCount() const { return useCount; }
  void SetUseCount(int count) { useCount = count; }

  // ---- what the entry stands for ----
  int GetFileId() const { return fileId; }
  TYRNFile* GetTYRNFile() const { return file; }
  // The path as opened; the object name may carry a suffix that keeps it
  // apart from a sibling whose path differs only in case.
  const char* GetPath() const { return path; }
  void SetPath(const char* newPath);
  const FMFileIdentity& GetIdentity() const { return identity; }
  // The format number, 200 without a file object.
  int GetFileType() const;
  FILE* GetGDBFile() const;
  const char* GetDescription() const;
  // A new text (caller frees) for lists; null without a name or a format
  // record.
  char* GetDisplayName() const;

  // ---- vector layers of the open data set ----
  GDBLayer_t* GetGDBLayer(int number) const;
  ARTStyleList_t* GetRepTable(int number) const;
  // 1 when set; 0 without a layer or a table, or on a read-only handle.
  int SetRepTable(int number, ARTStyleList_t* table);

  // ---- layer infos ----
  void BuildLayerInfos();
  FMLayerInfo* AddLayerInfo(TYRNLayer* layer);
  // A new array (caller frees the array only); null before they are built.
  XOMArray* GetLayerInfos(int kind) const;
  FMLayerInfo* FindLayerInfo(int kind, int number) const;
  int HasLayerInfos() const { return layerInfosBuilt; }

  // ---- flags ----
  int IsHidden() const { return hidden; }
  void SetHidden(int on) { hidden = on ? 1 : 0; }
  int IsUserVisible() const { return userVisible; }
  void SetUserVisible(int on) { userVisible = on ? 1 : 0; }
  // Only files the manager itself created as temporary are deleted when
  // closed; a user's file opened hidden never is.
  int IsDeletedAtClose() const { return deleteAtClose; }
  void SetDeletedAtClose(int on) { deleteAtClose = on ? 1 : 0; }
  int GetClassBits() const;

  static int DeleteClosedFile(int fileType, const char* path);

 private:
  void SetFile(TYRNFile* newFile);
  static void FileGoneCB(XOMEvent* event);
  static void LayerAddedCB(XOMEvent* event);

  TYRNFile* file = nullptr;
  int accessMode = 0;
  int useCount = 0;
  int fileId = -1;
  int hidden = 0;
  int userVisible = 1;
  int layerInfosBuilt = 0;
  int deleteAtClose = 0;
  char* path = nullptr;
  FMFileIdentity identity;
  std::string openFailure;
};

class ZYQ_API FMLayerInfo : public TYRNFactoryBuilder {
 public:
  FMLayerInfo(FMGDBFile* entry, TYRNLayer* layer);
  ~FMLayerInfo() override;
  const char* GetClassName() const override { return "FMLayerInfo"; }
  TYRNFactory* CreateFactory() override;

  TYRNLayer* GetLayer() const { return layer; }
  int GetFileId() const;
  int GetLayerType() const;
  int GetLayerNumber() const;
  const char* GetLayerName() const;
  // Computed once and kept until the layer's description changes.
  const char* GetFullDescription();
  FMFileManager* GetFileManager() const;
  FILE* GetGDBFile() const;
  int IsInRSTFile() const;

 private:
  static void LayerGoneCB(XOMEvent* event);
  static void DescriptionChangedCB(XOMEvent* event);

  TYRNLayer* layer = nullptr;
  char* fullDescription = nullptr;
};

// The file entries of a manager whose class bits are all in the mask
// (6: files the user opened and sees; 15: every file).
class ZYQ_API FMFileIterator {
 public:
  void Start(FMFileManager* manager, int mask);
  void Destroy();
  FMGDBFile* First();
  FMGDBFile* Next();
  FMGDBFile* Current() const { return current; }
  // The path when path is non-zero, else the display name; a new text.
  char* CurrentName(int path) const;
  // A new list of CurrentName of every matching entry.
  StringList NameList(int path);

 private:
  FMGDBFile* Seek(int from);
  FMFileManager* manager = nullptr;
  int mask = 0;
  int index = -1;
  FMGDBFile* current = nullptr;
};

// The layer infos of an entry of one kind: 0 any, -1 every layer but the
// file's own, 65654 image channels with joined tables, else the layer type.
class ZYQ_API FMLayerIterator {
 public:
  void Start(FMGDBFile* entry, int kind);
  void Destroy();
  FMLayerInfo* First();
  FMLayerInfo* Next();

 private:
  FMLayerInfo* Seek(int from);
  int Matches(FMLayerInfo* info) const;
  FMGDBFile* entry = nullptr;
  int kind = 0;
  int index = -1;
};
