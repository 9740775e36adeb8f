// The small call-interface layer the Oracle plug-in speaks: handles,
// logon, statements with positional defines and binds, describes and
// errors, served by libpq against a PostgreSQL server that carries the
// Oracle-style catalogue of share/ora/oracompat.sql.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using sword = int32_t;
using ub1 = uint8_t;
using sb1 = int8_t;
using ub2 = uint16_t;
using sb2 = int16_t;
using ub4 = uint32_t;
using sb4 = int32_t;

constexpr sword OCI_SUCCESS = 0;
constexpr sword OCI_SUCCESS_WITH_INFO = 1;
constexpr sword OCI_NO_DATA = 100;
constexpr sword OCI_ERROR = -1;
constexpr sword OCI_INVALID_HANDLE = -2;

constexpr ub4 OCI_DEFAULT = 0;
constexpr ub4 OCI_OBJECT = 2;
constexpr ub4 OCI_NTV_SYNTAX = 1;
constexpr ub4 OCI_FETCH_NEXT = 2;
constexpr ub4 OCI_CRED_RDBMS = 1;
constexpr ub4 OCI_OTYPE_NAME = 1;
constexpr ub1 OCI_PTYPE_TABLE = 1;
constexpr ub1 OCI_PTYPE_VIEW = 2;
constexpr int OCI_DURATION_SESSION = 10;
constexpr int OCI_TYPEGET_ALL = 1;

// Handle and descriptor types.
constexpr ub4 OCI_HTYPE_ENV = 1;
constexpr ub4 OCI_HTYPE_ERROR = 2;
constexpr ub4 OCI_HTYPE_SVCCTX = 3;
constexpr ub4 OCI_HTYPE_STMT = 4;
constexpr ub4 OCI_HTYPE_BIND = 5;
constexpr ub4 OCI_HTYPE_DEFINE = 6;
constexpr ub4 OCI_HTYPE_DESCRIBE = 7;
constexpr ub4 OCI_HTYPE_SERVER = 8;
constexpr ub4 OCI_HTYPE_SESSION = 9;
constexpr ub4 OCI_DTYPE_LOB = 50;
constexpr ub4 OCI_DTYPE_PARAM = 51;

// Attributes.
constexpr ub4 OCI_ATTR_DATA_SIZE = 1;
constexpr ub4 OCI_ATTR_DATA_TYPE = 2;
constexpr ub4 OCI_ATTR_NAME = 4;
constexpr ub4 OCI_ATTR_PRECISION = 5;
constexpr ub4 OCI_ATTR_SCALE = 6;
constexpr ub4 OCI_ATTR_IS_NULL = 7;
constexpr ub4 OCI_ATTR_TYPE_NAME = 8;
constexpr ub4 OCI_ATTR_SERVER = 6;
constexpr ub4 OCI_ATTR_SESSION = 7;
constexpr ub4 OCI_ATTR_USERNAME = 22;
constexpr ub4 OCI_ATTR_PASSWORD = 23;
constexpr ub4 OCI_ATTR_NUM_COLS = 102;
constexpr ub4 OCI_ATTR_LIST_COLUMNS = 103;
constexpr ub4 OCI_ATTR_PARAM = 124;

// External types.
constexpr ub2 SQLT_INT = 3;
constexpr ub2 SQLT_FLT = 4;
constexpr ub2 SQLT_STR = 5;
constexpr ub2 SQLT_LNG = 8;
constexpr ub2 SQLT_RID = 11;
constexpr ub2 SQLT_AFC = 96;
constexpr ub2 SQLT_NTY = 108;

struct OCIEnv;
struct OCIError;
struct OCISvcCtx;
struct OCIServer;
struct OCISession;
struct OCIStmt;
struct OCIDescribe;
struct OCIDefine;
struct OCIBind;
struct OCIParam;
struct OCIType;

// A fetched or bound object (a named-type value): the server's text of
// it; empty with `null` set for a NULL value.
struct OCIObjectValue {
  std::string text;
  bool null = true;
};

sword OCIInitialize(ub4 mode, void* context, void* malocfp, void* ralocfp, void* mfreefp);
sword OCIEnvInit(OCIEnv** env, ub4 mode, size_t extraSize, void** userMemory);
sword OCIHandleAlloc(const void* parent, void** handle, ub4 type, size_t extraSize, void** userMemory);
sword OCIHandleFree(void* handle, ub4 type);
sword OCIDescriptorAlloc(const void* parent, void** descriptor, ub4 type, size_t extraSize, void** userMemory);
sword OCIDescriptorFree(void* descriptor, ub4 type);

sword OCIServerAttach(OCIServer* server, OCIError* err, const char* connect, sb4 length, ub4 mode);
sword OCIServerDetach(OCIServer* server, OCIError* err, ub4 mode);
sword OCIAttrSet(void* handle, ub4 type, void* value, ub4 size, ub4 attribute, OCIError* err);
sword OCIAttrGet(const void* handle, ub4 type, void* value, ub4* size, ub4 attribute, OCIError* err);
sword OCISessionBegin(OCISvcCtx* svc, OCIError* err, OCISession* session, ub4 credentials, ub4 mode);
sword OCISessionEnd(OCISvcCtx* svc, OCIError* err, OCISession* session, ub4 mode);
sword OCITransCommit(OCISvcCtx* svc, OCIError* err, ub4 flags);
sword OCIErrorGet(void* handle, ub4 record, char* sqlState, sb4* code, char* buffer, ub4 size, ub4 type);

sword OCIStmtPrepare(OCIStmt* stmt, OCIError* err, const char* text, ub4 length, ub4 language, ub4 mode);
sword OCIStmtExecute(OCISvcCtx* svc, OCIStmt* stmt, OCIError* err, ub4 iterations, ub4 rowOffset, const void* snapIn,
                     void* snapOut, ub4 mode);
sword OCIStmtFetch(OCIStmt* stmt, OCIError* err, ub4 rows, ub2 orientation, ub4 mode);
sword OCIDefineByPos(OCIStmt* stmt, OCIDefine** define, OCIError* err, ub4 position, void* value, sb4 size, ub2 type,
                     void* indicator, ub2* length, ub2* code, ub4 mode);
sword OCIDefineObject(OCIDefine* define, OCIError* err, const OCIType* type, void** object, ub4* objectSize,
                      void** indicator, ub4* indicatorSize);
sword OCIBindByPos(OCIStmt* stmt, OCIBind** bind, OCIError* err, ub4 position, void* value, sb4 size, ub2 type,
                   void* indicator, ub2* length, ub2* code, ub4 maxElements, ub4* elements, ub4 mode);
sword OCIBindObject(OCIBind* bind, OCIError* err, const OCIType* type, void** object, ub4* objectSize, void** indicator,
                    ub4* indicatorSize);
sword OCITypeByName(OCIEnv* env, OCIError* err, const OCISvcCtx* svc, const char* schema, ub4 schemaLength,
                    const char* name, ub4 nameLength, const char* version, ub4 versionLength, int duration, int option,
                    OCIType** type);

sword OCIDescribeAny(OCISvcCtx* svc, OCIError* err, void* object, ub4 length, ub1 objectType, ub1 infoLevel,
                     ub1 parameterType, OCIDescribe* describe);
sword OCIParamGet(const void* handle, ub4 type, OCIError* err, void** parameter, ub4 position);

// What the layer knows of a define, for the plug-in's checks: the
// position's buffer size and external type, -1 and 0 when the statement
// has no define at that position.
sword OCIDefineInfo(const OCIStmt* stmt, ub4 position, sb4* size, ub2* type);

// Collections: the elements of a fetched dimension array (name, lower and
// upper bound, tolerance).
struct OCIDimElement {
  std::string name;
  double lower = 0, upper = 0, tolerance = 0;
};
sword OCICollSize(OCIEnv* env, OCIError* err, const OCIObjectValue* collection, sb4* size);
sword OCICollGetElem(OCIEnv* env, OCIError* err, const OCIObjectValue* collection, sb4 index, OCIDimElement* element);

// Numbers and number collections of named-type values.
struct OCINumber {
  double value = 0;
};
struct OCIColl {
  std::vector<OCINumber> items;
};
using OCIArray = OCIColl;

// A spatial geometry value in its attribute layout, and the layout of its
// null indicators (-1 NULL, 0 present).
struct OCISdoPoint {
  OCINumber x, y, z;
};
struct OCISdoGeometry {
  OCINumber gtype, srid;
  OCISdoPoint point;
  OCIArray* elemInfo = nullptr;
  OCIArray* ordinates = nullptr;
};
struct OCISdoPointInd {
  sb2 atomic = -1, x = -1, y = -1, z = -1;
};
struct OCISdoGeometryInd {
  sb2 atomic = -1, gtype = -1, srid = -1;
  OCISdoPointInd point;
  sb2 elemInfo = -1, ordinates = -1;
};

constexpr ub4 OCI_NUMBER_SIGNED = 2;
constexpr ub4 OCI_TYPECODE_OBJECT = 108;

sword OCINumberToInt(OCIError* err, const OCINumber* number, ub4 size, ub4 signFlag, void* out);
sword OCINumberToReal(OCIError* err, const OCINumber* number, ub4 size, void* out);
sword OCINumberFromInt(OCIError* err, const void* in, ub4 size, ub4 signFlag, OCINumber* number);
sword OCINumberFromReal(OCIError* err, const void* in, ub4 size, OCINumber* number);
sword OCICollSize(OCIEnv* env, OCIError* err, const OCIColl* collection, sb4* size);
// Element `index` (from 0) of a number collection: *exists 0 past its end.
sword OCICollGetElem(OCIEnv* env, OCIError* err, const OCIColl* collection, sb4 index, int* exists, void** element,
                     void** elementIndicator);
sword OCICollAppend(OCIEnv* env, OCIError* err, const void* element, const void* elementIndicator, OCIColl* collection);
// A new geometry value (type "mdsys.sdo_geometry") with empty arrays and
// every indicator NULL; OCIObjectGetInd gives its indicators.
sword OCIObjectNew(OCIEnv* env, OCIError* err, const OCISvcCtx* svc, ub4 typeCode, const OCIType* type, void* table,
                   int duration, int value, void** instance);
sword OCIObjectGetInd(OCIEnv* env, OCIError* err, void* instance, void** indicator);
sword OCIObjectFree(OCIEnv* env, OCIError* err, void* instance, ub2 flags);

// The server's geometry text (hexadecimal extended well-known binary) as
// a geometry value; false when it cannot be read. An empty geometry is
// the NULL object.
bool OCISdoFromServerText(const std::string& text, OCISdoGeometry* geometry, OCISdoGeometryInd* indicator);
// A geometry value as the server's extended well-known text; false for a
// NULL object or one the server's types cannot hold.
bool OCISdoToServerText(const OCISdoGeometry* geometry, const OCISdoGeometryInd* indicator, std::string* text);

// A geometry value with the arrays and indicators it owns.
struct OCISdoObject {
  OCISdoGeometry value;
  OCISdoGeometryInd indicator;
  OCIColl elemInfo, ordinates;
  OCISdoObject() {
    value.elemInfo = &elemInfo;
    value.ordinates = &ordinates;
  }
  OCISdoObject(const OCISdoObject&) = delete;
  OCISdoObject& operator=(const OCISdoObject&) = delete;
};
