#include "StlObject.h"

#include "SlaSupport.h"

// Every object owns the support set of the support model, made with the object and
// deleted with it.

void StlObject::createSupportSet() { m_supportSet = new SlaSupport(this); }

void StlObject::releaseSupportSet()
{
    delete m_supportSet;
    m_supportSet = nullptr;
}
