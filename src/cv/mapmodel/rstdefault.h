// The default style table: three generated styles, one per geometry kind
// (id 0 points, 1 lines, 2 polygons), that draw the shapes of a vector
// layer for which neither its direct nor its shared table has a style.
// Each kind has its own visibility bit, colour and cache of its largest
// part size.
//
// In the project tree and the initial-display file the styles are stored
// as objects: an RSTRepCode per style and an RSTPart per style part. Those
// objects exist only while the table is written or read.
#pragma once

#include "cv/mapmodel/rst.h"
#include "platform/export/zyqapi.h"

struct ARTPart_t;
struct ARTStyle_t;
class PTNSubTree;
class TYRNColor;

// What the default table asks of the vector layer that owns it (the
// table's owner's owner): the geometry kind (1 point, 2 line, 3 polygon,
// 0 none) of a shape, and whether a shape is drawn by a default table.
struct RSTDefaultLayerHooks {
  int (*shapeGeometryKind)(TYRNObject* layer, int shapeId);
  int (*shapeUsesDefault)(TYRNObject* layer, int shapeId);
  GDBLayer_t* (*gdbLayer)(TYRNObject* layer);
};
ZYQ_API void RSTSetDefaultLayerHooks(const RSTDefaultLayerHooks* hooks);

// A layer or shape type of the data access layer as a geometry kind: 1
// and 6 lines (2), 2 and 4 polygons (3), 3 and 5 points (1); 0 otherwise.
int RSTGeometryKindOfType(int type);

class ZYQ_API RSTDefault : public RST {
 public:
  struct SizeRecord {
    double maxWidth;
    double maxHeight;
  };

  RSTDefault(TYRNObject* owner, const char* name);
  RSTDefault(TYRNObject* owner, const char* name, RSTDefault* source);
  ~RSTDefault() override;
  const char* GetClassName() const override { return "RSTDefault"; }
  int GetKindCode() const override { return 0; }
  // Each holder owns one reference, as for the direct tables.
  void DeleteRST() override { ReleaseOne(); }

  // The registry's create function.
  static TYRNObject* CreateFromTree(TYRNObject* owner, const char* name, PTNSubTree* tree);

  void SetColours(const TYRNColor* point, const TYRNColor* line, const TYRNColor* area);
  TYRNColor* GetColour(int repCode) const;

  int IsPointVisible() const { return (visibility & 1) != 0; }
  int IsLineVisible() const { return (visibility & 2) != 0; }
  int IsAreaVisible() const { return (visibility & 4) != 0; }
  int IsKeyVisible(const char* key) const;
  void SetPointVisible(int flag) { SetBit(1, flag); }
  void SetLineVisible(int flag) { SetBit(2, flag); }
  void SetAreaVisible(int flag) { SetBit(4, flag); }
  void SetKeyVisible(int flag, const char* key);
  int GetVisibility() const { return visibility; }

  int GetMaxPartSize(int kind, double* width, double* height);
  static int GetDefaultIndexByName(const char* name);
  // The size record of a kind grows with every part of its style; it goes
  // when the style is rebuilt.
  void UpdateSizeRecord(int repCode);
  void DeleteSizeRecord(int repCode);
  const SizeRecord* GetSizeRecord(int repCode) const;

  int GetShapeGeometryKind(GDBLayer_t* layer, int shapeId);
  ARTStyle_t* GetShapeStyle(GDBLayer_t* layer, int shapeId, int flags, int geometryKind) override;
  ARTPart_t* GetShapePart(GDBLayer_t* layer, int shapeId, int partIndex, int geometryKind) override;
  int GetShapeREPCode(GDBLayer_t* layer, int shapeId, int geometryKind) override;
  const char* GetShapeKey(GDBLayer_t* layer, int shapeId, int geometryKind) override;
  RST* FindShapeRST(GDBLayer_t*, int) override { return this; }
  StringList GetUsedKeys(GDBLayer_t* layer) override;
  ARTPrimType GetPrimitiveType(ARTStyle_t* style, int partIndex) override;
  using RSTAbstract::GetPrimitiveType;

  int Serialize(PTNSubTree* tree) const override;
  void PostSerializeChildren(PTNSubTree* node) const override;
  void PostDeserializeChildren(const PTNSubTree* node) override;

  // Takes the source's styles, visibility and size records (refreshing a
  // working copy); file binding, references and registration stay.
  void RefreshFrom(RSTDefault* source);

 private:
  void Common(TYRNObject* owner, const char* name);
  void SetBit(int bit, int flag);
  ARTStyle_t* StyleOfKind(GDBLayer_t* layer, int shapeId, int geometryKind);
  static void ColourDestroyedCB(XOMEvent* event);

  TYRNColor* colours[3] = {};
  SizeRecord* sizes[3] = {};
  int visibility = 7;
};

// One style of a default table while it is written or read.
class ZYQ_API RSTRepCode : public TYRNObject {
 public:
  // Builds the part objects of the style (or a default part when it has
  // none).
  RSTRepCode(TYRNObject* owner, const char* name, int repCode);
  const char* GetClassName() const override { return "RSTRepCode"; }
  int Serialize(PTNSubTree* tree) const override;
  static TYRNObject* CreateFromTree(TYRNObject* owner, const char* name, PTNSubTree* tree);

  RSTDefault* GetTable() const;
  ARTStyle_t* GetStyle();
  int GetRepCode() const { return repCode; }
  void Rebuild();

 private:
  RSTRepCode(TYRNObject* owner, const char* name);
  void BuildPartObjects();
  void CreateDefaultPart();

  int repCode = -1;
  ARTStyle_t* style = nullptr;
};

struct RSTPartClass;

// One part of a default style while it is written or read. The family's
// classes differ only in the values they keep and the primitive they
// build, so one C++ class serves them all, told apart by its class
// record; every class is registered with its super class.
class ZYQ_API RSTPart : public TYRNObject {
 public:
  ~RSTPart() override;
  const char* GetClassName() const override;
  int Serialize(PTNSubTree* tree) const override;

  // The part object for an ART part of a style, by its primitive; null for
  // a primitive with none.
  static RSTPart* ForARTPart(TYRNObject* owner, ARTStyle_t* style, ARTPart_t* part);
  // A part object of the class without an ART part; null for an unknown
  // class.
  static RSTPart* Make(const char* className, TYRNObject* owner, const char* name, int partNumber);
  // The registry's create function for every class of the family.
  static TYRNObject* CreateFromTree(TYRNObject* owner, const char* name, PTNSubTree* tree, const char* className);

  virtual void CreateARTPart();
  virtual void ApplyToARTPart();
  virtual int ReadFromTree(const PTNSubTree* tree);

  ARTPart_t* GetARTPart();
  ARTPart_t* GetPart() const { return part; }
  int GetPartNumber() const { return partNumber; }
  void SetColour(const TYRNColor* colour);
  TYRNColor* GetColourChild() const;
  double GetDouble(const char* key) const;
  int GetInteger(const char* key) const;
  const char* GetText(const char* key) const;

 private:
  RSTPart(const RSTPartClass* kind, TYRNObject* owner, const char* name, int partNumber);
  RSTPart(const RSTPartClass* kind, TYRNObject* owner, const char* name, ARTStyle_t* style, ARTPart_t* part);
  struct Value;
  Value* FindValue(const char* key) const;
  RSTDefault* Table() const;
  void TakeSymbolDefaults();
  int LinkSymbolFile(const char* fileName);

  const RSTPartClass* kind;
  int partNumber = -1;
  ARTStyle_t* style = nullptr;
  ARTPart_t* part = nullptr;
  Value* values = nullptr;
  int valueCount = 0;
};

// Registers the default table, its part objects and the initial-display
// class with the class registry; once at start-up, before the initial
// display settings are read.
ZYQ_API void RegisterDefaultTableClasses();
