// Writing a feature answer: the layer collection, each feature's box, points, lines or polygons with their holes,
// its fields under element names clients accept, and the error list.
#include "cv/mapserver/gmlanswer.h"

#include <strings.h>
#include <xercesc/dom/DOM.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/help/domwriter.h"
#include "base/low/utilities.h"
#include "base/render/objects/shapeidlist.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnvectorlayer.h"

namespace xc = XERCES_CPP_NAMESPACE;

namespace {

// Bound to the prefix "gml" once, on the collection element. The "gml:" names below are created as
// plain strings, so they resolve only beneath an element that carries this declaration.
const char kGmlNamespace[] = "http://www.opengis.net/gml";
// First and last vertex closer than this in x, y and z close a ring.
const double kClosed = 1e-9;

// The element belongs to the document but has no parent yet. createElement throws a DOMException
// for a name XML does not accept, which FieldElement relies on.
xc::DOMElement* Element(xc::DOMDocument* document, const char* name) {
  return document->createElement(DOMFromUtf8(name).c_str());
}

// Returns the new element rather than the parent, so nested calls build a path from the outside
// in.
xc::DOMElement* Child(xc::DOMDocument* document, xc::DOMNode* parent, const char* name) {
  xc::DOMElement* element = Element(document, name);
  parent->appendChild(element);
  return element;
}

// The text goes in as it is; markup characters such as "<" are left for the serialiser to escape.
void Text(xc::DOMDocument* document, xc::DOMNode* parent, const std::string& text) {
  parent->appendChild(document->createTextNode(DOMFromUtf8(text.c_str()).c_str()));
}

// "gml:boundedBy" / "gml:Box" / "gml:coordinates" of a box given by its
// corners.
xc::DOMElement* BoundedBy(xc::DOMDocument* document, double minX, double minY, double maxX, double maxY) {
  // Left without a parent so that the caller picks the place: AddFeature appends it, AddLayer puts
  // it ahead of the features.
  xc::DOMElement* bounded = Element(document, "gml:boundedBy");
  xc::DOMElement* coordinates = Child(document, Child(document, bounded, "gml:Box"), "gml:coordinates");
  // Six decimals, a comma inside a corner and a blank between corners: 1.5, 2, 3, 4 gives
  // "1.500000,2.000000 3.000000,4.000000".
  Text(document, coordinates, MkName("%f,%f %f,%f", minX, minY, maxX, maxY));
  return bounded;
}

// Both first and last are written, so a whole array of n vertices is 0 to n - 1. Every triple, the
// last one too, is followed by a blank.
void Coordinates(xc::DOMDocument* document, xc::DOMNode* parent, const GDBVertex* vertices, int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) text += MkName("%f,%f,%f ", vertices[i].x, vertices[i].y, vertices[i].z);
  Text(document, Child(document, parent, "gml:coordinates"), text);
}

// Each axis is tested on its own, so a line that returns to its start in x and y but ends at
// another height counts as open.
bool Closed(const GDBVertex& a, const GDBVertex& b) {
  return std::fabs(a.x - b.x) < kClosed && std::fabs(a.y - b.y) < kClosed && std::fabs(a.z - b.z) < kClosed;
}

// The last vertex of the first ring: a shape with holes keeps them after
// its outer ring, so the outer ring alone says whether it is closed.
int OuterRingEnd(const GDBLayer_t* layer, const GDBShape* shape) {
  // With an outer ring at 0 to 4 and a hole at 5 to 9 the answer is 4. Vertex 9 belongs to the
  // hole, and comparing it with vertex 0 would turn the polygon into a line string. If the ring
  // data is unusable, the last vertex of the array stands in.
  int first = 0, last = 0;
  if (GDBGetRingCount(layer, shape, nullptr) > 1 && GDBGetRingInfo(layer, shape, 0, &first, &last, nullptr) &&
      last > first && last < shape->nVertices)
    return last;
  return shape->nVertices - 1;
}

// A polygon's outer ring and its holes from the shape's ring list; a
// shape of one ring (or none kept) is its whole vertex array.
void Polygon(xc::DOMDocument* document, xc::DOMElement* parent, GDBLayer_t* layer, const GDBShape* shape) {
  xc::DOMElement* polygon = Child(document, parent, "gml:Polygon");
  const GDBVertex* vertices = shape->pasVertices;
  const int count = shape->nVertices;
  const int rings = GDBGetRingCount(layer, shape, nullptr);
  // Counts the rings written, not the rings visited: if ring 0 is skipped, the next usable ring
  // becomes the outer boundary, so a polygon never starts with a hole.
  int written = 0;
  for (int ring = 0; ring < rings; ++ring) {
    int first = 0, last = 0;
    // A ring that cannot be read, is empty or ends beyond the vertex array is left out, and the
    // rest are still written.
    if (!GDBGetRingInfo(layer, shape, ring, &first, &last, nullptr) || first > last || last >= count) continue;
    xc::DOMElement* boundary = Child(document, polygon, written ? "gml:innerBoundaryIs" : "gml:outerBoundaryIs");
    Coordinates(document, Child(document, boundary, "gml:LinearRing"), vertices, first, last);
    ++written;
  }
  if (!written)
    Coordinates(document, Child(document, Child(document, polygon, "gml:outerBoundaryIs"), "gml:LinearRing"), vertices,
                0, count - 1);
}

// An element name for a field: the six characters clients cannot take
// become "_", and whatever else an element name may not hold (a blank, a
// leading digit) is made valid the same way, so every field is written.
std::string FieldElementName(const char* field) {
  std::string name;
  for (const char* p = field ? field : ""; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // Bytes from 0x80 up pass unchanged, because replacing single bytes would break a UTF-8
    // sequence. Whether XML takes the resulting character is settled later, in FieldElement.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-' || c == '.' || c >= 0x80;
    name += plain ? static_cast<char>(c) : '_';
  }
  // Digits, "-" and "." may stand inside a name but not begin it: "2nd area" becomes "2nd_area"
  // and then "_2nd_area". A null or empty field name has lead 0 and ends as "_".
  const unsigned char lead = name.empty() ? 0 : static_cast<unsigned char>(name[0]);
  const bool startsWell = (lead >= 'a' && lead <= 'z') || (lead >= 'A' && lead <= 'Z') || lead == '_' || lead >= 0x80;
  if (!startsWell) name.insert(name.begin(), '_');
  return name;
}

// The index serves only the fallback name, where it keeps two refused fields of one layer apart.
xc::DOMElement* FieldElement(xc::DOMDocument* document, const char* field, int index) {
  try {
    return Element(document, FieldElementName(field).c_str());
  } catch (const xc::DOMException&) {
    // A non-ASCII character the XML rules do not take in a name.
    return Element(document, MkName("field_%d", index));
  }
}

// The type decides which member of the value is read, so it must be the type of the same field the
// value came from.
std::string FieldText(int type, const GDBField* value) {
  switch (type) {
    case GDB_FIELD_FLOAT:
      return MkName("%f", static_cast<double>(value->f));
    case GDB_FIELD_DOUBLE:
      return MkName("%lf", value->d);
    case GDB_FIELD_STRING:
      return value->s ? value->s : "";
    case GDB_FIELD_INTEGER:
      return MkName("%d", value->i);
    // Element 0 holds the count and the numbers follow from element 1: {3, 7, 8, 9} gives "7,8,9".
    // A null list or a count of 0 gives empty text.
    case GDB_FIELD_COUNTED_INT: {
      std::string text;
      const int32_t n = value->l ? value->l[0] : 0;
      for (int32_t k = 1; k <= n; ++k) text += MkName(k < n ? "%d," : "%d", value->l[k]);
      return text;
    }
    // A field of another type still gets its element, with empty text.
    default:
      return "";
  }
}

}  // namespace

GMLResponseFilter::GMLResponseFilter(StringList filter, const GDBLayer_t* layer) {
  if (filter) {
    auto holds = [filter](const char* a, const char* b) {
      for (StringList p = filter; *p; ++p)
        if (strcasecmp(*p, a) == 0 || strcasecmp(*p, b) == 0) return true;
      return false;
    };
    // A list replaces all three defaults. With {"#Id#", "NAME"} the id stays on, geometry and
    // attributes go off, and fields holds just the index of NAME.
    geometry = holds("#GEOMETRY#", "#ALL#");
    id = holds("#Id#", "#ALL#");
    attributes = holds("#ATTRIBUTES#", "#ALL#");
  }
  // All fields in layer order; field names also given in the list add nothing here, so no field
  // appears twice.
  if (attributes) {
    const int n = layer ? GDBGetNumFields(layer) : 0;
    for (int i = 0; i < n; ++i) fields.push_back(i);
    return;
  }
  // Fields follow the order of the list. Entries that are not fields of the layer, markers among
  // them, are passed over without an error.
  for (StringList p = filter; p && *p; ++p) {
    const int index = layer ? GDBGetFieldIndex(layer, *p) : -1;
    if (index >= 0) fields.push_back(index);
  }
}

// The collection is not attached to the document here; the caller fetches it with
// GetLayerCollection. Its own boundedBy holds only an empty "null" element, as boxes are written
// per layer and per feature.
GMLAnswer::GMLAnswer(xc::DOMDocument* document, int limit) : document(document), limit(limit) {
  collection = Element(document, "LayerCollection");
  collection->setAttribute(DOMFromUtf8("xmlns:gml").c_str(), DOMFromUtf8(kGmlNamespace).c_str());
  boundedBy = Child(document, collection, "gml:boundedBy");
  Child(document, boundedBy, "null");
}

// The list is made at the first error, which is what keeps GetErrors null until then. It stays
// outside the collection.
void GMLAnswer::AddError(const char* text) {
  if (!errors) errors = Element(document, "Errors");
  Text(document, Child(document, errors, "Error"), text ? text : "");
}

bool GMLAnswer::AddLayer(TYRNLayer* layer, GDBShapeIdList* ids, const char* layerId, int queryLimit, int beginRecord,
                         bool envelope, bool fullEnvelope, StringList filter) {
  if (!layer || !layer->IsA("TYRNVectorLayer") || !ids) return false;
  GDBLayer_t* gdb = static_cast<TYRNVectorLayer*>(layer)->GetGDBLayer();
  const std::string id = layerId ? layerId : "";
  xc::DOMElement* member = Element(document, "LayerCollectionMember");
  xc::DOMElement* layerElement = Child(document, member, "Layer");
  layerElement->setAttribute(DOMFromUtf8("layerid").c_str(), DOMFromUtf8(id.c_str()).c_str());

  // The value -1 means no limit, for the answer and for the query alike. With an answer limit of
  // 100, 95 features counted so far and a query limit of 20, the allowance is min(20, 5) = 5. When
  // neither is set, allowance is never tested.
  const bool limited = limit != -1 || queryLimit != -1;
  int allowance = 0;
  if (limit == -1)
    allowance = queryLimit;
  else if (queryLimit == -1)
    allowance = limit - count;
  else
    allowance = std::min(queryLimit, limit - count);

  const GMLResponseFilter responses(filter, gdb);
  ids->UpdateList(layer);
  int counted = 0;
  bool haveUnion = false;
  double lo[2] = {0, 0}, hi[2] = {0, 0};
  // Taken after UpdateList, so that pointer and count describe the list as that call leaves it.
  const int* shapeIds = ids->GetShapeIds();
  for (int i = 0; gdb && shapeIds && i < ids->GetCount() && (!limited || allowance > 0); ++i) {
    const int shapeId = shapeIds[i];
    // Compares shape ids, not positions: with beginRecord 10 the ids 3 and 8 are skipped without
    // using up allowance, and 12 is written.
    if (beginRecord != -1 && shapeId < beginRecord) continue;
    double box[4];
    const bool boxed = AddFeature(gdb, shapeId, layerElement, responses, fullEnvelope, envelope, id.c_str(), box);
    // A feature that ended as an error counts too, against both limits and as a result of this
    // layer.
    ++count;
    ++counted;
    --allowance;
    if (!boxed || !fullEnvelope) continue;
    // The union of every corner, points and lines of no width included.
    const double corners[2][2] = {{box[0], box[1]}, {box[0] + box[2], box[1] + box[3]}};
    for (const auto& corner : corners) {
      for (int axis = 0; axis < 2; ++axis) {
        // The first corner seeds the union; starting from the zeros in lo and hi would stretch
        // every box to the origin.
        lo[axis] = haveUnion ? std::min(lo[axis], corner[axis]) : corner[axis];
        hi[axis] = haveUnion ? std::max(hi[axis], corner[axis]) : corner[axis];
      }
      haveUnion = true;
    }
  }
  if (fullEnvelope && haveUnion)
    layerElement->insertBefore(BoundedBy(document, lo[0], lo[1], hi[0], hi[1]), layerElement->getFirstChild());
  if (counted > 0) {
    collection->appendChild(member);
  } else {
    // release frees the whole detached subtree and requires that it has no parent, hence the
    // member joins the collection only once the count is known.
    member->release();
    AddError(MkName("No result found for %s", id.c_str()));
  }
  return true;
}

bool GMLAnswer::AddFeature(GDBLayer_t* layer, int shapeId, xc::DOMElement* layerElement,
                           const GMLResponseFilter& filter, bool fullEnvelope, bool envelope, const char* layerId,
                           double* box) {
  xc::DOMElement* member = Element(document, "LayerMember");
  xc::DOMElement* feature = Child(document, member, "gml:feature");
  if (filter.id)
    feature->setAttribute(DOMFromUtf8("fid").c_str(), DOMFromUtf8(std::to_string(shapeId).c_str()).c_str());

  // The layer's own shape, read once: its vertices and its rings.
  const bool looked = fullEnvelope || envelope || filter.geometry;
  // Fetched only when a box or the geometry is wanted. Otherwise hasGeometry is false without
  // meaning that the shape is empty, which the error texts below take into account.
  const GDBShape* shape = looked ? GDBGetShapeRef(layer, shapeId) : nullptr;
  const GDBVertex* vertices = shape ? shape->pasVertices : nullptr;
  const int count = shape && vertices ? shape->nVertices : 0;
  const bool hasGeometry = count > 0;
  bool boxed = false;
  if (hasGeometry && (envelope || fullEnvelope)) {
    GDBVertex minimum{}, maximum{};
    GDBFindExtents(vertices, count, &minimum, &maximum);
    if (envelope) feature->appendChild(BoundedBy(document, minimum.x, minimum.y, maximum.x, maximum.y));
    if (fullEnvelope && box) {
      // Corner and size, not two corners: a shape from (10, 20) to (15, 26) gives 10, 20, 5, 6,
      // and AddLayer adds them up again for the far corner.
      box[0] = minimum.x;
      box[1] = minimum.y;
      box[2] = maximum.x - minimum.x;
      box[3] = maximum.y - minimum.y;
      boxed = true;
    }
  }
  if (hasGeometry && filter.geometry) {
    xc::DOMElement* geometry = Child(document, feature, "GeometryMember");
    // The kind follows from the vertices alone: one is a point, an open outline a line string, a
    // closed one a polygon.
    if (count == 1)
      Coordinates(document, Child(document, geometry, "gml:Point"), vertices, 0, 0);
    else if (!Closed(vertices[0], vertices[OuterRingEnd(layer, shape)]))
      Coordinates(document, Child(document, geometry, "gml:LineString"), vertices, 0, count - 1);
    else
      Polygon(document, geometry, layer, shape);
  }
  bool missing = false;
  for (size_t k = 0; k < filter.fields.size(); ++k) {
    const int field = filter.fields[k];
    const GDBField* value = GDBGetFieldValue(layer, shapeId, field);
    if (!value) {
      // One missing value drops the whole feature, but only after the loop, so that a single error
      // is reported however many fields lack a value.
      missing = true;
      continue;
    }
    xc::DOMElement* element = FieldElement(document, GDBGetFieldName(layer, field), field);
    feature->appendChild(element);
    Text(document, element, FieldText(GDBGetFieldType(layer, field), value));
  }
  const char* id = layerId ? layerId : "";
  if (missing) {
    AddError(MkName(hasGeometry || !looked ? "No attributes for Feature Id %d on layer %s"
                                           : "No geometry or attributes for Feature Id %d on layer %s",
                    shapeId, id));
    // The member has no parent yet, so it can be released together with the fields and geometry
    // already put into it.
    member->release();
  } else if (!hasGeometry && filter.geometry) {
    AddError(MkName("No geometry for Feature Id %d on layer %s", shapeId, id));
    member->release();
  } else {
    // Reached also by a shape without vertices when only boxes were asked; it is then written
    // without one.
    layerElement->appendChild(member);
  }
  // Tells whether box was filled, not whether the feature was written.
  return boxed;
}
