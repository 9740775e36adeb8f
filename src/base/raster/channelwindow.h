// The rectangle of a channel that the image entries read or fill.
#pragma once

#include <cstdint>

// x offset, y offset, width and height of a rectangle of a channel.
struct ChannelWindow {
  int32_t xOffset;
  int32_t yOffset;
  int32_t width;
  int32_t height;
};
