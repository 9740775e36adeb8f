// The process-wide list of style files (style tables and symbol sets) that
// the style selectors offer: scanned from the installation's etc folder or
// read from the configuration file "selectorrsts", each entry bound to an
// open file of the project's file manager and to a style table.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class FMGDBFile;
class RSTAbstract;
class TYRNFMOwner;
typedef char** StringList;

// What the list needs of the style-table manager, which installs it when
// it starts. Until then no style table can be bound, so the list is neither
// read from nor written to its configuration file (a list that binds
// nothing would replace the user's file with an empty one).
struct TYRNStyleTableSource {
  // The table already made for the file's layer, or null.
  RSTAbstract* (*FindTable)(const char* path, int layer);
  // A new shared table for the file's layer, or null.
  RSTAbstract* (*CreateSharedTable)(const char* path, int layer);
  // A new style table holding the symbol set of the file, or null.
  RSTAbstract* (*LoadSymbolSet)(const char* path, const char* name);
  // Reads the symbols of the file into the table again (may be null).
  void (*ReloadSymbolSet)(RSTAbstract* table, const char* path);
};
// Answers the source installed before; null removes it.
ZYQ_API const TYRNStyleTableSource* TYRNSetStyleTableSource(const TYRNStyleTableSource* source);

class ZYQ_API TYRNCREFileEntry : public TYRNObject {
 public:
  // Style types.
  enum { kVectorRST = 1, kRasterRST = 2, kClassificationRST = 3, kSymbolSet = 4 };

  TYRNCREFileEntry(TYRNObject* parent, const char* name);
  TYRNCREFileEntry(TYRNObject* list, const char* name, const char* fileName, int layerIndex, const char* description,
                   int styleType, int checked, int ownsStyleTable, RSTAbstract* styleTable, int symbolDataSet,
                   int user);
  ~TYRNCREFileEntry() override;
  const char* GetClassName() const override { return "TYRNCREFileEntry"; }
  int Serialize(PTNSubTree* instanceInfo) const override;
  int Deserialize(const PTNSubTree* node) override;

  void BindStyleTable(RSTAbstract* table, FMGDBFile* fileEntry);

  const char* GetFileName() const { return fileName; }
  int GetLayerIndex() const { return layerIndex; }
  const char* GetDescription() const { return description; }
  int GetStyleType() const { return styleType; }
  int IsChecked() const { return checked; }
  int IsSymbolDataSet() const { return symbolDataSet; }
  int IsUser() const { return user; }
  RSTAbstract* GetStyleTable() const { return styleTable; }
  int OwnsStyleTable() const { return ownsStyleTable; }
  void SetOwnsStyleTable(int on) { ownsStyleTable = on; }

 private:
  void FollowTable(RSTAbstract* table);
  void StopFollowingSymbolLayer();
  static void TableGoneCB(XOMEvent* event);
  static void SymbolLayerChangedCB(XOMEvent* event);
  static void SymbolLayerGoneCB(XOMEvent* event);

  char* fileName = nullptr;
  int layerIndex = -1;
  char* description = nullptr;
  int styleType = -1;
  int checked = 0;
  int ownsStyleTable = 0;
  RSTAbstract* styleTable = nullptr;
  int symbolDataSet = 0;
  int user = 0;
  TYRNObject* watchedLayer = nullptr;
};

class ZYQ_API TYRNCREFileEntryList : public TYRNObject {
 public:
  TYRNCREFileEntryList(TYRNObject* parent, const char* name);
  ~TYRNCREFileEntryList() override;
  const char* GetClassName() const override { return "TYRNCREFileEntryList"; }
  int Serialize(PTNSubTree*) const override { return 1; }
  int Deserialize(const PTNSubTree*) override { return 1; }
  void PostDeserializeChildren(const PTNSubTree* node) override;

  // The list, made on first call.
  static TYRNCREFileEntryList* GetInstance();
  // The project whose file manager the entries' files are opened in; the
  // list is saved and destroyed when that project goes.
  static void SetCurrentProject(TYRNFMOwner* project);
  static TYRNFMOwner* GetCurrentProject();

  static TYRNCREFileEntryList* LoadFromConfig(const char* configName);
  int SaveToConfig(const char* configName);
  int SaveSelectorList() { return SaveToConfig("selectorrsts"); }
  void ScanStyleFiles();
  static RSTAbstract* OpenStyleTableOfFile(const char* path, int* ownsOut);

  void MoveEntry(TYRNCREFileEntry* entry, int index);
  void RestoreChildOrder();
  void RemoveEntry(TYRNCREFileEntry* entry);
  void ClearEntries();
  int GetEntryCount() const { return entries.GetCount(); }
  TYRNCREFileEntry* GetEntry(int index) const;
  int IsLoaded() const { return loaded; }
  StringList GetHeaderRef() const { return header; }

 private:
  void Append(TYRNCREFileEntry* entry);
  static void ProjectGoneCB(XOMEvent* event);

  XOMArray entries;
  char* configName = nullptr;
  StringList header = nullptr;
  int loaded = 0;
};

// What the application does when it gets a project: the list read from
// "selectorrsts", else the one scanned from the installation.
ZYQ_API TYRNCREFileEntryList* TYRNLoadStyleFileList(TYRNFMOwner* project);
