// The application clipboard: cut, copy and paste of object-tree objects
// inside the process (the operating system's clipboard is not used).
//
// Contents are a filler holding one datum per named flavour: the object's
// serialized parse tree ("PTNTree"), its text form ("Text"), a bitmap
// ("BMP") and flavours the program registers. Objects take part by deriving
// from CLPBDExternalizable.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/render/objects/tyrnobject.h"

class PTNSubTree;
class CLPBDFiller;
class CLPBDNative;
class CLPBDNativeFlavour;

// Frees the data of one datum of a flavour.
typedef void (*CLPBDDestroyContentsFunc)(void* data);

// The destroy-contents function of "PTNTree": deletes the parse tree.
ZYQ_API void DestroyPTNTreeContents(void* data);

// Registers the clipboard's classes, once per process.
ZYQ_API void RegisterClipboardClasses();

class ZYQ_API CLPBDExternalizable : public TYRNObject {
 public:
  explicit CLPBDExternalizable(TYRNObject* parent = nullptr, const char* name = nullptr);
  const char* GetClassName() const override { return "CLPBDExternalizable"; }

  virtual int IsDataFlavourAvailable(const char* flavour) const;
  virtual void PreCut() {}
  virtual void PreCopy() {}
  virtual int IsCutable() const { return 1; }
  virtual int IsCopyable() const { return 1; }
  virtual int IsPastable(const CLPBDFiller* filler) const;
  // A new filler (the caller's) with the object's contents.
  virtual CLPBDFiller* Externalize() const;
  virtual int Internalize(const CLPBDFiller* filler);
  // The classes that may be pasted into this object (a null-terminated
  // array of names), or null for none.
  virtual const char* const* GetPastableClassList() const { return nullptr; }

  // A filler with the object's parse tree and its text form; empty when
  // the object does not serialize, null for a null object.
  static CLPBDFiller* Externalize2PTNTree(const TYRNObject* object);
  // Recreates the filler's parse tree as a new child of the target.
  static int InternalizePTNTree(CLPBDExternalizable* target, const CLPBDFiller* filler);
  // 1 when the class of the filler's parse tree is one of the classes.
  static int DoesPTNTreeNameInFillerMatchAClass(const CLPBDFiller* filler, const char* const* classes);
};

// One datum of a filler, named by its flavour; owns its data.
class ZYQ_API CLPBDDataFlavour : public TYRNObject {
 public:
  // A "Text" datum that takes the heap text (freed with free()).
  CLPBDDataFlavour(CLPBDFiller* filler, char* text);
  // A "PTNTree" datum that takes the tree.
  CLPBDDataFlavour(CLPBDFiller* filler, PTNSubTree* tree);
  // A datum that takes the data, freed by the flavour's destroy-contents
  // function or with free().
  CLPBDDataFlavour(CLPBDFiller* filler, const char* flavour, void* data, unsigned size);
  ~CLPBDDataFlavour() override;
  const char* GetClassName() const override { return "CLPBDDataFlavour"; }

  const char* GetFlavourName() const { return GetNameRef(); }
  int GetDataSize() const { return size; }
  void* GetDataRef(int* sizeOut) const;
  const char* GetAsTextRef() const;
  PTNSubTree* GetAsPTNSubTreeRef() const;

 private:
  friend class CLPBDFiller;
  // Joins the filler, replacing its datum of the same flavour; nothing
  // unless the flavour is registered. 1 when attached.
  int AttachTo(CLPBDFiller* filler);

  void* data;
  int size;
  CLPBDDestroyContentsFunc release;
};

// One set of clipboard contents: at most one datum per flavour.
class ZYQ_API CLPBDFiller : public TYRNObject {
 public:
  CLPBDFiller();
  const char* GetClassName() const override { return "CLPBDFiller"; }

  // Stores a copy of a text that is not empty.
  void SetTextDataFlavour(const char* text);
  // Takes the data and answers 1 when the flavour is registered and the
  // data and size are given; otherwise answers 0 and the caller keeps it.
  int SetDataFlavour(const char* flavour, void* data, unsigned size);
  // Takes the datum; one whose flavour is not registered is destroyed.
  void SetDataFlavour(CLPBDDataFlavour* datum);
  int IsDataFlavourAvailable(const char* flavour) const { return GetDataFlavourRef(flavour) != nullptr; }
  int IsEmpty() const { return GetChildCount() == 0; }
  void* GetDataRef(const char* flavour, int* size) const;
  const char* GetTextDataRef() const;
  PTNSubTree* GetPTNSubTreeDataRef() const;

 private:
  CLPBDDataFlavour* GetDataFlavourRef(const char* flavour) const;
};

// A registered flavour's id and destroy-contents function.
class ZYQ_API CLPBDNativeFlavour : public TYRNObject {
 public:
  CLPBDNativeFlavour(const char* name, int id, CLPBDDestroyContentsFunc destroy);
  const char* GetClassName() const override { return "CLPBDNativeFlavour"; }
  int GetId() const { return id; }
  CLPBDDestroyContentsFunc GetDestroyContentsFunction() const { return destroy; }

  // Registers "Text" (1), "BMP" (2) and "PTNTree" (3).
  static void InitializeClass();

 private:
  int id;
  CLPBDDestroyContentsFunc destroy;
};

class CLPBDFlavourRegistry;

// A registered flavour, a child of the flavour registry.
class ZYQ_API CLPBDFlavour : public TYRNObject {
 public:
  // Id 0 takes the next free id.
  CLPBDFlavour(CLPBDFlavourRegistry* registry, const char* name, int id, CLPBDDestroyContentsFunc destroy);
  ~CLPBDFlavour() override;
  const char* GetClassName() const override { return "CLPBDFlavour"; }
  int GetFlavourId() const;
  CLPBDDestroyContentsFunc GetDestroyContentsFunction() const;

 private:
  static void NativeDestroyedCB(XOMEvent* event);
  CLPBDNativeFlavour* native;
};

class ZYQ_API CLPBDFlavourRegistry : public TYRNObject {
 public:
  ~CLPBDFlavourRegistry() override;
  const char* GetClassName() const override { return "CLPBDFlavourRegistry"; }

  // Makes a registry under the parent; it becomes the instance.
  static void InitializeClass(TYRNObject* parent);
  static CLPBDFlavourRegistry* Instance();

  int FlavourExists(const char* name) const { return GetFlavourByName(name) != nullptr; }
  const char* GetFlavourName(int id) const;
  int FindUnusedFlavourId() const;
  // Registers the name with a new id; a name registered before keeps its
  // own. Answers the flavour's id.
  int RegisterNewFlavour(const char* name, CLPBDDestroyContentsFunc destroy);
  CLPBDDestroyContentsFunc GetDestroyContentsFunction(const char* name) const;

 private:
  friend class CLPBDNativeFlavour;
  explicit CLPBDFlavourRegistry(TYRNObject* parent);
  void AddFlavour(const char* name, int id, CLPBDDestroyContentsFunc destroy);
  CLPBDFlavour* GetFlavourByName(const char* name) const;

  ZYQ_LOCAL static CLPBDFlavourRegistry* mpoRegistryInstance;
};

// The storage behind the clipboard: the filler it holds.
class ZYQ_API CLPBDNative : public TYRNObject {
 public:
  CLPBDNative();
  ~CLPBDNative() override;
  const char* GetClassName() const override { return "CLPBDNative"; }

  virtual void Empty();
  virtual int IsEmpty() const;
  virtual int IsDataFlavourAvailable(const char* flavour) const;
  virtual const CLPBDFiller* GetContentsRef() const { return contents; }
  // Holds the filler, destroying the one held before; 0 for null or for the
  // filler already held.
  virtual int SetContents(CLPBDFiller* filler);

 private:
  static void ContentsDestroyedCB(XOMEvent* event);
  void Forget();
  CLPBDFiller* contents = nullptr;
};

class ZYQ_API CLPBDClipboard : public TYRNObject {
 public:
  ~CLPBDClipboard() override;
  const char* GetClassName() const override { return "CLPBDClipboard"; }

  // Makes the clipboard unless it exists.
  static void InitializeClass(TYRNObject* parent, const char* name);
  static CLPBDClipboard* Instance();
  static int IsInstanceAvailable();

  // Takes the filler; sends CLPBDDataChangedEvent when it is held.
  void SetContents(CLPBDFiller* filler);
  void Empty();
  const CLPBDFiller* GetContentsRef() const;
  int IsDataFlavourAvailable(const char* flavour) const;
  // The object leaves its parent and is destroyed (deferred).
  int Cut(CLPBDExternalizable* object);
  int Copy(const CLPBDExternalizable* object);
  int Paste(CLPBDExternalizable* target) const;

 private:
  CLPBDClipboard(TYRNObject* parent, const char* name);
  static void NativeDestroyedCB(XOMEvent* event);

  CLPBDNative* native;
  ZYQ_LOCAL static CLPBDClipboard* mpoClipboardInstance;
};
