// The store on SQLite: prepared statements, the key dictionary, records stored and found by key, set membership in
// order, the process-wide currency, and removal of a record with what names it.
#include "base/gdbfrmts/vembl/vemblstore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// LoadDictionary compares this text with the 'format' row that kSchema inserts, so the two
// spellings must change together or new stores will not open.
const char kFormat[] = "vembl network store";

// The two unique constraints carry rules that the code relies on instead of checking first:
// records_key keeps keys of one key field apart, and the primary key of members allows one owner
// per member and set. SQLite treats NULLs as distinct in a unique index, so records without a key
// field never collide.
const char kSchema[] =
    "CREATE TABLE vembl_store(name TEXT PRIMARY KEY, value TEXT);"
    "CREATE TABLE keyfields(keyfield INTEGER PRIMARY KEY, rectype INTEGER NOT NULL, offset INTEGER NOT NULL,"
    " length INTEGER NOT NULL, kind TEXT NOT NULL);"
    "CREATE TABLE records(id INTEGER PRIMARY KEY, rectype INTEGER NOT NULL, keyfield INTEGER, key,"
    " data BLOB NOT NULL);"
    "CREATE UNIQUE INDEX records_key ON records(keyfield, key);"
    "CREATE TABLE members(setno INTEGER NOT NULL, owner INTEGER NOT NULL, member INTEGER NOT NULL,"
    " pos INTEGER NOT NULL, PRIMARY KEY(setno, member));"
    "CREATE INDEX members_order ON members(setno, owner, pos);"
    "INSERT INTO vembl_store VALUES('format', 'vembl network store'), ('version', '1');";

// Where a record type keeps its key: length bytes from offset, both counted in bytes of the
// record's buffer. Kind 'i' is an integer, and BindKey treats every other kind as text.
struct KeyDef {
  int keyField, recordType, offset, length;
  char kind;
};

// Windows, maps, rasters, class schemes and tables: the key is the record's
// first field in each.
const KeyDef kDictionary[] = {
    {1000, 1, 0, 3, 't'}, {4000, 4, 0, 9, 't'}, {5000, 5, 0, 51, 't'}, {7000, 7, 0, 2, 'i'}, {9000, 9, 0, 9, 't'}};

// Borrows a cached statement for one scope and never finalizes it, since the cache in Store owns
// it. The reset ends the statement's read and makes it usable again. Clearing the bindings matters
// to StoreRecord, which leaves the key parameters unbound, thus NULL, for types without a key
// field.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  explicit Statement(sqlite3_stmt* s) : stmt(s) {}
  ~Statement() {
    if (stmt) sqlite3_reset(stmt), sqlite3_clear_bindings(stmt);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
};

// Record ids of one set's current owner and member; 0 stands for none, as the ids SQLite hands out
// here start at 1.
struct SetCurrency {
  int64_t owner = 0, member = 0;
};

struct Store {
  sqlite3* db = nullptr;
  bool readOnly = false;
  std::map<int, KeyDef> keys;                       // by key field
  std::map<int, int> keyOfType;                     // record type -> key field
  // Looking up by address works because the callers pass string literals, which live as long as
  // the program. A text built at run time must not be passed to Prepare, as its address could
  // later hold another text.
  std::map<const char*, sqlite3_stmt*> statements;  // by the text's address
  // 0 means that there is no current record.
  int64_t current = 0;
  // The current record's type and data when a key step read them along.
  int64_t cachedId = 0;
  // Type and data count only while cachedId equals current. StoreRecord, RemoveRecord and
  // VDBEndBatch set cachedId to 0, which CurrentData cannot match because it demands a non-zero
  // current first.
  int cachedType = 0;
  std::vector<char> cachedData;
  // Filled through operator[], so asking about a set not seen before adds an entry with neither
  // owner nor member.
  std::map<int, SetCurrency> sets;
  // The values are copies owned by this map and must go through sqlite3_value_free before an entry
  // is dropped.
  std::map<int, sqlite3_value*> keyPosition;  // by key field: the key last found
};

Store gStore;

// Compiles a text once per open store and hands out the same statement afterwards, so two uses of
// one text must not overlap. A failure gives null and is not remembered, so the next call tries
// again.
sqlite3_stmt* Prepare(const char* sql) {
  auto found = gStore.statements.find(sql);
  if (found != gStore.statements.end()) return found->second;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(gStore.db, sql, -1, &stmt, nullptr) != SQLITE_OK) return nullptr;
  gStore.statements[sql] = stmt;
  return stmt;
}

// Runs a statement that answers nothing; VDB_OK or the status of its failure.
int Run(sqlite3_stmt* stmt) {
  if (!stmt) return VDB_ERROR;
  Statement guard(stmt);
  int rc = sqlite3_step(stmt);
  // A row counts as success too, because the caller only wants to know that the statement ran.
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) return VDB_OK;
  // For VDBConnect this means that the record already has an owner in the set.
  if (rc == SQLITE_CONSTRAINT) return VDB_DUPLICATE;
  if (rc == SQLITE_READONLY) return VDB_READONLY;
  return VDB_ERROR;
}

// The first column of the single row a query answers, or VDB_NOTFOUND.
int QueryId(sqlite3_stmt* stmt, int64_t* out) {
  if (!stmt) return VDB_ERROR;
  Statement guard(stmt);
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    *out = sqlite3_column_int64(stmt, 0);
    return VDB_OK;
  }
  // On either answer the caller's variable is left as it was, so it may be read only after VDB_OK.
  return rc == SQLITE_DONE ? VDB_NOTFOUND : VDB_ERROR;
}

void ForgetKeyPositions() {
  for (auto& entry : gStore.keyPosition) sqlite3_value_free(entry.second);
  gStore.keyPosition.clear();
}

void ResetCurrency() {
  gStore.current = 0;
  gStore.sets.clear();
  ForgetKeyPositions();
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A null or empty directory means the working directory. Both "/data" and "/data/" with
// "vembl.dat" give "/data/vembl.dat".
std::string InDirectory(const char* directory, const char* name) {
  std::string path = directory && *directory ? directory : ".";
  if (path.back() != '/') path += '/';
  return path + name;
}

// Tests only for the SQLite header: 15 characters and the closing zero make the 16 bytes compared.
// A shorter file, an empty one included, fails here, although SQLite itself would accept an empty
// file as an empty database. The store's own mark is checked later by LoadDictionary.
bool IsOurFile(const std::string& path) {
  char magic[16] = {};
  FILE* fp = fopen(path.c_str(), "rb");
  if (!fp) return false;
  size_t got = fread(magic, 1, sizeof magic, fp);
  fclose(fp);
  return got == sizeof magic && memcmp(magic, "SQLite format 3", 16) == 0;
}

// Checks the format mark, then fills both key maps. It needs gStore.db set, because Prepare
// compiles against it. A missing table shows up as a null statement and so as false.
bool LoadDictionary() {
  sqlite3_stmt* format = Prepare("SELECT value FROM vembl_store WHERE name = 'format'");
  if (!format) return false;
  {
    Statement guard(format);
    if (sqlite3_step(format) != SQLITE_ROW) return false;
    const unsigned char* text = sqlite3_column_text(format, 0);
    if (!text || strcmp(reinterpret_cast<const char*>(text), kFormat) != 0) return false;
  }
  sqlite3_stmt* keys = Prepare("SELECT keyfield, rectype, offset, length, kind FROM keyfields");
  if (!keys) return false;
  Statement guard(keys);
  int rc;
  while ((rc = sqlite3_step(keys)) == SQLITE_ROW) {
    const unsigned char* kind = sqlite3_column_text(keys, 4);
    KeyDef def{sqlite3_column_int(keys, 0), sqlite3_column_int(keys, 1), sqlite3_column_int(keys, 2),
               sqlite3_column_int(keys, 3), kind ? static_cast<char>(kind[0]) : 't'};
    // A negative offset would turn huge when StoreRecord casts it to size_t, and BindKey copies
    // integers in widths of 2 or 4 bytes only.
    if (def.offset < 0 || def.length <= 0 || (def.kind == 'i' && def.length != 2 && def.length != 4)) return false;
    gStore.keys[def.keyField] = def;
    // One key field is kept per record type; a later row for the same type replaces the earlier
    // one.
    gStore.keyOfType[def.recordType] = def.keyField;
  }
  // The loop also ends on an error, so only SQLITE_DONE proves that the whole dictionary was read.
  return rc == SQLITE_DONE;
}

// Binds a key value given as the field's bytes (a text up to its zero, or
// a little-endian integer); false when the value cannot be a key.
bool BindKey(sqlite3_stmt* stmt, int index, const KeyDef& def, const void* value, size_t available) {
  const char* bytes = static_cast<const char*>(value);
  if (def.kind == 'i') {
    // An integer key needs all its bytes, while a text key may be cut short by the end of the
    // record.
    if (available < static_cast<size_t>(def.length)) return false;
    int64_t key;
    if (def.length == 2) {
      int16_t v;
      // memcpy because the field may lie at any address in the record. The signed type keeps
      // negative keys: the bytes FF FF become -1, not 65535.
      memcpy(&v, bytes, 2);
      key = v;
    } else {
      int32_t v;
      memcpy(&v, bytes, 4);
      key = v;
    }
    return sqlite3_bind_int64(stmt, index, key) == SQLITE_OK;
  }
  // The text ends at a zero, at the field's length or at the end of the data, whichever comes
  // first. With length 9, "ROADS" and a zero give 5 bytes, and nine characters without a zero give
  // all 9. No bytes at all give an empty text key, not NULL.
  size_t limit = std::min(available, static_cast<size_t>(def.length));
  size_t n = 0;
  while (n < limit && bytes[n]) n++;
  // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's buffer need not outlive this
  // call.
  return sqlite3_bind_text(stmt, index, bytes, static_cast<int>(n), SQLITE_TRANSIENT) == SQLITE_OK;
}

// Runs a query answering a record's id and key, which become the current
// record and the key field's position.
int MakeCurrentByKey(int keyField, sqlite3_stmt* stmt) {
  if (!stmt) return VDB_ERROR;
  Statement guard(stmt);
  int rc = sqlite3_step(stmt);
  // Without a row, the current record and key position stay put, so a step past the last key can
  // be repeated with the same answer.
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? VDB_NOTFOUND : VDB_ERROR;
  // The columns are read by number: every query passed in must answer id, key, rectype and data in
  // this order.
  gStore.current = sqlite3_column_int64(stmt, 0);
  gStore.cachedId = gStore.current;
  gStore.cachedType = sqlite3_column_int(stmt, 2);
  const char* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, 3));
  // SQLite gives a null pointer for an empty blob, but its length is then 0 and the range is
  // empty.
  gStore.cachedData.assign(bytes, bytes + sqlite3_column_bytes(stmt, 3));
  sqlite3_value*& slot = gStore.keyPosition[keyField];
  // A slot just created holds null, which sqlite3_value_free accepts.
  sqlite3_value_free(slot);
  // The column's own value ends when the guard resets the statement, so the position needs a
  // duplicate.
  slot = sqlite3_value_dup(sqlite3_column_value(stmt, 1));
  return VDB_OK;
}

// Stores the buffer as the data of a new record (id 0) or of the record id,
// with the key its type's key field takes from it.
int StoreRecord(int64_t id, int recordType, const void* buffer, size_t size) {
  if (!gStore.db) return VDB_ERROR;
  if (gStore.readOnly) return VDB_READONLY;
  // SQLite takes the blob's length as an int, hence the upper limit.
  if (size > 0x7fffffff || (!buffer && size)) return VDB_ERROR;
  // Dropped before the write is tried, so a later read goes to the database whatever the outcome.
  gStore.cachedId = 0;
  // Both texts number their parameters alike, so the binding below serves either; only the insert
  // has ?5, and only the update has ?1.
  sqlite3_stmt* stmt = id ? Prepare("UPDATE records SET keyfield = ?2, key = ?3, data = ?4 WHERE id = ?1")
                          : Prepare("INSERT INTO records(rectype, keyfield, key, data) VALUES(?5, ?2, ?3, ?4)");
  if (!stmt) return VDB_ERROR;
  {
    Statement guard(stmt);
    if (id) sqlite3_bind_int64(stmt, 1, id);
    auto key = gStore.keyOfType.find(recordType);
    if (key != gStore.keyOfType.end()) {
      const KeyDef& def = gStore.keys[key->second];
      // The size is compared with the offset first, because size - def.offset is unsigned and
      // would wrap for a record that ends before its key field.
      if (size < static_cast<size_t>(def.offset) ||
          !BindKey(stmt, 3, def, static_cast<const char*>(buffer) + def.offset, size - def.offset))
        return VDB_ERROR;
      sqlite3_bind_int(stmt, 2, def.keyField);
    }
    // A null pointer would bind NULL, which the NOT NULL data column refuses; the "" with length 0
    // stores an empty blob.
    sqlite3_bind_blob(stmt, 4, size ? buffer : "", static_cast<int>(size), SQLITE_TRANSIENT);
    if (!id) sqlite3_bind_int(stmt, 5, recordType);
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_CONSTRAINT) return VDB_DUPLICATE;
    if (rc == SQLITE_READONLY) return VDB_READONLY;
    if (rc != SQLITE_DONE) return VDB_ERROR;
  }
  // A new record becomes the current one, ready for VDBConnect or VDBSetOwner. Key positions do
  // not move.
  if (!id) gStore.current = sqlite3_last_insert_rowid(gStore.db);
  return VDB_OK;
}

// The current record's type and data.
int CurrentData(int* recordType, std::vector<char>* data) {
  if (!gStore.db || !gStore.current) return VDB_ERROR;
  if (gStore.cachedId == gStore.current) {
    *recordType = gStore.cachedType;
    *data = gStore.cachedData;
    return VDB_OK;
  }
  // Reached after a move through a set or a write, for instance. The row read here is not kept as
  // the cached copy.
  sqlite3_stmt* stmt = Prepare("SELECT rectype, data FROM records WHERE id = ?1");
  if (!stmt) return VDB_ERROR;
  Statement guard(stmt);
  sqlite3_bind_int64(stmt, 1, gStore.current);
  if (sqlite3_step(stmt) != SQLITE_ROW) return VDB_ERROR;
  *recordType = sqlite3_column_int(stmt, 0);
  const char* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, 1));
  data->assign(bytes, bytes + sqlite3_column_bytes(stmt, 1));
  return VDB_OK;
}

// The owner of the record in the set, or VDB_NOTFOUND.
int OwnerOf(int set, int64_t member, int64_t* owner) {
  sqlite3_stmt* stmt = Prepare("SELECT owner FROM members WHERE setno = ?1 AND member = ?2");
  if (!stmt) return VDB_ERROR;
  sqlite3_bind_int(stmt, 1, set);
  sqlite3_bind_int64(stmt, 2, member);
  return QueryId(stmt, owner);
}

// Makes the record the set's member and takes the owner from the stored membership, so the pair
// always agrees. The current record does not change, and on failure neither does the set's
// currency.
int MakeMember(int set, int64_t record) {
  if (!gStore.db || !record) return VDB_ERROR;
  int64_t owner;
  int status = OwnerOf(set, record, &owner);
  if (status != VDB_OK) return status;
  gStore.sets[set] = SetCurrency{owner, record};
  return VDB_OK;
}

// Steps to the owner's member with the next higher pos. With positions 0, 1 and 4, the member at 1
// leads to the one at 4. An id that is no member of the set, such as 0, has no pos, so COALESCE
// gives -1 and the search starts at the first member.
int MemberAfter(int set, int64_t after) {
  SetCurrency& currency = gStore.sets[set];
  if (!gStore.db || !currency.owner) return VDB_ERROR;
  sqlite3_stmt* stmt = Prepare(
      "SELECT member FROM members WHERE setno = ?1 AND owner = ?2 AND pos > "
      "COALESCE((SELECT pos FROM members WHERE setno = ?1 AND member = ?3), -1) ORDER BY pos LIMIT 1");
  if (!stmt) return VDB_ERROR;
  sqlite3_bind_int(stmt, 1, set);
  sqlite3_bind_int64(stmt, 2, currency.owner);
  sqlite3_bind_int64(stmt, 3, after);
  int64_t member;
  int status = QueryId(stmt, &member);
  // At the end of the set the last member and the current record stay in place.
  if (status != VDB_OK) return status;
  currency.member = member;
  gStore.current = member;
  return VDB_OK;
}

// Forgets currency that names a record about to go.
void ForgetRecord(int64_t id) {
  // Key positions need no care here: they hold key values rather than ids, so VDBKeyNext goes on
  // from a removed record's key.
  if (gStore.current == id) gStore.current = 0;
  for (auto& entry : gStore.sets) {
    // Without its owner the set has no place left, so the member is cleared along with it.
    if (entry.second.owner == id) entry.second = SetCurrency{};
    if (entry.second.member == id) entry.second.member = 0;
  }
}

// Removes the current record. With unlink, the memberships naming it on either side go first, and
// the members it owned remain as records; without it, one such membership is enough to refuse.
int RemoveRecord(bool unlink) {
  if (!gStore.db || !gStore.current) return VDB_ERROR;
  if (gStore.readOnly) return VDB_READONLY;
  int64_t id = gStore.current;
  gStore.cachedId = 0;
  if (unlink) {
    sqlite3_stmt* stmt = Prepare("DELETE FROM members WHERE member = ?1 OR owner = ?1");
    if (!stmt) return VDB_ERROR;
    sqlite3_bind_int64(stmt, 1, id);
    int status = Run(stmt);
    if (status != VDB_OK) return status;
  } else {
    sqlite3_stmt* stmt = Prepare("SELECT 1 FROM members WHERE member = ?1 OR owner = ?1 LIMIT 1");
    if (!stmt) return VDB_ERROR;
    sqlite3_bind_int64(stmt, 1, id);
    int64_t any;
    int status = QueryId(stmt, &any);
    // Here success of the query is the refusal: a row was found, so the record is still linked.
    if (status == VDB_OK) return VDB_LINKED;
    if (status != VDB_NOTFOUND) return status;
  }
  sqlite3_stmt* stmt = Prepare("DELETE FROM records WHERE id = ?1");
  if (!stmt) return VDB_ERROR;
  sqlite3_bind_int64(stmt, 1, id);
  int status = Run(stmt);
  // Currency is cleared only after the row is really gone; a failed delete leaves the record
  // current.
  if (status == VDB_OK) ForgetRecord(id);
  return status;
}

}  // namespace

// Builds the tables and dictionary in one transaction and closes the file again. gStore is not
// touched, so a caller must still use VDBOpen.
int VDBCreate(const char* directory) {
  std::string dat = InDirectory(directory, "vembl.dat");
  if (FileExists(dat)) return VDB_DUPLICATE;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(dat.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // SQLite can hand back a connection even when opening fails, and it must be closed all the
    // same.
    sqlite3_close(db);
    return VDB_ERROR;
  }
  std::string sql = std::string("BEGIN;") + kSchema;
  std::string dbd = "vembl network store 1: key field, record type, offset, length, kind\n";
  // Each entry goes both into the database and into the readable copy; the fourth becomes "key
  // 7000 record 7 offset 0 length 2 integer".
  for (const KeyDef& def : kDictionary) {
    char line[160];
    snprintf(line, sizeof line, "INSERT INTO keyfields VALUES(%d, %d, %d, %d, '%c');", def.keyField, def.recordType,
             def.offset, def.length, def.kind);
    sql += line;
    snprintf(line, sizeof line, "key %d record %d offset %d length %d %s\n", def.keyField, def.recordType, def.offset,
             def.length, def.kind == 'i' ? "integer" : "text");
    dbd += line;
  }
  sql += "COMMIT;";
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
  if (rc != SQLITE_OK) {
    // Removes the partly made file, which would otherwise make the next VDBCreate answer
    // VDB_DUPLICATE.
    unlink(dat.c_str());
    return VDB_ERROR;
  }
  // These two files are written without affecting the answer, as VDBOpen looks only at the
  // database file.
  FILE* fp = fopen(InDirectory(directory, "vembl.dbd").c_str(), "w");
  if (fp) fputs(dbd.c_str(), fp), fclose(fp);
  fp = fopen(InDirectory(directory, "vembl.key").c_str(), "w");
  if (fp) fclose(fp);
  return VDB_OK;
}

int VDBOpen(const char* directory, const char* name, const char* mode) {
  (void)mode;  // one mode serves: update where the files allow it
  if (gStore.db) return VDB_ERROR;
  std::string file = std::string(name && *name ? name : "vembl") + ".dat";
  // The name must be a plain file name, so that the file is looked for in the given directory
  // itself.
  if (file.find('/') != std::string::npos) return VDB_ERROR;
  std::string dat = InDirectory(directory, file.c_str());
  if (!FileExists(dat)) return VDB_NOFILE;
  if (!IsOurFile(dat)) return VDB_UNSUPPORTED;
  std::string folder = directory && *directory ? directory : ".";
  // A directory or file whose owner may not write it is read only, also
  // for a user (root) whom the system would let write.
  struct stat datStatus, folderStatus;
  // The directory counts as well as the file, because SQLite creates its journal beside the
  // database when it writes.
  bool writable = stat(dat.c_str(), &datStatus) == 0 && stat(folder.c_str(), &folderStatus) == 0 &&
                  (datStatus.st_mode & S_IWUSR) && (folderStatus.st_mode & S_IWUSR) && access(dat.c_str(), W_OK) == 0 &&
                  access(folder.c_str(), W_OK) == 0;
  sqlite3* db = nullptr;
  // All calls come from one thread, so the connection needs no mutex.
  int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(dat.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return VDB_ERROR;
  }
  // Sorting and scratch space stay in memory, so a read never leaves a
  // file behind in the temporary directory.
  sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
  // Must precede LoadDictionary, which prepares its statements on gStore.db, and lets VDBClose
  // clean up if loading fails.
  gStore.db = db;
  gStore.readOnly = !writable;
  if (!LoadDictionary()) {
    VDBClose();
    return VDB_UNSUPPORTED;
  }
  return VDB_OK;
}

// The order matters: sqlite3_close refuses while statements are unfinalized, and the key positions
// must be freed before the fresh Store drops their pointers. A transaction still open is rolled
// back, not committed.
int VDBClose() {
  if (!gStore.db) return VDB_ERROR;
  for (auto& entry : gStore.statements) sqlite3_finalize(entry.second);
  ResetCurrency();
  sqlite3_close(gStore.db);
  gStore = Store{};
  return VDB_OK;
}

int VDBIsOpen() { return gStore.db != nullptr; }

// SQLite is in autocommit mode exactly when no transaction is open. A nested call therefore
// answers 0, and its VDBEndBatch leaves the commit to the outer one.
int VDBBeginBatch() {
  if (!gStore.db || !sqlite3_get_autocommit(gStore.db)) return 0;
  return sqlite3_exec(gStore.db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
}

void VDBEndBatch(int started) {
  // Past the run, another program may change what was read along.
  gStore.cachedId = 0;
  // Autocommit is asked again because SQLite may have rolled the transaction back itself after an
  // error, leaving nothing to commit.
  if (started && gStore.db && !sqlite3_get_autocommit(gStore.db))
    sqlite3_exec(gStore.db, "COMMIT", nullptr, nullptr, nullptr);
}

int VDBKeyFind(int keyField, const void* value) {
  auto def = gStore.keys.find(keyField);
  if (!gStore.db || def == gStore.keys.end() || !value) return VDB_ERROR;
  sqlite3_stmt* stmt = Prepare("SELECT id, key, rectype, data FROM records WHERE keyfield = ?1 AND key = ?2");
  if (!stmt) return VDB_ERROR;
  sqlite3_bind_int(stmt, 1, keyField);
  // The field's full length is taken as available, so an integer value must supply all its bytes,
  // 2 for key field 7000; a text is read only up to its zero.
  if (!BindKey(stmt, 2, def->second, value, static_cast<size_t>(def->second.length))) {
    // The guard is made inside MakeCurrentByKey, which this path does not reach, so the statement
    // is reset by hand.
    sqlite3_reset(stmt);
    return VDB_ERROR;
  }
  return MakeCurrentByKey(keyField, stmt);
}

// Integer keys run by value and text keys by their bytes, so "Z" comes before "a".
int VDBKeyFirst(int keyField) {
  if (!gStore.db || !gStore.keys.count(keyField)) return VDB_ERROR;
  sqlite3_stmt* stmt = Prepare("SELECT id, key, rectype, data FROM records WHERE keyfield = ?1 ORDER BY key LIMIT 1");
  if (!stmt) return VDB_ERROR;
  sqlite3_bind_int(stmt, 1, keyField);
  return MakeCurrentByKey(keyField, stmt);
}

// Continues from the key last found in this field, also by VDBKeyFind, or starts at the first.
// With keys 2, 5 and 9 and the position at 5, it finds 9 even if 5 was removed meanwhile. With no
// store open there are no positions, and VDBKeyFirst gives the error.
int VDBKeyNext(int keyField) {
  auto position = gStore.keyPosition.find(keyField);
  if (position == gStore.keyPosition.end()) return VDBKeyFirst(keyField);
  sqlite3_stmt* stmt =
      Prepare("SELECT id, key, rectype, data FROM records WHERE keyfield = ?1 AND key > ?2 ORDER BY key LIMIT 1");
  if (!stmt) return VDB_ERROR;
  sqlite3_bind_int(stmt, 1, keyField);
  sqlite3_bind_value(stmt, 2, position->second);
  return MakeCurrentByKey(keyField, stmt);
}

int VDBRecRead(void* buffer, size_t capacity, size_t* size) {
  int recordType;
  std::vector<char> data;
  int status = CurrentData(&recordType, &data);
  if (status != VDB_OK) return status;
  // With capacity 0 the buffer is not touched, so a call can ask for the size alone.
  if (capacity) {
    size_t n = std::min(capacity, data.size());
    memcpy(buffer, data.data(), n);
    memset(static_cast<char*>(buffer) + n, 0, capacity - n);
  }
  // This is the full size even when less was copied: 10 bytes read into a capacity of 4 report 10,
  // which shows the caller the cut.
  if (size) *size = data.size();
  return VDB_OK;
}

// Replaces the whole data, so a shorter buffer shortens the record. The old data is read only for
// the type, which decides the key; id and memberships stay.
int VDBRecWrite(const void* buffer, size_t size) {
  int recordType;
  std::vector<char> data;
  int status = CurrentData(&recordType, &data);
  if (status != VDB_OK) return status;
  return StoreRecord(gStore.current, recordType, buffer, size);
}

int VDBFieldWrite(size_t offset, const void* value, size_t size) {
  int recordType;
  std::vector<char> data;
  int status = CurrentData(&recordType, &data);
  if (status != VDB_OK) return status;
  // Limiting each number keeps offset + size from wrapping; StoreRecord checks the total.
  if (offset > 0x7fffffff || size > 0x7fffffff || (!value && size)) return VDB_ERROR;
  // A write beyond the end lengthens the record: 4 bytes at offset 12 of a 10-byte record make it
  // 16, with bytes 10 and 11 zero.
  if (data.size() < offset + size) data.resize(offset + size, 0);
  if (size) memcpy(data.data() + offset, value, size);
  // Going through StoreRecord takes the key anew, so changing a key field's bytes also moves the
  // record in key order, or fails with VDB_DUPLICATE.
  return StoreRecord(gStore.current, recordType, data.data(), data.size());
}

int VDBFillNew(int recordType, const void* buffer, size_t size) { return StoreRecord(0, recordType, buffer, size); }

// Appends the current record to the set's current owner. The new pos is the highest plus one, or 0
// for the first member; counting instead could repeat a pos, since VDBDisconnect leaves gaps: 0, 1
// and 4 are followed by 5, not 3.
int VDBConnect(int set) {
  SetCurrency& currency = gStore.sets[set];
  if (!gStore.db || !gStore.current || !currency.owner) return VDB_ERROR;
  if (gStore.readOnly) return VDB_READONLY;
  sqlite3_stmt* stmt = Prepare(
      "INSERT INTO members(setno, owner, member, pos) VALUES(?1, ?2, ?3, "
      "(SELECT COALESCE(MAX(pos), -1) + 1 FROM members WHERE setno = ?1 AND owner = ?2))");
  if (!stmt) return VDB_ERROR;
  sqlite3_bind_int(stmt, 1, set);
  sqlite3_bind_int64(stmt, 2, currency.owner);
  sqlite3_bind_int64(stmt, 3, gStore.current);
  int status = Run(stmt);
  if (status == VDB_OK) currency.member = gStore.current;
  return status;
}

// The member is cleared, so VDBNextMember starts at this owner's first member.
int VDBSetOwner(int set) {
  if (!gStore.db || !gStore.current) return VDB_ERROR;
  gStore.sets[set] = SetCurrency{gStore.current, 0};
  return VDB_OK;
}

int VDBSetMember(int set) { return MakeMember(set, gStore.current); }

// Climbs one level: the owner in one set becomes the member in another, with its own owner looked
// up there. The current record stays the same.
int VDBOwnerToMember(int memberSet, int ownerSet) { return MakeMember(memberSet, gStore.sets[ownerSet].owner); }

int VDBMemberToCurrent(int set) {
  int64_t member = gStore.sets[set].member;
  if (!gStore.db || !member) return VDB_ERROR;
  gStore.current = member;
  return VDB_OK;
}

// The owner comes from the stored membership of the set's member, and it becomes the current
// record too.
int VDBFindOwner(int set) {
  SetCurrency& currency = gStore.sets[set];
  if (!gStore.db || !currency.member) return VDB_ERROR;
  int64_t owner;
  int status = OwnerOf(set, currency.member, &owner);
  if (status != VDB_OK) return status;
  currency.owner = owner;
  gStore.current = owner;
  return VDB_OK;
}

int VDBFirstMember(int set) { return MemberAfter(set, 0); }

int VDBNextMember(int set) {
  int64_t member = gStore.sets[set].member;
  return member ? MemberAfter(set, member) : VDBFirstMember(set);
}

// An owner without members gives VDB_OK and 0, as COUNT answers a row even when nothing matches.
int VDBMemberCount(int set, int64_t* count) {
  SetCurrency& currency = gStore.sets[set];
  if (!gStore.db || !currency.owner || !count) return VDB_ERROR;
  sqlite3_stmt* stmt = Prepare("SELECT COUNT(*) FROM members WHERE setno = ?1 AND owner = ?2");
  if (!stmt) return VDB_ERROR;
  sqlite3_bind_int(stmt, 1, set);
  sqlite3_bind_int64(stmt, 2, currency.owner);
  return QueryId(stmt, count);
}

// Acts on the set's member, which need not be the current record. Owner and current record are
// kept, but with the member cleared the next VDBNextMember begins again at the first one.
int VDBDisconnect(int set) {
  SetCurrency& currency = gStore.sets[set];
  if (!gStore.db || !currency.member) return VDB_ERROR;
  if (gStore.readOnly) return VDB_READONLY;
  sqlite3_stmt* stmt = Prepare("DELETE FROM members WHERE setno = ?1 AND member = ?2");
  if (!stmt) return VDB_ERROR;
  sqlite3_bind_int(stmt, 1, set);
  sqlite3_bind_int64(stmt, 2, currency.member);
  int status = Run(stmt);
  if (status == VDB_OK) currency.member = 0;
  return status;
}

int VDBDelete() { return RemoveRecord(false); }

int VDBDisconnectDelete() { return RemoveRecord(true); }
