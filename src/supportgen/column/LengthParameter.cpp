#include "LengthParameter.h"

#include "VLOG.h"

#include <cmath>

namespace SupportGen {

int storeLength(double &field, const char *support, const char *name, double value)
{
    // The finite test is what catches NaN, since NaN < 0 is false; zero passes and is stored.
    if (!std::isfinite(value) || value < 0) {
        VLOG_AT(VLOG::Warn) << support << ": " << name << " " << value
                            << " refused, a length must be finite and not negative";
        return -1;
    }
    field = value;
    return 0;
}

} // namespace SupportGen
