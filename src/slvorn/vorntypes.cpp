// What the program does with class and type declarations until scripts
// can hold typed storage: declarations are traced and dropped, so that a
// script declaring a class runs on and only its use of the class fails.
#include <cstdlib>

#include "base/low/debug.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornsymbols.h"

void VORNDeclareClass(int nameId, VORNNode* fields, int) {
  const char* name = SymbolIdName(nameId);
  DebugOver(1, "<VORNDeclareClass(%s): no typed storage yet>\n", name ? name : "");
  FreeValueNode(fields);
}

void VORNDefineBasicType(int code, int size) { DebugOver(3, "<VORNDefineBasicType(%d,%d)>\n", code, size); }

void VORNRemoveClass(VORNNode**, VORNNode* descriptor) { std::free(descriptor); }

void VORNFreeObjects(void* memory, int, int64_t) { std::free(memory); }

int VORNClassBase(int) { return 0; }

void VORNAddMethod(int classId, VORNNode* method) {
  const char* name = SymbolIdName(classId);
  DebugOver(1, "<VORNAddMethod(%s): no class tables yet>\n", name ? name : "");
  std::free(method);
}
