// The start-up of the geometric correction layer.
#pragma once

// Installs the model dispatcher into the seams that the drivers below it
// call (the VEMBL readers' two-point polynomial fit, the AVHRR orbit
// records' sidereal time), and the orbital models into the dispatcher's
// kinds.
void GEOInitLayer();
