/*
 * Tells from a name alone whether a file belongs to a sync folder and of what kind it is, by
 * checking the leading UUID and then matching what follows it.
 */
#include "sync/RemoteName.h"

#include <QRegularExpression>
#include <QUuid>

namespace quillo::sync {

QString canonicalUuid(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    // Checked before parsing because QUuid::fromString() also takes a UUID in braces.
    if (!form.match(text).hasMatch())
        return {};
    const QUuid uuid = QUuid::fromString(text);
    // The all-zero UUID fits the pattern but is null, so it counts as none.
    return uuid.isNull() ? QString() : uuid.toString(QUuid::WithoutBraces);
}

std::optional<RemoteName> RemoteName::parse(const QString &fileName)
{
    // 32 hex digits and 4 hyphens.
    constexpr int uuidLength = 36;
    if (fileName.size() <= uuidLength || fileName.contains(QLatin1Char('/')) ||
        fileName.contains(QLatin1Char('\\')) || fileName.contains(QChar(0)))
        return std::nullopt;
    const QString uuid = canonicalUuid(fileName.left(uuidLength));
    if (uuid.isEmpty())
        return std::nullopt;
    const QString rest = fileName.mid(uuidLength);
    if (rest == noteSuffix)
        return RemoteName{Kind::note, uuid};
    if (rest == tombstoneSuffix)
        return RemoteName{Kind::tombstone, uuid};
    // A rest of ".bak.quillo-note" ends right but has neither mark, so the name is refused.
    // Conflict copies of deletions are not recognized either.
    if (rest.endsWith(noteSuffix) && (rest.startsWith(QStringLiteral(".sync-conflict-")) ||
                                      rest.contains(QStringLiteral("conflicted copy"))))
        return RemoteName{Kind::conflictCopy, uuid};
    return std::nullopt;
}

bool RemoteName::isOurs(const QString &fileName)
{
    return fileName == formatFileName || parse(fileName).has_value();
}

} // namespace quillo::sync
