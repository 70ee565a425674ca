#pragma once

#include <QString>

// Every length is stored and computed in millimetres; these functions decide what the user
// sees. One unit is in force for the whole process: the preferred unit (that of the current
// printer definition), or, while the override is enabled, the override unit (that of the
// machine a machine dialog shows). A bool unit means true = millimetres.
//
// A power raises the factor to that integer power, so that the same functions convert
// lengths (1), areas (2) and volumes (3); a power of 0 leaves the value alone and a negative
// power divides. The millimetre-to-inch factor is the decimal 0.0393701, not 1 / 25.4, as
// the figures users already hold were made with it: a round trip is off by 5.4e-7.
//
// The three values are set on the GUI thread and read wherever a value is converted, so
// they are atomic; nothing is notified of a change (whoever changes the unit refreshes the
// labels and values shown).

constexpr double MillimetresPerInch = 25.4;
constexpr double InchesPerMillimetre = 0.0393701;

void setUnit(bool millimetres);
void setUnitOverrideEnabled(bool enabled);
void setOverrideUnit(bool millimetres);
// The override unit while the override is enabled, else the preferred unit.
bool currentUnit();

double inchToMm(double x, int power);
double mmToInch(double x, int power);
// Computed in double precision, rounded to float.
float inchToMmF(float x, int power);
float mmToInchF(float x, int power);

// The value to show: converted to inches when convert is set and inches are in force,
// otherwise x itself.
double toDisplayUnit(double x, bool convert, int power);
float toDisplayUnitF(float x, bool convert, int power);
// As toDisplayUnit, truncated toward zero when converted.
int toDisplayUnitInt(int x, bool convert, int power);
// The millimetres of a shown value: converted from inches when convert is set and inches
// are in force, otherwise x itself.
double fromDisplayUnit(double x, bool convert, int power);
float fromDisplayUnitF(float x, bool convert, int power);

// The rich-text label of the unit in force for a power: "mm" or "inch" for 1, otherwise
// "mm<sup>N</sup>" or "inch<sup>N</sup>" (0 included).
QString unitLabel(int power);
