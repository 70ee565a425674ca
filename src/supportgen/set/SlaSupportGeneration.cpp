#include "SlaSupport.h"

#include "SupportSurface.h"

int SlaSupport::buildAll()
{
    return 0;
}
