// A classification session: the input, display, training and result
// channels of one image file, its name and description and its class
// list. It has no file of its own: its definition is a set of
// "MS_Session_*" entries in the metadata of one image channel (the key
// channel), beside the class entries the class list keeps there. The
// program holds one current session at a time.
#pragma once

#include <cstdio>
#include <string>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

typedef char** StringList;
class TYRNClassInfoList;
class TYRNFile;
class TYRNLayer;
class TYRNMapLayer;
class TYRNPCT;
class WUXMonitor;
struct SigRecord;

class ZYQ_API TYRNSession : public TYRNObject {
 public:
  enum { kMaxInputChannels = 16, kMaxVisualChannels = 3 };

  // On a map layer: its "PCTImage" raster is the key layer.
  explicit TYRNSession(TYRNMapLayer* mapLayer);
  // On a file object and one of its layers (null: an empty session).
  TYRNSession(TYRNFile* file, TYRNLayer* layer);
  ~TYRNSession() override;
  const char* GetClassName() const override { return "TYRNSession"; }

  // ---- the current session ----
  // Destroy the current session and make a new one current; null when it
  // could not be made.
  static TYRNSession* OpenForImage(TYRNMapLayer* mapLayer);
  static TYRNSession* OpenForLayer(TYRNFile* file, TYRNLayer* layer);
  static void SetCurrent(TYRNSession* session);
  static TYRNSession* GetCurrent();

  // ---- stored form ----
  void Load(FILE* fp, int channel);
  // The full write into the channel a map layer shows, then the classes.
  void WriteToLayer(TYRNMapLayer* mapLayer, int force);
  // The definition alone (no name, no scaling, no classes).
  void WriteDefinition(int channel);
  void Sync(int force);
  // "gdb:/{IMG:%d}" for a channel of the session's file; the text stays
  // valid until the next call.
  const char* BuildChannelREF(int channel);
  // -1 for no text, 0 for a reference that names no channel.
  int ParseChannelREF(const char* text) const;

  // ---- fields ----
  void SetName(const char* text);
  void SetDescription(const char* text);
  void SetMetaLayerName(const char* text);
  void SetSupervised(int on) { supervised = on; }
  void SetROISession(int on) { roiSession = on; }
  void SetTrainingChannel(int channel) { trainingChannel = channel; }
  void SetResultChannel(int channel) { resultChannel = channel; }
  void SetTrainingLayer(TYRNMapLayer* mapLayer);
  void SetResultMapLayer(TYRNMapLayer* mapLayer) { resultMapLayer = mapLayer; }
  const char* GetName() const { return name.c_str(); }
  const char* GetDescription() const { return description.c_str(); }
  // Null when the session belongs to no meta layer.
  const char* GetMetaLayerName() const { return metaLayerName.empty() ? nullptr : metaLayerName.c_str(); }
  int IsSupervised() const { return supervised; }
  int IsROISession() const { return roiSession; }
  int IsModified() const { return modified; }
  int GetTrainingChannel() const { return trainingChannel; }
  int GetResultChannel() const { return resultChannel; }
  int GetAlgorithm() const { return algorithm; }
  FILE* GetFile() const { return file; }
  TYRNLayer* GetKeyLayer() const { return keyLayer; }
  TYRNMapLayer* GetFirstMapLayer() const { return firstMapLayer; }
  TYRNMapLayer* GetResultMapLayer() const { return resultMapLayer; }
  TYRNClassInfoList* GetClassList() const { return classList; }
  int GetKeyChannel() const;
  int HasResultTarget() const;
  TYRNObject* GetClassMetaLayer() const;
  static TYRNPCT* AsPCTObject(TYRNObject* object);

  // ---- channels ----
  void AddInputChannel(int channel);
  void RemoveInputChannel(int channel);
  int HasInputChannel(int channel) const;
  // A new copy (the caller frees it with delete[]), null when empty.
  int* GetInputChannels(int* count) const;
  void AddVisualChannel(int channel);
  int RemoveVisualChannel(int channel);
  // A new array of room for three (delete[]).
  int* GetVisualChannels(int* count) const;
  int GetVisualChannel(int index) const;

  // ---- classes and signatures ----
  // From a source object (a class text file or another list) or, with
  // none, from the key channel.
  void CreateClassList(TYRNObject* source, const char* separator);
  void ReloadClasses();
  void InvalidateSignatures();
  void CheckSignatureChannels();
  // The caller frees the array (delete[]), not the records.
  SigRecord** GetSignatures(int* count);
  void SetAlgorithm(int code);

  // The shared progress windows of classification work.
  static WUXMonitor* GetMonitor(int quitable);

 private:
  void Init();
  void WatchSelf();
  StringList DefinitionEntries(StringList list, int withName, int channel);
  static void ModifiedCB(XOMEvent* event);
  static void SyncRequestCB(XOMEvent* event);
  static void SelfDestroyCB(XOMEvent* event);
  static void CurrentGoneCB(XOMEvent* event);

  TYRNLayer* keyLayer = nullptr;
  TYRNMapLayer* firstMapLayer = nullptr;
  TYRNMapLayer* resultMapLayer = nullptr;
  FILE* file = nullptr;
  std::string metaLayerName;
  std::string name;
  std::string description;
  int trainingChannel = -1;
  int resultChannel = -1;
  int inputChannels[kMaxInputChannels] = {};
  int inputCount = 0;
  int visualChannels[kMaxVisualChannels] = {};
  int visualCount = 0;
  std::string refText;
  TYRNClassInfoList* classList = nullptr;
  int roiSession = 0;
  int supervised = 1;
  int modified = 0;
  int algorithm = 0;
};

// Installs the session into the class list's hooks; the program and the
// session's constructors call it.
ZYQ_API void TYRNInstallSessionHooks();
