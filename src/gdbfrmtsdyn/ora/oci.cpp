// The call-interface layer over libpq: each handle kind is a small record,
// statements are sent with their values as parameters, and rows are copied
// into the buffers defined by position.
#include "gdbfrmtsdyn/ora/oci.h"

#include <libpq-fe.h>
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <vector>

// Offers an OCI-style call interface on top of libpq. A caller allocates handles, notes the
// database with OCIServerAttach, links server and session to a service context with OCIAttrSet,
// and opens the connection in OCISessionBegin. OCIStmtPrepare translates a statement, defines and
// binds are then added by position, and OCIStmtExecute sends it and keeps the result, from which
// CopyRow fills the defined buffers. Handles share this base, whose type tag is compared with the
// type the caller names. Describes and type lookups are answered by catalog queries, and Items
// splits array and row texts for the collection calls.
struct OCIHandleBase {
  ub4 type = 0;
  explicit OCIHandleBase(ub4 t) : type(t) {}
  virtual ~OCIHandleBase() = default;
};

struct OCIEnv : OCIHandleBase {
  OCIEnv() : OCIHandleBase(OCI_HTYPE_ENV) {}
};

struct OCIError : OCIHandleBase {
  OCIError() : OCIHandleBase(OCI_HTYPE_ERROR) {}
  sb4 code = 0;
  std::string message;
};

struct OCIServer : OCIHandleBase {
  OCIServer() : OCIHandleBase(OCI_HTYPE_SERVER) {}
  std::string database;
  bool attached = false;
  // Owned by this record: set once a logon succeeds and put back to null by OCIServerDetach, so
  // that the destructor does not finish it twice.
  PGconn* conn = nullptr;
  ~OCIServer() override {
    if (conn) PQfinish(conn);
  }
};

struct OCISession : OCIHandleBase {
  OCISession() : OCIHandleBase(OCI_HTYPE_SESSION) {}
  std::string user, password;
  ~OCISession() override {
    // The password leaves no copy behind in freed memory.
    std::fill(password.begin(), password.end(), '\0');
  }
};

struct OCISvcCtx : OCIHandleBase {
  OCISvcCtx() : OCIHandleBase(OCI_HTYPE_SVCCTX) {}
  // Both pointers are borrowed. Freeing the context leaves them alone, and the server must outlive
  // each call that reaches its connection through here.
  OCIServer* server = nullptr;
  OCISession* session = nullptr;
};

// The name is the lower-case "schema.name" that OCITypeByName builds; binds and defines copy it to
// choose the geometry conversion.
struct OCIType {
  std::string name;
};

struct OCIDefine {
  ub4 position = 0;
  // The caller's buffer, written at each fetch and not when the define is made, so it must stay
  // valid as long as rows are fetched.
  void* value = nullptr;
  sb4 size = 0;
  ub2 type = 0;
  sb2* indicator = nullptr;
  void** object = nullptr;  // named types: where the fetched value's address goes
  void** objectIndicator = nullptr;
  // Holds the latest value of a named type. Its address is handed to the caller, and the next row
  // overwrites it.
  OCIObjectValue fetched;
  sb2 fetchedIndicator = 0;
  std::string typeName;                    // named types: the type's schema.name
  std::unique_ptr<OCISdoObject> geometry;  // a geometry value's attributes
};

// Only addresses are kept here; the values are read when the statement is executed, so a caller
// can change its buffers between two runs.
struct OCIBind {
  ub4 position = 0;
  void* value = nullptr;
  sb4 size = 0;
  ub2 type = 0;
  void** object = nullptr;
  std::string typeName;
};

struct OCIStmt : OCIHandleBase {
  OCIStmt() : OCIHandleBase(OCI_HTYPE_STMT) {}
  std::string text;
  // Held through pointers because callers keep the address of a define or bind, which must not
  // move when the vector grows.
  std::vector<std::unique_ptr<OCIDefine>> defines;
  std::vector<std::unique_ptr<OCIBind>> binds;
  PGresult* result = nullptr;
  int row = 0;
  // Defines and binds are destroyed along with the result, so addresses handed out by
  // OCIDefineByPos and OCIBindByPos are dead afterwards. The text stays.
  void Reset() {
    if (result) PQclear(result);
    result = nullptr;
    row = 0;
    defines.clear();
    binds.clear();
  }
  ~OCIStmt() override { Reset(); }
};

struct OCIParam : OCIHandleBase {
  OCIParam() : OCIHandleBase(OCI_DTYPE_PARAM) {}
  std::string name, typeName;
  ub2 dataType = 0, dataSize = 0, columnCount = 0;
  ub1 precision = 0, nullable = 1;
  sb1 scale = 0;
  // Both pointers are borrowed from the OCIDescribe that holds the parameter, and stay null in the
  // parameter of a single column.
  std::vector<OCIParam>* columns = nullptr;  // a table's or column list's columns
  OCIParam* list = nullptr;                  // a table's column list
};

struct OCIDescribe : OCIHandleBase {
  OCIDescribe() : OCIHandleBase(OCI_HTYPE_DESCRIBE) {}
  // The two parameters below point at this vector, so everything read through them depends on the
  // describe handle staying alive.
  std::vector<OCIParam> columns;
  OCIParam top, list;
};

namespace {

// Carries nothing but its type tag, which lets it be allocated and freed like the other
// descriptors.
struct OCILob : OCIHandleBase {
  OCILob() : OCIHandleBase(OCI_DTYPE_LOB) {}
};

// An empty message with code 0 clears the record, after which OCIErrorGet reports no data. A null
// handle is accepted and nothing is noted.
void SetError(OCIError* err, sb4 code, const std::string& message) {
  if (!err) return;
  err->code = code;
  err->message = message;
  while (!err->message.empty() && (err->message.back() == '\n' || err->message.back() == ' ')) err->message.pop_back();
}

// The result's own message comes first; the connection's serves when there is no result or its
// message is empty.
void SetServerError(OCIError* err, PGconn* conn, const PGresult* result) {
  const char* text = result ? PQresultErrorMessage(result) : nullptr;
  if (!text || !*text) text = conn ? PQerrorMessage(conn) : "no connection";
  SetError(err, 1, text);
}

// Must stay in lower case, since it is compared exactly with names that OCITypeByName has folded.
constexpr const char* kGeometryType = "mdsys.sdo_geometry";

// The dollar sign counts as part of a word, so a name such as A$MINUS is not split and partly
// translated.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// The server's form of a statement in the Oracle dialect: positional
// placeholders :1 become $1, the set operator MINUS becomes EXCEPT and the
// pseudo column ROWID the row's address as text. Quoted texts and names
// are copied unchanged.
std::string Translate(const std::string& in) {
  std::string out;
  out.reserve(in.size() + 16);
  for (size_t i = 0; i < in.size();) {
    const char c = in[i];
    if (c == '\'' || c == '"') {
      size_t j = i + 1;
      while (j < in.size()) {
        // A doubled quote stands for one quote inside the text, so 'it''s :1' is copied as one
        // piece and its :1 is not replaced.
        if (in[j] == c) {
          if (j + 1 < in.size() && in[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // Steps past the closing quote; a text that is never closed runs to the end of the
      // statement.
      j = j < in.size() ? j + 1 : j;
      out.append(in, i, j - i);
      i = j;
    } else if (c == ':' && i + 1 < in.size() && std::isdigit(static_cast<unsigned char>(in[i + 1])) &&
               (i == 0 || in[i - 1] != ':')) {
      // Only the colon is replaced and the digits follow as an ordinary word, so :12 becomes $12.
      // The second colon of a "::" cast is not taken for a placeholder.
      out += '$';
      ++i;
    } else if (IsWordChar(c) && (i == 0 || !IsWordChar(in[i - 1]))) {
      // Whole words are compared, so MINUS_X stays as it is.
      size_t j = i;
      while (j < in.size() && IsWordChar(in[j])) ++j;
      const std::string word = in.substr(i, j - i);
      // A word after a dot is part of a qualified name and is copied: NUMBER alone becomes
      // numeric, while t.NUMBER stays.
      const bool qualified = i > 0 && in[i - 1] == '.';
      if (!qualified && strcasecmp(word.c_str(), "MINUS") == 0)
        out += "EXCEPT";
      else if (!qualified && strcasecmp(word.c_str(), "NUMBER") == 0)
        out += "numeric";
      else if (!qualified && strcasecmp(word.c_str(), "VARCHAR2") == 0)
        out += "varchar";
      else if (!qualified && strcasecmp(word.c_str(), "ROWID") == 0)
        out += "ctid::text";
      else
        out += word;
      i = j;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// A bound value as the server's text; false for a NULL.
bool BindText(const OCIBind& b, std::string* text) {
  if (b.type == SQLT_NTY && b.typeName == kGeometryType) {
    // A geometry value goes as its extended text; a NULL object or one
    // without a type is the NULL geometry.
    const void* value = b.object ? *b.object : nullptr;
    const void* indicator = nullptr;
    if (!value ||
        OCIObjectGetInd(nullptr, nullptr, const_cast<void*>(value), const_cast<void**>(&indicator)) != OCI_SUCCESS)
      return false;
    return OCISdoToServerText(static_cast<const OCISdoGeometry*>(value),
                              static_cast<const OCISdoGeometryInd*>(indicator), text);
  }
  if (b.type == SQLT_NTY) {
    const auto* object = b.object ? static_cast<const OCIObjectValue*>(*b.object) : nullptr;
    // A missing object and one flagged null are both sent as NULL.
    if (!object || object->null) return false;
    *text = object->text;
    return true;
  }
  if (!b.value) return false;
  char number[64];
  switch (b.type) {
    case SQLT_INT:
      // The size selects the integer width; sizes other than 8 and 2 are read as four bytes.
      if (b.size == 8)
        std::snprintf(number, sizeof number, "%lld", static_cast<long long>(*static_cast<const int64_t*>(b.value)));
      else if (b.size == 2)
        std::snprintf(number, sizeof number, "%d", *static_cast<const int16_t*>(b.value));
      else
        std::snprintf(number, sizeof number, "%d", *static_cast<const int32_t*>(b.value));
      *text = number;
      return true;
    case SQLT_FLT:
      // Nine significant digits bring a float back unchanged, and seventeen a double.
      if (b.size == 4)
        std::snprintf(number, sizeof number, "%.9g", *static_cast<const float*>(b.value));
      else
        std::snprintf(number, sizeof number, "%.17g", *static_cast<const double*>(b.value));
      *text = number;
      return true;
    default: {
      const char* s = static_cast<const char*>(b.value);
      // A positive size bounds the search for the terminator, so a full buffer needs none. With
      // size 0 the text must be terminated.
      size_t n = b.size > 0 ? strnlen(s, static_cast<size_t>(b.size)) : std::strlen(s);
      // Fixed-length text then loses its blank padding: "AB" in five bytes is sent as "AB", and
      // one of blanks only becomes empty and so NULL.
      text->assign(s, n);
      if (b.type == SQLT_AFC)
        while (!text->empty() && text->back() == ' ') text->pop_back();
      // An empty text is Oracle's NULL.
      return !text->empty();
    }
  }
}

// Converts one column's text to the type of its define. The indicator is written before any type
// is looked at, so a NULL is reported even when there is no buffer; numbers then become 0 and
// texts empty.
void CopyValue(OCIDefine& d, const char* text, bool null) {
  if (d.indicator) *d.indicator = null ? -1 : 0;
  if (d.type == SQLT_NTY && d.typeName == kGeometryType) {
    // Made at the first row and reused for later ones, so the address handed out stays the same
    // while its contents change.
    if (!d.geometry) d.geometry = std::make_unique<OCISdoObject>();
    OCISdoObject& g = *d.geometry;
    if (null || !OCISdoFromServerText(text, &g.value, &g.indicator)) {
      // A value that cannot be read keeps a NULL type, so it is refused
      // where it is converted rather than taken for a NULL geometry.
      g.indicator = OCISdoGeometryInd{};
      if (!null) g.indicator.atomic = 0;
    }
    if (d.object) *d.object = &g.value;
    if (d.objectIndicator) *d.objectIndicator = &g.indicator;
    return;
  }
  if (d.type == SQLT_NTY) {
    d.fetched.null = null;
    d.fetched.text = null ? "" : text;
    d.fetchedIndicator = null ? -1 : 0;
    // The caller receives the address of the define's own value, not a copy; it holds until the
    // next row or until the statement is reset.
    if (d.object) *d.object = &d.fetched;
    if (d.objectIndicator) *d.objectIndicator = &d.fetchedIndicator;
    return;
  }
  if (!d.value || d.size <= 0) return;
  switch (d.type) {
    case SQLT_INT: {
      // The widest integer that fits the size is written, so a size of 6 gets four bytes. A size
      // of 1 leaves the buffer untouched.
      const long long v = null ? 0 : std::strtoll(text, nullptr, 10);
      if (d.size >= 8)
        *static_cast<int64_t*>(d.value) = v;
      else if (d.size >= 4)
        *static_cast<int32_t*>(d.value) = static_cast<int32_t>(v);
      else if (d.size >= 2)
        *static_cast<int16_t*>(d.value) = static_cast<int16_t>(v);
      return;
    }
    case SQLT_FLT: {
      const double v = null ? 0.0 : std::strtod(text, nullptr);
      if (d.size >= 8)
        *static_cast<double*>(d.value) = v;
      else if (d.size >= 4)
        *static_cast<float*>(d.value) = static_cast<float>(v);
      return;
    }
    case SQLT_AFC: {
      char* out = static_cast<char*>(d.value);
      // "AB" in a buffer of five becomes AB and three blanks, with no terminator. Longer text is
      // cut at the size.
      size_t n = null ? 0 : std::min(std::strlen(text), static_cast<size_t>(d.size));
      std::memcpy(out, text, n);
      std::memset(out + n, ' ', static_cast<size_t>(d.size) - n);
      return;
    }
    default: {
      char* out = static_cast<char*>(d.value);
      // One byte is kept for the terminator, so a buffer of five takes at most four bytes of text.
      size_t n = null ? 0 : std::min(std::strlen(text), static_cast<size_t>(d.size - 1));
      std::memcpy(out, text, n);
      out[n] = '\0';
    }
  }
}

// Copies the row the statement stands on into every define and then steps to the next one. Without
// a result, as before a run or after a command that gives no rows, it answers OCI_NO_DATA.
sword CopyRow(OCIStmt* stmt) {
  if (!stmt->result || stmt->row >= PQntuples(stmt->result)) return OCI_NO_DATA;
  const int columns = PQnfields(stmt->result);
  for (auto& d : stmt->defines) {
    // Positions count from 1 and libpq's columns from 0. A define beyond the last column is passed
    // over, with its buffer and indicator unchanged.
    const int c = static_cast<int>(d->position) - 1;
    if (c < 0 || c >= columns) continue;
    const bool null = PQgetisnull(stmt->result, stmt->row, c);
    CopyValue(*d, null ? "" : PQgetvalue(stmt->result, stmt->row, c), null);
  }
  ++stmt->row;
  return OCI_SUCCESS;
}

bool IsQuery(const std::string& text) {
  // Opening parentheses are skipped along with blanks, so "(SELECT a FROM t)" counts as a query.
  // The answer decides whether OCIStmtExecute opens a read-only transaction.
  const size_t start = text.find_first_not_of(" \t\r\n(");
  return start != std::string::npos && strncasecmp(text.c_str() + start, "SELECT", 6) == 0;
}

// Null when no server is linked or no logon has succeeded; the callers report both in the same
// way.
PGconn* Connection(const OCISvcCtx* svc) { return svc && svc->server ? svc->server->conn : nullptr; }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

sword OCIInitialize(ub4, void*, void*, void*, void*) { return OCI_SUCCESS; }

sword OCIEnvInit(OCIEnv** env, ub4, size_t, void**) {
  if (!env) return OCI_INVALID_HANDLE;
  *env = new OCIEnv;
  return OCI_SUCCESS;
}

sword OCIHandleAlloc(const void* parent, void** handle, ub4 type, size_t, void**) {
  // The parent is only tested for null. Nothing links the new handle to it, so each handle has to
  // be freed on its own.
  if (!parent || !handle) return OCI_INVALID_HANDLE;
  switch (type) {
    case OCI_HTYPE_ERROR:
      *handle = new OCIError;
      return OCI_SUCCESS;
    case OCI_HTYPE_SVCCTX:
      *handle = new OCISvcCtx;
      return OCI_SUCCESS;
    case OCI_HTYPE_STMT:
      *handle = new OCIStmt;
      return OCI_SUCCESS;
    case OCI_HTYPE_DESCRIBE:
      *handle = new OCIDescribe;
      return OCI_SUCCESS;
    case OCI_HTYPE_SERVER:
      *handle = new OCIServer;
      return OCI_SUCCESS;
    case OCI_HTYPE_SESSION:
      *handle = new OCISession;
      return OCI_SUCCESS;
    default:
      return OCI_ERROR;
  }
}

sword OCIHandleFree(void* handle, ub4 type) {
  auto* h = static_cast<OCIHandleBase*>(handle);
  // A handle freed under another type is refused and stays alive. Otherwise the virtual destructor
  // releases what the record owns, such as a connection or a result.
  if (!h || h->type != type) return OCI_INVALID_HANDLE;
  delete h;
  return OCI_SUCCESS;
}

sword OCIDescriptorAlloc(const void* parent, void** descriptor, ub4 type, size_t, void**) {
  if (!parent || !descriptor) return OCI_INVALID_HANDLE;
  if (type == OCI_DTYPE_PARAM)
    *descriptor = new OCIParam;
  else if (type == OCI_DTYPE_LOB)
    *descriptor = new OCILob;
  else
    return OCI_ERROR;
  return OCI_SUCCESS;
}

// Only for descriptors from OCIDescriptorAlloc: the parameters given out by OCIAttrGet and
// OCIParamGet lie inside a describe handle and must not be deleted.
sword OCIDescriptorFree(void* descriptor, ub4 type) { return OCIHandleFree(descriptor, type); }

sword OCIServerAttach(OCIServer* server, OCIError* err, const char* connect, sb4 length, ub4) {
  if (!server) return OCI_INVALID_HANDLE;
  // The server is reached at logon, when the login values are known; here
  // only the database is noted (the whole connect string names it).
  server->database = connect && length > 0 ? std::string(connect, strnlen(connect, static_cast<size_t>(length))) : "";
  server->attached = true;
  SetError(err, 0, "");
  return OCI_SUCCESS;
}

sword OCIServerDetach(OCIServer* server, OCIError*, ub4) {
  if (!server) return OCI_INVALID_HANDLE;
  // A second detach finds a null connection and has nothing more to close.
  if (server->conn) PQfinish(server->conn);
  server->conn = nullptr;
  server->attached = false;
  return OCI_SUCCESS;
}

sword OCIAttrSet(void* handle, ub4 type, void* value, ub4 size, ub4 attribute, OCIError*) {
  auto* h = static_cast<OCIHandleBase*>(handle);
  if (!h || h->type != type) return OCI_INVALID_HANDLE;
  if (type == OCI_HTYPE_SVCCTX && attribute == OCI_ATTR_SERVER) {
    // The address is stored, not a copy, so logging on later through the server changes what this
    // context sees.
    static_cast<OCISvcCtx*>(h)->server = static_cast<OCIServer*>(value);
    return OCI_SUCCESS;
  }
  if (type == OCI_HTYPE_SVCCTX && attribute == OCI_ATTR_SESSION) {
    static_cast<OCISvcCtx*>(h)->session = static_cast<OCISession*>(value);
    return OCI_SUCCESS;
  }
  if (type == OCI_HTYPE_SESSION && (attribute == OCI_ATTR_USERNAME || attribute == OCI_ATTR_PASSWORD)) {
    const char* text = static_cast<const char*>(value);
    // The size bounds the text, which need not be terminated, and a null value gives an empty one.
    // The session keeps its own copy.
    std::string v = text ? std::string(text, strnlen(text, size)) : "";
    (attribute == OCI_ATTR_USERNAME ? static_cast<OCISession*>(h)->user : static_cast<OCISession*>(h)->password) = v;
    return OCI_SUCCESS;
  }
  return OCI_ERROR;
}

// The attribute decides what the value points at: a ub2 for column count, size and type, a ub1 or
// sb1 for precision, scale and nullability, and a pointer for names and parameters. The caller's
// variable must have that width.
sword OCIAttrGet(const void* handle, ub4 type, void* value, ub4* size, ub4 attribute, OCIError* err) {
  const auto* h = static_cast<const OCIHandleBase*>(handle);
  if (!h || h->type != type || !value) return OCI_INVALID_HANDLE;
  const OCIParam* p = nullptr;
  if (type == OCI_HTYPE_DESCRIBE) {
    // A describe handle answers only with its top parameter; columns are reached from there by way
    // of the column list.
    if (attribute != OCI_ATTR_PARAM) return OCI_ERROR;
    *static_cast<OCIParam**>(value) = const_cast<OCIParam*>(&static_cast<const OCIDescribe*>(h)->top);
    return OCI_SUCCESS;
  }
  if (type != OCI_DTYPE_PARAM) return OCI_ERROR;
  p = static_cast<const OCIParam*>(h);
  switch (attribute) {
    case OCI_ATTR_NUM_COLS:
      *static_cast<ub2*>(value) = p->columnCount;
      return OCI_SUCCESS;
    case OCI_ATTR_LIST_COLUMNS: {
      // The column list is a parameter of its own over the same columns.
      if (!p->list) return OCI_ERROR;
      *static_cast<OCIParam**>(value) = p->list;
      return OCI_SUCCESS;
    }
    case OCI_ATTR_DATA_SIZE:
      *static_cast<ub2*>(value) = p->dataSize;
      return OCI_SUCCESS;
    case OCI_ATTR_DATA_TYPE:
      *static_cast<ub2*>(value) = p->dataType;
      return OCI_SUCCESS;
    case OCI_ATTR_PRECISION:
      *static_cast<ub1*>(value) = p->precision;
      return OCI_SUCCESS;
    case OCI_ATTR_SCALE:
      *static_cast<sb1*>(value) = p->scale;
      return OCI_SUCCESS;
    case OCI_ATTR_IS_NULL:
      *static_cast<ub1*>(value) = p->nullable;
      return OCI_SUCCESS;
    case OCI_ATTR_NAME:
    case OCI_ATTR_TYPE_NAME: {
      // The caller gets a pointer into the parameter's own string, valid until the describe handle
      // is used again or freed. The size leaves out the terminator.
      const std::string& text = attribute == OCI_ATTR_NAME ? p->name : p->typeName;
      *static_cast<const char**>(value) = text.c_str();
      if (size) *size = static_cast<ub4>(text.size());
      return OCI_SUCCESS;
    }
    default:
      SetError(err, 1, "attribute not available");
      return OCI_ERROR;
  }
}

// The server must already be linked to the context. On success the connection goes to the server
// record, so every context that shares it is logged on.
sword OCISessionBegin(OCISvcCtx* svc, OCIError* err, OCISession* session, ub4, ub4) {
  if (!svc || !svc->server || !session) return OCI_INVALID_HANDLE;
  OCIServer* server = svc->server;
  // The server's own names are folded to lower case, as it folds names
  // written without quotes; host and port come from libpq's environment.
  const std::string user = Lower(session->user), database = Lower(server->database);
  const char* keys[] = {"user", "password", "dbname", "fallback_application_name", nullptr};
  // A null value makes libpq fall back to its own default for that keyword.
  const char* values[] = {user.empty() ? nullptr : user.c_str(), session->password.c_str(),
                          database.empty() ? nullptr : database.c_str(), "oralink", nullptr};
  // Without a password its slot repeats the application name entry, so libpq is given no password
  // keyword at all.
  if (session->password.empty()) keys[1] = "fallback_application_name", values[1] = "oralink";
  // The last argument keeps libpq from expanding the database name as a connection string.
  PGconn* conn = PQconnectdbParams(keys, values, 0);
  // libpq returns a connection object for a failed logon too. Its message is read first, as
  // finishing the object frees it.
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    SetServerError(err, conn, nullptr);
    if (conn) PQfinish(conn);
    return OCI_ERROR;
  }
  // The old connection is closed only once the new one stands, so a failed logon leaves the former
  // session usable.
  if (server->conn) PQfinish(server->conn);
  server->conn = conn;
  svc->session = session;
  return OCI_SUCCESS;
}

sword OCISessionEnd(OCISvcCtx* svc, OCIError* err, OCISession*, ub4 mode) {
  if (!svc) return OCI_INVALID_HANDLE;
  // Ending the session closes the server's connection. The session handle itself stays for its
  // owner to free.
  return svc->server ? OCIServerDetach(svc->server, err, mode) : OCI_SUCCESS;
}

sword OCITransCommit(OCISvcCtx* svc, OCIError* err, ub4) {
  // Statements are committed by the server as they run.
  if (!Connection(svc)) {
    SetError(err, 1, "not logged on");
    return OCI_ERROR;
  }
  return OCI_SUCCESS;
}

sword OCIErrorGet(void* handle, ub4 record, char*, sb4* code, char* buffer, ub4 size, ub4 type) {
  auto* err = static_cast<OCIError*>(handle);
  if (!err || type != OCI_HTYPE_ERROR || err->type != OCI_HTYPE_ERROR) return OCI_INVALID_HANDLE;
  // Only one record is kept, so a caller that loops over record numbers ends at 2. An empty
  // message means there is no error to report.
  if (record != 1 || err->message.empty()) return OCI_NO_DATA;
  if (code) *code = err->code;
  if (buffer && size > 0) std::snprintf(buffer, size, "%s", err->message.c_str());
  return OCI_SUCCESS;
}

sword OCIStmtPrepare(OCIStmt* stmt, OCIError* err, const char* text, ub4 length, ub4, ub4) {
  if (!stmt || !text) return OCI_INVALID_HANDLE;
  // The old result, defines and binds go first, so buffers have to be defined and bound after the
  // prepare, not before it.
  stmt->Reset();
  stmt->text = Translate(std::string(text, strnlen(text, length)));
  // A spatial index is the server's GiST index of the column.
  static const std::regex kSpatialIndex(
      R"(^\s*CREATE\s+INDEX\s+(\S+)\s+ON\s+([^\s(]+)\s*\(([^)]+)\)\s+INDEXTYPE\s+IS\s+MDSYS\.SPATIAL_INDEX\s+)"
      R"(PARAMETERS\s*\('[^']*'\)\s*$)",
      std::regex::icase);
  // "CREATE INDEX i ON t(g) INDEXTYPE IS MDSYS.SPATIAL_INDEX PARAMETERS ('')" becomes "CREATE
  // INDEX i ON t USING GIST (g)". Any other statement passes unchanged.
  stmt->text = std::regex_replace(stmt->text, kSpatialIndex, "CREATE INDEX $1 ON $2 USING GIST ($3)");
  SetError(err, 0, "");
  return OCI_SUCCESS;
}

sword OCIStmtExecute(OCISvcCtx* svc, OCIStmt* stmt, OCIError* err, ub4 iterations, ub4, const void*, void*, ub4) {
  PGconn* conn = Connection(svc);
  if (!conn || !stmt) {
    SetError(err, 1, "not logged on");
    return OCI_ERROR;
  }
  // Only the rows of the last run are dropped. Binds and defines stay, so a prepared statement can
  // be run again with new buffer contents.
  if (stmt->result) PQclear(stmt->result);
  stmt->result = nullptr;
  stmt->row = 0;
  int count = 0;
  // The highest position sets the number of parameters: binds at 1 and 3 make three, and the
  // second is sent as NULL.
  for (const auto& b : stmt->binds) count = std::max(count, static_cast<int>(b->position));
  // Sized once and never grown, so the pointers taken from these strings stay valid until the
  // statement has been sent.
  std::vector<std::string> texts(static_cast<size_t>(count));
  std::vector<const char*> values(static_cast<size_t>(count), nullptr);
  for (const auto& b : stmt->binds) {
    // Cannot fall below zero, because OCIBindByPos refuses position 0.
    const size_t i = b->position - 1;
    if (BindText(*b, &texts[i])) values[i] = texts[i].c_str();
  }
  // A query runs in a read-only transaction of its own: a condition
  // written into it can read, never change, what the server holds.
  const bool query = IsQuery(stmt->text);
  if (query) PQclear(PQexec(conn, "BEGIN TRANSACTION READ ONLY"));
  // No parameter types are given, so the server infers them. The final 0 asks for results as text,
  // the form CopyValue parses.
  PGresult* result = PQexecParams(conn, stmt->text.c_str(), count, nullptr, values.data(), nullptr, nullptr, 0);
  const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  // The status was taken before this call, and the result holds its own message, so an error is
  // still reported after the connection has moved on to the rollback.
  if (query) PQclear(PQexec(conn, status == PGRES_TUPLES_OK ? "COMMIT" : "ROLLBACK"));
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    SetServerError(err, conn, result);
    if (result) PQclear(result);
    return OCI_ERROR;
  }
  // A command without rows leaves no result on the statement, and a later fetch answers
  // OCI_NO_DATA.
  if (status == PGRES_COMMAND_OK) {
    PQclear(result);
    return OCI_SUCCESS;
  }
  // From here the statement owns the result, until it is run again, prepared anew or freed. With
  // iterations above 0 the first rows are fetched at once, so an empty result makes the execute
  // itself answer OCI_NO_DATA.
  stmt->result = result;
  // A query run with no iterations only executes; the rows wait for fetches.
  return iterations == 0 ? OCI_SUCCESS : OCIStmtFetch(stmt, err, iterations, OCI_FETCH_NEXT, OCI_DEFAULT);
}

sword OCIStmtFetch(OCIStmt* stmt, OCIError*, ub4 rows, ub2, ub4) {
  if (!stmt) return OCI_INVALID_HANDLE;
  sword status = OCI_NO_DATA;
  // Asking for 0 rows still fetches one. Each row goes into the same buffers, so after several the
  // last one copied remains, and running out early gives OCI_NO_DATA.
  for (ub4 i = 0; i < std::max<ub4>(rows, 1); ++i) {
    status = CopyRow(stmt);
    if (status != OCI_SUCCESS) break;
  }
  return status;
}

sword OCIDefineByPos(OCIStmt* stmt, OCIDefine** define, OCIError* err, ub4 position, void* value, sb4 size, ub2 type,
                     void* indicator, ub2*, ub2*, ub4) {
  if (!stmt || position == 0) return OCI_INVALID_HANDLE;
  // Other types are refused here, before a fetch could write a buffer in a form the caller does
  // not expect.
  if (type != SQLT_INT && type != SQLT_FLT && type != SQLT_STR && type != SQLT_LNG && type != SQLT_RID &&
      type != SQLT_AFC && type != SQLT_NTY) {
    SetError(err, 1, "unsupported external type");
    return OCI_ERROR;
  }
  auto d = std::make_unique<OCIDefine>();
  d->position = position;
  d->value = value;
  d->size = size;
  d->type = type;
  d->indicator = static_cast<sb2*>(indicator);
  // The statement keeps ownership; the caller only borrows the address, for instance to pass it to
  // OCIDefineObject.
  if (define) *define = d.get();
  stmt->defines.push_back(std::move(d));
  return OCI_SUCCESS;
}

// Completes a define made with type SQLT_NTY, and must come before the rows are fetched: without
// the two addresses the caller is not told where the value lies, and the type name selects the
// geometry conversion.
sword OCIDefineObject(OCIDefine* define, OCIError*, const OCIType* type, void** object, ub4*, void** indicator, ub4*) {
  if (!define || !type) return OCI_INVALID_HANDLE;
  define->object = object;
  define->objectIndicator = indicator;
  define->typeName = type->name;
  return OCI_SUCCESS;
}

// Records where the value lies without reading it, so the buffer must still be valid when the
// statement is executed.
sword OCIBindByPos(OCIStmt* stmt, OCIBind** bind, OCIError*, ub4 position, void* value, sb4 size, ub2 type, void*, ub2*,
                   ub2*, ub4, ub4*, ub4) {
  if (!stmt || position == 0) return OCI_INVALID_HANDLE;
  auto b = std::make_unique<OCIBind>();
  b->position = position;
  b->value = value;
  b->size = size;
  b->type = type;
  if (bind) *bind = b.get();
  stmt->binds.push_back(std::move(b));
  return OCI_SUCCESS;
}

// Completes a bind of type SQLT_NTY. The object address is followed at execution, so the object
// may be filled in after this call.
sword OCIBindObject(OCIBind* bind, OCIError*, const OCIType* type, void** object, ub4*, void**, ub4*) {
  if (!bind || !type) return OCI_INVALID_HANDLE;
  bind->object = object;
  bind->typeName = type->name;
  return OCI_SUCCESS;
}

sword OCITypeByName(OCIEnv* env, OCIError* err, const OCISvcCtx* svc, const char* schema, ub4 schemaLength,
                    const char* name, ub4 nameLength, const char*, ub4, int, int, OCIType** type) {
  if (!env || !type || !name) return OCI_INVALID_HANDLE;
  PGconn* conn = Connection(svc);
  // A null schema means mdsys. Both names are folded to lower case, as the catalog is compared
  // exactly.
  const std::string s = Lower(schema ? std::string(schema, strnlen(schema, schemaLength)) : "mdsys");
  const std::string n = Lower(std::string(name, strnlen(name, nameLength)));
  const char* values[] = {s.c_str(), n.c_str()};
  // The names travel as parameters and need no quoting. Without a connection the result is null
  // and the type counts as not found.
  PGresult* r = conn ? PQexecParams(conn,
                                    "SELECT 1 FROM pg_type t JOIN pg_namespace s ON s.oid = t.typnamespace"
                                    " WHERE s.nspname = $1 AND t.typname = $2",
                                    2, nullptr, values, nullptr, nullptr, 0)
                     : nullptr;
  const bool found = r && PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0;
  if (r) PQclear(r);
  if (!found) {
    SetError(err, 4043, "type " + s + "." + n + " does not exist");
    return OCI_ERROR;
  }
  // Types live as long as the process: the plug-in keeps their addresses.
  static std::vector<std::unique_ptr<OCIType>> types;
  // A type asked for before gives back the same address, so repeated lookups do not lengthen the
  // list.
  for (const auto& t : types)
    if (t->name == s + "." + n) return *type = t.get(), OCI_SUCCESS;
  types.push_back(std::make_unique<OCIType>(OCIType{s + "." + n}));
  *type = types.back().get();
  return OCI_SUCCESS;
}

sword OCIDescribeAny(OCISvcCtx* svc, OCIError* err, void* object, ub4 length, ub1, ub1, ub1 parameterType,
                     OCIDescribe* describe) {
  PGconn* conn = Connection(svc);
  if (!conn || !describe || !object) return OCI_INVALID_HANDLE;
  const char* text = static_cast<const char*>(object);
  std::string name(text, strnlen(text, length)), owner;
  const size_t dot = name.find('.');
  // Split at the first dot: "gis.roads" gives owner gis and name roads. Without a dot the owner
  // stays empty and the query uses the current schema.
  if (dot != std::string::npos) owner = name.substr(0, dot), name = name.substr(dot + 1);
  // Anything but a view is looked up as a table.
  const char* kinds = parameterType == OCI_PTYPE_VIEW ? "VIEW" : "TABLE";
  const char* values[] = {name.c_str(), owner.c_str(), kinds};
  PGresult* r = PQexecParams(conn,
                             "SELECT column_name, data_type_code, type_name, data_size, data_precision, data_scale,"
                             " nullable FROM mdsys.oci_columns WHERE table_name = upper($1)"
                             " AND owner = CASE WHEN $2 = '' THEN upper(current_schema()) ELSE upper($2) END"
                             " AND object_type = $3 ORDER BY column_id",
                             3, nullptr, values, nullptr, nullptr, 0);
  if (!r || PQresultStatus(r) != PGRES_TUPLES_OK) {
    SetServerError(err, conn, r);
    if (r) PQclear(r);
    return OCI_ERROR;
  }
  // Parameters of single columns handed out earlier die here. A failed query returns before this
  // point and leaves the former description in place.
  describe->columns.clear();
  for (int i = 0; i < PQntuples(r); ++i) {
    OCIParam p;
    p.name = PQgetvalue(r, i, 0);
    // libpq gives an empty string for a NULL column, so a missing type code, size, precision or
    // scale becomes 0.
    p.dataType = static_cast<ub2>(std::atoi(PQgetvalue(r, i, 1)));
    p.typeName = PQgetvalue(r, i, 2);
    p.dataSize = static_cast<ub2>(std::atoi(PQgetvalue(r, i, 3)));
    p.precision = static_cast<ub1>(std::atoi(PQgetvalue(r, i, 4)));
    p.scale = static_cast<sb1>(std::atoi(PQgetvalue(r, i, 5)));
    p.nullable = static_cast<ub1>(std::strcmp(PQgetvalue(r, i, 6), "Y") == 0);
    describe->columns.push_back(p);
  }
  // Noted before the result is cleared, as the rows cannot be counted afterwards.
  const bool none = PQntuples(r) == 0;
  PQclear(r);
  describe->top.columns = describe->list.columns = &describe->columns;
  describe->top.columnCount = describe->list.columnCount = static_cast<ub2>(describe->columns.size());
  // Set by the first query that succeeds; until then asking for the column list is an error. The
  // list parameter has no list of its own.
  describe->top.list = &describe->list;
  // An object without columns is taken as missing, though the description is already filled in
  // with a count of 0.
  if (none) {
    SetError(err, 4043, std::string("object ") + (owner.empty() ? "" : owner + ".") + name + " does not exist");
    return OCI_ERROR;
  }
  return OCI_SUCCESS;
}

sword OCIParamGet(const void* handle, ub4 type, OCIError* err, void** parameter, ub4 position) {
  const auto* h = static_cast<const OCIHandleBase*>(handle);
  if (!h || h->type != type || !parameter) return OCI_INVALID_HANDLE;
  const auto* p = static_cast<const OCIParam*>(h);
  // The type is tested first, so the columns are read only from a real parameter. Positions run
  // from 1 to the number of columns, and a single column has none below it.
  if (type != OCI_DTYPE_PARAM || !p->columns || position == 0 || position > p->columns->size()) {
    SetError(err, 1, "no column at that position");
    return OCI_ERROR;
  }
  *parameter = &(*p->columns)[position - 1];
  return OCI_SUCCESS;
}

sword OCIDefineInfo(const OCIStmt* stmt, ub4 position, sb4* size, ub2* type) {
  // Both outputs get their defaults before any check, so a caller that ignores the status still
  // reads -1 and 0. The first define at the position is the one reported.
  if (size) *size = -1;
  if (type) *type = 0;
  if (!stmt) return OCI_INVALID_HANDLE;
  for (const auto& d : stmt->defines)
    if (d->position == position) {
      if (size) *size = d->size;
      if (type) *type = d->type;
      return OCI_SUCCESS;
    }
  return OCI_NO_DATA;
}

namespace {

// The items of the server's text of an array or a row: "{a,"b c"}" and
// "(a,"b")" give a and b c, a and b; quotes and backslashes undone.
std::vector<std::string> Items(const std::string& text, char open, char close) {
  std::vector<std::string> items;
  // Whatever precedes the opening sign is skipped, such as the bounds the server may print before
  // an array. Without that sign there are no items.
  size_t i = text.find(open);
  if (i == std::string::npos) return items;
  ++i;
  std::string item;
  // The second flag notes that an item was begun, so a quoted empty text still counts as an item.
  bool quoted = false, any = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // A backslash takes the next character as it stands, so an escaped quote does not end the
      // quoted part.
      if (c == '\\' && i + 1 < text.size())
        item += text[++i];
      else if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
        item += text[++i];
      else if (c == '"')
        quoted = false;
      else
        item += c;
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == ',' || c == close) {
      // "{}" gives no items, while "(,b)" gives an empty one and b, since a comma always ends an
      // item.
      if (any || !item.empty() || c == ',') items.push_back(item);
      item.clear();
      any = false;
      // Signs inside quotes never get here, so the rows of {"(X,0,10,0.5)","(Y,0,20,0.5)"} come
      // out as two whole items.
      if (c == close) break;
    } else {
      item += c;
      any = true;
    }
  }
  return items;
}

}  // namespace

sword OCICollSize(OCIEnv*, OCIError* err, const OCIObjectValue* collection, sb4* size) {
  if (!collection || !size) return OCI_INVALID_HANDLE;
  // A NULL collection is an error, whereas an empty one has size 0.
  if (collection->null) {
    SetError(err, 1, "the collection is NULL");
    return OCI_ERROR;
  }
  *size = static_cast<sb4>(Items(collection->text, '{', '}').size());
  return OCI_SUCCESS;
}

sword OCICollGetElem(OCIEnv*, OCIError* err, const OCIObjectValue* collection, sb4 index, OCIDimElement* element) {
  if (!collection || !element) return OCI_INVALID_HANDLE;
  // The text is split again at each call, so reading every element of a long collection repeats
  // that work for each index.
  const std::vector<std::string> items = Items(collection->text, '{', '}');
  // The index counts from 0, unlike the positions of columns, defines and binds.
  if (collection->null || index < 0 || static_cast<size_t>(index) >= items.size()) {
    SetError(err, 1, "no element at that index");
    return OCI_ERROR;
  }
  // A second split takes the row apart: (X,0,10,0.5) gives the name X, the bounds 0 and 10 and the
  // tolerance 0.5.
  const std::vector<std::string> parts = Items(items[static_cast<size_t>(index)], '(', ')');
  if (parts.size() != 4) {
    SetError(err, 1, "the element is not a dimension");
    return OCI_ERROR;
  }
  element->name = parts[0];
  element->lower = std::strtod(parts[1].c_str(), nullptr);
  element->upper = std::strtod(parts[2].c_str(), nullptr);
  element->tolerance = std::strtod(parts[3].c_str(), nullptr);
  return OCI_SUCCESS;
}
