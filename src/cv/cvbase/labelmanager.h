// The per-map keeper of label layers: which source layer and attribute
// its labels come from, their name, and the label parameters recorded in
// the label segment's metadata.
#pragma once

#include <cstdint>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

class ZYQ_API TYRNLabelManager : public TYRNObject {
 public:
  // Made under the map as its child "TYRNLabelManager".
  explicit TYRNLabelManager(TYRNObject* map);
  ~TYRNLabelManager() override;
  const char* GetClassName() const override { return "TYRNLabelManager"; }

  // 0 idle, 1 generate a new label layer, 2 edit an existing one.
  void SetMode(int value) { mode = value; }
  int GetMode() const { return mode; }
  void SetLabelSegment(int segment) { labelSegment = segment; }
  int GetLabelSegment() const { return labelSegment; }
  void SetLabelGDBLayer(GDBLayer_t* layer) { labelGDBLayer = layer; }
  GDBLayer_t* GetLabelGDBLayer() const { return labelGDBLayer; }

  // The same name in another letter case keeps the stored one and counts
  // as no change.
  void SetLabelAttribute(const char* field);
  const char* GetLabelAttribute() const { return labelAttribute; }
  // Null gives "Label_%d" with the label number.
  void SetLabelName(const char* name);
  // The number becomes n + 1 and the name its default again.
  void SetLabelNumber(int n);
  int GetLabelNumber() const { return labelNumber; }
  const char* GetLabelName();
  // -1 is stored without touching the changed flag.
  void SetSelectedOnly(int value);
  int GetSelectedOnly() const { return selectedOnly; }
  int IsChanged() const { return changed; }
  void SetChanged(int value) { changed = value; }

  // ---- label segment metadata ----
  // The key's value on the label segment, or the default when there is no
  // label layer or no such key.
  double GetOffsetParameter(const char* key) const;
  int GetLinePosition() const;
  int GetLineAlignment() const;
  // Each write replaces an entry of the same key.
  void WriteLabelEntry(const char* key, const char* value) const;
  void WriteOffsets(const char* prefix, double x, double y) const;

 private:
  const char* FetchLabelEntry(const char* key) const;
  void MakeDefaultName();

  int32_t selectedOnly = 0;
  int32_t changed = 0;
  int32_t mode = 0;
  int32_t labelNumber = 0;
  int32_t labelSegment = -1;
  char* labelAttribute = nullptr;
  char* labelName = nullptr;
  GDBLayer_t* labelGDBLayer = nullptr;
};
