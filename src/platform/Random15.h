#pragma once

namespace Platform {

// The largest value of random15.
constexpr int Random15Max = 32767;

// The process-wide pseudo-random sequence of values 0 to Random15Max. It always starts
// at the same value, so that a run of the program can be repeated, and every caller
// draws from the one sequence: values one user takes are missing from the next.
// Safe to call from several threads.
int random15();

// The sequence starts again from its fixed first value, so that what its users draw next
// can be repeated (a test compares a draw with the values the sequence gives).
void restartRandom15();

} // namespace Platform
