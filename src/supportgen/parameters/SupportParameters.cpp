/*
 * Seeds the record by using each index as a table id; later writes to a field must pass setValue's
 * finiteness test.
 */
#include "SupportParameters.h"

#include <cmath>

namespace SupportGen {

SupportParameters::SupportParameters()
{
    for (std::size_t i = 0; i < RecordParameterCount; ++i)
        m_values[i] = parameterInfo(Parameter(i)).defaultValue;
}

bool SupportParameters::setValue(Parameter p, double value)
{
    if (!std::isfinite(value))
        return false;
    m_values[std::size_t(p)] = value;
    return true;
}

} // namespace SupportGen
