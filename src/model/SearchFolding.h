#pragma once

#include <QByteArray>
#include <QString>

namespace quillo::model {

// `text` as searches compare it: compatibility-decomposed, without accents (the combining
// diacritical marks of the Latin, Greek and Cyrillic scripts), case-folded. The vowel
// signs and other marks of the Myanmar script are letters there, not accents, and are kept.
QString foldedForSearch(const QString &text);
// The same as UTF-8.
QByteArray foldedForSearchUtf8(const QString &text);

// A folded search text, looked for by its rarest byte first: memchr skips to each place
// that byte occurs, and only there is the whole text compared. In UTF-8 a character
// sequence occurs exactly where its bytes do.
class FoldedNeedle
{
public:
    explicit FoldedNeedle(const QByteArray &folded);
    bool isIn(const QByteArray &text) const;

private:
    QByteArray m_bytes;
    qsizetype m_pivot = 0;
};

} // namespace quillo::model
