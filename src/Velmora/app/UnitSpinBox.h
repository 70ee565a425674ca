#pragma once

class QDoubleSpinBox;

// Sets a length box up for the unit in force (LengthUnits.h). Lengths are passed in
// millimetres; the box shows the unit in force.
//
// - convertValue: the box's value is in the unit that was in force before and is
//   converted to the one in force now (kept within the new range by the box).
// - convertRange: in inches the maximum and minimum are converted (by the linear factor,
//   whatever the power); otherwise they are used as given.
// - decimals: as given in millimetres, three more in inches, at most four in either.
// - step: counted in units of the last decimal shown, so 20 with two decimals steps by
//   0.2 mm and, in inches (four decimals), by 0.002 inch; with no decimals the step is used
//   as given.
// A null box is left alone.
void setupUnitSpinBox(QDoubleSpinBox *box, double maximum, double minimum, int decimals, double step,
                      bool convertValue, int power, bool convertRange);
