// The rendering library's object model as script classes: objects of the
// tree handed to scripts as pointer values typed by their class.
#pragma once

#include <initializer_list>

#include "cv/mapmodel/scriptvalues.h"

class TYRNObject;

// Defines the object-model classes, their methods, CreateTYRNObject,
// GetTYRNUndoManager, the TYRNRegistry global and the event-code globals;
// later calls do nothing.
void RegisterTYRNIntrinsics();
// A new pointer value (never null) to the object, typed by the nearest
// class of its chain that scripts know; a TYRNObject pointer of count 0
// for null or for anything that is not a live object.
VORNNode* CreateTYRNPtrNode(TYRNObject* object);
// The handler that TYRNObject.Action passes its arguments to (null: none).
void SetTYRNActionHook(VORNIntrinsicHandler hook);
// A numeric global per event class, skipping names already known.
void RegisterTYRNEventGlobals();

struct TYRNMethod {
  const char* name;
  VORNIntrinsicHandler handler;
  const char* signature;
};
// Declares the script class below its base (unless it is declared so
// already) and adds the methods; gives the class id.
int DefineTYRNClass(const char* name, const char* base, int flags, std::initializer_list<TYRNMethod> methods);
// The files, layers, georeferencing, masks, tiles and iterators; called
// by RegisterTYRNIntrinsics in its order.
void RegisterTYRNDataClasses();
