#include "UnitSpinBox.h"

#include "LengthUnits.h"

#include <QDoubleSpinBox>

#include <algorithm>
#include <cmath>

namespace {

constexpr int ExtraInchDecimals = 3;
constexpr int MostUnitDecimals = 4;

} // namespace

void setupUnitSpinBox(QDoubleSpinBox *box, double maximum, double minimum, int decimals, double step,
                      bool convertValue, int power, bool convertRange)
{
    if (!box)
        return;
    const bool millimetres = currentUnit();
    double value = 0.0;
    if (convertValue)
        value = millimetres ? inchToMm(box->value(), power) : mmToInch(box->value(), power);
    if (convertRange && !millimetres) {
        maximum = mmToInch(maximum, 1);
        minimum = mmToInch(minimum, 1);
    }
    // Decimals before the range: the box rounds its limits to the decimals it has, and the
    // limits of an inch box need the inch decimals.
    box->setDecimals(std::min(decimals + (millimetres ? 0 : ExtraInchDecimals), MostUnitDecimals));
    box->setRange(minimum, maximum);
    const int shown = box->decimals();
    box->setSingleStep(shown == 0 ? step : step / std::pow(10.0, shown));
    if (convertValue)
        box->setValue(value);
}
