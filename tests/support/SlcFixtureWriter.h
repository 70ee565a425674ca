#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

// Slice-contour files for tests: written by hand (TinySlc) byte by byte as the format lays
// them out, binary or text, so that a test can bend any part of them; or written by the
// program's own writer (writtenSlc), as users get them.
namespace SlcFixtures {

// A plain header as the program writes one, ending with its 0x1A byte.
inline const QByteArray PlainHeader = "-SLCVER 2.0\r\n-UNIT MM\r\n-TYPE PART\r\n\x1A";

// A boundary as x, y pairs, and a layer of boundaries at a height.
using Ring = std::vector<std::array<float, 2>>;
struct Layer
{
    float z = 0;
    std::vector<Ring> rings;
};

// A counter-clockwise square of side s with its lower left corner at (x, y).
inline Ring square(float x, float y, float s)
{
    return {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
}

// The closed ring of a circle about (x, y): count points counter-clockwise from +x, and the
// first point again at the end, as the program's contours end.
Ring closedCircle(float x, float y, float radius, int count);

// Slice-contour bytes written by hand: by default three layers 0.1 apart, each one square.
struct TinySlc
{
    QByteArray header = PlainHeader;
    std::vector<std::array<float, 4>> samples = {{0, 0.1f, 0.004f, 0}};
    std::vector<Layer> layers = {{0.f, {square(0, 0, 2)}}, {0.1f, {square(0, 0, 2)}}, {0.2f, {square(1, 1, 1)}}};
    bool endMark = true;
    float top = 0.2f;

    QByteArray binary() const
    {
        QByteArray b = header + QByteArray(256, '\0');
        const auto put = [&b](auto value) { b.append(reinterpret_cast<const char *>(&value), sizeof value); };
        put(static_cast<std::uint8_t>(samples.size()));
        for (const auto &s : samples)
            for (float v : s)
                put(v);
        for (const Layer &l : layers) {
            put(l.z);
            put(static_cast<std::uint32_t>(l.rings.size()));
            for (const Ring &r : l.rings) {
                put(static_cast<std::uint32_t>(r.size()));
                put(std::uint32_t(0));
                for (const auto &p : r) {
                    put(p[0]);
                    put(p[1]);
                }
            }
        }
        if (endMark) {
            put(top);
            put(std::uint32_t(0xFFFFFFFFu));
        }
        return b;
    }

    QByteArray ascii() const
    {
        QByteArray b = header + QByteArray(256, ' ');
        const auto line = [&b](const QByteArray &text) { b += text + "\r\n"; };
        const auto num = [](float v) { return QByteArray::number(double(v), 'g', 6); };
        line(QByteArray::number(qulonglong(samples.size())));
        for (const auto &s : samples)
            line(num(s[0]) + ' ' + num(s[1]) + ' ' + num(s[2]) + ' ' + num(s[3]));
        for (const Layer &l : layers) {
            line(num(l.z));
            line(QByteArray::number(qulonglong(l.rings.size())));
            for (const Ring &r : l.rings) {
                line(QByteArray::number(qulonglong(r.size())));
                line("0");
                for (const auto &p : r)
                    line(num(p[0]) + ' ' + num(p[1]));
            }
        }
        if (endMark)
            b += num(top) + "\r\n4294967295";
        return b;
    }
};

// The file the program's slice-contour writer makes of an object whose slice stack holds
// the layers and the sample entries (minimum z, thickness, compensation, reserved), binary
// or text; empty when it writes none.
QByteArray writtenSlc(const std::vector<Layer> &layers, const std::vector<std::array<float, 4>> &samples,
                      bool binary);

} // namespace SlcFixtures
