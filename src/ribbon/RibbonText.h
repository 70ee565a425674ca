#pragma once

#include <QString>
#include <QStringList>

class QFontMetrics;

// How the ribbon turns captions into what it draws.
namespace RibbonText {

// The caption without its mnemonic marks ("&Home" → "Home", "A && B" → "A & B"), with line
// breaks and tabs turned into blanks, so that a caption never leaves its row.
QString displayText(const QString &caption);

// The text as it is when it fits in `width` pixels (measured as the ribbon sizes its widgets),
// else elided at the right.
QString fitText(const QString &text, const QFontMetrics &metrics, int width);

// The caption of a large button on at most two lines: split at the blank that gives the
// narrowest button, `trailingWidth` pixels (the drop arrow) reserved after the second line
// (a one-word caption has its arrow on the second line alone).
// Each line is elided to `maxWidth` pixels. An empty caption gives no lines.
QStringList wrapOnTwoLines(const QString &caption, const QFontMetrics &metrics, int maxWidth,
                           int trailingWidth);

} // namespace RibbonText
