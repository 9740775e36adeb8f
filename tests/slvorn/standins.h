// The front-end tests' view of sessions, contexts, procedures and script
// errors (the executor's own), with a record of what was reported.
#pragma once

#include <string>
#include <vector>

#include "cv/mapmodel/scriptvalues.h"

struct VORNSession;

namespace vornstandins {

struct Error {
  int number;
  std::string text;
};

// Everything back to one current session, no contexts, nothing recorded.
void Reset();
VORNSession* AddSession();
void SelectSession(VORNSession* session);
// Destroys the lists of every session (what the executor's shutdown does).
void DestroySessions();
int ContextDepth();
const std::vector<Error>& Errors();
// The session's error state and text as the front end left them.
int ErrorState();
const std::string& ErrorText();
// The procedures DefineProcedure made: name id, class id, parameter ids.
struct Defined {
  int id;
  int classId;
  std::vector<int> parameters;
};
const std::vector<Defined>& Procedures();

}  // namespace vornstandins
