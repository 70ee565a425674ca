/*
 * Tests only for finiteness, so zero and negative values pass; callers stop on true.
 */
#include "RepairInput.h"

#include "VLOG.h"

#include <cmath>

bool RepairInput::refuses(const char *pass, const char *what, double value)
{
    if (std::isfinite(value))
        return false;
    VLOG_AT(VLOG::Warn) << pass << "refused the" << what << value;
    return true;
}
