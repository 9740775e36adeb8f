// The "Image" handler of the map server: "Map" draws the asked layers of
// the open project over the asked box and streams the encoded picture;
// "Feature_Info" answers with an HTML table of the features under a point.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

#include "cv/mapserver/rudrequest.h"

class ImageEncoder;
class SRSConvert;
class TYRNCharArrayWriter;
class TYRNGWSView;
class InputStream;
class TYRNMap;
class TYRNObject;
class XOMBag;
class XOMEvent;
typedef char** StringList;

// The box of a request, in the units of its SRS.
struct RUDBBox {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// The point pick of Feature_Info: repeated searches at one point give the
// following hits. The real selection comes with the editing tools; tests
// install their own.
class RUDSelection {
 public:
  virtual ~RUDSelection() = default;
  // The shape id of the next hit at (x, y), its layer's id in layerId; -1
  // when no hit is left.
  virtual int32_t NextHit(double x, double y, int32_t* layerId) = 0;
};
struct RUDSelectionHooks {
  // A selection over the vector layers of the map with the pick tolerance.
  RUDSelection* (*create)(TYRNMap* map, double tolerance);
};
void RUDSetSelectionHooks(const RUDSelectionHooks* seams);

class ZYQ_API RUDViewHolder {
 public:
  RUDViewHolder() = default;
  ~RUDViewHolder();
  RUDViewHolder(const RUDViewHolder&) = delete;
  RUDViewHolder& operator=(const RUDViewHolder&) = delete;

  // The encoded picture of the box, or null (with the reason posted).
  InputStream* Render(XOMBag* layers, SRSConvert* srs, const RUDBBox* box, int width, int height, ImageEncoder* encoder,
                      int render);
  void UseView(TYRNMap* map, TYRNObject* area);
  // Shows exactly the given layers of the project; whether any changed.
  int SyncVisibility(XOMBag* layers);
  TYRNGWSView* GetView() const { return view; }

 private:
  static void ViewDestroyedCB(XOMEvent* event);
  void DropView();

  TYRNGWSView* view = nullptr;
};

class ZYQ_API RUDFeatureInfoWriter {
 public:
  // The HTML answer (the caller destroys it), or null.
  TYRNCharArrayWriter* Query(XOMBag* queryLayers, double x, double y, int count);
};

// Lets the image proxy of the server make this handler.
void WMTInstallHandlerMaker();

class ZYQ_API WMTHandler : public RUDHandler {
 public:
  WMTHandler(TYRNObject* parent, const char* name);
  ~WMTHandler() override;
  const char* GetClassName() const override { return "WMTHandler"; }

  void Handle(RUDRequest* request, RUDConnection* connection) override;
  void CollectProjectLayerNames();
  // The layers named in the list ("AllProject" takes all); null for none.
  XOMBag* SelectLayers(StringList names);
  int GetBBox(RUDRequest* request, RUDBBox* box);
  int GetSize(RUDRequest* request, const char* name, int* value);

  StringList GetProjectLayerNames() const { return projectLayerNames; }
  RUDViewHolder* GetViewHolder() { return &viewHolder; }

 private:
  static void ProjectDestroyedCB(XOMEvent* event);
  // The list's object for the SRS text, made on first use; null for a
  // text that names no usable system.
  SRSConvert* FindSRS(const char* text);
  ImageEncoder* FindEncoder(const char* name) const;
  void SendStream(InputStream* stream, RUDConnection* connection);

  TYRNObject* srsList = nullptr;
  TYRNObject* encoderList = nullptr;
  StringList projectLayerNames = nullptr;
  TYRNObject* namesProject = nullptr;
  RUDViewHolder viewHolder;
  RUDFeatureInfoWriter featureInfoWriter;
};
