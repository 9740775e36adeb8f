// The process function that turns a layer of lines into a line network:
// an arc layer and the node layer at the arcs' ends.
#pragma once

class MModule;

// "FormNetPF": the lines of "InputA", joined by "similarAttribute" when
// "joinLines" is "1" and cut at their crossings when "IntersectLines" is
// "1", as the arcs of "OutputA" with their nodes, given the attributes of
// "InputC" and then "InputB"; 1, or 0 after an error of a step.
int FormNetPF(MModule* module, void* context);
