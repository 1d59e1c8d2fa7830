#pragma once

#include <QAbstractListModel>
#include <QFont>
#include <QHash>
#include <QStringList>

namespace quillo::editor {

// The filtered font families; each row's font is made the first time the row is drawn and
// kept, so scrolling and refiltering never build it again.
class FontFamilyListModel : public QAbstractListModel
{
public:
    // The pixel size each family's name is drawn in.
    static constexpr int familyPixelSize = 15;

    using QAbstractListModel::QAbstractListModel;

    const QStringList &families() const { return m_families; }
    void setFamilies(const QStringList &families);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QFont fontFor(const QString &family) const;

    QStringList m_families;
    mutable QHash<QString, QFont> m_fonts;
};

} // namespace quillo::editor
