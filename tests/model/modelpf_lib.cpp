// A plug-in for the process-function table's tests: one process function
// under a name no built-in group registers.
extern "C" {
int ModelPlugPF(void* module, void* context) { return module && !context ? 7 : 0; }
}
