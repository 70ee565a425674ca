#pragma once

#include "SplittingFile.h"

// What the split of a PLY file too large to load knows of it. The split itself is not
// built yet, so a PLY handler's glance and split keep the frame's answers.
class SplittingFilePly : public SplittingFile
{
};
