// New layers take distinct colours without asking the user: one pool of
// colours per process, read once from "colours.cfg", and one cycling
// counter per layer family. A layer's default colour is either an index
// into that pool or a colour of its own, and is stored either way.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;
class TYRNColor;
class XOMArray;

// The pool, made on the first call from "colours.cfg" in the "etc" search
// path; null (on every call) while no such file exists anywhere.
ZYQ_API XOMArray* GetColourPool();
// 0 without a pool.
ZYQ_API int GetPoolSize();
// Null without a pool, for an empty pool and for an index out of range.
ZYQ_API TYRNColor* GetPoolColour(int index);

// Fills a pool array from a colour file, or with the built-in colours when
// the path is null, names no file or cannot be opened.
ZYQ_API void LoadColourFile(XOMArray* pool, const char* path);
// A new array holding the colours of the file at path (the built-in ones
// when it cannot be read).
XOMArray* CreateColourPool(const char* path);

// One layer family's cycling position in the pool.
struct ZYQ_API TYRNIndex {
  int next = 0;

  // The next pool index, wrapping at the pool size; 0 without colours.
  int NextPoolIndex();
  // The next call then answers -1, "no pool colour".
  void Reset() { next = -1; }
};

class ZYQ_API TYRNDefaultColour : public TYRNObject {
 public:
  explicit TYRNDefaultColour(const TYRNColor* colour);
  explicit TYRNDefaultColour(int poolIndex);
  explicit TYRNDefaultColour(const PTNSubTree* tree);
  ~TYRNDefaultColour() override;

  const char* GetClassName() const override { return "TYRNDefaultColour"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  void DestroyRespond() override;

  // With a colour, keeps a copy of it and drops the pool index; without
  // one, drops the custom colour and takes the index when it is 0 or more.
  void SetColourOrIndex(const TYRNColor* colour, int index);
  // The custom colour when there is one, else the pool colour.
  TYRNColor* GetColour() const;
  void SetCustomColour(const TYRNColor* colour);
  // Drops the custom colour; the pool index stays.
  void ClearCustomColour();

  TYRNColor* GetCustomColour() const { return customColour; }
  int GetPoolIndex() const { return poolIndex; }

 private:
  static void CustomColourGoneCB(XOMEvent* event);
  void AdoptCustomColour(TYRNColor* colour);
  void ReleaseCustomColour();

  TYRNColor* customColour = nullptr;
  int poolIndex = -1;
};
