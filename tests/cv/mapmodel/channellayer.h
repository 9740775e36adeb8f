// A map layer showing the given channels, as an RGB or pseudo-colour layer
// shows its source channels: the undo steps of pixel burns replay into
// them.
#pragma once

#include <utility>
#include <vector>

#include "cv/mapmodel/maplayer.h"

class TYRNTileLayer;

namespace channellayer {

class ChannelLayer : public TYRNMapLayer {
 public:
  explicit ChannelLayer(std::vector<TYRNTileLayer*> channels) : TYRNMapLayer(nullptr), channels(std::move(channels)) {}
  const char* GetTypeDescription() const override { return "Channels"; }
  const char* const* GetSourcePortNames() const override { return nullptr; }
  ProjInfo_t* GetProjection() override { return nullptr; }

 protected:
  void ReplayStepBurns(const LayerUndoState& step) override {
    ReplayBurns(step, channels.data(), static_cast<int>(channels.size()));
  }

 private:
  std::vector<TYRNTileLayer*> channels;
};

}  // namespace channellayer
