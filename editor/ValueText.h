// The texts of the editor's value displays: six converters over a normalised value.
#pragma once

// Each writes into a zero-filled buffer of at least 256 bytes; a value whose step falls outside
// its table (or NaN) writes nothing. The context converters take the address of a
// std::atomic<float> of the effect (the range, sync or bank copy kept for these texts) and read it
// at every call.
void percentText(float value, char* text);
void shiftText(float value, char* text, void* rangeContext);
void rateText(float value, char* text, void* syncContext);
void amountText(float value, char* text, void* bankContext);
void notchText(float value, char* text);
void delayText(float value, char* text);
