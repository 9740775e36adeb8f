/*
 * Keeps one process-wide copy of the layer hooks, all null until installed.
 */
#include "base/render/objects/layerseams.h"

namespace {

TYRNLayerHooks gHooks = {};

}  // namespace

void TYRNSetLayerHooks(const TYRNLayerHooks* hooks) { gHooks = hooks ? *hooks : TYRNLayerHooks{}; }

const TYRNLayerHooks& TYRNGetLayerHooks() { return gHooks; }
