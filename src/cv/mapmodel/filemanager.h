// The registry of the open data files of one owner (a project): every part
// of the program that shows, edits or creates data asks it for a file by
// name and gets back a small integer id, by which it later reaches the
// handle, the file object, the layers and the name, and which it gives
// back when done. Entries of the same data set are shared and counted.
#pragma once

#include <cstdio>
#include <string>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

struct ARTStyleList_t;
struct GDBLayer_t;
class FMGDBFile;
class FMLayerInfo;
class TYRNFile;
class TYRNFMOwner;
class XOMArray;

// An object that keeps a temporary style-table file and layer (-1 while
// it has none) and refreshes itself when it gets one.
class ZYQ_API FMTempRSTHolder {
 public:
  virtual ~FMTempRSTHolder() = default;
  int tempRSTFileId = -1;
  int tempRSTLayer = -1;
  virtual void RefreshTempRST(int, int) {}
};

class ZYQ_API FMFileManager : public TYRNObject {
 public:
  FMFileManager(TYRNObject* owner, const char* name);
  ~FMFileManager() override;
  const char* GetClassName() const override { return "FMFileManager"; }
  int Serialize(PTNSubTree* instanceInfo) const override;
  void DestroyRespond() override;
  void DestroyChildren() override;

  TYRNFMOwner* GetOwner() const { return owner; }
  void ForgetOwner() { owner = nullptr; }

  // ---- ids ----
  int AllocateFileId(int requested);

  // ---- look-ups: null, 0 or -1 for an unknown id or entry ----
  FMGDBFile* FindById(int id) const;
  FMGDBFile* GetEntry(int id) const { return FindById(id); }
  FMGDBFile* FindByName(const char* path) const;
  int FindFileIdByName(const char* path) const;
  FMGDBFile* FindByHandle(FILE* handle) const;
  int GetFileIdOfHandle(FILE* handle);
  int GetFileIdAt(int n) const;
  // The n-th entry, null outside 0 .. child count - 1.
  FMGDBFile* GetEntryAt(int n) const;
  FILE* GetFileHandle(int id) const;
  TYRNFile* GetTYRNFile(int id) const;
  const char* GetFileName(int id) const;
  // New text (caller frees).
  char* GetDisplayName(int id) const;
  const char* GetFileDescription(int id) const;
  int GetOpenMode(int id) const;
  XOMArray* GetLayers(int id, int kind) const;
  FMLayerInfo* FindLayer(int id, int kind, int number) const;
  GDBLayer_t* GetGDBLayer(int id, int layer) const;
  ARTStyleList_t* GetRepTable(int id, int layer) const;
  int SetRepTable(int id, int layer, ARTStyleList_t* table);
  int IsHidden(int id) const;
  // The use count of the file's entry: how many layers hold it open; 0
  // without an entry.
  int GetLayerCount(int id) const;
  int IsUserVisible(int id) const;
  FMGDBFile* SetUserVisible(int id, int flag);
  int SetFileName(int id, const char* newName);

  // ---- opening ----
  int OpenOrCreateEntry(const char* path, const char* mode, int requestedId, int hidden);
  int OpenFile(const char* path, const char* mode);
  int OpenHiddenFile(const char* path, const char* mode);
  int OpenFileRelative(const char* path, const char* mode);
  int OpenFromSearchPath(const char* path, const char* mode, const char* searchList);
  int OpenStyleFile(const char* path, const char* mode);
  int OpenForDisplay(const char* path);
  int OpenForDisplayOrProject(const char* path);
  // The entry of that name, opened for display first when there is none;
  // null when it cannot be opened.
  FMGDBFile* FindOrOpenForDisplay(const char* path);
  // Offers the file selector (one at a time: an earlier one goes) and opens
  // the chosen file for display; the callback then gets (target, id), or
  // (target, -1) when the selector closed without a file. A target
  // destroyed meanwhile is not called. Answers 1 when a selector came up.
  typedef void (*SelectCallback)(TYRNObject* target, int id);
  int SelectAndOpenFile(TYRNObject* target, SelectCallback callback);

  // ---- creating ----
  int CreateFileEntry(int format, const char* path, int pixels, int lines, int channels, int dataType,
                      const char* options, int hidden);
  int CreateFile(int format, const char* path, int pixels, int lines, int channels, int dataType, const char* options);
  // Made in a directory private to this run, removed at exit; deleted when
  // the entry closes unless temporary files are kept.
  int CreateTempFile(int format, int pixels, int lines, int channels, int dataType, const char* options);
  GDBLayer_t* CreateTempVectorLayer(const char* name, const char* description, const char* options, int* outId,
                                    int pixels, int lines);
  int EnsureTempRSTFile(FMTempRSTHolder* holder);

  // ---- closing ----
  int ReleaseEntry(FMGDBFile* entry, int force);
  int CloseFile(int id, int force);
  int CloseHandle(FILE* handle, int force);
  void RemoveEntry(FMGDBFile* entry);

 private:
  friend class TYRNFMOwner;
  TYRNFMOwner* owner = nullptr;
  int nextFileId = 0;
  // What the data layer said when the last open of OpenOrCreateEntry
  // failed.
  std::string lastOpenFailure;
};

// The layer panel that asks for a data source, told of the file opened
// for it and whether its path was new to the file manager; installed by
// the viewer side (null: none).
typedef void (*FMSourceChosenHook)(TYRNObject* panel, int id, int unknownByName);
ZYQ_API FMSourceChosenHook FMSetSourceChosenHook(FMSourceChosenHook hook);
// Defines a file that no driver recognises as raw imagery, as the user
// states it, and answers its open handle, or null: the viewer's raw file
// panel, which OpenForDisplay offers for such a file. Answers the former.
typedef FILE* (*FMRawFileDefiner)(const char* path);
ZYQ_API FMRawFileDefiner FMSetRawFileDefiner(FMRawFileDefiner definer);

ZYQ_API void AddSpecialFields(GDBLayer_t* layer);

// The directory of this run's temporary files (made 0700 on first use);
// null when none can be made.
ZYQ_API const char* FMPrivateTempDir();
