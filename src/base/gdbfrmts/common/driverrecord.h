// The per-file records of drivers on the raw image engine, kept in a
// singly linked list per driver (each record begins with `next` and then
// `handle`, as Promote expects): unlinking one, and undoing an open or a
// create that an error leaves half made.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/promote.h"
#include "base/low/vocabulary.h"

template <class Record>
void UnlinkRecord(Record** head, const Record* record) {
  for (Record** link = head; *link; link = &(*link)->next)
    if (*link == record) {
      *link = record->next;
      return;
    }
}

// Ends the engine's state of a handle, in a trap of its own, so that an
// error there does not stop the rest of a release.
inline void EndEngineState(FILE* fp) {
  IMPTrapHere([&] {
    if (fp && RawPromote(fp)) RawClose(fp);
  });
}

// Frees a record's array of layers and empties it.
inline void FreeLayerArray(GDBLayer_t**& layers, int& count) {
  for (int i = 0; i < count; ++i) GDBLayerFree(layers[i]);
  std::free(layers);
  layers = nullptr, count = 0;
}

// Holds a record of the list at `Head` while an open or create is under
// way, or while a close releases it whatever happens: when it goes out of
// scope with `f` still set, the record leaves the list, `ReleaseFn` frees
// what it holds and the record is deleted. Clearing `f` keeps the record.
template <class Record, Record** Head, void (*ReleaseFn)(Record*)>
struct RecordUnwind {
  Record* f;
  ~RecordUnwind() {
    if (!f) return;
    UnlinkRecord(Head, f);
    ReleaseFn(f);
    delete f;
  }
};

// Holds a handle being opened, and the record made for it, until the file
// is handed out: an error unwinding past it releases the engine's state,
// the record and the handle.
template <class Record>
class OpenUnwind {
 public:
  OpenUnwind(Record** head, FILE* fp) : head_(head), fp_(fp) {}
  OpenUnwind(const OpenUnwind&) = delete;
  OpenUnwind& operator=(const OpenUnwind&) = delete;
  ~OpenUnwind() {
    if (!fp_) return;
    IMPTrapHere([&] {
      if (RawPromote(fp_)) RawClose(fp_);
    });
    if (record_) {
      UnlinkRecord(head_, record_);
      delete record_;
    }
    IMPTrapHere([&] { DKClose(fp_); });
  }
  // A new record of the handle, at the head of the list.
  Record* NewRecord() {
    record_ = new Record;
    record_->handle = fp_;
    record_->next = *head_;
    *head_ = record_;
    return record_;
  }
  // The open succeeded: the handle and its record stay.
  FILE* Keep() {
    FILE* fp = fp_;
    fp_ = nullptr;
    return fp;
  }

 private:
  Record** head_;
  FILE* fp_;
  Record* record_ = nullptr;
};

// Holds a record whose handle is an entry of the open-file table made for
// it (the record itself, or the entry's own address) until the open hands
// it out: an error unwinding past it releases the engine's state, what the
// driver holds (`Release` on the record, in a trap), the record and the
// entry.
template <class Record>
class FpRecordUnwind {
 public:
  // `ownHandle`: the record is the handle, else the entry's address is.
  FpRecordUnwind(Record** head, const char* name, int format, bool ownHandle, void (*release)(Record*))
      : head_(head), record_(new Record), release_(release) {
    record_->handle = static_cast<FILE*>(fpAlloc(name, format, ownHandle ? record_ : nullptr));
    record_->next = *head_;
    *head_ = record_;
  }
  FpRecordUnwind(const FpRecordUnwind&) = delete;
  FpRecordUnwind& operator=(const FpRecordUnwind&) = delete;
  ~FpRecordUnwind() {
    if (!record_) return;
    FILE* fp = record_->handle;
    UnlinkRecord(head_, record_);
    IMPTrapHere([&] {
      if (RawPromote(fp)) RawClose(fp);
    });
    if (release_) IMPTrapHere([&] { release_(record_); });
    delete record_;
    fpDealloc(fp);
  }
  Record* record() const { return record_; }
  // The open succeeded: the record and its handle stay.
  FILE* Keep() {
    FILE* fp = record_->handle;
    record_ = nullptr;
    return fp;
  }

 private:
  Record** head_;
  Record* record_;
  void (*release_)(Record*);
};

// Links a new record at the head of the list while its open is under way:
// an error unwinding past it unlinks the record and hands it to `release`
// (which frees it); Keep ends the watch.
template <class Record>
class LinkedRecord {
 public:
  LinkedRecord(Record** head, Record* record, void (*release)(Record*))
      : head_(head), record_(record), release_(release) {
    record_->next = *head_;
    *head_ = record_;
  }
  LinkedRecord(const LinkedRecord&) = delete;
  LinkedRecord& operator=(const LinkedRecord&) = delete;
  ~LinkedRecord() {
    if (!record_) return;
    UnlinkRecord(head_, record_);
    release_(record_);
  }
  void Keep() { record_ = nullptr; }

 private:
  Record** head_;
  Record* record_;
  void (*release_)(Record*);
};

// The raster side of a vector-only file: 512 by 512 pixels, no channels.
inline void DefineEmptyRaster(FILE* fp) {
  if (RawDefine(fp, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
}

// Closes a file of the engine: the record leaves the list, `last` has a
// look at the record (a driver writing what it kept in memory), and the
// record and the handle go whatever it and the engine say.
template <class Record, class Last>
void CloseRecord(Record** head, Record* record, Last last) {
  UnlinkRecord(head, record);
  struct Release {
    Record* r;
    bool engineClosed = false;
    ~Release() {
      FILE* fp = r->handle;
      delete r;
      if (!engineClosed)
        IMPTrapHere([&] {
          if (RawPromote(fp)) RawClose(fp);
        });
      IMPTrapHere([&] { DKClose(fp); });
    }
  } release{record};
  last(*record);
  release.engineClosed = true;
  RawClose(record->handle);
}

template <class Record>
void CloseRecord(Record** head, Record* record) {
  CloseRecord(head, record, [](const Record&) {});
}

// The Close slot of a driver whose close does nothing more: 0, or -1
// after a trapped error (177 about "fp" for a handle it does not know).
template <class Record>
int CloseInTrap(Record** head, FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    if (!IMPHandleValid(fp) || !Promote(fp, head)) IMPErrChar(177, IMP_ERROR, "fp", "");
    CloseRecord(head, *head);
    result = 0;
  });
  return result;
}

// The channel slots of a driver whose own entry points raise their errors:
// each call runs in a trap of its own. The byte transfer answers 0, or -1
// after a trapped error; the layout query what the entry answers, or 0.
template <int (*F)(FILE*, int, int, int, int, int, uint8_t*, int, int, int, const int*)>
int TrappedByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                      int bufferWidth, int bufferHeight, int listLength, const int* channels) {
  return IMPTrapHere([&] {
    F(fp, func, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength, channels);
  })
             ? 0
             : -1;
}
template <int (*F)(FILE*, int, char*, int, int64_t*, int64_t*, int64_t*, int*)>
int TrappedGetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* offset, int64_t* pixelStride,
                       int64_t* lineStride, int* byteSwapped) {
  int result = 0;
  IMPTrapHere([&] { result = F(fp, channel, name, nameSize, offset, pixelStride, lineStride, byteSwapped); });
  return result;
}
// The georeferencing slot likewise: the projection kind, or 0.
template <int (*F)(FILE*, int, char*, double*, double*, double*, double*)>
int TrappedGeorefIO(FILE* fp, int func, char* units, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                    double* pixelHeight) {
  int kind = 0;
  IMPTrapHere([&] { kind = F(fp, func, units, upperLeftX, pixelWidth, upperLeftY, pixelHeight); });
  return kind;
}
