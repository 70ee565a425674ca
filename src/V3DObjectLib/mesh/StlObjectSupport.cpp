#include "StlObject.h"

#include "SlaSupport.h"

// Every object owns the support set of the support model, made with the object and
// deleted with it. The set goes first: deleting its surfaces clears their numbers from
// the triangles.

void StlObject::createSupportSet() { m_supportSet = new SlaSupport(this); }

void StlObject::releaseSupportSet()
{
    delete m_supportSet;
    m_supportSet = nullptr;
}

void StlObject::resetSupportParameters()
{
    releaseSupportSet();
    createSupportSet();
}
