// One class of a classification session: the value that marks its pixels
// in the training and result channels, its name, description and colour,
// its signature, its training areas and their bounding rectangle, and the
// classes of a source list it was aggregated from. Every change is
// announced by a class event, which the class's list relays.
//
// Values run from 0 to 255; 0 (the NULL class) and 255 (the tied class)
// are reserved.
#pragma once

#include <cstdio>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"

class MiniBitmap;
class TYRNClassInfoList;
class TYRNSigObject;
typedef char** StringList;

class ZYQ_API TYRNClassInfo : public TYRNObject {
 public:
  // Reads the class's own entries from the metadata when it is given.
  TYRNClassInfo(TYRNClassInfoList* list, int value, FILE* fp, StringList metadata);
  ~TYRNClassInfo() override;
  const char* GetClassName() const override { return "TYRNClassInfo"; }

  // The text is copied; announce 1 sends a JClassChangeEvent. (The class's
  // object name in the tree is not this name.)
  void SetName(const char* text, int announce);
  void SetDescription(const char* text, int announce);
  void SetColor(const XOMColor& color, int announce);
  // Refuses the reserved values with a warning, ignores values outside 0
  // to 255; the list keeps values unique.
  void SetValue(int value);
  // Associates the classes of the source list whose values the text gives
  // ("3, 7, 12"); without a source list the text is kept to be resolved
  // later. An empty text does nothing.
  void SetAggregateSources(TYRNClassInfoList* sources, const char* text);
  // 1 when a new association was made (both ways), else 0.
  int AssociateClass(TYRNClassInfo* other);
  int DisassociateClass(TYRNClassInfo* other);
  void DisassociateAll();
  int IsAssociated(TYRNClassInfo* other);
  XOMArray& GetAssociatedClasses() { return associated; }
  const char* GetAggregateSourceText() const { return aggregateSources; }
  // The class's metadata entries, signature ones included; the caller
  // frees the list.
  StringList GetMetadataEntries() const;
  // Merges `other` into this class: other announces the merge and goes.
  void MergeInto(TYRNClassInfo* other);

  static int IsReservedValue(int value) { return value == 0 || value == 255; }
  int IsReserved() const { return reserved; }
  TYRNClassInfoList* GetClassList() const;

  int GetValue() const { return value; }
  const char* GetName() const { return className; }
  const char* GetDescription() const { return description; }
  const XOMColor& GetColor() const { return color; }
  TYRNSigObject* GetSigObject() const { return signature; }
  XOMRect& GetTrainingExtent() { return trainingExtent; }
  MiniBitmap* GetTrainingAreas() const { return trainingAreas; }

  // The colour a new class of that value starts with.
  static XOMColor DefaultColor(int value);

 private:
  void SortAssociations();
  void RebuildAggregateText();
  void SendChange();
  static void SigGoneCB(XOMEvent* event);
  static void SelfDestroyCB(XOMEvent* event);

  char* className = nullptr;
  char* description = nullptr;
  XOMColor color;
  int value = 0;
  TYRNSigObject* signature = nullptr;
  int reserved = 0;
  XOMArray associated;
  char* aggregateSources = nullptr;
  XOMRect trainingExtent;
  MiniBitmap* trainingAreas = nullptr;
};
