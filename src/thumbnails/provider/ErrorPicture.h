#pragma once

#include <QImage>

// The picture shown in place of a file that cannot be used: edge × edge pixels, fully
// transparent, with text in opaque red, antialiased, in the default font (monospace
// preferred) of edge / 10 pixels, its baseline starting at (edge / 10, (edge - edge / 10) / 2),
// all divisions on integers. Below 10 pixels there is no font size and the picture stays
// empty. A null image without a GUI application (fonts need one), for an edge of 0 or above
// MaxThumbnailEdge, or when memory runs out.
QImage errorPicture(unsigned edge, const char *text);
