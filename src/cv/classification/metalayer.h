// Meta layers: a layer of an area that groups the map layers one tool made
// together (a classification session's channels, say) so that they are
// shown, hidden, ordered and removed as one. A member is a map layer of
// the area whose meta-layer name equals the meta layer's name, without
// case; the meta layer itself holds no data, only its channel names.
#pragma once

#include "cv/mapmodel/maplayer.h"

class PTNSubTree;
class TYRNFile;
class TYRNMap;
class TYRNMapArea;
class TYRNSession;
class XOMArray;
class XOMEvent;

class ZYQ_API TYRNMetaLayer : public TYRNBaseLayer {
 public:
  TYRNMetaLayer(TYRNMapArea* area, const char* name);
  ~TYRNMetaLayer() override;
  TYRNMetaLayer(const TYRNMetaLayer&) = delete;
  TYRNMetaLayer& operator=(const TYRNMetaLayer&) = delete;
  const char* GetClassName() const override { return "TYRNMetaLayer"; }

  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  void DestroyRespond() override;
  // 0 for a negative priority, which changes nothing.
  int SetPriority(int priority, int notify) override;
  // Shows or hides every member; announced once when one changed.
  void SetDisplayable(int on) override;
  // 1 when at least one member is shown.
  int IsDisplayable() const override;

  StringList GetChannelNames() const { return channelNames; }
  void SetChannelNames(StringList names);
  void RemoveChannelName(const char* name);
  // A new array of the members (the caller destroys it, not its
  // contents), or null when there is none.
  XOMArray* GetMapLayers() const;
  void RemoveMapLayers();
  // The first map layer of the area whose name contains the pattern.
  TYRNMapLayer* FindMapLayer(const char* pattern) const;
  // Takes the highest priority among the members.
  void UpdatePriority();
  TYRNMap* GetMap() const;
  TYRNMapArea* GetArea() const { return area; }

  static TYRNObject* CreateFromTree(TYRNObject* area, const char* name, PTNSubTree* tree);
  static void RegisterClasses();

 protected:
  // Replaces the channel names with a copy while reading, announcing nothing.
  void AdoptChannelNames(StringList names);

 private:
  StringList channelNames = nullptr;
  TYRNMapArea* area = nullptr;
};

class ZYQ_API TYRNClassMetaLayer : public TYRNMetaLayer {
 public:
  TYRNClassMetaLayer(TYRNMapArea* area, const char* name);
  TYRNClassMetaLayer(TYRNMapArea* area, const char* name, int metaLayerType, int supervised);
  ~TYRNClassMetaLayer() override;
  const char* GetClassName() const override { return "TYRNClassMetaLayer"; }

  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  void DestroyRespond() override;

  void SetSupervised(int on) { supervised = on; }
  void SetMetaLayerType(int type) { metaLayerType = type; }
  int IsSupervised() const { return supervised; }
  int GetMetaLayerType() const { return metaLayerType; }
  int IsDataMappingChanged() const { return dataMappingChanged; }
  // 0 while the session's training sites are edited, 1 once a run filled
  // its result channel; not kept in a project.
  void SetSessionKind(int kind) { sessionKind = kind; }
  int GetSessionKind() const { return sessionKind; }

  // The member PCT layer whose slot holds the classified image, or null.
  TYRNMapLayer* GetClassifiedLayer() const;
  const char* ClassifiedSlotName() const;
  TYRNSession* GetSession() const;
  void SetSession(TYRNSession* session);
  TYRNFile* GetWatchedFile() const { return watchedFile; }
  TYRNObject* GetWatchedObject() const { return watchedObject; }
  void SetWatchedObject(TYRNObject* object);
  void WatchClassifiedFile();
  void SetWatchedFile(TYRNFile* file);
  void UpdateWatchedObject();
  // Puts the training channel last of the area's layers, the result
  // channel first of the three.
  void ArrangeChannels();
  // Opens a session on the classified layer after a restore; 1 on success.
  int AttachSession();

  static TYRNObject* CreateFromTree(TYRNObject* area, const char* name, PTNSubTree* tree);

 private:
  void Init();
  static void ChangedCB(XOMEvent* event);
  static void SessionGoneCB(XOMEvent* event);
  static void ObjectGoneCB(XOMEvent* event);
  static void FileGoneCB(XOMEvent* event);
  static void DataMappingCB(XOMEvent* event);

  int supervised = 0;
  int sessionKind = 0;
  int dataMappingChanged = 0;
  int metaLayerType = 0;
  TYRNSession* session = nullptr;
  TYRNFile* watchedFile = nullptr;
  TYRNObject* watchedObject = nullptr;
};

// Registers both classes and fills the map layers' meta-layer steps, the
// area's rebinding after a restore and the viewer's classification hooks
// (keeping entries already filled), with the classification panel as the
// unsupervised session's follow-up.
ZYQ_API void TYRNInstallMetaLayers();
