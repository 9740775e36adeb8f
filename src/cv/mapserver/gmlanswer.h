// The feature part of a feature query's answer, in the element names of
// the Geography Markup Language: a "LayerCollection" with one member per
// layer query, one "LayerMember" per feature with its id, box, geometry
// and fields as the response filter asks, and an "Errors" list for what
// could not be written.
#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include <vector>

#include "platform/export/zyqapi.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
XERCES_CPP_NAMESPACE_END

class GDBShapeIdList;
class TYRNLayer;
struct GDBLayer_t;
typedef char** StringList;

// What to write of each feature of one layer query.
struct ZYQ_API GMLResponseFilter {
  // Without a list, everything; with one, the markers "#GEOMETRY#",
  // "#Id#", "#ATTRIBUTES#" and "#ALL#" (any case) and field names.
  GMLResponseFilter(StringList filter, const GDBLayer_t* layer);

  bool geometry = true;
  bool id = true;
  bool attributes = true;
  std::vector<int> fields;
};

class ZYQ_API GMLAnswer {
 public:
  // limit: the features the whole answer may hold, -1 for no limit.
  GMLAnswer(XERCES_CPP_NAMESPACE::DOMDocument* document, int limit);
  GMLAnswer(const GMLAnswer&) = delete;
  GMLAnswer& operator=(const GMLAnswer&) = delete;

  // Writes the features of one layer query; false (and nothing written)
  // for a layer that is not a vector layer.
  bool AddLayer(TYRNLayer* layer, GDBShapeIdList* ids, const char* layerId, int limit, int beginRecord, bool envelope,
                bool fullEnvelope, StringList filter);
  // One feature under "Layer"; its box (x, y, width, height) into box when
  // the full envelope is asked and it has vertices, with true.
  bool AddFeature(GDBLayer_t* layer, int shapeId, XERCES_CPP_NAMESPACE::DOMElement* layerElement,
                  const GMLResponseFilter& filter, bool fullEnvelope, bool envelope, const char* layerId, double* box);
  void AddError(const char* text);

  XERCES_CPP_NAMESPACE::DOMElement* GetLayerCollection() const { return collection; }
  // Null while nothing went wrong.
  XERCES_CPP_NAMESPACE::DOMElement* GetErrors() const { return errors; }
  int GetCount() const { return count; }

 private:
  XERCES_CPP_NAMESPACE::DOMDocument* document;
  int limit;
  int count = 0;
  XERCES_CPP_NAMESPACE::DOMElement* collection = nullptr;
  XERCES_CPP_NAMESPACE::DOMElement* boundedBy = nullptr;
  XERCES_CPP_NAMESPACE::DOMElement* errors = nullptr;
};
