// The map server's feature queries: a client names layers of the open
// project and asks for their features in XML, restricted by feature ids,
// spatial filters over GML geometries, an attribute query and a response
// filter; the answer is an XML document whose features are written in GML.
//
// The query is parsed without DTDs, external entities or network access,
// and a document that declares a document type is refused, so a client
// can make the server read nothing but what it sent.
#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "cv/mapmodel/layervisitor.h"
#include "cv/mapserver/rudrequest.h"
#include "platform/export/zyqapi.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
class XercesDOMParser;
XERCES_CPP_NAMESPACE_END

class GDBOperatorIF;
class GDBShapeIdList;
class TYRNGeoref;
class TYRNMapArea;

// The vertices of the query geometries of one operator.
class ZYQ_API GMLVertexList {
 public:
  GMLVertexList() { vertices.reserve(100); }
  void Add(double x, double y, double z) { vertices.push_back(GDBVertex{x, y, z}); }
  GDBVertex* Get() { return vertices.data(); }
  int GetCount() const { return static_cast<int>(vertices.size()); }
  void Clear() { vertices.clear(); }

 private:
  std::vector<GDBVertex> vertices;
};

// Finds the map layer a client names: its name without blanks and commas,
// compared without case.
class ZYQ_API LayerIdFinder : public TYRNLayerCallback {
 public:
  explicit LayerIdFinder(const char* layerId);
  ~LayerIdFinder() override;
  LayerIdFinder(const LayerIdFinder&) = delete;
  LayerIdFinder& operator=(const LayerIdFinder&) = delete;
  int Visit(TYRNObject* layer) override;
  TYRNObject* GetFound() const { return found; }

 private:
  char* layerId;
  TYRNObject* found = nullptr;
};

// Appends the coordinates of every `tag` geometry under the operator
// element to the list; the georeferencing they are given in (the caller
// destroys it), or null for the layer's own system. A code the projection
// tables do not know is error -1.
ZYQ_API TYRNGeoref* ReadGMLGeometry(const char* tag, const XERCES_CPP_NAMESPACE::DOMElement* operatorElement,
                                    GMLVertexList* vertices, TYRNMapArea* area);

class ZYQ_API LFIHandler : public RUDHandler {
 public:
  LFIHandler(TYRNObject* parent, const char* name);
  ~LFIHandler() override;
  const char* GetClassName() const override { return "LFIHandler"; }
  void Handle(RUDRequest* request, RUDConnection* connection) override;

  // The operator chain of E's "SpatialFilter" children over the input
  // (which it takes over); the input itself when they add nothing.
  GDBOperatorIF* ApplySpatialFilters(const XERCES_CPP_NAMESPACE::DOMElement* element, GDBOperatorIF* input,
                                     TYRNMapArea* area);
  GDBOperatorIF* ApplyPropertyFilter(const XERCES_CPP_NAMESPACE::DOMElement* query, GDBOperatorIF* input);
  // The fids of the "FeatureID" elements in document order, duplicates
  // kept; an all-shapes list when there are none.
  GDBShapeIdList* GetFeatureIds(const XERCES_CPP_NAMESPACE::DOMElement* query);

 private:
  int platformUp = 0;
};

// The feature handler the "FeatureInfo" proxy makes on its first request.
void LFIInstallHandlerMaker();
