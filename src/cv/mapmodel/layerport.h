// Layer ports: the named links between a map layer and the objects it
// draws from (a layer of an open file, a style table, a process, a pixel
// operator). A port links to its object without owning it, remembers where
// the object came from (file, layer type, layer index), writes that into
// the project tree and finds the object again when a project is read, even
// after the file's channels were renumbered.
//
// The map layer that owns the ports is told of rebinding through
// TYRNPortOwnerHooks: the layer class fills the table once, so that ports
// do not depend on the layer's declaration.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;
class TYRNFile;
class TYRNMapLayerPort;
class TYRNMessage;
class TYRNProject;

typedef char** StringList;

// What a port needs of its owner layer. Every entry may be null: the port
// then goes on as though the owner had nothing to say.
struct TYRNPortOwnerHooks {
  // The owner is told while the port switches from previous to its new
  // object (bound to the port for the length of the call).
  void (*PortChanged)(TYRNObject* owner, TYRNMapLayerPort* port, TYRNObject* previous);
  // Watches the owner's destruction: the owner clears *reference then.
  void (*AddPortWatch)(TYRNObject* owner, TYRNMapLayerPort* port, int* reference);
  // The project the owner lies in; null when none.
  TYRNProject* (*GetProject)(TYRNObject* owner);
  // The style table the owner's map keeps for a vector layer; null for none.
  TYRNObject* (*MapRSTForVectorLayer)(TYRNObject* owner, TYRNObject* vectorLayer);
  // 1 for an RGB layer showing one channel in grey; 2 for a colour one;
  // 0 for any other layer.
  int (*RGBKind)(TYRNObject* owner);
  // Hands a raster layer's transparent values to the owner.
  void (*SetTransparencyRanges)(TYRNObject* owner, StringList ranges, int count, int flag);
  // Closes the owner layer when its required object went away: offers to
  // save changes, takes it out of its map and destroys it.
  void (*RemoveLayer)(TYRNObject* owner);
};

// Installs (a copy of) the hooks; null removes them.
ZYQ_API void TYRNSetPortOwnerHooks(const TYRNPortOwnerHooks* hooks);
ZYQ_API const TYRNPortOwnerHooks& TYRNGetPortOwnerHooks();

class ZYQ_API TYRNMapLayerPort : public TYRNObject {
 public:
  // acceptedClasses: class names joined by "|"; required: nonzero for a port
  // the layer cannot do without.
  TYRNMapLayerPort(TYRNObject* owner, const char* name, int required, const char* acceptedClasses, int* reference);
  ~TYRNMapLayerPort() override;

  const char* GetClassName() const override { return "TYRNMapLayerPort"; }
  void DestroyRespond() override;

  // Finds and binds the object the port's subtree of a layer tree names,
  // adding problems to the message. 1 bound (or nothing to bind), 0 failed.
  virtual int RestoreBinding(PTNSubTree* tree, TYRNMessage* message);
  // Binds an object (null unbinds). 1, or 0 when an error unwound.
  virtual int SetObject(TYRNObject* object);

  TYRNObject* GetObject() const { return object; }
  int GetFileId() const { return fileId; }
  int GetLayerType() const { return layerType; }
  int GetLayerIndex() const { return layerIndex; }
  const char* GetFileName() const { return fileName; }
  int IsRequired() const { return required; }
  TYRNFile* GetFile() const;
  int AcceptsClass(const char* className) const;

  // Writes the port's subtree into the layer's tree: 1 written (or nothing
  // to write), 0 failed.
  int SerializeBinding(PTNSubTree* tree);
  void UpdateBindingInfo();

 protected:
  TYRNObject* Owner() const { return GetParent(); }

 private:
  static void ObjectDestroyedCB(XOMEvent* event);
  static void BindingChangedCB(XOMEvent* event);
  void Unbind(int destroyOwned = 1);
  void Hook(TYRNObject* newObject);
  int RestoreLayer(const PTNSubTree* subtree, int fileId, int* type, int* index);
  int RestoreChannel(const PTNSubTree* subtree, int fileId, int channel, int bound, TYRNMessage* message);
  int BindChannel(int fileId, int channel);

  TYRNObject* object = nullptr;
  StringList accepted = nullptr;
  int required = 0;
  char* fileName = nullptr;
  int fileId = -1;
  int layerType = -1;
  int layerIndex = -1;
};

// The port of a vector layer's style table: an "RSTIndirect" port given a
// vector layer binds the style table the owner's map keeps for it.
class ZYQ_API TYRNMapRSTLayerPort : public TYRNMapLayerPort {
 public:
  TYRNMapRSTLayerPort(TYRNObject* owner, const char* name, int required, const char* acceptedClasses, int* reference);
  const char* GetClassName() const override { return "TYRNMapRSTLayerPort"; }
  int SetObject(TYRNObject* object) override;
};
