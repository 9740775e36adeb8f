// The Oracle plug-in's table descriptions: the columns of a table or view
// as the server describes them, chosen by the data-set name, cached per
// session, and mapped to the attribute fields of the layer.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "gdbfrmtsdyn/ora/orarecords.h"

namespace {

// Null and empty texts count as equal, so an absent data-set name matches the empty one
// ORAFetchSchema stores for it.
bool Same(const char* a, const char* b) { return strcasecmp(a ? a : "", b ? b : "") == 0; }

// Texts and the column array come from the C allocator and the records from new, so each must be
// released by its own counterpart.
void FreeTable(ORATable_t* t) {
  if (!t) return;
  for (int i = 0; i < t->columnCount; ++i) {
    std::free(t->columns[i]->name);
    std::free(t->columns[i]->typeName);
    delete t->columns[i];
  }
  std::free(t->columns);
  std::free(t->dataSetName);
  std::free(t->tableName);
  delete t;
}

// The table takes ownership of the column, which FreeTable later deletes.
void Append(ORATable_t* t, ORAColumn_t* c) {
  t->columns = static_cast<ORAColumn_t**>(std::realloc(t->columns, sizeof(ORAColumn_t*) * (t->columnCount + 1)));
  t->columns[t->columnCount++] = c;
}

// Empty entries are dropped but spaces are kept: "A,,B" gives "A" and "B", while "A, B" gives "A"
// and " B".
std::vector<std::string> Split(const char* list) {
  std::vector<std::string> names;
  std::string name;
  for (const char* p = list;; ++p) {
    if (*p == ',' || *p == '\0') {
      if (!name.empty()) names.push_back(name);
      name.clear();
      if (!*p) break;
    } else {
      name += *p;
    }
  }
  return names;
}

}  // namespace

// Asks the server for the description and returns a new table with a reference count of 0, which
// _ORAGetTable sets to 1. Null is returned when a server call fails or a requested spatial or
// georaster column is not there; a listed attribute column that is missing is simply left out.
ORATable_t* ORAFetchSchema(ORASession_t* s, const char* dataSetName, const char* reference, const char* spatial,
                           const char* georaster, const char* columns) {
  auto* t = new ORATable_t;
  t->dataSetName = strdup(dataSetName ? dataSetName : "");
  t->tableName = strdup(reference);
  std::vector<std::string> wanted;
  if (columns && *columns) {
    wanted = Split(columns);
    const char* special = spatial && *spatial ? spatial : georaster && *georaster ? georaster : nullptr;
    // The spatial or georaster column has to be in the list, or the loop below would skip it. A
    // list holding only "2000EMPTY" is replaced by that column, so no attribute columns are read.
    if (special) {
      bool listed = false;
      for (const std::string& n : wanted) listed = listed || Same(n.c_str(), special);
      if (wanted.size() == 1 && Same(wanted[0].c_str(), "2000EMPTY"))
        wanted = {special};
      else if (!listed)
        wanted.push_back(special);
    }
  }
  std::vector<bool> matched(wanted.size(), false);
  bool spatialFound = false, georasterFound = false;
  const int ok = IMPTrapCallBody([&] {
    // Only OCI_ERROR is reported; any other status is just left in gORAStatus.
    auto check = [&](sword st) {
      gORAStatus = st;
      if (st == OCI_ERROR) _ORAReportError(s, "Failure in ORAFetchSchema");
    };
    gORAStatus = OCIDescribeAny(s->svc, s->err, const_cast<char*>(reference), static_cast<ub4>(std::strlen(reference)),
                                OCI_OTYPE_NAME, OCI_DEFAULT, OCI_PTYPE_TABLE, s->describe);
    // A failed table describe is not reported, because the name may still belong to a view; only
    // the second attempt decides.
    if (gORAStatus != OCI_SUCCESS) {
      // Not a table: a view, or nothing.
      gORAStatus =
          OCIDescribeAny(s->svc, s->err, const_cast<char*>(reference), static_cast<ub4>(std::strlen(reference)),
                         OCI_OTYPE_NAME, OCI_DEFAULT, OCI_PTYPE_VIEW, s->describe);
      if (gORAStatus == OCI_ERROR || gORAStatus == OCI_SUCCESS_WITH_INFO)
        _ORAReportError(s, "Failure in ORAFetchSchema");
    }
    OCIParam *param = nullptr, *list = nullptr;
    ub2 count = 0;
    check(OCIAttrGet(s->describe, OCI_HTYPE_DESCRIBE, &param, nullptr, OCI_ATTR_PARAM, s->err));
    check(OCIAttrGet(param, OCI_DTYPE_PARAM, &count, nullptr, OCI_ATTR_NUM_COLS, s->err));
    check(OCIAttrGet(param, OCI_DTYPE_PARAM, &list, nullptr, OCI_ATTR_LIST_COLUMNS, s->err));
    // OCI counts column parameters from 1, not 0.
    for (ub4 i = 1; i <= count; ++i) {
      void* column = nullptr;
      check(OCIParamGet(list, OCI_DTYPE_PARAM, s->err, &column, i));
      const char* name = nullptr;
      check(OCIAttrGet(column, OCI_DTYPE_PARAM, &name, nullptr, OCI_ATTR_NAME, s->err));
      // Columns keep the server's order, not the list's: "B,A" on a table with A and B gives A,
      // then B. Each list entry is used up by one column.
      if (!wanted.empty()) {
        size_t k = 0;
        while (k < wanted.size() && (matched[k] || !Same(wanted[k].c_str(), name))) ++k;
        if (k == wanted.size()) continue;
        matched[k] = true;
      }
      // OCIAttrGet writes through an untyped pointer, so these variables must have the exact
      // widths of their attributes; changing one could overwrite its neighbours or leave part of
      // it unset.
      ub2 size = 0, type = 0;
      ub1 precision = 0, nullable = 1;
      sb1 scale = 0;
      check(OCIAttrGet(column, OCI_DTYPE_PARAM, &size, nullptr, OCI_ATTR_DATA_SIZE, s->err));
      check(OCIAttrGet(column, OCI_DTYPE_PARAM, &precision, nullptr, OCI_ATTR_PRECISION, s->err));
      check(OCIAttrGet(column, OCI_DTYPE_PARAM, &scale, nullptr, OCI_ATTR_SCALE, s->err));
      check(OCIAttrGet(column, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, s->err));
      check(OCIAttrGet(column, OCI_DTYPE_PARAM, &nullable, nullptr, OCI_ATTR_IS_NULL, s->err));
      const char* typeName = "";
      if (type == 108) {
        // When a spatial or georaster column is named, other object columns are dropped even if
        // listed; when neither is named, all of them stay.
        if (spatial && *spatial && !Same(name, spatial)) continue;
        if (georaster && *georaster && !Same(name, georaster)) continue;
        spatialFound = spatialFound || (spatial && *spatial);
        georasterFound = georasterFound || (georaster && *georaster);
        check(OCIAttrGet(column, OCI_DTYPE_PARAM, &typeName, nullptr, OCI_ATTR_TYPE_NAME, s->err));
      }
      auto* c = new ORAColumn_t;
      // The texts OCI returns belong to the describe handle, which the next describe reuses, so
      // the column keeps copies.
      c->name = strdup(name);
      c->typeName = strdup(typeName ? typeName : "");
      c->nullable = nullable;
      // A column of another type stays in the table with type -1 instead of being dropped.
      const bool kept = type == 1 || type == 2 || type == 8 || type == 11 || type == 12 || type == 96 || type == 108;
      c->type = kept ? type : -1;
      c->width = size;
      c->scale = precision;
      // The width is the precision when that is set and smaller than the data size: size 22 with
      // precision 5 gives 5, with precision 0 it stays 22. A scale of -127 is stored as 0.
      if (type == 2) {
        if (precision != 0 && precision < size) c->width = precision;
        c->scale = scale == -127 ? 0 : static_cast<ub1>(scale);
      }
      if (!kept || type == 12 || type == 108) c->width = 20;
      Append(t, c);
    }
  });
  // Columns gathered before the failure are freed with the table, so the caller has nothing to
  // clean up.
  if (!ok || (spatial && *spatial && !spatialFound) || (georaster && *georaster && !georasterFound)) {
    FreeTable(t);
    return nullptr;
  }
  return t;
}

// The cache is searched by data-set name alone; the reference and column choices are not compared,
// so a name must stand for one selection. Each table returned needs one matching _ORAReleaseTable.
ORATable_t* _ORAGetTable(ORASession_t* s, const char* dataSetName, const char* reference, const char* spatial,
                         const char* georaster, const char* columns) {
  if (!reference || !*reference) return nullptr;
  for (ORATableNode* n = s->tables; n; n = n->next)
    if (Same(n->table->dataSetName, dataSetName)) {
      ++n->table->references;
      return n->table;
    }
  ORATable_t* t = ORAFetchSchema(s, dataSetName, reference, spatial, georaster, columns);
  // A failure is not cached, so the next call asks the server again.
  if (!t) return nullptr;
  t->references = 1;
  s->tables = new ORATableNode{s->tables, t};
  return t;
}

// Only the last reference unlinks and frees the table, after which the pointer is dead. Returns 1,
// freeing nothing, when the table is not in this session's list.
int _ORAReleaseTable(ORASession_t* s, ORATable_t* t) {
  if (t->references > 1) {
    --t->references;
    return 0;
  }
  // Walking the links rather than the nodes lets the first node be removed like any other.
  for (ORATableNode** link = &s->tables; *link; link = &(*link)->next) {
    if ((*link)->table != t) continue;
    ORATableNode* node = *link;
    *link = node->next;
    delete node;
    --s->openedTables;
    FreeTable(t);
    return 0;
  }
  Debug("Table does not belong to session\n");
  return 1;
}

// Besides returning the field type, this marks the front data set as holding a geometry or
// georaster, so the right data set must be in front when it is called.
int _ORAFieldType(ORATable_t* t, int index) {
  const ORAColumn_t* c = t->columns[index];
  ORAFile_t* f = gORAFiles;
  switch (c->type) {
    case 2:
      // A number with scale 2 gives type 2, one with scale 0 gives type 4.
      return c->scale > 0 ? 2 : 4;
    case 8:
      return 2;
    case 108:
      if (Same(c->typeName, "SDO_GEORASTER") && f) f->georaster = 1;
      if (Same(c->typeName, "SDO_GEOMETRY") && f) {
        f->geometry = 1;
        // The first geometry column asked about becomes the data set's; row statements then leave
        // out other geometry columns.
        if (!f->geometryColumn) f->geometryColumn = strdup(c->name);
      }
      return 3;
    default:
      return 3;
  }
}

// Table ROADS with spatial column GEOM gives "ROADS S=GEOM"; without a special column the name
// keeps its trailing space.
void _ORANameLayer(GDBLayer_t* layer, const ORANameInfo_t* info) {
  std::string name = std::string(info->table ? info->table : "") + " ";
  if (info->spatialColumn)
    name += std::string("S=") + info->spatialColumn;
  else if (info->georasterColumn)
    name += std::string("G=") + info->georasterColumn;
  std::free(layer->pszName);
  std::free(layer->pszDescription);
  // Name and description are freed separately, so each needs its own copy.
  layer->pszName = strdup(name.c_str());
  layer->pszDescription = strdup(name.c_str());
}
