// The process functions that smooth the lines of a layer by sliding
// average, look-ahead pull or corner cutting.
#pragma once

class MModule;

// "SmMcMastPF": the first layer of "InputA" smoothed into one "Vectors"
// layer on "OutputA" with slide value "mcmaster1" and slide-average switch
// "mcmaster2"; 1, or 0 with the reason in the log.
int SmMcMastPF(MModule* module, void* context);
// "SmBoylePF": factor "boyle1", look-ahead "boyle2".
int SmBoylePF(MModule* module, void* context);
// "SmChaikPF": tolerance "chaiken1", split "chaiken2".
int SmChaikPF(MModule* module, void* context);
