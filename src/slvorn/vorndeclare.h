// What the front end hands to procedures, classes and script errors, which
// other parts of the interpreter define.
#pragma once

#include <cstdint>

#include "cv/cvbase/scriptvalues.h"

struct VORNSession;

// A procedure entry of the name with the parameter names (a chain of
// identifier nodes, or null) and the body, a method when classId is not 0;
// it replaces one of the same name in the session's procedures.
VORNNode* DefineProcedure(int nameId, VORNNode* parameters, VORNNode* body, int classId);
// A Class or STRUCTURE of a script or of the start-up. A field declaration
// is an identifier node of its type code (pointer levels added) whose child
// is the identifier node of the field, whose child, when present, is the
// element count expression; ReadOnly and Private sections are keyword nodes
// (342, 344) whose child chain holds their fields. The declarations are
// consumed.
void VORNDeclareClass(int nameId, VORNNode* fields, int baseId);
void VORNDefineBasicType(int code, int size);
// Unlinks a type descriptor from the list and frees it (and the classes
// derived from it in that list).
void VORNRemoveClass(VORNNode** list, VORNNode* descriptor);
// The base class of a class type (0: none, or not a class).
int VORNClassBase(int typeCode);
// Adds or overrides one method (an intrinsic entry) in the class's table.
void VORNAddMethod(int classId, VORNNode* method);
// Destroys count elements of the type and frees the memory.
void VORNFreeObjects(void* memory, int typeCode, int64_t count);
// A script error (600 to 613) with a printf-formatted text.
VORNSession* ScriptError(int number, const char* format, ...) __attribute__((format(printf, 2, 3)));
