// The model engine's own process functions: bringing files in and out of a
// model, regrouping layers, and the checks of parameter values.
#pragma once

class MModule;

// Registers the group under an empty library name; the module library does
// it once, after the image group.
void RegisterImExportProcessFunctions();

// Parameter checks: the context is the candidate value text; 1 accepts it.
int OddNumberPF(MModule* module, void* text);
int EvenNumberPF(MModule* module, void* text);
// Accepts the positive powers of two (1, 2, 4, ...).
int Power2NumberPF(MModule* module, void* text);
