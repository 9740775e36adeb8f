// The label observer: the label layer follows its source's visibility, copies edits of the labelled attribute into
// the label records, goes with its source from the area, and the source's label file name follows the project.
#include "cv/styles/labelobserver.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/labelplacer.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/styles/labelfiles.h"

namespace {

// Reads the entry from the layer's own vector segment; a layer without an open file answers null,
// as a missing layer does.
const char* SegmentEntry(GDBLayer_t* layer, const char* key) {
  return layer && layer->fp ? GDBFetchMetaDataEntry(layer->fp, GDB_SEG_VECTOR, layer->nSegment, key) : nullptr;
}

}  // namespace

// The label layer is the parent and the watched object the subject. The methods below reach the
// label layer through GetParent, and Update compares each sender with the subject.
TYRNLabelObserver::TYRNLabelObserver(TYRNMapVectorLayer* labelLayer, const char* name, TYRNObject* watched)
    : TYRNObserver(labelLayer, name, watched) {
  mcRegisterTYRNClass("TYRNLabelObserver", "TYRNObserver", nullptr);
}

// The source is looked up on each call and not stored, so no pointer to a removed layer is held
// here.
TYRNMapVectorLayer* TYRNLabelObserver::GetLabelSourceLayer() const {
  auto* labels = dynamic_cast<TYRNMapVectorLayer*>(GetParent());
  return labels ? TYRNMapLayerFactory::FindLabelSource(labels) : nullptr;
}

// -1 means that no source was found; LayerRemoved tests for it before comparing ids.
int TYRNLabelObserver::GetLabelSourceLayerId() const {
  TYRNMapVectorLayer* source = GetLabelSourceLayer();
  return source ? source->GetLayerId() : -1;
}

const char* TYRNLabelObserver::GetLabelAttribute() const {
  auto* labels = dynamic_cast<TYRNMapVectorLayer*>(GetParent());
  GDBLayer_t* gdb = labels ? labels->GetGDBLayer() : nullptr;
  return SegmentEntry(gdb, "LABEL_ATTRIBUTE");
}

int TYRNLabelObserver::FindLabelShape(int sourceId) const {
  auto* labels = dynamic_cast<TYRNMapVectorLayer*>(GetParent());
  GDBLayer_t* gdb = labels ? labels->GetGDBLayer() : nullptr;
  if (!gdb) return -1;
  // The placer is built without arguments of its own because it serves just for this one lookup in
  // the label layer's file.
  LabelPlacer finder(nullptr, nullptr);
  return finder.FindLabelShape(sourceId, gdb->fp);
}

// Brings one edited source value into the matching label record. An edit of a field other than the
// labelled one is dropped, with names compared in any case, and so is an edit of a shape that has
// no label.
void TYRNLabelObserver::CopyFieldValue(TYRNMapVectorLayer* source, int shapeId, int field) {
  GDBLayer_t* from = source->GetGDBLayer();
  const char* attribute = GetLabelAttribute();
  if (!from || !attribute || field < 0 || strcasecmp(GDBGetFieldName(from, field), attribute) != 0) return;
  auto* labels = dynamic_cast<TYRNMapVectorLayer*>(GetParent());
  GDBLayer_t* view = labels ? labels->GetGDBLayer() : nullptr;
  const int labelId = FindLabelShape(shapeId);
  if (!view || labelId < 0) return;
  // The label records start with "SrcShapeId" and "Label_Angle": source
  // field n is label field n + 2, stored as the label's text field types it.
  GDBField* record = GDBGetRecordRef(view, labelId);
  const GDBField* value = GDBGetFieldValue(from, shapeId, field);
  // Source field 3 goes to label field 5, so the label layer needs at least six fields; the check
  // below rejects a target past the last one.
  const int target = field + 2;
  if (!record || !value || target >= GDBGetNumFields(view)) return;
  // The type selects which member of the value is copied. Without a text field, the target field's
  // own type is used.
  const int type = GDBGetFieldType(view, view->nTextField >= 0 ? view->nTextField : target);
  switch (type) {
    case GDB_FIELD_FLOAT:
      record[target].f = value->f;
      break;
    case GDB_FIELD_DOUBLE:
      record[target].d = value->d;
      break;
    case GDB_FIELD_STRING: {
      // The label record gets its own copy, so the two layers never share a string that one of
      // them might free. The old text is freed after the copy is made, and a null source value
      // leaves null in the record.
      char* copy = value->s ? strdup(value->s) : nullptr;
      std::free(record[target].s);
      record[target].s = copy;
      break;
    }
    case GDB_FIELD_INTEGER:
      record[target].i = value->i;
      break;
    default:
      break;
  }
}

// Runs before a save. An entry that still has the source-based name, such as "maps/_label.zyq",
// becomes the project-based one, such as "maps/town_label.zyq". The new name no longer matches the
// test, so later saves leave it alone.
void TYRNLabelObserver::RewriteLabelFileName() {
  TYRNMapVectorLayer* source = GetLabelSourceLayer();
  GDBLayer_t* gdb = source ? source->GetGDBLayer() : nullptr;
  const char* current = SegmentEntry(gdb, "LABEL_FILENAME");
  // This also covers a missing source or file: current is then null and the test answers 0. Past
  // this line gdb and its fp are known to be set.
  if (!TYRNIsSourceNamedLabelFile(current)) return;
  const std::string label = TYRNProjectLabelFileName();
  // Without a project path the old entry stays, so the source keeps its link to the label file.
  if (label.empty()) return;
  GDBSetMetaDataEntry(gdb->fp, GDB_SEG_VECTOR, gdb->nSegment, "LABEL_FILENAME", label.c_str());
}

void TYRNLabelObserver::LayerRemoved(TYRNObject* area, XOMEvent* event) {
  auto* removed = dynamic_cast<ARELayerRemovedEvent*>(event);
  auto* labels = dynamic_cast<TYRNMapVectorLayer*>(GetParent());
  const int sourceId = GetLabelSourceLayerId();
  // The area reports the removal of any of its layers; only the removal of this label layer's
  // source goes on. The -1 test keeps a missing source from matching an event whose id is -1.
  if (!removed || !labels || sourceId == -1 || removed->LayerId != sourceId) return;
  // Detached first, so that the removals below cannot bring this observer another event of the
  // same kind from the area.
  area->Detach(this, ARELayerRemovedEvent::Code);
  // The id passed is the label layer's, not that of the removed source.
  if (TYRNMap* map = labels->GetMap()) map->RemoveLayersOfSource(labels->GetLayerId());
  // The observer is a child of the layer destroyed here, so this stays the last step: no member is
  // touched afterwards, and Update just leaves its switch.
  labels->Destroy();
}

void TYRNLabelObserver::Update(TYRNObject* sender, XOMEvent* event) {
  // Events from objects other than the subject are ignored. A removal needs the area as subject
  // while visibility and field edits need the source layer, so one label layer takes several
  // observers to follow everything.
  if (!event || sender != GetSubject() || !GetParent()) return;
  switch (event->GetCode()) {
    case JVectorChangeEvent::Code: {
      auto* change = dynamic_cast<JVectorChangeEvent*>(event);
      // The edit is nested: the outer event carries the shape id, the inner one the field. Other
      // vector changes fail this cast and are passed over.
      const auto* inner = change ? dynamic_cast<const JVLYRShapeFieldModifiedEvent*>(change->GetEvent()) : nullptr;
      auto* source = dynamic_cast<TYRNMapVectorLayer*>(sender);
      if (inner && source && change->GetShapeId() != -1)
        CopyFieldValue(source, change->GetShapeId(), inner->GetField());
      break;
    }
    case JPreSerializeEvent::Code:
      RewriteLabelFileName();
      break;
    case LYRVisibleChangedEvent::Code:
      if (auto* source = dynamic_cast<TYRNMapVectorLayer*>(sender))
        static_cast<TYRNMapVectorLayer*>(GetParent())->SetDisplayable(source->IsDisplayable());
      break;
    case ARELayerRemovedEvent::Code:
      if (dynamic_cast<TYRNMapArea*>(sender)) LayerRemoved(sender, event);
      break;
    default:
      break;
  }
}

TYRNObserver* TYRNMakeLabelObserver(TYRNMapVectorLayer* labelled, const char* name, TYRNObject* watched) {
  // Without a label layer there would be no parent to act on, so null is returned and nothing is
  // made.
  return labelled ? new TYRNLabelObserver(labelled, name, watched) : nullptr;
}
