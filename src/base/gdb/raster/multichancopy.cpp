// The multi-channel copy as a strip copy request of 4 MiB strips, its data type the widest of the channels named.
#include "base/gdb/raster/multichancopy.h"

#include <algorithm>

#include "base/gdb/raster/chanio.h"
#include "base/low/imperror.h"

// Packs the arguments into one strip copy request and lets GDBStripCopy do the work. The windows
// and the data type are settled first, because the request and the callback both depend on them.
// The C callbacks are wrapped in lambdas that add the caller's data pointers.
int GDBMultiChanCopy(FILE* source, const int* sourceWindow, const int* sourceChannels, FILE* destination,
                     const int* destinationWindow, const int* destinationChannels, int count, int dataType,
                     GDBMultiChanCopyFunc stripFunc, IMPProgressFunc progress, void* progressData, void* callbackData) {
  if (count == 0) return 1;
  if (!progress) progress = IMPDummyProgress;
  return IMPTrapValue(0, [&] {
    GDBStripCopyRequest request;
    GDBCopyWindows(source, sourceWindow, destination, destinationWindow, &request.sourceWindow,
                   &request.destinationWindow);
    if (dataType == 0) {
      FILE* typed = destination ? destination : source;
      const int* channels = destination ? destinationChannels : sourceChannels;
      // Type codes are compared as plain numbers, starting from 0: channels of types 1 and 4 are
      // copied as type 4.
      for (int c = 0; c < count; ++c) dataType = std::max(dataType, GDBChanType(typed, channels[c]));
    }
    request.source = source;
    request.sourceChannels = sourceChannels;
    request.destination = destination;
    request.destinationChannels = destinationChannels;
    request.channelCount = count;
    request.dataType = dataType;
    request.stripBytes = 4194304;
    if (stripFunc)
      request.filter = [&](int width, int lines, void* strip) {
        stripFunc(width, lines, count, dataType, strip, callbackData);
      };
    request.progress = [&](double fraction) { return progress(fraction, "", progressData) != 0; };
    if (!GDBStripCopy(request)) return 0;
    // The closing call can still cancel: a 0 here makes the answer 0 although the strips are
    // already copied.
    return progress(1.001, "", progressData) != 0 ? 1 : 0;
  });
}
