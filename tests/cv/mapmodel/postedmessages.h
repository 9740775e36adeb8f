// The texts of the messages posted to the message centre, one per message
// with its lines joined by new lines.
#pragma once

#include <string>
#include <vector>

#include "base/low/stringlist.h"
#include "cv/mapmodel/messagecentre.h"

inline std::vector<std::string> PostedTexts() {
  std::vector<std::string> texts;
  TYRNMessageCentre* centre = GetMessageCentre();
  for (int i = 0; i < centre->GetChildCount(); ++i) {
    auto* message = dynamic_cast<TYRNMessage*>(centre->GetChild(i));
    if (!message) continue;
    std::string text;
    StringList lines = message->GetAllLines();
    for (char** line = lines; line && *line; ++line) text += std::string(*line) + "\n";
    DestroyStringList(lines);
    texts.push_back(text);
  }
  return texts;
}
