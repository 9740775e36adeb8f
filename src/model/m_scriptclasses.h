// The model engine's classes in the script language: modules, the module
// library, parameters, ports, models, points and pipes, and the intrinsics
// that create and load models.
#pragma once

// Declares the classes, their methods, the "MLibrarian" global and the
// intrinsics "CreateMModel" and "LoadMModel"; once per process, after the
// interpreter's object classes and "DBMarshall".
void MRegisterModelScriptClasses();
