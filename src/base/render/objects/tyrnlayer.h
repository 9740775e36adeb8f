// The layer: the object of one part of an open data set (an image channel,
// a segment, or the file itself), bound to the open-file handle and to the
// part's layer type and index. Every kind of layer gets the same services
// on top of the data set's driver: its description, its history records,
// its metadata list with caching and held changes, commit and discard, the
// hold-till-commit mode, the lock, the modified mark and the deletion mark.
//
// Writes go to the driver at once unless the layer holds changes (hold
// till commit) and is editable; then metadata waits in the cache until
// Commit writes it once, or DiscardChanges drops it. A layer never owns the
// handle.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

#include "base/render/objects/tyrnundo.h"

struct GDBInfo_s;
class TYRNFile;

class ZYQ_API TYRNLayer : public TYRNUndo {
 public:
  // Flag bits.
  enum {
    kHoldTillCommit = 0x01,
    kMetaDataCached = 0x02,
    kMetaDataModified = 0x04,
    kModified = 0x08,
    kMarkedForDeletion = 0x10
  };

  ~TYRNLayer() override;
  void Dump(FILE* file) const override;
  const char* GetClassName() const override { return "TYRNLayer"; }
  void DestroyRespond() override;

 protected:
  TYRNLayer(FILE* handle, TYRNObject* parent, const char* name, int index, int type);
  virtual void SetModified(int modified);

 public:
  // The description (owned by the layer, valid until the next call);
  // *isReal gets 1 when it came from a description store, 0 for a
  // fallback.
  virtual const char* GetDescriptionRef(int* isReal) const;
  // 0 when nothing can store a description.
  virtual int SetDescription(const char* text);
  // Record 1 is the newest; an empty text when there is no store.
  virtual const char* GetHistoryRef(int number) const;
  // Adds a record "program:body time"; a null text records an aborted
  // operation, which the next record replaces.
  virtual int SetHistory(const char* text);
  // The cached list (owned by the layer), read on first use.
  virtual char** GetMetaDataRef() const;
  // Replaces the list with a copy of the given one.
  virtual void SetMetaData(char** list);
  virtual const char* GetMetaDataEntryRef(const char* key) const;
  // A null value removes the key.
  virtual void SetMetaDataEntry(const char* key, const char* value);
  virtual void Commit();
  virtual void DiscardChanges();
  virtual void SetHoldTillCommit(int hold);
  // Nonzero with unwritten metadata or a modified mark.
  virtual int GetModified() const;
  virtual void SetLocked(int locked);
  // Stores 0 in *angle; plain layers are not rotated.
  virtual int IsRotated(double* angle);
  // Drops a cached metadata list that holds nothing unwritten.
  virtual void FlushReadCache();

  FILE* GetFilePointer() const { return handle; }
  void ResetFilePointerAfterJoin(FILE* fp) { handle = fp; }
  int GetIndex() const { return index; }
  int GetType() const { return type; }
  int IsLocked() const { return locked; }
  const char* GetFilename() const;
  int GetFileType() const;
  // Null without an open handle or a registered driver.
  GDBInfo_s* GetGDBInfo() const;
  TYRNFile* GetTYRNFile() const;
  const char* GetLongTypeDescription() const;
  const char* GetShortTypeDescription() const;
  // New heap texts the caller frees.
  char* GetFullDescription() const { return GetFullDescription(1, 0); }
  char* GetFullDescription(int withFile, int withLayerName) const;
  int GetHoldTillCommit() const { return flags & kHoldTillCommit; }
  // Writes held metadata.
  void CommitMetaData();
  int IsEditable() const;
  int IsMarkedForDeletion() const { return flags & kMarkedForDeletion; }
  void MarkForDeletion(int mark);
  // 0 when the index is the current one; else renumbers, renames after the
  // file object's naming and answers 1.
  int ChangeIndex(int newIndex, int* previousIndex);

 private:
  void DropMetaDataCache() const;
  // Sets or clears the flag bit and announces it with JMiscChangedEvent; 0
  // (and no event) when the bit already was so.
  int ChangeFlag(int bit, int on);

  FILE* handle;
  int locked = 0;
  mutable int flags = 0;
  mutable char** metadata = nullptr;
  mutable char* description = nullptr;
  int index;
  int type;
};
