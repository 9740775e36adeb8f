// Collects what the toolkit's dialogs would have said, one text per dialog
// with its lines joined by newlines, while installed as the dialog shower.
#pragma once

#include <string>
#include <vector>

#include "wux/display.h"

struct DialogLog {
  static inline std::vector<std::string> texts;
  static int Show(WUXDisplay*, WUXDialogType, const char*, char** lines, char**, int) {
    std::string text;
    for (int i = 0; lines && lines[i]; ++i) text += (i ? "\n" : "") + std::string(lines[i]);
    texts.push_back(text);
    return 1;
  }
};
