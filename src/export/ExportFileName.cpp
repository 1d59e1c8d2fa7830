#include "export/ExportFileName.h"

#include <QTextBoundaryFinder>

namespace quillo::exporting {

namespace {

constexpr qsizetype maximumFileNameBytes = 255;

bool isReservedInFileNames(QChar c)
{
    switch (c.unicode()) {
    case u'/':
    case u'\\':
    case u'?':
    case u'%':
    case u'*':
    case u'|':
    case u'"':
    case u'<':
    case u'>':
    case u':':
        return true;
    default:
        return false;
    }
}

// Characters a terminal or a file manager would act on rather than show: control
// characters (an escape sequence colors the terminal) and the marks, embeddings, overrides
// and isolates that reorder text ("\u202Eevil\u202Dtxt.exe" shows as "txt.exelive").
// Joiners stay: Myanmar and emoji need them.
bool isActedOnNotShown(QChar c)
{
    if (c.category() == QChar::Other_Control)
        return true;
    const char16_t u = c.unicode();
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
           (u >= 0x2066 && u <= 0x2069);
}

qsizetype utf8Length(QStringView text)
{
    return text.toUtf8().size();
}

// The longest prefix of whole code points within `budget` UTF-8 bytes.
qsizetype codePointPrefix(QStringView name, qsizetype budget)
{
    qsizetype used = 0;
    qsizetype end = 0;
    while (end < name.size()) {
        const qsizetype next =
            (name[end].isHighSurrogate() && end + 1 < name.size() && name[end + 1].isLowSurrogate())
                ? end + 2
                : end + 1;
        used += utf8Length(name.sliced(end, next - end));
        if (used > budget)
            break;
        end = next;
    }
    return end;
}

// Qt 6.4 reports grapheme boundaries inside Myanmar clusters (between a consonant and its
// medials, vowels or asat), where a cut would strand the consonant. A cut is therefore
// also refused before a combining mark, after a virama (it stacks the next consonant onto
// this one) and after a zero-width joiner.
bool keepsClustersWhole(QStringView name, qsizetype position)
{
    if (position <= 0 || position >= name.size())
        return true;
    const QChar before = name[position - 1];
    const QChar at = name[position];
    if (before.isHighSurrogate() && at.isLowSurrogate())
        return false;
    const char32_t next = at.isHighSurrogate() && position + 1 < name.size()
                              ? QChar::surrogateToUcs4(at, name[position + 1])
                              : at.unicode();
    switch (QChar::category(next)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return false;
    default:
        break;
    }
    return before != u'\u1039' && before != u'\u200D';
}

// The longest prefix of whole grapheme clusters within `budget` UTF-8 bytes.
QString shortened(const QString &name, qsizetype budget)
{
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, name);
    qsizetype used = 0;
    qsizetype end = 0;
    for (qsizetype next = clusters.toNextBoundary(); next != -1; next = clusters.toNextBoundary()) {
        if (!keepsClustersWhole(name, next))
            continue;
        used += utf8Length(QStringView(name).sliced(end, next - end));
        if (used > budget)
            break;
        end = next;
    }
    // A first cluster longer than the whole budget (a letter with hundreds of marks)
    // is cut between code points rather than losing the title.
    if (end == 0)
        end = codePointPrefix(name, budget);
    // The name was trimmed at its start already; the cut may have exposed a blank.
    return QStringView(name).first(end).trimmed().toString();
}

} // namespace

QString sanitizedFileName(const QString &title)
{
    QString name = title.trimmed();
    for (QChar &c : name) {
        if (isReservedInFileNames(c) || isActedOnNotShown(c))
            c = u'-';
    }
    // A leading dot would hide the file ("." and ".." among them).
    for (QChar &c : name) {
        if (c != u'.')
            break;
        c = u'-';
    }
    return name.isEmpty() ? QStringLiteral("Quillo Note") : name;
}

QString exportFileName(const QString &title, ExportFormat format)
{
    const QString extension = fileExtension(format);
    QString name = sanitizedFileName(title);
    const qsizetype budget = maximumFileNameBytes - 1 - utf8Length(extension);
    if (utf8Length(name) > budget)
        name = shortened(name, budget);
    return name % u'.' % extension;
}

} // namespace quillo::exporting
