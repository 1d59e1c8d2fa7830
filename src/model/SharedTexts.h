#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace quillo::model {

// Keeps one copy of each of the few texts many rows repeat (page styles and colors), so
// that reading a hundred thousand rows makes no new string per row.
class SharedTexts
{
public:
    QString of(QStringView stored)
    {
        for (const QString &text : std::as_const(m_texts))
            if (text == stored)
                return text;
        QString text = stored.toString();
        // Stores written by hand could hold many different values; only the first few are kept.
        if (m_texts.size() < kKept)
            m_texts.append(text);
        return text;
    }

private:
    static constexpr qsizetype kKept = 64;
    QList<QString> m_texts;
};

} // namespace quillo::model
