// Pages of the demo that programs above the toolkit add: each builds its
// widgets in the demo's window (or windows of its own) and lists the ones
// whose places the demo prints.
#pragma once

#include <vector>

class WUXElement;
class WUXWindow;

typedef void (*WuxDemoPageBuilder)(WUXWindow* window, std::vector<WUXElement*>* shown);
// Called from the adding program's static initialisation; answers 1.
int WuxDemoAddPage(const char* name, WuxDemoPageBuilder builder);
