#include "StlObject.h"

// Every object owns the support set of the support model. Until the support model
// is part of the build an object holds none.

void StlObject::createSupportSet() { m_supportSet = nullptr; }

void StlObject::releaseSupportSet() { m_supportSet = nullptr; }
