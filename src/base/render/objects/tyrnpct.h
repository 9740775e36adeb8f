// Pseudo-colour tables: a sorted list of entries, each a boundary value
// with a colour, a visibility flag and a label; colours are interpolated
// between boundaries. The classic form is 768 bytes (256 reds, greens and
// blues for the values 0 to 255). Built-in schemes, ramps, the colour list
// "colours.cfg" and the predefined tables of "colorschemes.zyq" fill a
// table in one call. A PCT is undoable, serializes into parse trees and is
// recreated by class name.
//
// The PCT layers are the layers of a file's pseudo-colour segments: the
// 768-byte form (171) and the break-point form (173); they write changes
// as the LUT layers do (tyrnlut.h).
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

#include "base/render/objects/tyrnlayer.h"

struct GDBFileObjectHooks;

class XOMEvent;

// The built-in tables, classic layout.
extern const unsigned char abySmoothPCT[768];
extern const unsigned char abySteppedPCT[768];
extern const unsigned char abyRandomPCT[768];
extern const unsigned char abyBlueToGreenPCT[768];
extern const unsigned char abyGreenYellowRedPCT[768];
extern const unsigned char abyElevationPCT[768];
extern const unsigned char abyTemperature1PCT[768];
extern const unsigned char abyTemperature2PCT[768];
extern const unsigned char abyRedYellowGreenCyanBluePCT[768];

enum TYRNKnownPCT {
  kColoursCfgPCT = 0,
  kSteppedPCT = 1,
  kRandomPCT = 2,
  kSmoothPCT = 3,
  kGreyRampPCT = 4,
  kRedRampPCT = 5,
  kGreenRampPCT = 6,
  kBlueRampPCT = 7,
  kBlueToGreenPCT = 8,
  kGreenYellowRedPCT = 9,
  kElevationPCT = 10,
  kTemperature1PCT = 11,
  kTemperature2PCT = 12,
  kRedYellowGreenCyanBluePCT = 13,
  // 14 and up: the PCT segments of "colorschemes.zyq", in file order.
  kFirstPredefinedPCT = 14
};

// The classic 768-byte table of a built-in scheme (stepped 1, random 2,
// smooth 3), null for any other kind: what callers outside the library
// read the tables through.
ZYQ_API const unsigned char* TYRNBuiltinPCTTable(int kind);

class ZYQ_API TYRNPCTEntry {
 public:
  TYRNPCTEntry() = default;
  TYRNPCTEntry(const TYRNPCTEntry& other);
  // Copies every field; a label equal to the old one without regard to
  // case keeps the old text, a null label becomes an empty one.
  TYRNPCTEntry& operator=(const TYRNPCTEntry& other);
  ~TYRNPCTEntry();
  // Replaces the label with a copy (null: none).
  void SetLabel(const char* text);

  char* label = nullptr;
  int visibility = 1;
  unsigned char red = 0;
  unsigned char green = 0;
  unsigned char blue = 0;
  double dfBoundary = 0;
};

class ZYQ_API TYRNPCT : public TYRNUndo {
 public:
  TYRNPCT(TYRNObject* parent, const char* name);
  ~TYRNPCT() override;

  const char* GetClassName() const override { return "TYRNPCT"; }
  void Dump(FILE* file) const override;
  int Serialize(PTNSubTree* instanceInfo) const override;
  void* SaveState() override;
  void* RestoreState(void* state, int isUndo, int keepCurrent) override;
  void DestroyState(void* state, int isRedo) override;

  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* instanceInfo);

  // Copies and sorts the entries by boundary (equal boundaries keep their
  // order); answers 1.
  int SetEntries(int count, const TYRNPCTEntry* newEntries);
  int SetFrom(const TYRNPCT* other);
  // Inserts before index (clamped to 0..size) without sorting.
  void AddEntry(int index, const TYRNPCTEntry* entry);
  // 0 for a bad index.
  int RemoveEntry(int index);
  int SetEntry(int index, const TYRNPCTEntry* entry);
  const TYRNPCTEntry* GetEntryRef(int index) const;
  int SetEntryVisibility(int index, int visible);
  int GetEntryVisibility(int index, int unused = 0) const;
  int GetSize() const { return size; }
  const TYRNPCTEntry* GetEntriesRef() const { return entries; }

  // The entry a value falls on (-1 for an empty table) and whether it lies
  // between that entry and the next.
  void GetEntryIndex(double value, int& index, int& interpolate) const;
  // Any output may be null. The label (a new heap text the caller frees)
  // and the visibility come from the lower entry.
  void LookUp(double value, unsigned char* red, unsigned char* green, unsigned char* blue, int* visible,
              char** label) const;
  void GetClassicPCT(unsigned char* table) const;
  void SetClassicPCT(const unsigned char* table);
  // 256 entries from min to max in the colours of the known table; errors
  // for a negative kind or a predefined table that is not there.
  void SetKnownPCT(TYRNKnownPCT kind, double min, double max);
  // 256 entries whose colours are the rows lut[i] of a built-in scheme
  // (kinds 1 to 4).
  void EnhanceKnownPCT(TYRNKnownPCT kind, double min, double max, const unsigned char* lut);

  // 14 plus the PCT segments of "colorschemes.zyq", counted once.
  static int GetNumberPredefinedPCTs();
  // value when it names a known table, else -1.
  static int GetKnownPCT(int value);

 private:
  void Release();

  int size = 0;
  TYRNPCTEntry* entries = nullptr;
  ZYQ_LOCAL static int nNumberPreDefinedPCTs;
};

class ZYQ_API TYRNPCTLayer : public TYRNLayer {
 public:
  TYRNPCTLayer(int segment, FILE* fp, TYRNObject* parent, const char* name);
  ~TYRNPCTLayer() override;

  const char* GetClassName() const override { return "TYRNPCTLayer"; }
  void EnableUndo(int on) override;
  void UndoMark() override;
  void Commit() override;
  void DiscardChanges() override;
  void FlushReadCache() override;

  // Read from the file on first use; raises error 338 when the driver has
  // no table input and output.
  TYRNPCT* GetPCTRef();

  static void PCTChangedCB(XOMEvent* event);

 protected:
  TYRNPCTLayer(int segment, FILE* fp, TYRNObject* parent, const char* name, int layerType);
  void ConnectPCT();
  virtual void ReadPCT();
  virtual void WritePCT();

  int loading = 0;
  TYRNPCT* pct = nullptr;
};

class ZYQ_API TYRNBreakPointPCTLayer : public TYRNPCTLayer {
 public:
  TYRNBreakPointPCTLayer(int segment, FILE* fp, TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "TYRNBreakPointPCTLayer"; }

 protected:
  void ReadPCT() override;
  void WritePCT() override;
};

// Registers the PCT layers' makers with the file object and fills their
// table services (TYRNInitLayer installs the table).
void TYRNFillPCTHooks(GDBFileObjectHooks& objects);
// The same into the installed table, keeping its other members.
void TYRNInstallPCTHooks();
