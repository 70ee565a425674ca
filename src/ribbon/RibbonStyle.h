#pragma once

#include "OfficeStyle.h"

// The style a ribbon application installs: the office themes, and the application menu drawn
// with large icons as a ribbon's is.
class RibbonStyle : public OfficeStyle
{
    Q_OBJECT
public:
    RibbonStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
};
