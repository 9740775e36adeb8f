// The script classes of the legacy image layer's contexts, georeferences
// and image windows, its launchers and the preference list's intrinsics.
#pragma once

// Registers them and their global event codes; the interpreter's start
// runs it once, before the toolkit's intrinsics.
void RegisterLegacyWindowIntrinsics();
