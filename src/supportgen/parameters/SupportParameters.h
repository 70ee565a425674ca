#pragma once

#include "SupportParameter.h"

namespace SupportGen {

// The default parameter record of a support set: every record field of the parameter
// table, starting at its default. Printer definitions and panels are outside input, so a
// value that is not finite is refused; any finite value is stored unchanged (the kinds
// judge what they can build from it).
class SupportParameters
{
public:
    SupportParameters();

    // p must be a record field (below RecordParameterCount).
    double value(Parameter p) const { return m_values[std::size_t(p)]; }
    // False, with the field unchanged, for a NaN or an infinite value.
    bool setValue(Parameter p, double value);

private:
    double m_values[RecordParameterCount];
};

} // namespace SupportGen
