// The process functions of the frequency-domain and neighbourhood
// filters: window transforms and their inverse, the frequency filter,
// the potential-field filters, radar speckle filters, texture measures and
// shaded relief.
#pragma once

class MModule;

// "FTFPF": the window of the first input into coefficients in a new
// 32-bit real "Output" channel (two for a Fourier spectrum), the checked
// window written back into the window parameters; 1, or 0.
int FTFPF(MModule* module, void* context);
// "FTIPF": coefficients of "Input" (the first two layers for a Fourier
// spectrum) back into one new 32-bit real "Output" channel; 1, or 0.
int FTIPF(MModule* module, void* context);
// "FFREQPF": every input layer filtered in the frequency domain into a
// new 32-bit real channel of "Output"; 1, or 0.
int FFREQPF(MModule* module, void* context);
// "FCONTPF", "FVDIFPF", "FRD2PPF": each input layer continued upward or
// downward, vertically differentiated or reduced to the pole into the
// output layer the port holds at its position; 1, or 0.
int FCONTPF(MModule* module, void* context);
int FVDIFPF(MModule* module, void* context);
int FRD2PPF(MModule* module, void* context);
// "SARFILTPF": each input layer speckle-filtered into the output layer the
// port holds at its position; 1, or 0.
int SARFILTPF(MModule* module, void* context);
// "TEXPF": one new 32-bit real channel per chosen texture measure of the
// input layers; 1, or 0.
int TEXPF(MModule* module, void* context);
// "RELCPF": each input elevation layer shaded into the output layer the
// port holds at its position; 1, or 0.
int RELCPF(MModule* module, void* context);
