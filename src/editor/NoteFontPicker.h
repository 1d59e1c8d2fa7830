#pragma once

#include <QDialog>
#include <QStringList>

class QAbstractButton;
class QLineEdit;
class QListView;

namespace quillo::editor {

class FontFamilyListModel;

// A window-modal sheet listing every installed font family, each drawn in its own
// typeface, narrowed by a case- and accent-insensitive search. Clicking a row (or Return
// on the current row) emits `familyChosen`; Cancel, Escape and a close by the window
// manager emit `cancelled`. The sheet never closes itself after a choice or a cancel:
// the caller dismisses it.
class NoteFontPicker : public QDialog
{
    Q_OBJECT

public:
    // Lists the families installed on the system.
    explicit NoteFontPicker(QWidget *parent = nullptr);
    // Lists the given families (sorted here), for tests and callers with their own list.
    explicit NoteFontPicker(QStringList families, QWidget *parent = nullptr);
    ~NoteFontPicker() override;

    // All families, sorted by UTF-16 code units.
    const QStringList &families() const;
    // The families the list shows for the current search.
    QStringList filteredFamilies() const;

    QLineEdit *searchField() const;
    QListView *listView() const;
    QAbstractButton *cancelButton() const;

    // Case-folds, decomposes and drops the Latin combining accents (U+0300-U+036F), so that
    // "Über" and "uber" fold alike; marks of other scripts stay.
    static QString foldedForSearch(const QString &text);
    // The families whose folded name contains the folded search, in their given order; all
    // of them for an empty search. `foldedFamilies` holds `foldedForSearch` of each family.
    static QStringList filterFamilies(const QStringList &families, const QStringList &foldedFamilies,
                                      const QString &search);

Q_SIGNALS:
    // The user chose `family`; the caller may dismiss and delete the sheet (later) from here.
    void familyChosen(const QString &family);
    // The user cancelled the sheet.
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildInterface();
    void applySearch(const QString &search);
    void choose(int row);
    void cancel();

    QStringList m_families;
    QStringList m_foldedFamilies;
    FontFamilyListModel *m_model = nullptr;
    QLineEdit *m_searchField = nullptr;
    QListView *m_listView = nullptr;
    QAbstractButton *m_cancelButton = nullptr;
};

} // namespace quillo::editor
