// The study-area database: a small network-model store (records found by
// key fields, sets of owners and ordered members) kept in one SQLite file.
//
// A study-area directory holds three files of the store: "vembl.dat", the
// SQLite database itself; "vembl.dbd", a text copy of the key dictionary
// written when the store is made (for people, the store never reads it);
// and "vembl.key", an empty placeholder. The database has these tables:
//
//   vembl_store(name TEXT PRIMARY KEY, value TEXT)
//       ('format', 'vembl network store') marks the file as ours;
//       ('version', '1').
//   keyfields(keyfield INTEGER PRIMARY KEY, rectype INTEGER, offset INTEGER,
//             length INTEGER, kind TEXT)
//       the key of records of type rectype: length bytes of the record
//       from offset; kind 't' a zero-ended text (stored as TEXT, the bytes
//       before the first zero), 'i' a little-endian signed integer of 2 or
//       4 bytes (stored as INTEGER). Keys of one key field are unique.
//   records(id INTEGER PRIMARY KEY, rectype INTEGER, keyfield INTEGER,
//           key, data BLOB)
//       every record's buffer verbatim, with its type and, when its type
//       has a key field, that field and the key taken from the buffer.
//   members(setno INTEGER, owner INTEGER, member INTEGER, pos INTEGER,
//           PRIMARY KEY(setno, member))
//       set membership: a record is a member of at most one owner per set;
//       members of an owner are in ascending pos.
//
// One store is open at a time and its currency (current record, the
// owner and member of each set, the position in each key field) is
// process-wide. Every operation answers VDB_OK (0) on success and a
// non-zero status otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

enum {
  VDB_OK = 0,
  VDB_NOTFOUND = 1,      // no such key, or the end of a key field or a set
  VDB_ERROR = -1,        // no store open, no currency, or a storage failure
  VDB_UNSUPPORTED = -2,  // "vembl.dat" is some other kind of file
  VDB_NOFILE = -3,       // no "vembl.dat" in the directory
  VDB_DUPLICATE = -4,    // the key is taken by another record
  VDB_READONLY = -5,     // the store was opened for reading only
  VDB_LINKED = -6        // the record still owns or belongs to a set
};

// Record types and key fields of the study-area records read here.
enum { VDB_WINDOW_RECORD = 1, VDB_WINDOW_KEY = 1000, VDB_SCHEME_RECORD = 7, VDB_SCHEME_KEY = 7000 };
enum { VDB_SCHEME_CLASSES_SET = 20011 };
// Rasters known to the study area: the record keyed by the raster's name
// owns its band records.
enum { VDB_RASTER_RECORD = 5, VDB_RASTER_KEY = 5000, VDB_RASTER_BANDS_SET = 20007 };

// Makes a new empty store with the standard dictionary in the directory;
// VDB_DUPLICATE when "vembl.dat" exists there already.
int VDBCreate(const char* directory);
// Opens the store of the directory by name ("vembl") and mode ("o"): for
// update when the file and its directory may be written, else for reading
// only. Nothing in the directory is created or changed by opening.
int VDBOpen(const char* directory, const char* name, const char* mode);
int VDBClose();
int VDBIsOpen();

// Holds one transaction over a run of operations, so that the file is
// locked and checked once for the run and not at every step. Begin answers
// 1 when it started one (which End with that answer then commits), 0 when
// one was running already or no store is open.
int VDBBeginBatch();
void VDBEndBatch(int started);

int VDBKeyFind(int keyField, const void* value);
int VDBKeyFirst(int keyField);
int VDBKeyNext(int keyField);

// Copies the current record into the buffer, at most capacity bytes, the
// rest of the buffer zeroed; size (may be null) gets the record's size.
int VDBRecRead(void* buffer, size_t capacity, size_t* size);
int VDBRecWrite(const void* buffer, size_t size);
int VDBFieldWrite(size_t offset, const void* value, size_t size);
int VDBFillNew(int recordType, const void* buffer, size_t size);

int VDBConnect(int set);
int VDBSetOwner(int set);
int VDBSetMember(int set);
int VDBOwnerToMember(int memberSet, int ownerSet);
int VDBMemberToCurrent(int set);
int VDBFindOwner(int set);
int VDBFirstMember(int set);
int VDBNextMember(int set);
int VDBMemberCount(int set, int64_t* count);
int VDBDisconnect(int set);
int VDBDelete();
int VDBDisconnectDelete();
