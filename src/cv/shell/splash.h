// The start-up image: a window in the middle of the primary display, kept
// in front every half second while the start-up stages run, until its time
// is up or the user clicks it.
#pragma once

#include "platform/export/zyqapi.h"

class WUXImage;

// Keeps a copy of the name of the image that takes the place of the
// program's own (null: none); answers the copy.
ZYQ_API const char* SetSplashImage(const char* name);
// Shows the image (the one set, else the default) for at least the given
// number of whole seconds.
ZYQ_API void ShowSplashScreen(const char* defaultName, int seconds);

// Test seam: how an image is found by its name (null: the icon search
// path); answers the loader installed before.
typedef WUXImage* (*SplashImageLoader)(const char* name);
SplashImageLoader SetSplashImageLoader(SplashImageLoader loader);
