#pragma once

// The repair passes take their tolerances, distances and angles from the user. A value
// that is not finite would compare false everywhere and silently change nothing, or
// everything: such a value is refused, with one log line naming the pass and the value.
namespace RepairInput {

// True, after logging "<pass> refused the <what> <value>", when value is NaN or infinite.
bool refuses(const char *pass, const char *what, double value);

} // namespace RepairInput
