/*
 * Prepares captions for drawing: strips mnemonic marks, elides text that is too wide and breaks a
 * caption into two lines. wrapOnTwoLines builds on the other two, cleaning the caption before it
 * measures and eliding each line last.
 */
#include "RibbonText.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

int widthOfWords(const QStringList &words, int first, int end, const QFontMetrics &metrics)
{
    return metrics.horizontalAdvance(QStringList(words.mid(first, end - first)).join(QLatin1Char(' ')));
}

} // namespace

QString RibbonText::displayText(const QString &caption)
{
    QString text;
    text.reserve(caption.size());
    for (int i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c == QLatin1Char('&')) {
            // A doubled mark yields one '&' and skips its partner; a single one is dropped, even
            // at the end. "&&&Home" thus becomes "&Home".
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
                text += c;
                ++i;
            }
            continue;
        }
        text += (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) ? QChar(' ') : c;
    }
    return text;
}

QString RibbonText::fitText(const QString &text, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    return metrics.elidedText(text, Qt::ElideRight, std::max(0, width));
}

QStringList RibbonText::wrapOnTwoLines(const QString &caption, const QFontMetrics &metrics, int maxWidth,
                                       int trailingWidth)
{
    const QStringList words = displayText(caption).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    QStringList lines;
    if (words.size() == 1) {
        lines << words.first();
    } else {
        int bestSplit = 1;
        int bestWidth = -1;
        // Tries every break and keeps the one whose wider line is narrowest. With words of 30, 20
        // and 40, blanks of 5 and a trailing width of 10, the first break needs max(30, 75) = 75
        // and the second max(55, 50) = 55, so the second wins. On a tie the earlier break stays.
        for (int split = 1; split < words.size(); ++split) {
            const int width = std::max(widthOfWords(words, 0, split, metrics),
                                       widthOfWords(words, split, words.size(), metrics) + trailingWidth);
            if (bestWidth < 0 || width < bestWidth) {
                bestWidth = width;
                bestSplit = split;
            }
        }
        lines << words.mid(0, bestSplit).join(QLatin1Char(' '))
              << words.mid(bestSplit).join(QLatin1Char(' '));
    }
    for (int i = 0; i < lines.size(); ++i) {
        // A one-line caption has the arrow on the line below it.
        const bool beforeArrow = i == 1;
        lines[i] = fitText(lines[i], metrics, maxWidth - (beforeArrow ? trailingWidth : 0));
    }
    return lines;
}
