// The Oracle plug-in's data-set names, sessions and error report, its
// statement runner with positional defines and binds, the catalogue of a
// database and the existence and column probes of its tables.
#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/imptrapcall.h"
#include "base/low/promote.h"
#include "gdbfrmtsdyn/ora/orarecords.h"

// The head of the list is taken as the current file throughout. Code that works on a given file
// must bring it to the front first, as ORALayerList does with Promote.
ORAFile_t* gORAFiles = nullptr;
// The status of the latest call-interface step, shared by all sessions and overwritten by the next
// step.
sword gORAStatus = OCI_SUCCESS;

namespace {

// One node for each open session; _ORAGetSession adds them at the front.
struct ORASessionNode {
  ORASessionNode* next = nullptr;
  ORASession_t* session = nullptr;
};

ORASessionNode* gSessions = nullptr;
sb4 gErrorCode = 0;
// Holds the last message fetched by _ORAReportError, shared by all sessions.
char gErrorText[2048];

// The copy belongs to the caller and is released with free; null stays null.
char* Copy(const char* text) { return text ? strdup(text) : nullptr; }

char* Upper(char* text) {
  for (char* p = text; p && *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return text;
}

void Replace(char** field, const char* value, bool upper) {
  // The old text is freed before the new one is copied, so value must not point into the field
  // being replaced.
  std::free(*field);
  *field = Copy(value);
  if (upper) Upper(*field);
}

// Null and empty count as the same, so a session with no database matches a request with an empty
// one.
bool SameNoCase(const char* a, const char* b) { return strcasecmp(a ? a : "", b ? b : "") == 0; }

// The name's fields from its tokens; false with the offending token's
// error already raised.
void ParseTokens(const char* name, ORANameInfo_t* info) {
  const char* rest = name;
  if (strncasecmp(rest, "ORA:", 4) == 0) rest += 4;
  std::vector<std::string> tokens;
  std::string token;
  // Colons, blanks and commas all separate, and runs of them give no empty tokens. The end of the
  // text is handled as a separator too, so that the last token is stored before the loop stops. No
  // value can therefore contain one of these characters.
  for (const char* p = rest;; ++p) {
    if (*p == '\0' || *p == ':' || *p == ' ' || *p == ',') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
      if (*p == '\0') break;
    } else {
      token += *p;
    }
  }
  for (const std::string& t : tokens) {
    // A token is keyed only when its second character is '='. "ORA:U=me,roads" gives user ME by
    // its key and table ROADS by the case for key 0.
    const bool keyed = t.size() >= 2 && t[1] == '=';
    const char key = keyed ? static_cast<char>(std::toupper(static_cast<unsigned char>(t[0]))) : 0;
    const char* value = t.c_str() + (keyed ? 2 : 0);
    switch (key) {
      case 'U':
        // An empty user, password or database is passed over, so that the environment can still
        // supply it below.
        if (*value) Replace(&info->user, value, true);
        break;
      case 'P':
        if (*value) Replace(&info->password, value, true);
        break;
      case 'D':
        if (*value) Replace(&info->database, value, true);
        break;
      case 'T':
        Replace(&info->table, value, true);
        break;
      case 'W':
        // The condition and the column names keep their case, unlike the table name.
        Replace(&info->where, value, false);
        break;
      case 'S':
        Replace(&info->spatialColumn, value, false);
        break;
      case 'G':
        Replace(&info->georasterColumn, value, false);
        break;
      case 'C':
        Replace(&info->columns, value, false);
        break;
      case 0:
        Replace(&info->table, value, true);
        break;
      default:
        IMPError(101, IMP_ERROR, "%s", "There is a wrong symbol used in the login call");
        // Leaves before the fallbacks are applied.
        return;
    }
  }
  struct {
    char** field;
    const char* variable;
  } fallbacks[] = {{&info->user, "ORAUSER"}, {&info->password, "ORAPASSWD"}, {&info->database, "ORADATABASE"}};
  // Fills only what the name left out. A variable that is not set gives an empty string, so after
  // a good parse these three fields are not null.
  for (auto& f : fallbacks) {
    if (*f.field) continue;
    const char* value = IMPGetEnv(f.variable);
    Replace(f.field, value ? value : "", true);
  }
}

// Frees what a session holds of the call interface, without reporting.
void FreeHandles(ORASession_t* s) {
  if (s->param) OCIDescriptorFree(s->param, OCI_DTYPE_PARAM);
  if (s->columnList) OCIDescriptorFree(s->columnList, OCI_DTYPE_PARAM);
  if (s->column) OCIDescriptorFree(s->column, OCI_DTYPE_PARAM);
  if (s->lob) OCIDescriptorFree(s->lob, OCI_DTYPE_LOB);
  // Ending the session and detaching from the server both need the service, server and error
  // handles, so these steps come before any handle is freed.
  if (s->svc && s->session) OCISessionEnd(s->svc, s->err, s->session, OCI_DEFAULT);
  if (s->server) OCIServerDetach(s->server, s->err, OCI_DEFAULT);
  if (s->server) OCIHandleFree(s->server, OCI_HTYPE_SERVER);
  if (s->svc) OCIHandleFree(s->svc, OCI_HTYPE_SVCCTX);
  if (s->err) OCIHandleFree(s->err, OCI_HTYPE_ERROR);
  if (s->session) OCIHandleFree(s->session, OCI_HTYPE_SESSION);
  if (s->stmt) OCIHandleFree(s->stmt, OCI_HTYPE_STMT);
  if (s->describe) OCIHandleFree(s->describe, OCI_HTYPE_DESCRIBE);
  // The environment goes last because the other handles were allocated from it.
  if (s->env) OCIHandleFree(s->env, OCI_HTYPE_ENV);
  // Clearing every pointer makes a second call do nothing. That matters because ORALogoff and
  // FreeSession both come through here for the same session.
  s->param = s->columnList = s->column = nullptr;
  s->lob = nullptr;
  s->server = nullptr;
  s->svc = nullptr;
  s->err = nullptr;
  s->session = nullptr;
  s->stmt = nullptr;
  s->describe = nullptr;
  s->env = nullptr;
}

void FreeSession(ORASession_t* s) {
  if (!s) return;
  FreeHandles(s);
  std::free(s->user);
  std::free(s->database);
  // Overwrites the password before its memory is given back; the length must be taken while the
  // text is still there.
  if (s->password) std::memset(s->password, 0, std::strlen(s->password));
  std::free(s->password);
  delete s;
}

void ReleaseTables(ORASession_t* s) {
  // Takes the first table each time, so it relies on _ORAReleaseTable removing that table from the
  // list. A non-zero result ends the loop with the remaining tables still listed.
  while (s->tables)
    if (_ORAReleaseTable(s, s->tables->table)) break;
}

void LogoffAtExit() {
  // Each call closes one session, matching the one exit call that _ORARegisterLogoff makes for
  // each session. After _ORALogoffAll the list is empty and the remaining calls return here.
  if (!gSessions) return;
  ORASessionNode* node = gSessions;
  // While there are others, the one behind the head goes first and the head goes last: a list A,
  // B, C is closed in the order B, C, A.
  if (node->next) {
    node = gSessions->next;
    gSessions->next = node->next;
  } else {
    gSessions = nullptr;
  }
  ORALogoff(node->session);
  FreeSession(node->session);
  delete node;
}

ORAFile_t* CurrentFile() { return gORAFiles; }

// The object output of a geometry at a position.
sword DefineGeometry(ORASession_t* s, int position) {
  ORAFile_t* file = CurrentFile();
  OCIDefine* define = nullptr;
  // An object column is defined in two steps: first the position with no buffer, then the place
  // for the object through OCIDefineObject, which needs the define handle made here.
  gORAStatus = OCIDefineByPos(s->stmt, &define, s->err, static_cast<ub4>(position), nullptr, 0, SQLT_NTY, nullptr,
                              nullptr, nullptr, OCI_DEFAULT);
  if (gORAStatus == OCI_ERROR || !file) return OCI_ERROR;
  OCIType* type = nullptr;
  gORAStatus = OCITypeByName(s->env, s->err, s->svc, "MDSYS", 5, "SDO_GEOMETRY", 12, nullptr, 0, OCI_DURATION_SESSION,
                             OCI_TYPEGET_ALL, &type);
  if (gORAStatus == OCI_ERROR || !type) return OCI_ERROR;
  // Kept because _ORABindByPos needs the same type to bind a geometry, and fails while it is null.
  s->geometryType = type;
  ub4 objectSize = 120, indicatorSize = 18;
  // The row's geometry and its indicator arrive through pointers held by the current file, so that
  // file must still exist when rows are fetched.
  gORAStatus = OCIDefineObject(define, s->err, type, &file->geometryObject, &objectSize, &file->geometryIndicator,
                               &indicatorSize);
  return gORAStatus;
}

// The position moves on only for columns that are really defined. The statement's select list must
// leave out the same columns as this loop, or the later values land in the wrong buffers.
sword DefineColumns(ORASession_t* s, ORATable_t* table, GDBLayer_t* layer, int position) {
  ORAFile_t* file = CurrentFile();
  for (int i = 0; table && i < table->columnCount; ++i) {
    ORAColumn_t* c = table->columns[i];
    char* text = static_cast<char*>(c->value);
    // Puts a short remark into the column's own buffer in place of a value, cut to its width plus
    // the closing zero, and does nothing for a column without a buffer.
    auto note = [&](const char* what) {
      if (text && c->width >= 0) std::snprintf(text, static_cast<size_t>(c->width) + 1, "%s", what);
    };
    if (c->type == 108) {
      if (SameNoCase(c->typeName, "SDO_GEORASTER")) {
        note("GeoRaster");
      } else if (SameNoCase(c->typeName, "SDO_GEOMETRY")) {
        // Only the geometry column chosen for the file is fetched. Any other one is passed over
        // without using up a position.
        if (!file || !SameNoCase(c->name, file->geometryColumn)) continue;
        note("Spatial");
      } else {
        note("Not supported object");
        continue;
      }
      if (DefineGeometry(s, position) == OCI_ERROR) return OCI_ERROR;
      ++position;
      continue;
    }
    const int external = _ORAExternalType(c);
    if (external == -1) {
      note("Unsupported data type");
      continue;
    }
    // Without a layer the field type is 0, which makes _ORAValueSize give 4 bytes for any number.
    const int size = _ORAValueSize(c, layer ? GDBGetFieldType(layer, i) : 0);
    // Each column has its own indicator, so nulls can be told apart column by column after a
    // fetch.
    if (_ORADefineByPos(s, position, c->value, size, external, &c->indicator) == OCI_ERROR) return OCI_ERROR;
    ++position;
  }
  return OCI_SUCCESS;
}

sword BindColumns(ORASession_t* s, ORATable_t* table, GDBLayer_t* layer, bool update) {
  int position = 1;
  for (int i = 0; table && i < table->columnCount; ++i) {
    ORAColumn_t* c = table->columns[i];
    // In an update a skipped column takes no position, so the statement's SET list must leave it
    // out as well.
    if (update && c->skip) continue;
    // The columns bound are those the statement's column list names.
    if (c->type == 108) {
      ORAFile_t* file = CurrentFile();
      if (!SameNoCase(c->typeName, "SDO_GEOMETRY") || !file || !SameNoCase(c->name, file->geometryColumn)) continue;
      // The buffer is null because the geometry is attached as an object. This needs
      // s->geometryType to be set already, which DefineGeometry does.
      if (_ORABindByPos(1, s, position, nullptr, 0, SQLT_NTY) == OCI_ERROR) return OCI_ERROR;
    } else if (_ORAExternalType(c) == -1) {
      continue;
    } else if (_ORABindByPos(0, s, position, c->value, _ORAValueSize(c, layer ? GDBGetFieldType(layer, i) : 0),
                             _ORAExternalType(c)) == OCI_ERROR) {
      return OCI_ERROR;
    }
    ++position;
  }
  return OCI_SUCCESS;
}

// The object output of a collection type at a position.
sword DefineCollection(ORASession_t* s, const char* typeName, int position, void* buffer, int size, void** indicator,
                       int indicatorSize) {
  OCIDefine* define = nullptr;
  gORAStatus = OCIDefineByPos(s->stmt, &define, s->err, static_cast<ub4>(position), nullptr, 0, SQLT_NTY, nullptr,
                              nullptr, nullptr, OCI_DEFAULT);
  if (gORAStatus == OCI_ERROR) return OCI_ERROR;
  OCIType* type = nullptr;
  gORAStatus = OCITypeByName(s->env, s->err, s->svc, "MDSYS", 5, typeName, static_cast<ub4>(std::strlen(typeName)),
                             nullptr, 0, OCI_DURATION_SESSION, OCI_TYPEGET_ALL, &type);
  if (gORAStatus == OCI_ERROR || !type) return OCI_ERROR;
  ub4 objectSize = static_cast<ub4>(size), indSize = static_cast<ub4>(indicatorSize);
  // The buffer is the address of the caller's object pointer, not room for the object itself.
  // Unlike DefineGeometry this leaves s->geometryType alone.
  gORAStatus = OCIDefineObject(define, s->err, type, static_cast<void**>(buffer), &objectSize, indicator, &indSize);
  return gORAStatus;
}

}  // namespace

void _ORAFreeName(ORANameInfo_t* info) {
  if (!info) return;
  // The password is overwritten before the loop below frees it with the other fields.
  if (info->password) std::memset(info->password, 0, std::strlen(info->password));
  for (char* p : {info->user, info->password, info->database, info->where, info->table, info->spatialColumn,
                  info->georasterColumn, info->columns})
    std::free(p);
  delete info;
}

// On success returns 1 and the caller must release the result with _ORAFreeName. On a null name or
// a bad token it returns 0 and leaves the result null.
int _ORAParseName(const char* name, ORANameInfo_t** out) {
  *out = nullptr;
  if (!name) return 0;
  auto* info = new ORANameInfo_t;
  // info is made outside the trap, so it can still be freed when an error cuts the parsing short.
  if (!IMPTrapCallBody([&] { ParseTokens(name, info); })) {
    _ORAFreeName(info);
    return 0;
  }
  *out = info;
  return 1;
}

// Gives copies that the caller frees. "ORA: GIS.ROADS S=GEOM" gives owner GIS and table ROADS, and
// "ROADS" gives a table with no owner, which the callers replace by the session's user.
void _ORASplitTableName(const char* text, char** table, char** owner) {
  *table = nullptr;
  *owner = nullptr;
  if (!text) return;
  std::string s = text;
  size_t start = s.find_first_not_of(' ');
  if (start == std::string::npos) return;
  size_t end = s.find(' ', start);
  std::string first = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (strcasecmp(first.c_str(), "ORA:") == 0) {
    start = end == std::string::npos ? std::string::npos : s.find_first_not_of(' ', end);
    if (start == std::string::npos) return;
    end = s.find(' ', start);
    first = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
  } else {
    // Without the prefix as a separate word the whole text is the name, blanks included.
    first = s;
  }
  std::vector<std::string> parts;
  size_t from = 0;
  // Cuts at every dot. A name with more than two parts matches neither case below and leaves both
  // results null.
  for (size_t dot; (dot = first.find('.', from)) != std::string::npos; from = dot + 1)
    parts.push_back(first.substr(from, dot - from));
  parts.push_back(first.substr(from));
  if (parts.size() == 1) {
    *table = Copy(parts[0].c_str());
  } else if (parts.size() == 2) {
    *owner = Copy(parts[0].c_str());
    *table = Copy(parts[1].c_str());
  }
}

void _ORAReportError(ORASession_t* session, const char* text) {
  if (session && session->err) {
    gErrorText[0] = '\0';
    // The fallback text is used when the error handle itself gives nothing, so the report below
    // has some text in either case.
    if (OCIErrorGet(session->err, 1, nullptr, &gErrorCode, gErrorText, sizeof gErrorText, OCI_HTYPE_ERROR) !=
        OCI_SUCCESS)
      std::snprintf(gErrorText, sizeof gErrorText, "%s", "No Oracle Message");
  } else {
    std::snprintf(gErrorText, sizeof gErrorText, "%s", "No Oracle Message");
  }
  // The report reads like "Failure in ORACheckTable... : " followed by the server's message.
  std::string shown = std::string(text ? text : "") + "... : " + gErrorText;
  IMPError(101, IMP_ERROR, "%s", shown.c_str());
}

// Makes a logged-on session but leaves its user, password and database empty; _ORAGetSession fills
// those in and puts it in the list. info must not be null.
ORASession_t* ORALogon(const ORANameInfo_t* info) {
  auto* s = new ORASession_t;
  const char* failure = nullptr;
  bool serverMessage = false;
  // Keeps the text of the first failing step only. Any status other than OCI_ERROR, a warning
  // included, lets the chain go on.
  auto step = [&](sword status, const char* text) {
    gORAStatus = status;
    if (!failure && status == OCI_ERROR) failure = text;
    return !failure;
  };
  const char* database = info->database ? info->database : "";
  const char* user = info->user ? info->user : "";
  const char* password = info->password ? info->password : "";
  void* h = nullptr;
  // The chain stops at the first failure. Every allocation uses the same h, so the comma
  // expression stores the previous handle in the session before the next call overwrites it. A
  // half-built session therefore holds just the handles it really got, and FreeSession can release
  // them.
  if (step(OCIInitialize(OCI_OBJECT, nullptr, nullptr, nullptr, nullptr), "Failure to initialize OCI in ORALogon") &&
      step(OCIEnvInit(&s->env, OCI_DEFAULT, 0, nullptr), "Failure to initialize the OCI environment in ORALogon") &&
      step(OCIHandleAlloc(s->env, &h, OCI_HTYPE_SVCCTX, 0, nullptr),
           "Failure to initialize the server context handle in ORALogon") &&
      (s->svc = static_cast<OCISvcCtx*>(h), step(OCIHandleAlloc(s->env, &h, OCI_HTYPE_ERROR, 0, nullptr),
                                                 "Failure to initialize the error handle in ORALogon")) &&
      (s->err = static_cast<OCIError*>(h), step(OCIHandleAlloc(s->env, &h, OCI_HTYPE_SERVER, 0, nullptr),
                                                "Failure to initialize the server handle in ORALogon")) &&
      (s->server = static_cast<OCIServer*>(h), step(OCIHandleAlloc(s->env, &h, OCI_HTYPE_SESSION, 0, nullptr),
                                                    "Failure to initialize the session handle in ORALogon")) &&
      (s->session = static_cast<OCISession*>(h), step(OCIHandleAlloc(s->env, &h, OCI_HTYPE_STMT, 0, nullptr),
                                                      "Failure to initialize the statement handle in ORALogon")) &&
      (s->stmt = static_cast<OCIStmt*>(h), step(OCIHandleAlloc(s->env, &h, OCI_HTYPE_DESCRIBE, 0, nullptr),
                                                "Failure to initialize the descriptor handle in ORALogon")) &&
      (s->describe = static_cast<OCIDescribe*>(h), step(OCIDescriptorAlloc(s->env, &h, OCI_DTYPE_PARAM, 0, nullptr),
                                                        "Failure to initialize the paramhp handle in ORALogon")) &&
      (s->param = static_cast<OCIParam*>(h), step(OCIDescriptorAlloc(s->env, &h, OCI_DTYPE_PARAM, 0, nullptr),
                                                  "Failure to initialize the colListhp handle in ORALogon")) &&
      (s->columnList = static_cast<OCIParam*>(h), step(OCIDescriptorAlloc(s->env, &h, OCI_DTYPE_PARAM, 0, nullptr),
                                                       "Failure to initialize the colhp handle in ORALogon")) &&
      (s->column = static_cast<OCIParam*>(h), step(OCIDescriptorAlloc(s->env, &s->lob, OCI_DTYPE_LOB, 0, nullptr),
                                                   "Failure to initialize the pBlobData1 handle in ORALogon")) &&
      step(OCIServerAttach(s->server, s->err, database, *database ? static_cast<sb4>(std::strlen(database) + 1) : 0,
                           OCI_DEFAULT),
           "Failure to attach to the server in ORALogon") &&
      step(OCIAttrSet(s->svc, OCI_HTYPE_SVCCTX, s->server, 0, OCI_ATTR_SERVER, s->err),
           "Failure to set the server attribute in the service context in ORALogon") &&
      step(OCIAttrSet(s->session, OCI_HTYPE_SESSION, const_cast<char*>(user), static_cast<ub4>(std::strlen(user)),
                      OCI_ATTR_USERNAME, s->err),
           "Failure to log in ORALogon") &&
      step(OCIAttrSet(s->session, OCI_HTYPE_SESSION, const_cast<char*>(password),
                      static_cast<ub4>(std::strlen(password)), OCI_ATTR_PASSWORD, s->err),
           "Failure to log in ORALogon")) {
    // From here on the error handle may hold the server's reason for a refusal; for an earlier
    // failure the default text is reported.
    serverMessage = true;
    // The server, user name and password must be set before the session begins, and the session is
    // attached to the service context only once it has begun.
    if (step(OCISessionBegin(s->svc, s->err, s->session, OCI_CRED_RDBMS, OCI_DEFAULT),
             "Can not logon: wrong Usernane/Password"))
      step(OCIAttrSet(s->svc, OCI_HTYPE_SVCCTX, s->session, 0, OCI_ATTR_SESSION, s->err),
           "Failure to set the session attribute in the service context in ORALogon");
  }
  if (!failure) return s;
  // The server's own words on a refused logon are kept before the handles
  // go, then everything is freed before the error unwinds.
  char message[2048] = "No Oracle Message";
  sb4 code = 0;
  if (serverMessage && s->err) OCIErrorGet(s->err, 1, nullptr, &code, message, sizeof message, OCI_HTYPE_ERROR);
  // The message now lives in a local buffer, so the session and its error handle can go before the
  // report is built.
  FreeSession(s);
  std::string shown = std::string(failure) + "... : " + message;
  IMPError(101, IMP_ERROR, "%s", shown.c_str());
  return nullptr;
}

// Closes the connection but keeps the structure, which FreeSession deletes. Tables are released
// first, while the handles are still valid.
void ORALogoff(ORASession_t* s) {
  if (!s) return;
  ReleaseTables(s);
  FreeHandles(s);
}

// Returns 1 on success and 0 on failure. A failure is only logged and raises no error, so the
// caller has to test the result.
int _ORACommit(ORASession_t* session) {
  gORAStatus = OCITransCommit(session->svc, session->err, OCI_DEFAULT);
  if (gORAStatus == OCI_ERROR) {
    Debug("Failure to commit transaction\n");
    return 0;
  }
  return 1;
}

void _ORARegisterLogoff(ORASession_t* session) {
  // Registers once for each session, and not before it has opened a table.
  if (!session || !session->tableOpened || session->logoffRegistered) return;
  IMPAtExit(LogoffAtExit);
  session->logoffRegistered = 1;
}

// Sessions are added at the front, so this is the newest one.
ORASession_t* _ORAFirstSession() { return gSessions ? gSessions->session : nullptr; }

void _ORALogoffAll() {
  while (ORASessionNode* node = gSessions) {
    // The head moves on before the session is closed, so the list never leads to a node that is
    // being deleted.
    gSessions = node->next;
    ORALogoff(node->session);
    FreeSession(node->session);
    delete node;
  }
}

ORASession_t* _ORAGetSession(const ORANameInfo_t* info) {
  for (ORASessionNode* n = gSessions; n; n = n->next) {
    ORASession_t* s = n->session;
    // User and database match in any case, the password only exactly. A match reuses the open
    // connection instead of logging on again.
    if (SameNoCase(s->user, info->user) && SameNoCase(s->database, info->database) &&
        std::strcmp(s->password ? s->password : "", info->password ? info->password : "") == 0)
      return s;
  }
  ORASession_t* s = ORALogon(info);
  if (!s) return nullptr;
  // Nulls are stored as empty strings, and ORACheckTable later uses s->user as the owner when a
  // name gives none.
  s->user = Copy(info->user ? info->user : "");
  s->password = Copy(info->password ? info->password : "");
  s->database = Copy(info->database ? info->database : "");
  auto* node = new ORASessionNode{gSessions, s};
  // Linked before the package check, so the list owns the session whatever the check answers.
  gSessions = node;
  // Becomes 1 when the type is there, 0 when it is not and -1 when the query failed.
  s->spatialInstalled = _ORACheckOraPackage(s, "SDO_GEOMETRY");
  if (s->spatialInstalled == -1) return nullptr;
  return s;
}

ORAFile_t* _ORANewFile() {
  auto* f = new ORAFile_t;
  // A new file starts with plain metre coordinates and a pixel size of 1 by 1 until something
  // better is known.
  std::snprintf(f->projection.geosys, sizeof f->projection.geosys, "%s", "METER");
  f->projection.pixel_x = 1;
  f->projection.pixel_y = 1;
  return f;
}

// Frees what the file owns but does not take it out of gORAFiles, and it leaves the session open.
void _ORAFreeFile(ORAFile_t* f) {
  if (!f) return;
  std::free(f->rowid);
  std::free(f->rowids);
  // Null environment and error handles will do, because OCIObjectFree finds the object by its
  // address alone.
  if (f->geometryObject) OCIObjectFree(nullptr, nullptr, f->geometryObject, 0);
  for (int i = 0; i < f->layerCount; ++i) GDBLayerFree(f->layers[i]);
  std::free(f->layers);
  std::free(f->selectText);
  std::free(f->insertText);
  std::free(f->updateText);
  std::free(f->geometryColumn);
  std::free(f->georasterColumn);
  std::free(f->where);
  delete f;
}

// Chooses the form in which a column is exchanged with the server; -1 makes DefineColumns and
// BindColumns pass the column over. Dates (12) travel as text, like variable strings.
int _ORAExternalType(const ORAColumn_t* c) {
  switch (c->type) {
    case 1:
    case 12:
      return SQLT_STR;
    case 2:
      // A number without decimals travels as an integer, one with a scale as floating point.
      return c->scale != 0 ? SQLT_FLT : SQLT_INT;
    case 8:
      return SQLT_LNG;
    case 11:
      return SQLT_RID;
    case 96:
      return SQLT_AFC;
    case 108:
      return SQLT_NTY;
    default:
      return -1;
  }
}

// The size in bytes of the buffer for one value, which must agree with the type given by
// _ORAExternalType. Text of width 30 takes 31 bytes, for the closing zero.
int _ORAValueSize(const ORAColumn_t* c, int fieldType) {
  switch (c->type) {
    case 1:
    case 96:
    case 106:
      return c->width + 1;
    case 2:
      // Eight bytes are used only when the column has decimals and the layer's field type is 2;
      // everything else gets four.
      return c->scale > 0 && fieldType == 2 ? 8 : 4;
    case 8:
    case 11:
    case 23:
    case 24:
      return 4;
    case 12:
      return 20;
    default:
      Debug("Unknow type %d\n", c->type);
      return -1;
  }
}

// The name returned belongs to the table of the current file and must not be freed; null means no
// such column or no open table.
const char* _ORAFindColumnOfType(const char* typeName) {
  ORAFile_t* f = CurrentFile();
  for (int i = 0; f && f->table && i < f->table->columnCount; ++i)
    if (SameNoCase(f->table->columns[i]->typeName, typeName)) return f->table->columns[i]->name;
  return nullptr;
}

// Tells whether each column that may not be null has a value. A zero number counts as empty just
// like empty text, so a 0 in such a column gives 0 here.
int _ORARowIsComplete(const ORATable_t* table) {
  for (int i = 0; i < table->columnCount; ++i) {
    const ORAColumn_t* c = table->columns[i];
    bool empty = false;
    if (c->type == 1 || c->type == 12 || c->type == 108)
      empty = !c->value || !*static_cast<const char*>(c->value);
    else if (c->type == 2)
      empty = !c->value || (c->scale == 0 ? *static_cast<const int32_t*>(c->value) == 0
                                          : *static_cast<const double*>(c->value) == 0.0);
    if (empty && !c->nullable) return 0;
  }
  return 1;
}

sword _ORADefineByPos(ORASession_t* s, int position, void* buffer, int size, int externalType, void* indicator) {
  OCIDefine* define = nullptr;
  gORAStatus = OCIDefineByPos(s->stmt, &define, s->err, static_cast<ub4>(position), buffer, size,
                              static_cast<ub2>(externalType), indicator, nullptr, nullptr, OCI_DEFAULT);
  // Keeps the handle of the latest define only.
  s->define = define;
  return gORAStatus;
}

// A non-zero object adds a second step that ties the position to the current file's geometry and
// indicator; a plain value needs only the first.
sword _ORABindByPos(int object, ORASession_t* s, int position, void* buffer, int size, int externalType) {
  OCIBind* bind = nullptr;
  gORAStatus = OCIBindByPos(s->stmt, &bind, s->err, static_cast<ub4>(position), buffer, size,
                            static_cast<ub2>(externalType), nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
  s->bind = bind;
  if (gORAStatus == OCI_ERROR || !object) return gORAStatus;
  ORAFile_t* file = CurrentFile();
  // Without a current file or a known geometry type there is nothing to attach, so this counts as
  // an error.
  if (!file || !s->geometryType) return gORAStatus = OCI_ERROR;
  gORAStatus =
      OCIBindObject(bind, s->err, s->geometryType, &file->geometryObject, nullptr, &file->geometryIndicator, nullptr);
  return gORAStatus;
}

// Prepares the statement, binds the strings, sets up outputs or inputs according to kind, then
// executes. Any failure on the way returns before the execution. The values and buffers must stay
// in place until the statement has run, and output buffers until the last fetch.
sword _ORAExecSQLBound(ORASession_t* s, int kind, const char* sql, const char* const* values, int valueCount,
                       int position, void* buffer, int size, int externalType, int iterations, ORATable_t* table,
                       GDBLayer_t* layer, void** indicator, int indicatorSize) {
  gORAStatus = OCIStmtPrepare(s->stmt, s->err, sql, static_cast<ub4>(std::strlen(sql)), OCI_NTV_SYNTAX, OCI_DEFAULT);
  if (gORAStatus == OCI_ERROR) return OCI_ERROR;
  // The strings take positions 1 to valueCount, in the order of the :1, :2 marks. Their lengths
  // include the closing zero because they are bound as C strings.
  for (int i = 0; i < valueCount; ++i)
    if (_ORABindByPos(0, s, i + 1, const_cast<char*>(values[i]), static_cast<int>(std::strlen(values[i]) + 1),
                      SQLT_STR) == OCI_ERROR)
      return OCI_ERROR;
  // Static because the define keeps this address and later fetches write to it after the function
  // has returned.
  static sb2 ownIndicator;
  sword status = OCI_SUCCESS;
  switch (kind) {
    case ORA_KIND_ONE_OUTPUT:
      status = _ORADefineByPos(s, position, buffer, size, externalType, &ownIndicator);
      break;
    case ORA_KIND_ONE_OUTPUT_NO_INDICATOR:
      status = _ORADefineByPos(s, position, buffer, size, externalType, nullptr);
      break;
    case ORA_KIND_DIM_ARRAY:
    case ORA_KIND_NUMBER_ARRAY:
      status = DefineCollection(s, kind == ORA_KIND_DIM_ARRAY ? "SDO_DIM_ARRAY" : "SDO_NUMBER_ARRAY", position, buffer,
                                size, indicator, indicatorSize);
      break;
    case ORA_KIND_ONE_INPUT:
      status = _ORABindByPos(0, s, position, buffer, size, externalType);
      break;
    case ORA_KIND_STRINGS:
      // For this kind position is the number of columns and buffer is an array of that many char
      // pointers, each to size bytes.
      for (int i = 0; i < position && status != OCI_ERROR; ++i)
        status = _ORADefineByPos(s, i + 1, static_cast<char**>(buffer)[i], size, externalType, nullptr);
      break;
    case ORA_KIND_SELECT:
      status = DefineColumns(s, table, layer, 1);
      break;
    case ORA_KIND_SELECT_ROWID: {
      ORAFile_t* file = CurrentFile();
      if (!file) return gORAStatus = OCI_ERROR;
      // A rowid is 18 characters long, plus the closing zero. The buffer is made once and stays
      // with the file until _ORAFreeFile.
      if (!file->rowid) file->rowid = static_cast<char*>(std::calloc(19, 1));
      status = _ORADefineByPos(s, 1, file->rowid, 19, SQLT_STR, nullptr);
      // The rowid holds position 1, so the table's columns start at 2; a plain select starts them
      // at 1.
      if (status != OCI_ERROR) status = DefineColumns(s, table, layer, 2);
      break;
    }
    case ORA_KIND_UPDATE:
    case ORA_KIND_INSERT: {
      status = BindColumns(s, table, layer, kind == ORA_KIND_UPDATE);
      // A row written with "RETURNING rowid" gives its new rowid here: the
      // server moves a row it updates.
      ORAFile_t* file = CurrentFile();
      // Only a file that already has a rowid buffer receives the new value; otherwise no output is
      // set up.
      if (status != OCI_ERROR && file && file->rowid)
        status = _ORADefineByPos(s, 1, file->rowid, 19, SQLT_STR, nullptr);
      break;
    }
    default:
      break;
  }
  if (status == OCI_ERROR) return gORAStatus = OCI_ERROR;
  // For a query, one iteration also fetches the first row. A caller thus finds a row in its
  // buffers on return, or gets OCI_NO_DATA when there is none.
  gORAStatus = OCIStmtExecute(s->svc, s->stmt, s->err, static_cast<ub4>(iterations), 0, nullptr, nullptr, OCI_DEFAULT);
  return gORAStatus;
}

// The same run for a statement without string values to bind.
sword _ORAExecSQL(ORASession_t* s, int kind, const char* sql, int position, void* buffer, int size, int externalType,
                  int iterations, ORATable_t* table, GDBLayer_t* layer, void** indicator, int indicatorSize) {
  return _ORAExecSQLBound(s, kind, sql, nullptr, 0, position, buffer, size, externalType, iterations, table, layer,
                          indicator, indicatorSize);
}

// Writes the next rows into the buffers defined for the last statement, so a caller must copy a
// row before asking for the next. Running another statement on the session replaces the one being
// fetched.
sword _ORAFetch(ORASession_t* s, int rows) {
  gORAStatus = OCIStmtFetch(s->stmt, s->err, static_cast<ub4>(rows), OCI_FETCH_NEXT, OCI_DEFAULT);
  return gORAStatus;
}

// Returns 1 when the object exists under MDSYS, 0 when it does not, and -1 when an error was
// raised and trapped.
int _ORACheckOraPackage(ORASession_t* s, const char* object) {
  return IMPTrapCallValue(-1, [&] {
    char found[14] = "";
    const char* values[] = {object};
    sword st = _ORAExecSQLBound(s, ORA_KIND_ONE_OUTPUT,
                                "SELECT object_name FROM all_objects WHERE owner = 'MDSYS' AND object_name = :1",
                                values, 1, 1, found, sizeof found, SQLT_STR, 1, nullptr, nullptr, nullptr, 0);
    if (st == OCI_ERROR) _ORAReportError(s, "Failure in _ORACheckOraPackage");
    return st == OCI_NO_DATA ? 0 : 1;
  });
}

// Returns 1 for a table or view that exists, 0 for none and -1 when a query failed. Names are
// compared exactly as given, so they must have the case the dictionary stores.
int ORACheckTable(ORASession_t* s, const char* reference) {
  char *table = nullptr, *owner = nullptr;
  _ORASplitTableName(reference, &table, &owner);
  // Keeps this value if an error leaves the trapped block before the last line sets it.
  int result = -1;
  IMPTrapCallBody([&] {
    const char* values[] = {table ? table : "", owner ? owner : s->user};
    char name[64] = "";
    sword st = _ORAExecSQLBound(s, ORA_KIND_ONE_OUTPUT,
                                "SELECT table_name FROM all_tables WHERE table_name = :1 AND owner = :2", values, 2, 1,
                                name, sizeof name, SQLT_STR, 1, nullptr, nullptr, nullptr, 0);
    if (st == OCI_ERROR) _ORAReportError(s, "Failure in ORACheckTable");
    // Views are tried only when no table has the name, with the same two values bound again.
    if (st == OCI_NO_DATA) {
      st = _ORAExecSQLBound(s, ORA_KIND_ONE_OUTPUT,
                            "SELECT view_name FROM all_views WHERE view_name = :1 AND owner = :2", values, 2, 1, name,
                            sizeof name, SQLT_STR, 1, nullptr, nullptr, nullptr, 0);
      if (st == OCI_ERROR) _ORAReportError(s, "Failure in ORACheckTable");
    }
    result = st == OCI_NO_DATA ? 0 : 1;
  });
  // Outside the trapped block, so that the names are freed after an error as well.
  std::free(table);
  std::free(owner);
  return result;
}

// Adds one entry for each spatial column of a view, "S=GEOM" for a geometry and "G=" for a raster,
// the same form that ParseTokens reads back. Returns 0 if any step failed.
int _ORAFetchViewsInfo(ORASession_t* s, const char* owner, const char* view, StringList* entries) {
  return IMPTrapCallValue(0, [&] {
    const std::string name = std::string(owner) + "." + view;
    gORAStatus = OCIDescribeAny(s->svc, s->err, const_cast<char*>(name.c_str()), static_cast<ub4>(name.size()),
                                OCI_OTYPE_NAME, OCI_DEFAULT, OCI_PTYPE_VIEW, s->describe);
    // Here even a success with a warning is reported as a failure.
    if (gORAStatus == OCI_ERROR || gORAStatus == OCI_SUCCESS_WITH_INFO)
      _ORAReportError(s, "Failure in _ORAFetchViewsInfo");
    OCIParam *param = nullptr, *list = nullptr;
    ub2 count = 0;
    auto check = [&](sword st) {
      gORAStatus = st;
      if (st == OCI_ERROR) _ORAReportError(s, "Failure in _ORAFetchViewsInfo");
    };
    // Goes from the describe handle to the view's parameter, and from there to the column count
    // and the column list. Each step needs the result of the one before, so check raises at the
    // first error.
    check(OCIAttrGet(s->describe, OCI_HTYPE_DESCRIBE, &param, nullptr, OCI_ATTR_PARAM, s->err));
    check(OCIAttrGet(param, OCI_DTYPE_PARAM, &count, nullptr, OCI_ATTR_NUM_COLS, s->err));
    check(OCIAttrGet(param, OCI_DTYPE_PARAM, &list, nullptr, OCI_ATTR_LIST_COLUMNS, s->err));
    // Every spatial column is listed, however many the view has.
    for (ub4 i = 1; i <= count; ++i) {
      void* column = nullptr;
      check(OCIParamGet(list, OCI_DTYPE_PARAM, s->err, &column, i));
      ub2 type = 0;
      check(OCIAttrGet(column, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, s->err));
      // Only object columns (108) have a type name worth asking for.
      if (type != 108) continue;
      const char *typeName = nullptr, *columnName = nullptr;
      check(OCIAttrGet(column, OCI_DTYPE_PARAM, &typeName, nullptr, OCI_ATTR_TYPE_NAME, s->err));
      const bool geometry = SameNoCase(typeName, "SDO_GEOMETRY");
      if (!geometry && !SameNoCase(typeName, "SDO_GEORASTER")) continue;
      check(OCIAttrGet(column, OCI_DTYPE_PARAM, &columnName, nullptr, OCI_ATTR_NAME, s->err));
      const std::string entry = std::string(geometry ? "S" : "G") + "=" + columnName;
      *entries = AddStringToList(*entries, entry.c_str());
    }
    return 1;
  });
}

// The two flags choose the query: spatial tables, tables without spatial columns, or views when
// tables is 0, where spatial plays no part.
StringList _ORAFetchNames(ORASession_t* s, StringList list, int tables, int spatial) {
  // The order of the selected columns matters: table, owner, column and type arrive in rows[0] to
  // rows[3].
  static const char* const kSpatialTables =
      "SELECT DISTINCT a.table_name, a.owner, a.column_name, a.data_type FROM all_tab_columns a, (SELECT DISTINCT "
      "table_name, owner FROM all_tables WHERE owner NOT IN ('SYS', 'SYSTEM', 'MDSYS', 'CTXSYS', 'ORDSYS', 'OUTLN', "
      "'OLAPSYS', 'DMSYS', 'WMSYS', 'XDB', 'WKSYS', 'EXFSYS', 'WK_TEST')  AND secondary = 'N') b WHERE a.table_name "
      "= b.table_name AND (data_type = 'SDO_GEOMETRY' OR  data_type = 'SDO_GEORASTER')";
  // Subtracts the tables with spatial columns, so they do not show up a second time beside the
  // entries of the first query.
  static const char* const kOtherTables =
      "SELECT DISTINCT table_name, owner FROM all_tables WHERE owner NOT IN ('SYS', 'SYSTEM', 'MDSYS', 'CTXSYS', "
      "'ORDSYS', 'OUTLN','OLAPSYS', 'DMSYS', 'WMSYS', 'XDB', 'WKSYS', 'EXFSYS', 'WK_TEST')  AND secondary = 'N' "
      "MINUS (SELECT DISTINCT table_name, owner FROM all_tab_columns WHERE data_type = 'SDO_GEOMETRY' OR data_type "
      "= 'SDO_GEORASTER')";
  static const char* const kViews =
      "SELECT DISTINCT view_name, owner FROM all_views WHERE owner NOT IN ('SYS', 'SYSTEM', 'MDSYS', 'CTXSYS' "
      ",'ORDSYS', 'OUTLN', 'OLAPSYS', 'DMSYS', 'WMSYS', 'XDB', 'WKSYS', 'EXFSYS', 'WK_TEST')";
  const char* sql = tables ? (spatial ? kSpatialTables : kOtherTables) : kViews;
  // Must equal the number of columns in the chosen query, as each of them gets a buffer.
  const int columns = tables && spatial ? 4 : 2;
  char rows[4][200] = {};
  char* buffers[4] = {rows[0], rows[1], rows[2], rows[3]};
  // Declared outside the trapped block so that it can be released below after an error as well.
  StringList views = nullptr;
  const int ok = IMPTrapCallBody([&] {
    sword st = _ORAExecSQL(s, ORA_KIND_STRINGS, sql, columns, buffers, 200, SQLT_STR, 1, nullptr, nullptr, nullptr, 0);
    if (st == OCI_ERROR) _ORAReportError(s, "Failure in _ORAFetchNames");
    if (st == OCI_NO_DATA) {
      Debug("There is no data in _ORAFetchNames\n");
      // No rows is a normal result: the list goes back unchanged.
      return;
    }
    // The rows come first: a view's description runs beside the query.
    std::vector<std::vector<std::string>> fetched;
    // The execution has already fetched the first row, so each round stores the current one before
    // asking for the next.
    while (st != OCI_NO_DATA) {
      fetched.push_back({rows[0], rows[1], rows[2], rows[3]});
      st = _ORAFetch(s, 1);
      if (st == OCI_ERROR) _ORAReportError(s, "Failure in _ORAFetchNames");
    }
    char entry[1024];
    for (const auto& row : fetched) {
      const std::string joined = row[1] + "." + row[0];
      if (tables && spatial) {
        // The count of entries so far serves as the number. After the empty entry that
        // _ORACatalogue puts first, a table gives "1 [VEC]   GIS.ROADS S=GEOM".
        std::snprintf(entry, sizeof entry, "%d [VEC]   %s %c=%s", CountStringList(list), joined.c_str(),
                      strcasecmp(row[3].c_str(), "SDO_GEOMETRY") == 0 ? 'S' : 'G', row[2].c_str());
        list = AddStringToList(list, entry);
      } else if (tables) {
        std::snprintf(entry, sizeof entry, "%d [VEC]   %s", CountStringList(list), joined.c_str());
        list = AddStringToList(list, entry);
      } else {
        DestroyStringList(views);
        // Cleared after the release so that an error before the next assignment cannot lead to a
        // second one.
        views = nullptr;
        if (!_ORAFetchViewsInfo(s, row[1].c_str(), row[0].c_str(), &views))
          _ORAReportError(s, "Failure in _ORAFetchNames");
        const int n = CountStringList(views);
        // A view without spatial columns still gets one entry, just without a column; a view with
        // several gets one for each.
        if (n == 0) {
          std::snprintf(entry, sizeof entry, "%d [VEC]   %s", CountStringList(list), joined.c_str());
          list = AddStringToList(list, entry);
        }
        for (int i = 0; i < n; ++i) {
          std::snprintf(entry, sizeof entry, "%d [VEC]   %s %s", CountStringList(list), joined.c_str(), views[i]);
          list = AddStringToList(list, entry);
        }
      }
    }
  });
  DestroyStringList(views);
  return ok ? list : nullptr;
}

StringList _ORACatalogue(ORASession_t* s) {
  // The empty first entry makes the numbering of the real ones start at 1.
  StringList list = AddStringToList(nullptr, "");
  // Spatial tables, then the other tables, then views. Each pass continues the numbering of the
  // one before.
  const int passes[3][2] = {{1, 1}, {1, 0}, {0, 1}};
  for (const auto& p : passes) {
    StringList next = _ORAFetchNames(s, list, p[0], p[1]);
    if (!next) {
      DestroyStringList(list);
      return nullptr;
    }
    list = next;
  }
  return list;
}

StringList ORALayerList(FILE* fp, int vector) {
  // Promote brings the file to the head of the list, which is why gORAFiles is the right file on
  // the next line.
  if (!fp || !Promote(fp, &gORAFiles) || !vector) return nullptr;
  ORAFile_t* f = gORAFiles;
  // With a table open only that layer is listed; otherwise the whole database is searched.
  if (f->table) {
    StringList list = AddStringToList(nullptr, "");
    std::string line =
        std::string("1 [VEC] ") + (f->layerCount > 0 && f->layers[0]->pszName ? f->layers[0]->pszName : "");
    return AddStringToList(list, line.c_str());
  }
  return _ORACatalogue(f->session);
}

// Returns 1 when the logon works and the table or view exists. A name without a table asks only
// whether the logon works.
int ORATableExistsBody(const char* name) {
  ORANameInfo_t* info = nullptr;
  if (!_ORAParseName(name, &info)) return 0;
  ORASession_t* s = nullptr;
  // A refused logon answers "no" here rather than reaching an outer trap.
  IMPTrapCallHere([&] { s = _ORAGetSession(info); });
  int result = 0;
  if (s) {
    // Marks the session for ORAListFieldsNames, which is given no session and looks for this mark.
    s->probe = 1;
    // ORACheckTable may also answer -1 for a failed query, which counts as "no" here.
    result = !info->table ? 1 : ORACheckTable(s, info->table) == 1;
  }
  _ORAFreeName(info);
  return result;
}

StringList ORAListFieldsNames(const char* name) {
  ORASession_t* s = nullptr;
  // Takes the newest session with the mark, so a probe by ORATableExistsBody has to come first;
  // without one the result is null.
  for (ORASessionNode* n = gSessions; n && !s; n = n->next)
    if (n->session->probe) s = n->session;
  if (!s || !name) return nullptr;
  char *table = nullptr, *owner = nullptr;
  _ORASplitTableName(name, &table, &owner);
  StringList list = nullptr;
  bool ok = IMPTrapCallBody([&] {
    const char* values[] = {table ? table : "", owner ? owner : s->user};
    char column[265] = "";
    list = DuplicateStringList(nullptr);  // an empty list, not none
    sword st = _ORAExecSQLBound(s, ORA_KIND_ONE_OUTPUT,
                                "SELECT column_name FROM all_tab_columns WHERE table_name = :1 AND owner = :2"
                                " ORDER BY column_id",
                                values, 2, 1, column, sizeof column, SQLT_STR, 1, nullptr, nullptr, nullptr, 0);
    if (st == OCI_ERROR) _ORAReportError(s, "Failure in ORAListFieldsNames");
    // Each round adds the name already in the buffer and fetches the next; any status other than
    // plain success ends the list.
    while (st == OCI_SUCCESS) {
      list = AddStringToList(list, column);
      st = _ORAFetch(s, 1);
    }
  });
  std::free(table);
  std::free(owner);
  // After an error the partly filled list is dropped, so null means failure, while an unknown
  // table gives an empty list.
  if (!ok) {
    DestroyStringList(list);
    return nullptr;
  }
  return list;
}

// Takes the low corner in e[0] and e[1] and the high corner in e[3] and e[4]. With {0, 1, 2, 10,
// 11, 12}, X runs from 0 to 10 and Y from 1 to 11, and the third axis is not written.
std::string _ORADimArrayText(const double e[6]) {
  char tail[200], whole[260];
  // The tail begins in the middle of the X element; the second call puts that element's opening in
  // front of it.
  std::snprintf(tail, sizeof tail, "%f, %f, 0.00000005), MDSYS.SDO_DIM_ELEMENT('Y', %f, %f, 0.00000005))", e[0], e[3],
                e[1], e[4]);
  std::snprintf(whole, sizeof whole, "MDSYS.SDO_DIM_ARRAY(MDSYS.SDO_DIM_ELEMENT('X',%s", tail);
  return whole;
}

// Returns 1 for a longitude or X name, 2 for a latitude or Y name, 3 for Z, 0 for anything else
// and -1 for null. The whole name must match, so "LAT_1" gives 0.
int _ORAGetLatOrLonString(char* name) {
  if (!name) {
    Debug("Pointer psStringIn in equal to NULL in _ORAGetLatOrLonString\n");
    return -1;
  }
  // Changes the caller's text in place, so it must be writable and stays in upper case afterwards.
  Upper(name);
  for (const char* x : {"X", "LON", "LONG", "LONGITUDE"})
    if (!std::strcmp(name, x)) return 1;
  for (const char* y : {"Y", "LAT", "LATITUDE"})
    if (!std::strcmp(name, y)) return 2;
  return std::strcmp(name, "Z") == 0 ? 3 : 0;
}
