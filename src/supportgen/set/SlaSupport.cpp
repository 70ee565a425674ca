#include "SlaSupport.h"

#include "SupportSurface.h"

using SupportGen::Parameter;
using SupportGen::parameterInfo;

SlaSupport::SlaSupport(StlObject *owner)
    : addBase(parameterInfo(Parameter::AddBase).defaultValue != 0),
      alignSurfaces(parameterInfo(Parameter::AlignSurfaces).defaultValue != 0),
      baseThickness(parameterInfo(Parameter::BaseThickness).defaultValue), m_owner(owner)
{
}

SlaSupport::~SlaSupport()
{
    for (SupportSurface *surface : m_surfaces)
        delete surface;
}

void SlaSupport::assignSurfaces(const std::vector<SupportSurface *> &surfaces) { m_surfaces = surfaces; }
