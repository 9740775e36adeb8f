// The classes of one classification session, or a free-standing set of
// classes of the aggregation and class-editing panels. The one place where
// classes are created, found by value, deleted, merged and copied; it
// keeps class values unique, loads and writes the classes' channel
// metadata, finds their training areas in the class channel, keeps the
// session's pseudo-colour table in step and re-sends every event of its
// classes and their signatures from itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "base/render/objects/tyrnpct.h"
#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "platform/export/zyqapi.h"

class ROIArea;
class TYRNClassInfo;
class TYRNClassInfoList;
class TYRNTileLayer;
class WUXMonitor;
struct SigRecord;

// What a class list needs of the classification session that owns it. The
// session fills these when it starts; until then a list has no session. A
// null member answers "nothing".
struct ZYQ_API TYRNClassSessionHooks {
  // Whether the object is a live session.
  int (*IsSession)(TYRNObject* object);
  FILE* (*GetFile)(TYRNObject* session);
  // The training channel of a supervised session, the result channel of an
  // unsupervised one.
  int (*GetKeyChannel)(TYRNObject* session);
  int (*GetTrainingChannel)(TYRNObject* session);
  int (*IsSupervised)(TYRNObject* session);
  int (*IsROISession)(TYRNObject* session);
  // The plain (0) or quitable (1) progress monitor of the session.
  WUXMonitor* (*GetMonitor)(TYRNObject* session, int quitable);
  // The pseudo-colour table of the training map layer (supervised) or of
  // the result map layer, as the session's "PCT" child holds it.
  TYRNPCT* (*GetClassPCT)(TYRNObject* session);
  // The tile layer of the region-of-interest image being edited.
  TYRNTileLayer* (*GetROITileLayer)(TYRNObject* session);
  // Brings the signatures of one class (null: all classes) up to date.
  void (*OpenSigCalc)(TYRNObject* session, TYRNClassInfo* classInfo, int synchronous);
};
ZYQ_API TYRNClassSessionHooks* TYRNGetClassSessionHooks();

class ZYQ_API TYRNClassInfoList : public TYRNObject {
 public:
  // A session's list, loaded from the session's key channel.
  TYRNClassInfoList(TYRNObject* session, TYRNClassInfoList* sourceList);
  // A list read from a class text file ("|" as delimiter).
  TYRNClassInfoList(FILE* textFile, const char* delimiters);
  // A list of a class channel's metadata (not loaded without a channel).
  TYRNClassInfoList(FILE* fp, int channel, TYRNClassInfoList* sourceList);
  // A copy of another list's classes, as its child.
  explicit TYRNClassInfoList(TYRNClassInfoList* other);
  ~TYRNClassInfoList() override;
  const char* GetClassName() const override { return "TYRNClassInfoList"; }

  // ---- queries ----
  TYRNObject* GetSession() const;
  FILE* GetFile() const;
  TYRNClassInfo* GetCurrentClass() const { return currentClass; }
  int GetRole() const { return role; }
  void SetRole(int r) { role = r; }
  TYRNClassInfoList* GetSourceList() const { return sourceList; }
  int GetClassCount() const { return classes.GetCount(); }
  TYRNClassInfo* GetClass(int index) const;
  XOMArray& GetClasses() { return classes; }
  TYRNClassInfo* FindClass(int value) const;
  // The first value from start on that no class uses; past 255 there is
  // none, and -1 comes back.
  int NextUnusedValue(int start) const;
  int FirstFreeValue() const;
  int GetMaxValue() const;
  int HasDuplicateNames() const { return duplicateNames.GetCount() > 0; }
  int HasDuplicateColors() const { return duplicateColors.GetCount() > 0; }
  int IsNameDuplicated(TYRNClassInfo* classInfo) const;
  XOMArray& GetDuplicateNames() { return duplicateNames; }
  XOMArray& GetDuplicateColors() { return duplicateColors; }
  int IsModified() const { return modified; }
  // What a panel that loaded the list, or deleted from it, says of it.
  void SetModified(int on) { modified = on ? 1 : 0; }
  int IsFromMetadata() const { return fromMetadata; }
  // The signature records of all classes, brought up to date (the caller
  // frees the array, not the records); empty without a session.
  std::vector<SigRecord*> GetSignatures();
  // One pseudo-colour entry per class, in class order.
  std::vector<TYRNPCTEntry> BuildPCTEntries();
  // Red, green and blue planes of 256 bytes each (the caller frees them);
  // the mask, when given, gets maskValue at every class value.
  uint8_t* BuildColorTable(const XOMColor* defaultColor, uint8_t* mask, int maskValue);

  // ---- changes ----
  void SetCurrentClass(TYRNClassInfo* classInfo);
  void SetSourceList(TYRNClassInfoList* list);
  // Null for a reserved or used value, or a value outside 0 to 255; -1
  // takes the first free value.
  TYRNClassInfo* AddClass(int value, int announce);
  // The NULL (0) or tied (255) class, made when missing.
  TYRNClassInfo* AddSpecialClass(int value);
  TYRNClassInfo* AddCopyOf(TYRNClassInfo* classInfo);
  void CopyClassesFrom(TYRNClassInfoList* other);
  void MergeFrom(TYRNClassInfoList* other, int overwrite);
  void DeleteClass(int value);
  void DeleteAllClasses();
  void DestroyClasses();
  void DisassociateAll();
  void RelinkAggregateSources();
  void SortByValue();
  void FindDuplicates();
  // Asks for the signatures of all classes; a burst of requests costs one
  // calculation.
  void RequestSignatures();

  // ---- persistence ----
  void LoadFromMetadata(FILE* fp, int channel, int scan);
  void WriteMetadata(FILE* fp, int channel);
  void Save(FILE* fp, int channel, int force);
  void LoadFromText(FILE* textFile, const char* delimiters);
  void WriteText(FILE* textFile);
  void ScanChannel(FILE* fp, int channel, int keepExisting);
  void ScanPCTImage(FILE* fp, int channel);
  ROIArea* AddAreaFromSeed(TYRNClassInfo* classInfo, TYRNTileLayer* tileLayer, int x, int y);

  // Registered by each class on itself (and its signature) with the list
  // as user data.
  static void ClassDestroyCB(XOMEvent* event);
  static void ClassEventRelayCB(XOMEvent* event);

 private:
  // Appends a new class, makes it current and watches its changes.
  void Adopt(TYRNClassInfo* classInfo, int announce);
  void WatchChanges(TYRNClassInfo* classInfo);
  static void ListDestroyCB(XOMEvent* event);
  static void SigComputeCB(XOMEvent* event);
  static void ClassChangeCB(XOMEvent* event);
  static void SourceListDestroyCB(XOMEvent* event);

  XOMArray classes;
  XOMArray duplicateNames;
  XOMArray duplicateColors;
  int role = 0;
  TYRNClassInfo* currentClass = nullptr;
  TYRNClassInfoList* sourceList = nullptr;
  int modified = 0;
  int fromMetadata = 0;
  FILE* file = nullptr;
};
