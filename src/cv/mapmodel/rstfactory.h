// Default style tables for map layers: the styles a new table of a layer
// starts with, by the layer's kind (vector, bitmap, pseudo-colour,
// thematic). Unless every style is asked for, only the styles whose keys
// the layer's data uses are taken, so that a legend shows what the map
// shows. The tables made belong to the caller.
#pragma once

#include "base/low/stringlist.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class TYRNMapVectorLayer;
class TYRNObject;

class ZYQ_API RSTFactory {
 public:
  // 1 when the layer's kind takes default styles of the type (they are
  // added to rst); 0 otherwise, a kind without defaults printing so.
  static int CreateStyles(TYRNObject* layer, RSTAbstract* rst, int type, int all);
  // A new working table filled by CreateStyles; null when the object is no
  // map layer or its kind has no default styles of the type.
  static RSTAbstract* CreateRST(TYRNObject* layer, int type, int all);
  static RSTAbstract* CreateRSTAll(TYRNObject* layer, int type) { return CreateRST(layer, type, 1); }
  static RSTAbstract* CreateDefaultRST(TYRNObject* layer) { return CreateRSTAll(layer, -1); }

  // The layer's own table of a kind (0 shared, 1 direct, 8 default; -1 as
  // 0); null for any other kind.
  static RSTAbstract* GetLayerRST(TYRNMapVectorLayer* layer, int type);
  // A new table: for kind 8 one holding the default styles the layer's
  // shapes take (none when it has no shapes), else a working copy of the
  // layer's table of the kind, null when the layer has none.
  static RSTAbstract* GetVectorRSTCopy(TYRNMapVectorLayer* layer, int type, int all);
  // The list with the keys that the layer's shapes use in a table of
  // rst's kind, sorted, each once; text styles only when asked.
  static StringList CollectUsedKeys(TYRNMapVectorLayer* layer, RSTAbstract* rst, StringList list, int withTexts);
};
