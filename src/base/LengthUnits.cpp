/*
 * Holds the process-wide unit choice and converts between stored millimetres and shown values. The
 * display functions and the label each ask currentUnit() afresh, so a value and its label agree
 * only if no setter runs between the two calls.
 */
#include "LengthUnits.h"

#include <atomic>
#include <cmath>

namespace {

// Until a setter runs, millimetres are in force and display conversions return their input.
std::atomic<bool> preferredMillimetres{true};
std::atomic<bool> overrideEnabled{false};
std::atomic<bool> overrideMillimetres{true};

bool inchesInForce() { return !currentUnit(); }

} // namespace

void setUnit(bool millimetres) { preferredMillimetres.store(millimetres); }

void setUnitOverrideEnabled(bool enabled) { overrideEnabled.store(enabled); }

void setOverrideUnit(bool millimetres) { overrideMillimetres.store(millimetres); }

// The override flag is read first and picks which stored unit counts; disabling the override
// brings back the preferred unit, which stayed untouched.
bool currentUnit() { return overrideEnabled.load() ? overrideMillimetres.load() : preferredMillimetres.load(); }

double inchToMm(double x, int power) { return x * std::pow(MillimetresPerInch, power); }

double mmToInch(double x, int power) { return x * std::pow(InchesPerMillimetre, power); }

float inchToMmF(float x, int power) { return static_cast<float>(inchToMm(x, power)); }

float mmToInchF(float x, int power) { return static_cast<float>(mmToInch(x, power)); }

double toDisplayUnit(double x, bool convert, int power)
{
    return convert && inchesInForce() ? mmToInch(x, power) : x;
}

float toDisplayUnitF(float x, bool convert, int power)
{
    return convert && inchesInForce() ? mmToInchF(x, power) : x;
}

int toDisplayUnitInt(int x, bool convert, int power)
{
    // Truncation drops the fraction: 100 mm at power 1 gives 3.937, shown as 3, and 25 mm gives 0.
    return convert && inchesInForce() ? static_cast<int>(std::trunc(mmToInch(x, power))) : x;
}

double fromDisplayUnit(double x, bool convert, int power)
{
    return convert && inchesInForce() ? inchToMm(x, power) : x;
}

float fromDisplayUnitF(float x, bool convert, int power)
{
    return convert && inchesInForce() ? inchToMmF(x, power) : x;
}

QString unitLabel(int power)
{
    const QString unit = inchesInForce() ? QStringLiteral("inch") : QStringLiteral("mm");
    if (power == 1)
        return unit;
    // Neither unit name contains a % marker, so the second arg fills only %2.
    return QStringLiteral("%1<sup>%2</sup>").arg(unit).arg(power);
}
