// The Oracle plug-in's table bookkeeping: column names made safe for a new
// table, extents grown by written shapes, geometry metadata rows, SRIDs and
// dimension bounds, and the deletion of tables with their metadata.
#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/proj/epsg.h"
#include "gdbfrmtsdyn/ora/orarecords.h"

namespace {

const char* const kReserved[] = {
    "AS",         "BY",         "IN",        "IS",        "OF",        "ON",        "OR",         "TO",
    "ADD",        "ALL",        "AND",       "ANY",       "ASC",       "FOR",       "NOT",        "RAW",
    "ROW",        "SET",        "UID",       "CHAR",      "DATE",      "DESC",      "DROP",       "ELSE",
    "FILE",       "FROM",       "INTO",      "LIKE",      "LOCK",      "LONG",      "MODE",       "NULL",
    "ROWS",       "SIZE",       "SYS_",      "THEN",      "USER",      "VIEW",      "WITH",       "ALTER",
    "AUDIT",      "CHECK",      "FLOAT",     "GRANT",     "GROUP",     "INDEX",     "LEVEL",      "MINUS",
    "ORDER",      "ROWID",      "SHARE",     "START",     "TABLE",     "UNION",     "WHERE",      "COLUMN",
    "CREATE",     "DELETE",     "EXISTS",    "HAVING",    "INSERT",    "NOWAIT",    "NUMBER",     "ONLINE",
    "OPTION",     "MODIFY",     "PUBLIC",    "RENAME",    "REVOKE",    "ROWNUM",    "SELECT",     "UNIQUE",
    "UPDATE",     "VALUES",     "BETWEEN",   "CLUSTER",   "COMMENT",   "CONNECT",   "CURRENT",    "DECIMAL",
    "DEFAULT",    "INITIAL",    "INTEGER",   "NOAUDIT",   "OFFLINE",   "PCTFREE",   "SESSION",    "SYNONYM",
    "SYSDATE",    "TRIGGER",    "VARCHAR",   "COMPRESS",  "DISTINCT",  "MLSLABEL",  "RESOURCE",   "SMALLINT",
    "VALIDATE",   "VARCHAR2",   "WHENEVER",  "EXCLUSIVE", "INCREMENT", "INTERSECT", "IDENTIFIED", "MAXEXTENTS",
    "NOCOMPRESS", "PRIVILEGES", "SUCCESSFUL"};

bool IsSpecial(char c) { return c && std::strchr("@!%^&()-=.+/\\|<>,[]{}~", c) != nullptr; }

ORAFile_t* CurrentFile() { return gORAFiles; }

const char* GeometryColumn() {
  const char* column = _ORAFindColumnOfType("SDO_GEOMETRY");
  ORAFile_t* f = CurrentFile();
  return column ? column : f && f->geometryColumn ? f->geometryColumn : "";
}

int WriteMetadataRow(ORASession_t* s, const char* view, bool insert) {
  ORAFile_t* f = CurrentFile();
  if (!f) return 0;
  if (f->srid == 0) {
    // A system without a settled id is refused rather than written.
    f->srid = _ORAGeosysToSrId(s, f->projection.geosys);
    if (f->srid == -1) {
      f->srid = 0;
      IMPTrapCallHere([&] {
        IMPError(101, IMP_ERROR, "The projection \"%s\" has no SRID: no metadata row is written", f->projection.geosys);
      });
      return 0;
    }
  }
  const std::string dims = _ORADimArrayText(f->extents);
  const std::string srid = std::to_string(f->srid);
  const char* table = f->table && f->table->tableName ? f->table->tableName : "";
  const char* column = GeometryColumn();
  // The view is one of the plug-in's own catalogue names, never a user's.
  const std::string sql = insert ? "INSERT INTO " + std::string(view) + " VALUES(:1, :2, " + dims + ", :3)"
                                 : "UPDATE " + std::string(view) + " SET diminfo = " + dims +
                                       ", srid = :3 WHERE table_name = :1 AND column_name = :2";
  const char* values[] = {table, column, srid.c_str()};
  return IMPTrapCallValue(0, [&] {
    if (_ORAExecSQLBound(s, ORA_KIND_RUN, sql.c_str(), values, 3, 0, nullptr, 0, 0, 1, nullptr, nullptr, nullptr, 0) ==
        OCI_ERROR)
      _ORAReportError(s, insert ? "Failure in _ORAInsertRecordInTable" : "Failure in _ORAUpdateRecordInTable");
    return 1;
  });
}

}  // namespace

std::string _ORAQuoteName(const char* reference) {
  std::string out = "\"";
  for (const char* p = reference ? reference : ""; *p; ++p) {
    if (*p == '.') {
      out += "\".\"";
    } else {
      if (*p == '"') out += '"';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
  }
  return out + "\"";
}

char* _ORAValidateName(char* name, int, int* changed) {
  std::string out;
  bool modified = false;
  const char first = name[0];
  if (std::isdigit(static_cast<unsigned char>(first)) || first == '_' || IsSpecial(first)) {
    out = "A_";
    modified = true;
  }
  for (const char* p = name; *p; ++p) {
    if (IsSpecial(*p)) {
      out += '_';
      modified = true;
    } else {
      out += *p;
    }
  }
  const size_t length = std::strlen(name);
  if (!modified && length >= 2 && length <= 10) {
    for (char* p = name; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    for (const char* word : kReserved)
      if (std::strcmp(word, name) == 0) {
        out = std::string(name) + "_";
        modified = true;
        break;
      }
  }
  if (!modified) return name;
  if (changed) *changed = 1;
  return strdup(out.c_str());
}

int _ORAUpdateExtents(const GDBShape* shape) {
  ORAFile_t* f = CurrentFile();
  if (!f || !shape || shape->nVertices <= 0 || !shape->pasVertices) return 0;
  double xmin = shape->pasVertices[0].x, xmax = xmin, ymin = shape->pasVertices[0].y, ymax = ymin;
  for (int i = 1; i < shape->nVertices; ++i) {
    xmin = std::fmin(xmin, shape->pasVertices[i].x);
    xmax = std::fmax(xmax, shape->pasVertices[i].x);
    ymin = std::fmin(ymin, shape->pasVertices[i].y);
    ymax = std::fmax(ymax, shape->pasVertices[i].y);
  }
  double* e = f->extents;
  const bool unset =
      std::fabs(e[0]) < 1e-09 && std::fabs(e[1]) < 1e-09 && std::fabs(e[3]) < 1e-09 && std::fabs(e[4]) < 1e-09;
  if (unset) {
    e[0] = xmin, e[1] = ymin, e[3] = xmax, e[4] = ymax;
  } else {
    e[0] = std::fmin(e[0], xmin), e[1] = std::fmin(e[1], ymin);
    e[3] = std::fmax(e[3], xmax), e[4] = std::fmax(e[4], ymax);
  }
  return 1;
}

int _ORAVerifyIfRecordIfIsInTable(ORASession_t* s, const char* column, const char* table, const char* condition,
                                  const char* const* values, int valueCount) {
  return IMPTrapCallValue(-1, [&] {
    char found[128] = "";
    const std::string sql = std::string("SELECT ") + column + " FROM " + table + " WHERE " + condition;
    sword st = _ORAExecSQLBound(s, ORA_KIND_ONE_OUTPUT, sql.c_str(), values, valueCount, 1, found, sizeof found,
                                SQLT_STR, 1, nullptr, nullptr, nullptr, 0);
    if (st == OCI_ERROR) _ORAReportError(s, "Failure in _ORAVerifyIfRecordIfIsInTable");
    return st == OCI_NO_DATA ? 0 : 1;
  });
}

int ORADeleteRecord(ORASession_t* s, const char* table, const char* condition, const char* const* values,
                    int valueCount) {
  return IMPTrapCallValue(-1, [&] {
    const std::string sql = std::string("DELETE FROM ") + table + " WHERE " + condition;
    if (_ORAExecSQLBound(s, ORA_KIND_RUN, sql.c_str(), values, valueCount, 0, nullptr, 0, 0, 1, nullptr, nullptr,
                         nullptr, 0) == OCI_ERROR)
      _ORAReportError(s, "Failure in ORADeleteRecord");
    return 1;
  });
}

void ORADeleteTable(const char* name) {
  ORANameInfo_t* info = nullptr;
  if (!_ORAParseName(name, &info)) return;
  IMPTrapCallBody([&] {
    ORASession_t* s = info->table ? _ORAGetSession(info) : nullptr;
    if (!s) return;
    const char* values[] = {info->table, info->user};
    const int present = _ORAVerifyIfRecordIfIsInTable(s, "table_name", "all_sdo_geom_metadata",
                                                      "table_name = :1 AND owner = :2", values, 2);
    if (present == -1) return;
    if (present == 1 && ORADeleteRecord(s, "user_sdo_geom_metadata", "table_name  = :1", values, 1) == -1) return;
    // The table's name is sent quoted: it can name nothing but a table.
    const std::string sql = "DROP TABLE " + _ORAQuoteName(info->table);
    if (_ORAExecSQL(s, ORA_KIND_RUN, sql.c_str(), 0, nullptr, 0, 0, 1, nullptr, nullptr, nullptr, 0) == OCI_ERROR)
      _ORAReportError(s, "Failure in ORADeleteTable");
    _ORACommit(s);
  });
  _ORAFreeName(info);
}

int _ORAInsertRecordInTable(ORASession_t* s, ORATable_t*, const char* view) { return WriteMetadataRow(s, view, true); }

int _ORAUpdateRecordInTable(ORASession_t* s, ORATable_t*, const char* view) { return WriteMetadataRow(s, view, false); }

int _ORAGetZYQToSrId(ORASession_t* s, int srid, ProjInfo_t* projection) {
  return IMPTrapCallValue(0, [&] {
    char wkt[1024] = "";
    const std::string code = std::to_string(srid);
    const char* values[] = {code.c_str()};
    if (_ORAExecSQLBound(s, ORA_KIND_ONE_OUTPUT, "SELECT wktext FROM mdsys.cs_srs WHERE srid = :1", values, 1, 1, wkt,
                         sizeof wkt, SQLT_STR, 1, nullptr, nullptr, nullptr, 0) == OCI_ERROR)
      _ORAReportError(s, "Failure in _ORAGetZYQToSrId");
    EPSGtoProjInfo(wkt, projection);
    return 1;
  });
}

int _ORAGetSdoSrId(ORASession_t* s, const char* table, const char* owner) {
  ORAFile_t* f = CurrentFile();
  if (!f) return 0;
  return IMPTrapCallValue(0, [&] {
    const char* values[] = {table, GeometryColumn(), owner};
    const sword st =
        _ORAExecSQLBound(s, ORA_KIND_ONE_OUTPUT,
                         "SELECT srid FROM all_sdo_geom_metadata WHERE table_name = :1 AND column_name = "
                         ":2 AND owner = :3",
                         values, 3, 1, &f->srid, sizeof f->srid, SQLT_INT, 1, nullptr, nullptr, nullptr, 0);
    if (st == OCI_ERROR) _ORAReportError(s, "Failure in _ORAGetSdoSrId ");
    if (st == OCI_NO_DATA) _ORAReportError(s, "No srid info. in ALL_SDO_GEOM_METADATA _ORAGetSdoSrId ");
    return f->srid == 0 || _ORAGetZYQToSrId(s, f->srid, &f->projection) ? 1 : 0;
  });
}

int _ORAGetSdoDimInfo(ORASession_t* s, const char* table, const char* owner, GDBVertex* minimum, GDBVertex* maximum) {
  ORAFile_t* f = CurrentFile();
  if (!f) return 0;
  return IMPTrapCallValue(0, [&] {
    const char* values[] = {table, f->geometryColumn ? f->geometryColumn : "", owner};
    void* dims = nullptr;
    void* indicator = nullptr;
    const sword st =
        _ORAExecSQLBound(s, ORA_KIND_DIM_ARRAY,
                         "SELECT dimInfo FROM all_sdo_geom_metadata WHERE table_name = :1 AND column_name = :2 AND "
                         "owner = :3",
                         values, 3, 1, &dims, 0, 0, 1, nullptr, nullptr, &indicator, 0);
    if (st == OCI_ERROR) _ORAReportError(s, "Failure in _ORAGetSdoDimInfo ");
    if (st == OCI_NO_DATA) _ORAReportError(s, "No dimension info. in ALL_SDO_GEOM_METADATA _ORAGetSdoDimInfo ");
    const auto* array = static_cast<const OCIObjectValue*>(dims);
    if (!indicator || !array || array->null) return 0;
    sb4 count = 0;
    if (OCICollSize(s->env, s->err, array, &count) == OCI_ERROR) _ORAReportError(s, "Failure in _ORAGetSdoDimInfoElem");
    for (sb4 i = 0; i < count; ++i) {
      OCIDimElement element;
      if (OCICollGetElem(s->env, s->err, array, i, &element) == OCI_ERROR)
        _ORAReportError(s, "Failure in _ORAGetSdoDimInfoElem");
      char name[64];
      std::snprintf(name, sizeof name, "%s", element.name.c_str());
      switch (_ORAGetLatOrLonString(name)) {
        case 1:
          minimum->x = element.lower, maximum->x = element.upper;
          break;
        case 2:
          minimum->y = element.lower, maximum->y = element.upper;
          break;
        case 3:
          minimum->z = element.lower, maximum->z = element.upper;
          break;
        default:
          return 0;
      }
    }
    return 1;
  });
}
