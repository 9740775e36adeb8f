// Lookup tables: a sorted list of break points (boundary, value) with linear
// interpolation between them, clamped below and above; the classic form is
// 256 output bytes for equally spaced inputs. A LUT is undoable, serializes
// into parse trees and is recreated by class name.
//
// The LUT layers are the layers of a file's lookup-table segments: the
// 256-byte form (170) and the break-point form (172). On a writable file a
// change of the layer's LUT is written at once, or, while the layer holds
// changes till commit, at Commit; DiscardChanges reads a modified LUT
// again. On a read-only file changes stay in memory.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

#include "base/render/objects/tyrnlayer.h"
#include "base/xom/object.h"

struct GDBFileObjectHooks;

class XOMArray;
class XOMEvent;

class ZYQ_API TYRNLUTEntry : public XOMObject {
 public:
  TYRNLUTEntry() = default;
  TYRNLUTEntry(double boundary, double value);
  const char* GetClassName() const override { return "TYRNLUTEntry"; }

  double dfBoundary = 0;
  double dfValue = 0;
};

class ZYQ_API TYRNLUT : public TYRNUndo {
 public:
  TYRNLUT(TYRNObject* parent, const char* name);
  ~TYRNLUT() override;

  const char* GetClassName() const override { return "TYRNLUT"; }
  void Dump(FILE* file) const override;
  int Serialize(PTNSubTree* instanceInfo) const override;
  void* SaveState() override;
  void* RestoreState(void* state, int isUndo, int keepCurrent) override;
  void DestroyState(void* state, int isRedo) override;

  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* instanceInfo);

  int GetSize() const { return size; }
  const TYRNLUTEntry* GetEntriesRef() const { return entries; }
  // 0 and no change when a boundary is above the next one; 1 otherwise,
  // with a JLUTChangedEvent when the entries differ from the stored ones.
  int SetEntries(int count, const TYRNLUTEntry* newEntries);
  // The TYRNLUTEntry elements of the array, in order.
  int SetEntries(XOMArray* array);
  int SetFrom(const TYRNLUT* other);
  int IsSame(const TYRNLUT* other) const;

  // 0 for an empty table; NaN and values below the table give the first
  // value, values above it the last.
  double LookUp(double x) const;
  // table[i] = LookUp(min + i * (max - min) / (count - 1)), clamped to a
  // byte and truncated.
  void GetClassicLUT(unsigned char* table, double min, double max, int count) const;
  void SetClassicLUT(const unsigned char* table, double min, double max, int count);
  // Resamples the curve into count equal steps; answers count.
  int InterpolateBreakpoints(int count);

 private:
  TYRNLUTEntry* entries = nullptr;
  int size = 0;
};

class ZYQ_API TYRNLUTLayer : public TYRNLayer {
 public:
  TYRNLUTLayer(int segment, FILE* fp, TYRNObject* parent, const char* name);
  ~TYRNLUTLayer() override;

  const char* GetClassName() const override { return "TYRNLUTLayer"; }
  void EnableUndo(int on) override;
  void UndoMark() override;
  void Commit() override;
  void DiscardChanges() override;
  void FlushReadCache() override;

  // Read from the file on first use; raises error 338 when the driver has
  // no table input and output.
  TYRNLUT* GetLUTRef();
  double LookUp(double x);

  static void LUTChangedCB(XOMEvent* event);

 protected:
  TYRNLUTLayer(int segment, FILE* fp, TYRNObject* parent, const char* name, int layerType);
  // Makes the LUT child and connects it to the layer, once.
  void ConnectLUT();
  virtual void ReadLUT();
  virtual void WriteLUT();

  TYRNLUT* lut = nullptr;
  int loading = 0;
};

class ZYQ_API TYRNBreakPointLUTLayer : public TYRNLUTLayer {
 public:
  TYRNBreakPointLUTLayer(int segment, FILE* fp, TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "TYRNBreakPointLUTLayer"; }

 protected:
  void ReadLUT() override;
  void WriteLUT() override;
};

// Registers the LUT layers' makers with the file object and fills their
// table services (TYRNInitLayer installs the table).
void TYRNFillLUTHooks(GDBFileObjectHooks& objects);
// The same into the installed table, keeping its other members.
void TYRNInstallLUTHooks();
