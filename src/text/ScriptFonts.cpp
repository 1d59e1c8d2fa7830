#include "text/ScriptFonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QTextCharFormat>

#include <algorithm>
#include <tuple>
#include <utility>

namespace quillo::text::ScriptFonts {

QString myanmarFamily()
{
    // Noto Sans Myanmar UI matches the size of Latin body text and keeps its marks
    // within a ruled line; the others are fallbacks that also draw every Karen and Pwo
    // letter the layouts type.
    static const QString family = [] {
        for (const char *candidate : {"Noto Sans Myanmar UI", "Padauk", "Noto Sans Myanmar", "Pyidaungsu"}) {
            const QString name = QString::fromLatin1(candidate);
            if (QFontDatabase::hasFamily(name))
                return name;
        }
        return QStringLiteral("Noto Sans Myanmar UI");
    }();
    return family;
}

bool isMyanmarScript(char32_t c)
{
    return (c >= 0x1000 && c <= 0x109F) || (c >= 0xA9E0 && c <= 0xA9FF) || (c >= 0xAA60 && c <= 0xAA7F) ||
           (c >= 0x116D0 && c <= 0x116FF);
}

namespace {

// The code point at `i` and its length in UTF-16 units.
std::pair<char32_t, int> codePointAt(const QString &text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text.at(i + 1)), 2};
    return {c.unicode(), 1};
}

constexpr char16_t dottedCircle = 0x25CC;

// Joiners inside a run stay with it, so a cluster is never split between two fonts.
bool joinsRun(char32_t c)
{
    return c == 0x200C || c == 0x200D;
}

} // namespace

QStringList familiesWithScriptFallback(const QString &primary)
{
    const QString myanmar = myanmarFamily();
    if (primary == myanmar)
        return {primary};
    QStringList families{primary};
    for (const QString &substitute : QFont::substitutes(primary)) {
        if (!families.contains(substitute))
            families.append(substitute);
    }
    thread_local QHash<QString, bool> installed;
    const bool drawable = std::any_of(families.cbegin(), families.cend(), [](const QString &family) {
        auto known = installed.constFind(family);
        if (known == installed.constEnd())
            known = installed.insert(family, QFontDatabase::hasFamily(family));
        return *known;
    });
    if (drawable)
        families.append(myanmar);
    return families;
}

QFont withScriptFallback(QFont font)
{
    const QStringList current = font.families();
    font.setFamilies(familiesWithScriptFallback(current.isEmpty() ? font.family() : current.front()));
    font.setStyleStrategy(scriptFallbackStrategy);
    return font;
}

QList<QTextLayout::FormatRange> myanmarRuns(const QString &text)
{
    QList<QTextLayout::FormatRange> runs;
    QTextCharFormat format;
    format.setFontFamilies(QStringList{myanmarFamily()});
    qsizetype runStart = -1;
    for (qsizetype i = 0; i <= text.size();) {
        char32_t c = 0;
        int length = 1;
        if (i < text.size())
            std::tie(c, length) = codePointAt(text, i);
        const bool inRun = i < text.size() && (isMyanmarScript(c) || (runStart >= 0 && joinsRun(c)));
        if (inRun && runStart < 0) {
            // A dotted circle just before the run is the base of its first mark: shaped in
            // another font, the mark would find no base and get a circle of its own.
            runStart = i > 0 && text.at(i - 1) == QChar(dottedCircle) ? i - 1 : i;
        }
        if (!inRun && runStart >= 0) {
            runs.append({int(runStart), int(i - runStart), format});
            runStart = -1;
        }
        i += length;
    }
    return runs;
}

} // namespace quillo::text::ScriptFonts
