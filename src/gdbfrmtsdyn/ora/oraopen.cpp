// The Oracle plug-in's open data sets: the fetch target in the layer's
// shape, the layer's kind, the window condition of an area of interest,
// the row count, the geometry metadata read at open, and the Open, Close,
// SegNext and GetLayer slots.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "gdbfrmtsdyn/ora/orarecords.h"

namespace {

constexpr int kFormat = 70;
constexpr int kVectorSegment = 116;

ORAFile_t* Find(const void* fp) { return fp && Promote(fp, &gORAFiles) ? gORAFiles : nullptr; }

// The name a handle is known by: the name with its password values
// replaced, so that lists of open files never show one.
std::string HandleName(const char* name) {
  std::string text = name;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    const bool start = i == 0 || text[i - 1] == ':' || text[i - 1] == ' ' || text[i - 1] == ',';
    if (!start || (text[i] != 'P' && text[i] != 'p') || text[i + 1] != '=') continue;
    size_t end = text.find_first_of(": ,", i + 2);
    if (end == std::string::npos) end = text.size();
    text.replace(i + 2, end - (i + 2), "****");
    i += 5;
  }
  return text;
}

void Unlink(ORAFile_t* f) {
  for (ORAFile_t** link = &gORAFiles; *link; link = &(*link)->next)
    if (*link == f) {
      *link = f->next;
      return;
    }
}

void FreeOpened(ORAFile_t* f) {
  if (!f) return;
  Unlink(f);
  if (f->shape && f->layerCount > 0) GDBShapeFree(f->layers[0], f->shape);
  f->shape = nullptr;
  if (f->table && f->session) _ORAReleaseTable(f->session, f->table);
  f->table = nullptr;
  FILE* handle = f->handle;
  _ORAFreeFile(f);
  if (handle) fpDealloc(handle);
}

FILE* OpenBody(const char* name) {
  ORANameInfo_t* info = nullptr;
  if (!_ORAParseName(name, &info)) return nullptr;
  ORASession_t* s = nullptr;
  ORAFile_t* f = nullptr;
  ORATable_t* table = nullptr;
  GDBVertex areaMinimum{}, areaMaximum{};
  const bool fixedArea = GDBCurrentAreaHasFixedExtents();
  const int ok = IMPTrapCallBody([&] {
    if (fixedArea) {
      GDBGetCurrentAreaExtents(&areaMinimum, &areaMaximum);
      char rect[256];
      std::snprintf(rect, sizeof rect, "RECT:%lf,%lf,%lf,%lf", areaMinimum.x, areaMinimum.y, areaMaximum.x,
                    areaMaximum.y);
      std::free(info->where);
      info->where = strdup(rect);
    }
    const int hasTable = info->table ? 1 : 0;
    s = _ORAGetSession(info);
    if (!s) IMPError(101, IMP_ERROR, "%s", "The data set's session could not be opened");
    s->tableOpened = hasTable;
    if (hasTable) {
      table = _ORAGetTable(s, name, info->table, info->spatialColumn, info->georasterColumn, info->columns);
      if (!table) IMPError(101, IMP_ERROR, "The table %s could not be described", info->table);
      ++s->openedTables;
    }
    f = _ORAInitFile(s, name, table, hasTable, info);
    f->next = gORAFiles;
    gORAFiles = f;
    GDBLayer_t* layer = GDBIncreaseLayerArray(f->handle, &f->layers, &f->layerCount);
    layer->nReadCacheSize = 10000;
    if (hasTable) {
      _ORANameLayer(layer, info);
      for (int i = 0; i < table->columnCount; ++i) {
        const ORAColumn_t* c = table->columns[i];
        const int type = _ORAFieldType(table, i);
        GDBAddAttInfo(layer, c->name, type, nullptr);
        GDBDefn& field = layer->pasFieldDefn[layer->nFields - 1];
        std::free(field.pszFormat);
        field.pszFormat = strdup(GDBGenFieldFormat(type, c->width, c->scale, 1));
      }
      f->totalRows = ORAFindNumberRows(table, f->where);
    }
    if (f->geometry) {
      GDBAddAttInfo(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
      if (!_ORAReadGeomMetadata(s, info->table, fixedArea ? &areaMinimum : nullptr, fixedArea ? &areaMaximum : nullptr))
        IMPError(101, IMP_ERROR, "%s", "The geometry metadata could not be read");
    }
    if (hasTable) _ORABindShapeRecord(layer);
    s->probe = 0;
  });
  _ORAFreeName(info);
  if (ok && f) return f->handle;
  _ORARegisterLogoff(s);
  if (f)
    FreeOpened(f);
  else if (table)
    _ORAReleaseTable(s, table);
  return nullptr;
}

}  // namespace

void _ORABindShapeRecord(GDBLayer_t* layer) {
  ORAFile_t* f = gORAFiles;
  if (!f || !f->table) return;
  f->shape = GDBShapeAlloc(layer);
  ORATable_t* t = f->table;
  for (int i = 0; i < t->columnCount && i < layer->nFields; ++i) {
    ORAColumn_t* c = t->columns[i];
    GDBField* field = &f->shape->pasRecord[i];
    if (c->type == 2 || c->type == 8) {
      _ORABindColumn(t, i, field);
      continue;
    }
    // A text column gets a buffer of its width and its end in the record.
    std::free(field->s);
    field->s = static_cast<char*>(std::calloc(static_cast<size_t>(c->width) + 1, 1));
    _ORABindColumn(t, i, field->s);
  }
}

int _ORABindColumn(ORATable_t* t, int index, void* address) {
  if (index < 0 || index >= t->columnCount) {
    Debug("Attempt to bind to an invalid column of table %s\n", t->tableName);
    return 0;
  }
  t->columns[index]->value = address;
  return 1;
}

void _ORAClearNulls(ORATable_t* t) {
  ORAFile_t* f = gORAFiles;
  for (int i = 0; f && f->shape && i < t->columnCount; ++i) {
    ORAColumn_t* c = t->columns[i];
    if (c->indicator == 0) continue;
    GDBField* field = &f->shape->pasRecord[i];
    switch (c->type) {
      case 1:
      case 12:
      case 96:
      case 108:
        if (field->s) field->s[0] = '\0';
        break;
      case 2:
        if (c->scale != 0)
          field->d = 0;
        else
          field->i = 0;
        break;
      case 8:
      case 11:
      case 23:
      case 24:
        Debug("Long type present in ORACLE table\n");
        break;
      default:
        break;
    }
  }
}

StringList ORAMetaDataIO(FILE* fp, int mode, int layerType, int segment, StringList entries) {
  ORAFile_t* f = Find(fp);
  if (!f) return nullptr;
  if (mode != 0) {
    const char* kind = nullptr;
    for (int i = 0; entries && entries[i]; ++i)
      if (strncasecmp(entries[i], "LAYER_TYPE", 10) == 0) kind = entries[i] + 10;
    if (kind && strncasecmp(kind + std::strspn(kind, ":= "), "TABLE", 5) == 0) f->geometry = 0;
    return nullptr;
  }
  if (layerType != kVectorSegment) return nullptr;
  if (f->georaster) return SetAuxEntry(nullptr, "LAYER_TYPE", "WHOLE_POLYGONS");
  GDBLayer_t* layer = ORAGetLayer(fp, segment);
  StringList list = nullptr;
  if (layer && GDBAddPointLayerMetadata(layer, &list)) return list;
  DestroyStringList(list);
  if (!f->newTable && !f->geometry) return SetAuxEntry(nullptr, "LAYER_TYPE", "TABLE");
  return nullptr;
}

std::string _ORAWindowClause(const char* coordinates, int georaster, const char* column) {
  const std::string c = column ? column : "", xy = coordinates ? coordinates : "";
  if (!georaster)
    return "mdsys.sdo_relate(" + c +
           ",mdsys.sdo_geometry(2003, 8307, NULL,mdsys.sdo_elem_info_array(1,3,3),mdsys.sdo_ordinate_array(" + xy +
           ")), 'mask=anyinteract querytype=window') = 'TRUE'";
  return "mdsys.sdo_geom.relate(a." + c + ".getGeometry(), a." + c +
         ".getDimInfo(), 'anyinteract', mdsys.sdo_geometry(2003, 0, NULL, mdsys.sdo_elem_info_array(1,3,3), "
         "mdsys.sdo_ordinate_array(" +
         xy + ")), a." + c + ".getDimInfo()) = 'TRUE'";
}

int ORAFindNumberRows(ORATable_t* t, const char* where) {
  ORAFile_t* f = gORAFiles;
  ORASession_t* s = f ? f->session : nullptr;
  if (!s) return 0;
  int32_t rows = 0;
  // COUNT(*) gives the highest row number, and 0 where no row qualifies.
  const std::string sql = "SELECT COUNT(*) FROM " + _ORAQuoteName(t->tableName) + " " +
                          (where && *where ? std::string("WHERE ") + where : "");
  if (_ORAExecSQL(s, ORA_KIND_ONE_OUTPUT, sql.c_str(), 1, &rows, sizeof rows, SQLT_INT, 1, nullptr, nullptr, nullptr,
                  0) == OCI_ERROR)
    _ORAReportError(s, "Failure in ORAFindNumberRows");
  return rows;
}

int _ORAReadGeomMetadata(ORASession_t* s, const char* reference, const GDBVertex* areaMinimum,
                         const GDBVertex* areaMaximum) {
  ORAFile_t* f = gORAFiles;
  if (!f) return 0;
  char *table = nullptr, *owner = nullptr;
  _ORASplitTableName(reference, &table, &owner);
  int ok = table && _ORAGetSdoSrId(s, table, owner ? owner : s->user);
  GDBLayer_t* layer = f->layerCount > 0 ? f->layers[0] : nullptr;
  if (ok && !f->where) {
    GDBVertex minimum{}, maximum{};
    ok = _ORAGetSdoDimInfo(s, table, owner ? owner : s->user, &minimum, &maximum);
    if (ok) {
      if (layer) _GDBSetExtents(layer, &minimum, &maximum);
      f->extents[0] = minimum.x, f->extents[1] = minimum.y, f->extents[3] = maximum.x, f->extents[4] = maximum.y;
    }
  }
  if (ok && areaMinimum && areaMaximum) {
    if (layer) _GDBSetExtents(layer, areaMinimum, areaMaximum);
    f->extents[0] = areaMinimum->x, f->extents[1] = areaMinimum->y, f->extents[2] = areaMinimum->z;
    f->extents[3] = areaMaximum->x, f->extents[4] = areaMaximum->y, f->extents[5] = areaMaximum->z;
  }
  std::free(table);
  std::free(owner);
  return ok ? 1 : 0;
}

ORAFile_t* _ORAInitFile(ORASession_t* s, const char* name, ORATable_t* table, int hasTable, ORANameInfo_t* info) {
  ORAFile_t* f = _ORANewFile();
  f->session = s;
  f->handle = static_cast<FILE*>(fpAlloc(HandleName(name).c_str(), kFormat, nullptr));
  for (const char* column : {info->spatialColumn, info->georasterColumn}) {
    if (!column) continue;
    if (s->spatialInstalled == 0) {
      FILE* handle = f->handle;
      _ORAFreeFile(f);
      if (handle) fpDealloc(handle);
      IMPError(11, IMP_ERROR, "%s", "Spatial in not installed");
      return nullptr;
    }
  }
  if (info->spatialColumn) {
    f->metadataUpdate = 0;
    f->geometryColumn = strdup(info->spatialColumn);
  }
  if (info->georasterColumn) f->georasterColumn = strdup(info->georasterColumn);
  if (!hasTable) return f;
  f->table = table;
  if (info->where && strncasecmp(info->where, "RECT", 4) == 0) {
    const bool georaster = info->georasterColumn != nullptr;
    const std::string clause = _ORAWindowClause(std::strlen(info->where) > 5 ? info->where + 5 : "", georaster,
                                                georaster ? info->georasterColumn : info->spatialColumn);
    std::free(info->where);
    info->where = strdup(clause.c_str());
  }
  if (info->where) f->where = strdup(info->where);
  return f;
}

FILE* ORAOpen(const char* name, const char*) { return name ? OpenBody(name) : nullptr; }

int ORAClose(FILE* fp) {
  ORAFile_t* f = Find(fp);
  if (!f) return 0;
  if (f->table) {
    // A data set that wrote geometry records its metadata row; a table it
    // made gets its spatial index. A failure keeps the data set open.
    if (f->geometry && f->geometryColumn && (f->newTable || f->metadataUpdate) && !_ORAWriteGeomMetadata(f)) return -1;
    if (f->newTable) {
      f->newTable = 0;
      if (f->geometry && f->geometryColumn && !ORACreateSpatialIndex(f)) return -1;
    }
  }
  _ORARegisterLogoff(f->session);
  FreeOpened(f);
  return 0;
}

int ORASegNext(FILE* fp, int layerType, int previous) {
  if (layerType != kVectorSegment || !Find(fp)) return -1;
  return previous < 1 ? 1 : -1;
}

GDBLayer_t* ORAGetLayer(FILE* fp, int segment) {
  ORAFile_t* f = Find(fp);
  return f && segment == 1 && f->layerCount > 0 ? f->layers[0] : nullptr;
}
