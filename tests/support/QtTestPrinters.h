#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// GoogleTest shows Qt strings in failure messages as their text, not as bytes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '{';
    for (int i = 0; i < texts.size(); ++i)
        *out << (i ? ", " : " ") << '"' << texts[i].toStdString() << '"';
    *out << " }";
}
