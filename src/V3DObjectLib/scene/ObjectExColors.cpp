#include "ObjectEx.h"

#include "ObjectColorSettings.h"
#include "Random15.h"
#include "TickCount.h"

#include <cmath>
#include <cstdint>

// Colours and view options. A random shade colour mixes the process-wide pseudo-random
// sequence with the millisecond tick, in unsigned 32-bit arithmetic: a new object takes
// each channel in steps of 1/255, a copy in steps of 1/1000, so that copies made one after
// the other still differ from their original and from each other.

namespace {

std::uint32_t nextRandom() { return static_cast<std::uint32_t>(Platform::random15()); }

float colourStep(std::uint32_t value, std::uint32_t steps)
{
    return static_cast<float>(static_cast<double>(value % steps) / steps);
}

float colourChannel(int channel) { return static_cast<float>(channel / 255.0); }

ColorVector colourVectorOf(const QColor &color)
{
    return {colourChannel(color.red()), colourChannel(color.green()), colourChannel(color.blue())};
}

int channelByte(float channel) { return static_cast<int>(std::lround(static_cast<double>(channel) * 255)); }

} // namespace

ColorVector ObjectEx::shadeColorOfNewObject()
{
    const ObjectColorSetting setting = objectColorSetting();
    if (!setting.random)
        return colourVectorOf(setting.color);
    const std::uint32_t tick = Platform::tickCount();
    // The three draws in the order red, green, blue.
    const float red = colourStep(nextRandom() + tick, 255);
    const float green = colourStep(nextRandom() * tick, 255);
    const float blue = colourStep(nextRandom() + tick, 255);
    return {red, green, blue};
}

ColorVector ObjectEx::shadeColorOfCopy(const ObjectEx &other)
{
    if (!objectColorSetting().random)
        return other.m_shadeColor;
    const std::uint32_t tick = Platform::tickCount();
    const float red = colourStep(nextRandom() + tick, 1000);
    const float green = colourStep(nextRandom() + tick, 1000);
    const float blue = colourStep(nextRandom() + tick, 1000);
    return {red, green, blue};
}

QColor ObjectEx::color() const
{
    return QColor(channelByte(m_shadeColor[0]), channelByte(m_shadeColor[1]), channelByte(m_shadeColor[2]), 255);
}

int ObjectEx::colorRgb() const
{
    return channelByte(m_shadeColor[0]) | (channelByte(m_shadeColor[1]) << 8) | (channelByte(m_shadeColor[2]) << 16);
}

void ObjectEx::setColor(const QColor &color) { storeShadeColor(colourVectorOf(color)); }

void ObjectEx::setColorRgb(int rgb)
{
    storeShadeColor({colourChannel(rgb & 0xff), colourChannel((rgb >> 8) & 0xff), colourChannel((rgb >> 16) & 0xff)});
}

void ObjectEx::setColorVector(const ColorVector &color) { storeShadeColor(color); }

void ObjectEx::storeShadeColor(const ColorVector &color)
{
    m_shadeColor = color;
    m_displayDirty = true;
    // A slice object draws its layer contours in the shade colour.
    if (hasSliceStack())
        m_sliceDisplayDirty = true;
}

void ObjectEx::storeColor(ColorVector &field, const QColor &color)
{
    field = colourVectorOf(color);
    m_displayDirty = true;
}

void ObjectEx::setSupportColor(const QColor &color) { storeColor(m_supportColor, color); }

void ObjectEx::setWireColor(const QColor &color) { storeColor(m_wireColor, color); }

void ObjectEx::setBBoxColor(const QColor &color) { storeColor(m_bboxColor, color); }

void ObjectEx::setPreviewColor(const QColor &color) { storeColor(m_previewColor, color); }

void ObjectEx::setViewMode(int mode)
{
    m_viewMode = mode;
    m_displayDirty = true;
}
