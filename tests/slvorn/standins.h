// The front-end tests' view of sessions, contexts, procedures and script
// errors (the executor's own), and stand-ins for the classes and typed
// storage that a later part of the interpreter owns, with a record of what
// was declared and reported.
#pragma once

#include <string>
#include <vector>

#include "cv/cvbase/scriptvalues.h"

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
// Classes declared: name id and the field names in order.
struct Declared {
  int id;
  std::vector<std::string> fields;
  int base;
};
const std::vector<Declared>& Classes();
// The intrinsic methods handed to the class tables (kept until the
// sessions are destroyed).
const std::vector<VORNNode*>& Methods();
const std::vector<int>& BasicTypes();
// The procedures DefineProcedure made: name id, class id, parameter ids.
struct Defined {
  int id;
  int classId;
  std::vector<int> parameters;
};
const std::vector<Defined>& Procedures();

}  // namespace vornstandins
