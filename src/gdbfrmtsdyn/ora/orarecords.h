// The Oracle plug-in's records (names, sessions, tables, columns, open
// data sets) and its connection, statement, catalogue and name routines.
// Sessions are used from the GUI thread only: nothing here is locked.
#pragma once

#include <cstdio>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/stringlist.h"
#include "base/proj/projinfo.h"
#include "gdbfrmtsdyn/ora/oci.h"

// A parsed data-set name; every text is null when absent.
struct ORANameInfo_t {
  char* user = nullptr;
  char* password = nullptr;
  char* database = nullptr;
  char* where = nullptr;
  char* table = nullptr;
  char* spatialColumn = nullptr;
  char* georasterColumn = nullptr;
  char* columns = nullptr;
};

struct ORAColumn_t {
  char* name = nullptr;
  int type = -1;
  char* typeName = nullptr;
  int width = 0;
  int scale = 0;
  int nullable = 1;
  int skip = 0;
  void* value = nullptr;
  sb2 indicator = 0;
};

struct ORATable_t {
  char* dataSetName = nullptr;
  char* tableName = nullptr;
  int columnCount = 0;
  ORAColumn_t** columns = nullptr;
  int references = 0;
};

struct ORATableNode {
  ORATableNode* next = nullptr;
  ORATable_t* table = nullptr;
};

struct ORASession_t {
  char* user = nullptr;
  char* database = nullptr;
  char* password = nullptr;
  struct ORATableNode* tables = nullptr;  // descriptions loaded through it, newest first
  int openedTables = 0;
  int tableOpened = 0;
  int logoffRegistered = 0;
  int probe = 0;
  int spatialInstalled = 0;
  OCIEnv* env = nullptr;
  OCIServer* server = nullptr;
  OCISvcCtx* svc = nullptr;
  OCISession* session = nullptr;
  OCIError* err = nullptr;
  OCIStmt* stmt = nullptr;
  OCIBind* bind = nullptr;
  OCIDefine* define = nullptr;
  OCIParam* param = nullptr;
  OCIParam* columnList = nullptr;
  OCIParam* column = nullptr;
  OCIDescribe* describe = nullptr;
  void* lob = nullptr;
  OCIType* geometryType = nullptr;
};

struct ORAFile_t {
  ORAFile_t* next = nullptr;
  FILE* handle = nullptr;
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  ORASession_t* session = nullptr;
  ORATable_t* table = nullptr;
  char* where = nullptr;
  int readMode = 1;
  int newTable = 0;
  GDBShape* shape = nullptr;
  int pendingShapes = 0;
  int rowsCounted = 0;
  int totalRows = 0;
  int cursorOpen = 0;
  int rowidCapacity = 0;
  char* rowid = nullptr;
  char* rowids = nullptr;
  int georaster = 0;
  char* georasterColumn = nullptr;
  ProjInfo_t projection{};
  int srid = 0;
  int geometry = 0;
  int spatialAvailable = 0;
  char* geometryColumn = nullptr;
  double extents[6] = {0, 0, 0, 0, 0, 0};
  int metadataUpdate = 0;
  void* geometryObject = nullptr;
  void* geometryIndicator = nullptr;
  int pointGeometry = 0;
  char* selectText = nullptr;
  char* insertText = nullptr;
  char* updateText = nullptr;
  int sridComputed = 0;
  int selectHasRowid = 0;  // the open SELECT fetches the rowid of each row
  int passRow = 0;         // rows the current sequential pass has read
};

// Statement kinds of _ORAExecSQL.
enum {
  ORA_KIND_RUN = 0,
  ORA_KIND_ONE_OUTPUT = 1,
  ORA_KIND_SELECT = 2,
  ORA_KIND_ONE_OUTPUT_NO_INDICATOR = 3,
  ORA_KIND_UPDATE = 4,
  ORA_KIND_INSERT = 5,
  ORA_KIND_DIM_ARRAY = 9,
  ORA_KIND_ONE_INPUT = 11,
  ORA_KIND_STRINGS = 13,
  ORA_KIND_SELECT_ROWID = 14,
  ORA_KIND_NUMBER_ARRAY = 18,
};

// The open-file list and the last call status.
extern ORAFile_t* gORAFiles;
extern sword gORAStatus;

int _ORAParseName(const char* name, ORANameInfo_t** info);
void _ORAFreeName(ORANameInfo_t* info);
void _ORASplitTableName(const char* text, char** table, char** owner);
ORASession_t* _ORAGetSession(const ORANameInfo_t* info);
ORASession_t* ORALogon(const ORANameInfo_t* info);
void ORALogoff(ORASession_t* session);
void _ORAReportError(ORASession_t* session, const char* text);
int _ORACommit(ORASession_t* session);
void _ORARegisterLogoff(ORASession_t* session);
// The session list's first session, null when there is none.
ORASession_t* _ORAFirstSession();
// Logs every session off (process exit; tests).
void _ORALogoffAll();

ORAFile_t* _ORANewFile();
void _ORAFreeFile(ORAFile_t* file);

sword _ORAExecSQL(ORASession_t* session, int kind, const char* sql, int position, void* buffer, int size,
                  int externalType, int iterations, ORATable_t* table, GDBLayer_t* layer, void** indicator,
                  int indicatorSize);
// The same with text values bound at positions 1, 2, ... before the
// outputs of the kind are attached (placeholders :1, :2 ...).
sword _ORAExecSQLBound(ORASession_t* session, int kind, const char* sql, const char* const* values, int valueCount,
                       int position, void* buffer, int size, int externalType, int iterations, ORATable_t* table,
                       GDBLayer_t* layer, void** indicator, int indicatorSize);
sword _ORAFetch(ORASession_t* session, int rows);
sword _ORADefineByPos(ORASession_t* session, int position, void* buffer, int size, int externalType, void* indicator);
sword _ORABindByPos(int object, ORASession_t* session, int position, void* buffer, int size, int externalType);
int _ORAExternalType(const ORAColumn_t* column);
int _ORAValueSize(const ORAColumn_t* column, int fieldType);
const char* _ORAFindColumnOfType(const char* typeName);
int _ORARowIsComplete(const ORATable_t* table);

StringList ORALayerList(FILE* fp, int vector);
StringList _ORAFetchNames(ORASession_t* session, StringList list, int tables, int spatial);
int _ORAFetchViewsInfo(ORASession_t* session, const char* owner, const char* view, StringList* entries);
int ORACheckTable(ORASession_t* session, const char* reference);
// The catalogue lines of a session: the empty first entry, then tables
// with a spatial column, other tables and views; null after a failure.
StringList _ORACatalogue(ORASession_t* session);

int ORATableExistsBody(const char* name);
StringList ORAListFieldsNames(const char* name);
int _ORACheckOraPackage(ORASession_t* session, const char* object);
// The dimension array text of extents x min, y min, z min, x max, y max, z max.
std::string _ORADimArrayText(const double extents[6]);
int _ORAGetLatOrLonString(char* name);

// A table reference as the server's quoted name: each part folded to
// lower case, as the server folds names written without quotes.
std::string _ORAQuoteName(const char* reference);
char* _ORAValidateName(char* name, int limit, int* changed);
int _ORAUpdateExtents(const GDBShape* shape);
// Row checks and deletion under a condition whose values are bound at
// :1, :2 ... (values, valueCount).
int _ORAVerifyIfRecordIfIsInTable(ORASession_t* session, const char* column, const char* table, const char* condition,
                                  const char* const* values, int valueCount);
int ORADeleteRecord(ORASession_t* session, const char* table, const char* condition, const char* const* values,
                    int valueCount);
void ORADeleteTable(const char* name);
int _ORAInsertRecordInTable(ORASession_t* session, ORATable_t* table, const char* view);
int _ORAUpdateRecordInTable(ORASession_t* session, ORATable_t* table, const char* view);
int _ORAGetSdoSrId(ORASession_t* session, const char* table, const char* owner);
int _ORAGetZYQToSrId(ORASession_t* session, int srid, ProjInfo_t* projection);
int _ORAGetSdoDimInfo(ORASession_t* session, const char* table, const char* owner, GDBVertex* minimum,
                      GDBVertex* maximum);

ORATable_t* _ORAGetTable(ORASession_t* session, const char* dataSetName, const char* reference,
                         const char* spatialColumn, const char* georasterColumn, const char* columns);
ORATable_t* ORAFetchSchema(ORASession_t* session, const char* dataSetName, const char* reference,
                           const char* spatialColumn, const char* georasterColumn, const char* columns);
int _ORAReleaseTable(ORASession_t* session, ORATable_t* table);
int _ORAFieldType(ORATable_t* table, int index);
void _ORANameLayer(GDBLayer_t* layer, const ORANameInfo_t* info);

void _ORABindShapeRecord(GDBLayer_t* layer);
int _ORABindColumn(ORATable_t* table, int index, void* address);
void _ORAClearNulls(ORATable_t* table);
StringList ORAMetaDataIO(FILE* fp, int mode, int layerType, int segment, StringList entries);
std::string _ORAWindowClause(const char* coordinates, int georaster, const char* column);
int ORAFindNumberRows(ORATable_t* table, const char* where);
int _ORAReadGeomMetadata(ORASession_t* session, const char* reference, const GDBVertex* areaMinimum,
                         const GDBVertex* areaMaximum);
ORAFile_t* _ORAInitFile(ORASession_t* session, const char* name, ORATable_t* table, int hasTable, ORANameInfo_t* info);
FILE* ORAOpen(const char* name, const char* mode);
int ORAClose(FILE* fp);
int ORASegNext(FILE* fp, int layerType, int previous);
GDBLayer_t* ORAGetLayer(FILE* fp, int segment);

// Row reading: shape ids, the current shape, one row, the column list of
// statements and the rowid list.
int ORAGetNextShapeId(GDBLayer_t* layer, int previous);
GDBShape* ORAGetShape(GDBLayer_t* layer, int id);
int ORARead(ORASession_t* session, ORATable_t* table, GDBLayer_t* layer, int id, const char* where);
char* _ORAColumnList(ORATable_t* table, int skipGeoRaster, int names);
int ORAFindPrimaryKeys(ORATable_t* table);
// The open data set of a layer, brought to the front of the list; null
// for a layer of no data set.
ORAFile_t* _ORAFileOfLayer(const GDBLayer_t* layer);
// Appends the current rowid to the data set's list (growing it).
void _ORARecordRowid(ORAFile_t* file);

// New tables: Create, AddField and Sync, the table made from the layer's
// fields, and the metadata row and spatial index of Close.
FILE* ORACreate(const char* name, int pixels, int lines, int channels, int dataType, const char* options);
int ORAAddField(GDBLayer_t* layer, const char* name, int type, const GDBField* defaultValue);
int ORASync(FILE* fp);
void ORACreateSchema(ORAFile_t* file);
int _ORAWriteGeomMetadata(ORAFile_t* file);
int ORACreateSpatialIndex(ORAFile_t* file);

// Row writing: new ids, shapes inserted or updated, all rows deleted.
int ORACreateShape(GDBLayer_t* layer, int requested);
int ORASetShape(GDBLayer_t* layer, int id, const GDBShape* shape);
int ORAClearLayer(GDBLayer_t* layer);
int ORADeleteAllRows(ORATable_t* table);
int _ORAWriteRow(ORASession_t* session, ORATable_t* table, GDBLayer_t* layer, int id, const GDBShape* shape);
int UpdateRow(ORASession_t* session, ORATable_t* table, GDBLayer_t* layer, int id, const GDBShape* shape);
int InsertRow(ORASession_t* session, ORATable_t* table, GDBLayer_t* layer, const GDBShape* shape);
std::string _ORAPairList(const char* names, const char* binds, char op);
void _ORAFreeOracleObjects(ORASession_t* session, void** object, void** indicator);

// Geometry values and shapes: the fetched value read into the shape's
// rings, the shape written into the data set's value (1, or 0 on failure).
int _ORAGetSdoGType(ORASession_t* session, void* object, void* indicator, int* gtype);
int _ORAGetSdoGeometry(ORASession_t* session, void* object, void* indicator, GDBLayer_t* layer, GDBShape* shape);
int _ORASetSdoGeometry(ORASession_t* session, GDBShape* shape, GDBLayer_t* layer);

// Projections and spatial reference ids; -1 where a system has none.
int ORAGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection);
int ORAProjectionIO(FILE* fp, int mode, ProjInfo_t* projection);
int _ORAGeosysToSrId(ORASession_t* session, const char* geosys);
int _ORAGeodeticSrId(const char* geosys);
int _ORAUtmSrId(ORASession_t* session, const char* geosys);
std::string _ORAUtmCsName(const char* geosys);
int _ORAGetEllipsoidNumber(const char* geosys, int* number);
int _ORAGetSrId(ORASession_t* session, const char* name);
