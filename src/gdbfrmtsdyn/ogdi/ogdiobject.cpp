// OGDI objects turned into shapes with their attribute fields and ids,
// and a raster's categories into class metadata entries.
#include "gdbfrmtsdyn/ogdi/ogdiobject.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"

namespace {

// Builds a layer shape from an object's geometry and attribute text, reads a numeric id out of its
// id text, and lists a raster's colour categories as metadata entries. OGDIObjectToShape collects
// vertices according to the family, hands them to SetVertices, then cuts the attribute text into
// elements that pass through Trimmed and SetField. A field filled from the geometry is the layer's
// last one and is written before the attribute loop, which stops short of the added fields.
// OGDIShapeId and OGDIClassEntries work on their own and share no state with it.
std::string Trimmed(const char* text, int size) {
  std::string s(text, static_cast<size_t>(std::max(size, 0)));
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  const size_t last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// The old value is freed first because a string assignment replaces the pointer. Text that is not
// a number puts 0 into a numeric field.
void SetField(GDBShape* shape, int type, int k, const std::string& value) {
  GDBField& v = shape->pasRecord[k];
  GDBFieldFree(type, &v);
  if (type == GDB_FIELD_STRING)
    v.s = _HString(value.c_str());
  else if (type == GDB_FIELD_INTEGER)
    v.i = static_cast<int32_t>(std::atoi(value.c_str()));
  else if (type == GDB_FIELD_DOUBLE)
    v.d = std::atof(value.c_str());
}

// The shape gets its own malloc copy; an empty list sets the count to 0 and leaves the pointer as
// GDBShapeAlloc left it.
void SetVertices(GDBShape* shape, const std::vector<GDBVertex>& vertices) {
  shape->nVertices = static_cast<int32_t>(vertices.size());
  if (vertices.empty()) return;
  shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * vertices.size()));
  std::copy(vertices.begin(), vertices.end(), shape->pasVertices);
}

}  // namespace

// The id of an object: its id text, or the sequence number for none.
int OGDIShapeId(const ecs_Object& object, int sequence) {
  const char* text = object.Id;
  if (!text || !*text) return sequence;
  char* end = nullptr;
  // "12a" gives 12 after a warning about "a"; text with no leading number gives 0, not the
  // sequence number.
  const long id = std::strtol(text, &end, 10);
  if (end && *end) IMPError(-1, IMP_WARNING, "Extracting shape id from %s has %s left over.", text, end);
  return static_cast<int>(id);
}

GDBShape* OGDIObjectToShape(GDBLayer_t* layer, int family, int addedFields, const ecs_Object& object) {
  GDBShape* shape = GDBShapeAlloc(layer);
  if (!shape) return nullptr;
  const ecs_Geometry& g = object.geom;
  const int last = layer->nFields - 1;
  std::vector<GDBVertex> v;
  switch (family) {
    case Point:
      v.push_back({g.ecs_Geometry_u.point.c.x, g.ecs_Geometry_u.point.c.y, 0});
      break;
    case Text:
      v.push_back({g.ecs_Geometry_u.text.c.x, g.ecs_Geometry_u.text.c.y, 0});
      if (last >= 0)
        SetField(shape, GDB_FIELD_STRING, last, g.ecs_Geometry_u.text.desc ? g.ecs_Geometry_u.text.desc : "");
      break;
    case Line:
      for (u_int i = 0; i < g.ecs_Geometry_u.line.c.c_len; ++i)
        v.push_back({g.ecs_Geometry_u.line.c.c_val[i].x, g.ecs_Geometry_u.line.c.c_val[i].y, 0});
      break;
    case Area: {
      std::vector<int32_t> starts;
      for (u_int ring = 0; ring < g.ecs_Geometry_u.area.ring.ring_len; ++ring) {
        const ecs_FeatureRing& fr = g.ecs_Geometry_u.area.ring.ring_val[ring];
        // The first ring begins at vertex 0 and is not listed: rings of 5, 4 and 4 vertices give
        // the starts 5 and 9.
        if (ring > 0) starts.push_back(static_cast<int32_t>(v.size()));
        for (u_int i = 0; i < fr.c.c_len; ++i) v.push_back({fr.c.c_val[i].x, fr.c.c_val[i].y, 0});
      }
      if (last >= 0) {
        auto* list = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (starts.size() + 1)));
        // The count goes in front of the starts, so 5 and 9 are stored as 2, 5, 9 and an area of
        // one ring as a single 0.
        list[0] = static_cast<int32_t>(starts.size());
        std::copy(starts.begin(), starts.end(), list + 1);
        GDBFieldFree(GDB_FIELD_COUNTED_INT, &shape->pasRecord[last]);
        shape->pasRecord[last].l = list;
      }
      break;
    }
    default:
      break;
  }
  SetVertices(shape, v);
  // The attribute text fills the server's fields in order.
  const int fields = layer->nFields - addedFields;
  char* at = object.attr;
  for (int k = 0; k < fields; ++k) {
    std::string value;
    char* element = nullptr;
    char* next = nullptr;
    int size = 0, brace = 0;
    if (at && *at && ecs_FindElement(at, &element, &next, &size, &brace) == 1 && element) {
      value = Trimmed(element, size);
      at = next;
    } else {
      // When no further element can be cut off, this field takes all the remaining text; the null
      // pointer then makes each later field empty, or 0 if numeric.
      value = at ? Trimmed(at, static_cast<int>(std::strlen(at))) : "";
      at = nullptr;
    }
    SetField(shape, layer->pasFieldDefn[k].nType, k, value);
  }
  return shape;
}

StringList OGDIClassEntries(const ecs_RasterInfo& info) {
  StringList list = nullptr;
  bool grey = true;
  for (u_int i = 0; i < info.cat.cat_len && grey; ++i) {
    const ecs_Category& c = info.cat.cat_val[i];
    // Grey means equal components that match the category number or lie one below it: 0,0,0 passes
    // for category 0 or 1.
    grey = c.r == c.g && c.g == c.b && (c.no_cat == static_cast<long>(c.r) || c.no_cat == static_cast<long>(c.r) + 1);
  }
  // A raster without categories never enters the loop above and so also ends here with a null
  // list.
  if (grey) return list;
  for (u_int i = 0; i < info.cat.cat_len; ++i) {
    const ecs_Category& c = info.cat.cat_val[i];
    const char* label = c.label ? c.label : "";
    char key[64], value[64];
    std::snprintf(key, sizeof key, "Class_%ld_Name", c.no_cat);
    // The name entry holds at most eight bytes of the label, while the description entry below
    // gets all of it.
    std::snprintf(value, sizeof value, "%.8s", label);
    list = SetAuxEntry(list, key, value);
    std::snprintf(key, sizeof key, "Class_%ld_Desc", c.no_cat);
    list = SetAuxEntry(list, key, label);
    std::snprintf(key, sizeof key, "Class_%ld_Color", c.no_cat);
    std::snprintf(value, sizeof value, "(RGB:%u %u %u)", c.r, c.g, c.b);
    list = SetAuxEntry(list, key, value);
  }
  return list;
}
