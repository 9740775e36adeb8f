// How far the text of a symbol's one-point shapes reaches beyond the
// symbol's vertices.
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/specialfields.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/tkvlut.h"
#include "cv/mapmodel/rst.h"

namespace {

TextDrawStateHooks gTextState{};

// The primitive type of the parts that draw vector text.
const int kVectorTextType = 4;

}  // namespace

void RSTSetTextDrawStateHooks(const TextDrawStateHooks* hooks) { gTextState = hooks ? *hooks : TextDrawStateHooks{}; }

void RST::GetTextBBoxFromSymbolRepCode(GDBLayer_t* layer, int shapeId, GDBVertex* low, GDBVertex* high,
                                       GDBVertex* anchor, double scale) const {
  if (!layer || !low || !high || !anchor || !gTextState.measureText) return;
  // The symbol's own layer styles its shapes, not this table.
  ARTStyleList_t* table = GDBGetRepTable(layer);
  const char* key = table ? LUTGetRepCode2(layer, shapeId) : nullptr;
  if (!key || !*key) return;
  const char* text = GDBGetText(layer, shapeId);
  if (!text || !*text) return;
  RST* own = new RST(table, 0, 0);
  ARTStyle_t* style = own->GetStyleByKey(key);
  ARTPart_t* part = style ? ARTGetPart(style, 0) : nullptr;
  double width = 0, fontHeight = 0;
  int alignment = -1;
  if (part && ARTGetPrimType(part->primitive) == kVectorTextType &&
      gTextState.measureText(style, part, text, &width, &fontHeight, &alignment)) {
    const double w = width * scale;
    const double top = anchor->y + fontHeight * scale;
    if (top > high->y) high->y = top;
    // A left-aligned text runs right of its anchor, a right-aligned one
    // left of it, a centred one half each way.
    const double rightward = alignment == 0 ? w : alignment == 1 ? w / 2 : 0;
    const double leftward = alignment == 2 ? w : alignment == 1 ? w / 2 : 0;
    if (rightward > 0 && anchor->x + rightward > high->x) high->x = anchor->x + rightward;
    if (leftward > 0 && anchor->x - leftward < low->x) low->x = anchor->x - leftward;
  }
  // The table only borrowed the layer's list.
  own->SetDeleting(1);
  own->DestroyNow();
}
