#pragma once

// One row of an SLC file's sampling table, laid out as the file holds it: from minZ up,
// layers are layerThickness thick. A new row holds these defaults until the reader
// overwrites all four values.
struct SliceSampleEntry
{
    float minZ = 0;
    float layerThickness = 0.1f;
    float lineWidthCompensation = 0.001f;
    float reserved = 0;
};
