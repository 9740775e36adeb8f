// Native functions of the script language: their registration under a
// name and an argument signature, the global variables the start-up
// declares, and the call of one entry with its arguments evaluated and
// checked against the signature.
#pragma once

#include "cv/mapmodel/scriptvalues.h"

// A plain intrinsic; the signature is kept by reference and must live as
// long as the program. Registering a name again shadows the former entry.
VORNNode* AddIntrinsic(const char* name, VORNIntrinsicHandler handler, const char* signature);
// A method of a declared class; the signature starts with R or J (the
// object itself).
void AddIntrinsicMethod(int classId, const char* name, VORNIntrinsicHandler handler, const char* signature);
// As AddIntrinsic, with up to three alternative signatures ended by "end";
// only the first governs calls.
VORNNode* AddIntrinsicVariants(const char* name, VORNIntrinsicHandler handler, const char* signature, ...);
// A global script variable with the value (consumed): a number, a string,
// a pointer or an allocated buffer.
void AddGlobalVariable(const char* name, VORNNode* value);

// The interpreter's table of open script files. A file registered gets the
// next number (from 1). A specifier is a file number or the name of a
// registered file; a value of another kind reports error 600 "Illegal file
// specifier". A name must also be of the kind (a format number) when that
// is above 0.
// Numbers are never given twice; a name matches without regard to case,
// and the file found moves to the front (the newest of two opens of one
// name is found).
int RegisterScriptFile(FILE* file);
FILE* EvalFileSpecifier(VORNNode* specifier, int kind);
// The DBTransferInfo class: layer transfers made, filled and run by
// scripts.
void VORNRegisterTransferInfoClass();
// Frees the requests scripts made and did not destroy (interpreter
// shutdown).
void VORNDestroyTransferRequests();
// The file by number (above 0), else by name id and kind; a kind of 0 or
// -1 accepts any (the model's callers pass 0).
FILE* FindScriptFile(int number, int nameId, int kind);
// The file's most recent record leaves the table (the file is about to be
// closed); the handle is not closed.
void UnregisterScriptFile(FILE* file);
// Every record leaves the table, its disk file or database closed.
void CloseAllScriptFiles();
// The number of the file's most recent record, 0 for none.
int ScriptFileNumber(FILE* file);
// The text and binary file intrinsics over the table.
void VORNRegisterFileIntrinsics();
// The tape intrinsics (tapes are script files too).
void VORNRegisterTapeIntrinsics();
// The NETPort and NETLink classes and the DDE intrinsics.
void VORNRegisterIPCIntrinsics();

// Calls the entry with runtime errors trappable; never null.
VORNNode* CallIntrinsic(VORNNode* entry, VORNNode* arguments);
// One call: a plain intrinsic with object and class id 0, a method with
// the object's address and class.
VORNNode* InvokeIntrinsic(VORNNode* entry, VORNNode* arguments, void* object, int classId);
// The entry whose handler runs now (null between calls).
VORNNode* VORNCurrentIntrinsic();
// A value that must be of the kind; a mismatch is a fatal script error.
void AssertIntrinsicArgKind(VORNNode* value, int kind);

// The registration lists of the start-up, in the order they run.
void VORNRegisterIntrinsicLists();
// The interpreter-wide no-data switch of raster models (off until a host
// turns it on around a run); answers the former setting.
int VORNSetNoDataMode(int on);
// Text, date and mathematics, and the constants PI and e.
void VORNRegisterCoreIntrinsics();
// Typed memory, identifiers, script errors, parameters and georeferencing.
void VORNRegisterMemoryIntrinsics();
// The bindings of the runtime's system services.
void VORNRegisterSystemIntrinsics();
// The screen intrinsics that share PRINT's cursor code.
void VORNRegisterScreenIntrinsics();
