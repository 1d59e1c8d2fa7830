/*
 * Serves font family names to a view and makes each name's font on request, keeping it in a hash
 * by family. Replacing the list resets the model but not the hash, so a family that returns reuses
 * its font.
 */
#include "editor/FontFamilyListModel.h"

namespace quillo::editor {

void FontFamilyListModel::setFamilies(const QStringList &families)
{
    if (families == m_families)
        return;
    beginResetModel();
    m_families = families;
    endResetModel();
}

int FontFamilyListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_families.size());
}

QVariant FontFamilyListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_families.size())
        return {};
    const QString &family = m_families.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return family;
    case Qt::FontRole:
        return fontFor(family);
    default:
        return {};
    }
}

QFont FontFamilyListModel::fontFor(const QString &family) const
{
    auto it = m_fonts.constFind(family);
    if (it == m_fonts.constEnd()) {
        QFont font(family);
        font.setPixelSize(familyPixelSize);
        it = m_fonts.insert(family, font);
    }
    return *it;
}

} // namespace quillo::editor
