// What the front end hands to procedures, classes and script errors, which
// other parts of the interpreter define.
#pragma once

#include <cstdint>

#include "cv/mapmodel/scriptvalues.h"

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
// A field declaration of the start-up's own structures: an identifier node
// of the type whose child names the field, itself with the element count
// as child when it is not 0.
VORNNode* VORNFieldDeclaration(int type, const char* name, int count);
// The same for a class of the interpreter's own, kept for the whole run.
void VORNDeclareBuiltinClass(int nameId, VORNNode* fields);
// The lines of an MSTRING element of typed storage (null: none), and a
// copy of the texts (up to a null) as its new lines, the old ones freed.
VORNStringList* VORNMStringLines(const void* element);
void VORNSetMStringLines(void* element, char* const* texts);
// Creates and registers (in the numbered list) the descriptor of a class,
// which inherits the base's fields and methods; a class of that name in
// the list is removed first.
void DefineScriptClass(int nameId, int baseId, int flags, int list);
// A class without base whose objects are native: one from make for each
// variable declared, handed to release when the variable goes.
void VORNDefineNativeClass(int nameId, void* (*make)(), void (*release)(void*));
// The foundation and object-tree classes that the libraries' script
// classes derive from, in the built-in class list; those already there are
// kept.
void VORNDeclareObjectClasses();
// Sets a declared class's flags as given (nothing inherited is kept), the
// allocator that makes its objects when flag 128 is among them, and the
// hook told of each script class later declared below it (either may be
// null). Classes declared afterwards inherit the allocator.
void VORNSetClassAllocation(int classId, int flags, void* (*allocator)(VORNNode* descriptor, int64_t size),
                            void (*subclassHook)(int classId, int baseId));
void VORNDefineBasicType(int code, int size);
// One field of a structure or class as laid out: access 0 normal, 1
// ReadOnly, 2 Private.
struct VORNFieldInfo {
  int32_t name;
  int32_t type;
  int64_t count;
  int64_t offset;
  int32_t access;
};
void VORNAddField(int classId, int nameId, int typeCode, int64_t count, int access);
// The fields of the type in order (up to room of them) and their number,
// -1 for an unknown type; and the descriptor's flags (-1: unknown).
int VORNClassFields(int typeCode, VORNFieldInfo* out, int room);
int VORNClassFlags(int typeCode);
struct ProjInfo_t;
// Fills the script's GeoInfo structure at geoInfo from the georeferencing:
// its system text, the upper-left corner and the map position of the
// pixel and line given, and the projection parameters when the system
// needs them (else zeros).
void ProjInfoToGeoInfo(const ProjInfo_t* georef, void* geoInfo, int pixels, int lines);
// The reverse: the georeferencing of a raster of that size from the
// structure (the pixel size from its corners).
void GeoInfoToProjInfo(const void* geoInfo, ProjInfo_t* georef, int pixels, int lines);
// The element size of a type (a pointer for pointer levels), 0 unknown.
int64_t VORNTypeSize(int typeCode);
// 1 when ancestorId is a base of classId at any depth (not the class).
int VORNIsDerivedFrom(int classId, int ancestorId);
// 1 and the field's index, 2 and the method's index, 0 for neither.
int VORNFindMember(int classId, int nameId, int* index);
// How many elements of the size from the address to the end of the
// interpreter's allocation it lies in (0: not in one).
int64_t VORNKnownCount(const void* address, int64_t elementSize);
// New zeroed and initialised elements, null after an error.
void* VORNAllocateObjects(int typeCode, int64_t count);
// An element or, through the subfield chain (identifier nodes whose child
// holds their subscript or arguments, the deeper member behind it), a
// field of storage of count elements; the subscript counts from 1, 0 for
// none. Reads give a new value (the number 0 after an error).
VORNNode* VORNLoadElement(int typeCode, void* memory, VORNNode* subfield, int64_t subscript, int64_t count);
void VORNStoreElement(int typeCode, void* memory, VORNNode* subfield, int64_t subscript, VORNNode* value,
                      int64_t count);
// Unlinks a type descriptor from the list and frees it (and the classes
// derived from it in that list).
void VORNRemoveClass(VORNNode** list, VORNNode* descriptor);
// The base class of a class type (0: none, or not a class).
int VORNClassBase(int typeCode);
// Adds or overrides one method (a procedure or intrinsic entry, which the
// class takes) in the class's table.
// 0 when the class refused it (and destroyed it).
int VORNAddMethod(int classId, VORNNode* method);
// Calls visit for each method a class of the current session or of the
// system defined itself (inherited slots are visited with their class).
void VORNForEachClassMethod(void (*visit)(VORNNode* method, void* data), void* data);
// New elements as VORNAllocateObjects makes them, in a block the script
// owns itself (EAlloc), which only the script resizes and frees.
void* VORNAllocateScriptBlock(int typeCode, int64_t count);
// 1 when the address is the start of such a block, not yet freed.
int VORNIsScriptBlock(const void* memory);
// A script's own block resized to count elements of the type (the new ones
// zeroed and initialised, those cut off destroyed); any other memory is
// copied into a new block of the script's and left to its owner. Null
// after an error.
void* VORNReallocateObjects(void* memory, int typeCode, int64_t count);
// The bytes a pointer value's memory may be used for: its elements of its
// type, never past the end of a block made here; 0 for another value.
int64_t VORNPointerBytes(const VORNNode* value);
// Destroys count elements of the type and frees the memory.
void VORNFreeObjects(void* memory, int typeCode, int64_t count);
// A script error (600 to 613) with a printf-formatted text.
VORNSession* ScriptError(int number, const char* format, ...) __attribute__((format(printf, 2, 3)));
