// The project described to a map client as a map-service configuration:
// one entry for the whole project and one for every map layer, with the
// server's host and port and each layer's boxes in geographic, coded and
// paper coordinates. The writer is a layer walker's callback, so the
// project commands can write the same description to a file.
#pragma once

#include "cv/mapmodel/layervisitor.h"
#include "cv/mapserver/rudrequest.h"
#include "platform/export/zyqapi.h"

class TYRNMap;
class TYRNWriter;

class ZYQ_API MapServiceConfigWriter : public TYRNLayerCallback {
 public:
  // The writer is borrowed; a null host name or a port of -1 leaves that
  // line out of every entry.
  MapServiceConfigWriter(TYRNWriter* writer, const char* hostName, int port);
  ~MapServiceConfigWriter() override;
  MapServiceConfigWriter(const MapServiceConfigWriter&) = delete;
  MapServiceConfigWriter& operator=(const MapServiceConfigWriter&) = delete;

  // The declaration, "<mapservice-config>", "<map>" and, with a map, the
  // "AllProject" entry over its paper.
  void WriteHeader(TYRNMap* map);
  // One entry per map layer; a layer without a name ends the walk.
  int Visit(TYRNObject* layer) override;
  void WriteTrailer();
  // Header with the project's first map, every map layer, trailer.
  void WriteProject(TYRNObject* project);

 private:
  void WriteEntryHead(const char* layerId, int queryable);
  void WriteEntryTail(const double* paperBox);
  void WriteBox(const char* head, const double* box);

  TYRNWriter* writer;
  char* hostName;
  int port;
};

class ZYQ_API XMLProjectHandler : public RUDHandler {
 public:
  XMLProjectHandler(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "XMLProjectHandler"; }
  // "output=socket" answers the configuration; "output=file&file=NAME"
  // writes it as NAME inside the folder the preference
  // "WebServerOutputDirectory" names, and is refused without one.
  void Handle(RUDRequest* request, RUDConnection* connection) override;
};
