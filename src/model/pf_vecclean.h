// The process functions that clean and thin line work: the chain of
// topology clean-up steps with an optional topology build, and the
// Douglas-Peucker weeding of every layer of a port.
#pragma once

class MModule;

// "VecCleanPF": the first layer of "Input" copied to "Output" and cleaned
// by the steps its parameters switch on (weeding, under- and overshoots,
// duplicate arcs, breaking at crossings, pseudo nodes), optionally against
// the "InputR" reference, then kept as lines or built into topological
// lines or polygons ("LayerType"); 1, or 0 with the reason in the log.
int VecCleanPF(MModule* module, void* context);
// "VECWEEDPF": one "Thin" layer on "OutputA" per layer of "InputA", its
// lines thinned within "tolerance"; 1.
int VECWEEDPF(MModule* module, void* context);
