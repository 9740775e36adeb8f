// The model engine's own process functions: bringing files in and out of a
// model, regrouping layers, and the checks of parameter values.
#pragma once

#include <vector>

class MModule;
class MPort;

// The progress counter an export shows while it adds a channel to a file:
// the legacy image layer's counter unless others are installed. Null puts
// the empty table back, after which nothing shows.
struct MCounterHooks {
  void* (*CreateCounter)(const char* text) = nullptr;
  void (*CounterSetValue)(void* counter, double value) = nullptr;
  void (*DestroyCounter)(void* counter) = nullptr;
};
void MSetCounterHooks(const MCounterHooks* hooks);

// Registers the group under an empty library name; the module library does
// it once, after the image group.
void RegisterImExportProcessFunctions();

// Parameter checks: the context is the candidate value text; 1 accepts it.
int OddNumberPF(MModule* module, void* text);
int EvenNumberPF(MModule* module, void* text);
// Accepts the positive powers of two (1, 2, 4, ...).
int Power2NumberPF(MModule* module, void* text);

// Import: the output ports hold the layers of "Filename" that
// "LayerSelection" names; the configuration re-shapes the ports whenever the
// module or one of its parameters changes.
int ImportConfigPF(MModule* module, void* changed);
int ImportPF(MModule* module, void* context);
// Export: the input layers into the file "Filename" in "OutputFormat"
// ("format|options"; empty for the native format), appended to an existing
// file without "OverWrite".
int ExportConfigPF(MModule* module, void* changed);
int ExportPF(MModule* module, void* context);
// Marshalling: every input layer transferred into one new temporary native
// file whose layers the output ports hold, one port per layer type.
int MarshallConfigPF(MModule* module, void* changed);
int MarshallPF(MModule* module, void* context);
// The output ports of an AVHRR import after its "AvhrrType".
int AvhrrConfigPF(MModule* module, void* changed);
// Merge: every input's layers, in port order, on "Result1".
int MergeConfigPF(MModule* module, void* changed);
int MergePF(MModule* module, void* context);
// Split: the layers of "Input1" one to an output port, the rest on the last.
int SplitConfigPF(MModule* module, void* changed);
int SplitPF(MModule* module, void* context);
// Writes the layers of the ports, in port order, into a new native file of
// the name (an existing one is replaced); 0 when nothing could be written.
int MPortsWriteToFile(MModule* module, const std::vector<MPort*>& ports, const char* name);
// A viewer's vector inputs: a connected template port takes its pipe's
// kind, and exactly one free vector port stays for the next connection.
void MKeepOneFreeVectorInput(MModule* module);
