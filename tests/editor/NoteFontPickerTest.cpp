/*
 * Drives a real font picker sheet through its own widgets and checks which families it lists, how
 * typing filters them, and which signals it emits. Most tests build a PickerFixture, whose small
 * fixed list gives predictable rows and whose connected lambdas record chosen families and count
 * cancels. Tests that send mouse or key events call showActive first, because focus and row
 * geometry depend on a shown, laid-out window. The tests against installed fonts build a picker
 * directly and compare it with QFontDatabase.
 */
#include "editor/NoteFontPicker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using quillo::editor::NoteFontPicker;

namespace {

// These two names differ only in their second code unit, U+103A against U+103B. That fixes their
// sort order, and a search that dropped Myanmar signs would find both.
const QString kMyanmarAsat = QStringLiteral("\u1000\u103A Text");
const QString kMyanmarMedial = QStringLiteral("\u1000\u103B Text");

// A picker over a small, unsorted family list that records what it hands back.
struct PickerFixture
{
    PickerFixture()
        : picker(std::make_unique<NoteFontPicker>(
              QStringList{QStringLiteral("Ｗide"), QStringLiteral("Über Sans"), kMyanmarMedial,
                          QStringLiteral("aardvark"), QStringLiteral("DejaVu Serif"), kMyanmarAsat,
                          QStringLiteral("Noto Sans Myanmar")}))
    {
        // The lambdas capture this, so the fixture has to stay at one address while the picker
        // lives.
        QObject::connect(picker.get(), &NoteFontPicker::familyChosen,
                         [this](const QString &family) { selected.append(family); });
        QObject::connect(picker.get(), &NoteFontPicker::cancelled, [this] { ++cancels; });
    }

    // Shows the sheet and makes it the active window, so focus moves as for a user.
    void showActive()
    {
        picker->show();
        QApplication::setActiveWindow(picker.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(picker.get()));
        // Lays the rows out now instead of in the view's delayed layout, so that visualRect has
        // geometry to return.
        picker->listView()->doItemsLayout();
    }

    // Finds a row by its place in the filtered list, so it relies on the model holding the same
    // names in the same order. The index is good only until the filter changes; a family filtered
    // out gives row -1.
    QModelIndex rowOf(const QString &family) const
    {
        const QStringList shown = picker->filteredFamilies();
        return picker->listView()->model()->index(int(shown.indexOf(family)), 0);
    }

    QStringList selected;
    int cancels = 0;
    // Declared last so that it is built after, and destroyed before, the members its signal
    // handlers write to.
    std::unique_ptr<NoteFontPicker> picker;
};

// A close request as the window system delivers it (a spontaneous event); QWindow::close()
// would count as the application closing its own window, and sendEvent clears the flag.
void closeFromWindowManager(NoteFontPicker &picker)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    qApp->notify(&picker, &close);
}

} // namespace

TEST(NoteFontPickerTest, ListsFamiliesInCodeUnitOrder)
{
    PickerFixture f;
    // Upper case before lower case, Latin-1 and Myanmar after ASCII, full-width last: no
    // locale collation.
    const QStringList expected{QStringLiteral("DejaVu Serif"),
                               QStringLiteral("Noto Sans Myanmar"),
                               QStringLiteral("aardvark"),
                               QStringLiteral("Über Sans"),
                               kMyanmarAsat,
                               kMyanmarMedial,
                               QStringLiteral("Ｗide")};
    EXPECT_EQ(f.picker->families(), expected);
    EXPECT_EQ(f.picker->filteredFamilies(), expected);
    EXPECT_EQ(f.picker->listView()->model()->rowCount(), expected.size());

    // Without a list the picker offers the installed families. QString's operator< compares code
    // units, so the plain sort below gives the expected order.
    NoteFontPicker installed;
    QStringList system = QFontDatabase::families();
    std::sort(system.begin(), system.end());
    // An empty font database would let the comparisons pass without checking anything.
    ASSERT_FALSE(system.isEmpty());
    EXPECT_EQ(installed.families(), system);
    EXPECT_EQ(installed.filteredFamilies(), system);
}

TEST(NoteFontPickerTest, FoldingKeepsNonLatinMarks)
{
    EXPECT_EQ(NoteFontPicker::foldedForSearch(QStringLiteral("ÜBER Café")), QStringLiteral("uber cafe"));
    // U+103A is a nonspacing mark in Unicode, as the combining accents are, while U+103B is a
    // spacing one. Folding that removed marks by category alone would lose the first.
    EXPECT_EQ(NoteFontPicker::foldedForSearch(QStringLiteral("\u1000\u103A")),
              QStringLiteral("\u1000\u103A"));
    EXPECT_EQ(NoteFontPicker::foldedForSearch(QStringLiteral("\u1000\u103B")),
              QStringLiteral("\u1000\u103B"));
}

TEST(NoteFontPickerTest, TypingFiltersCaseAndAccentInsensitivelyInOrder)
{
    PickerFixture f;
    // The cases run in turn on one picker, each search replacing the last. The empty search comes
    // right after one that matches nothing, so it also shows that the full list returns.
    const struct
    {
        QString search;
        QStringList shown;
    } cases[] = {
        {QStringLiteral("sans"), {QStringLiteral("Noto Sans Myanmar"), QStringLiteral("Über Sans")}},
        {QStringLiteral("SERIF"), {QStringLiteral("DejaVu Serif")}},
        {QStringLiteral("uber"), {QStringLiteral("Über Sans")}},
        {QStringLiteral("ÜBER"), {QStringLiteral("Über Sans")}},
        // The accent typed as a combining mark.
        {QStringLiteral("u\u0308ber"), {QStringLiteral("Über Sans")}},
        {QStringLiteral("javu s"), {QStringLiteral("DejaVu Serif")}},
        {QStringLiteral("ｗide"), {QStringLiteral("Ｗide")}},
        // Myanmar signs tell these two apart.
        {QStringLiteral("\u1000\u103A"), {kMyanmarAsat}},
        {QStringLiteral("\u1000\u103B"), {kMyanmarMedial}},
        {QStringLiteral("zzz"), {}},
        {QString(), f.picker->families()},
    };
    // Runs parallel to families(): entry i is the folded form of family i, which is how
    // filterFamilies receives the pair.
    QStringList folded;
    for (const QString &family : f.picker->families())
        folded.append(NoteFontPicker::foldedForSearch(family));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        f.picker->searchField()->setText(c.search);
        EXPECT_EQ(f.picker->filteredFamilies(), c.shown);
        EXPECT_EQ(f.picker->listView()->model()->rowCount(), c.shown.size());
        // The pure filter agrees with the list.
        EXPECT_EQ(NoteFontPicker::filterFamilies(f.picker->families(), folded, c.search), c.shown);
    }
}

TEST(NoteFontPickerTest, ClickingAnywhereOnARowSelectsItsFamilyOnce)
{
    PickerFixture f;
    f.showActive();
    f.picker->searchField()->setText(QStringLiteral("sans"));
    // The new filter changed the rows, so their rectangles have to be laid out again before one is
    // read.
    f.picker->listView()->doItemsLayout();

    QListView *list = f.picker->listView();
    // With "sans" typed, "Über Sans" is row 1, whereas row 1 of the full list is "Noto Sans
    // Myanmar". A click looked up in the unfiltered list would therefore report the wrong name.
    const QRect row = list->visualRect(f.rowOf(QStringLiteral("Über Sans")));
    ASSERT_TRUE(row.isValid());
    // The far right of the row, past the end of the name.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(list->viewport()->width() - 4, row.center().y()));
    // Comparing the whole list also catches a second emission for the same click.
    EXPECT_EQ(f.selected, QStringList{QStringLiteral("Über Sans")});
    EXPECT_EQ(f.cancels, 0);
    // The caller closes the sheet; it stays up until then.
    EXPECT_TRUE(f.picker->isVisible());
}

TEST(NoteFontPickerTest, KeyboardReachesAndChoosesRows)
{
    PickerFixture f;
    f.showActive();
    QListView *list = f.picker->listView();
    ASSERT_TRUE(f.picker->searchField()->hasFocus());

    // Down in the field hands focus to the list at row 0, "DejaVu Serif". The next Down goes to
    // row 1, "Noto Sans Myanmar", which Return then chooses.
    QTest::keyClick(f.picker->searchField(), Qt::Key_Down);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(f.selected, QStringList{QStringLiteral("Noto Sans Myanmar")});
    EXPECT_EQ(f.cancels, 0);
}

TEST(NoteFontPickerTest, EscapeCancelAndWindowCloseOnlyCancel)
{
    const struct
    {
        const char *name;
        std::function<void(NoteFontPicker &)> act;
        int cancels;
    } cases[] = {
        {"Escape in the field", [](NoteFontPicker &p) { QTest::keyClick(p.searchField(), Qt::Key_Escape); },
         1},
        {"Escape in the list", [](NoteFontPicker &p) { QTest::keyClick(p.listView(), Qt::Key_Escape); }, 1},
        {"Cancel button", [](NoteFontPicker &p) { QTest::mouseClick(p.cancelButton(), Qt::LeftButton); }, 1},
        {"window manager close", [](NoteFontPicker &p) { closeFromWindowManager(p); }, 1},
        // The caller dismissing the sheet is no cancel of the user's.
        {"caller closes", [](NoteFontPicker &p) { p.close(); }, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case starts the counts at zero and the sheet open.
        PickerFixture f;
        f.showActive();
        c.act(*f.picker);
        EXPECT_EQ(f.cancels, c.cancels);
        EXPECT_TRUE(f.selected.isEmpty());
    }

    // Escape and Cancel leave closing to the caller.
    PickerFixture f;
    f.showActive();
    QTest::keyClick(f.picker->searchField(), Qt::Key_Escape);
    QTest::mouseClick(f.picker->cancelButton(), Qt::LeftButton);
    // Both requests reach the same sheet and each one counts, so the picker does not fall silent
    // after the first.
    EXPECT_EQ(f.cancels, 2);
    EXPECT_TRUE(f.picker->isVisible());
}

TEST(NoteFontPickerTest, EachRowIsDrawnInItsOwnFamily)
{
    QStringList installed = QFontDatabase::families();
    // Two families are needed to tell a font set for each row from one font shared by all rows.
    ASSERT_GE(installed.size(), 2);
    NoteFontPicker picker(installed.mid(0, 2));
    const QAbstractItemModel *model = picker.listView()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const QFont font = qvariant_cast<QFont>(index.data(Qt::FontRole));
        EXPECT_EQ(font.family(), index.data(Qt::DisplayRole).toString());
        // The size has to be set in pixels: QFont reports a pixelSize of -1 when it was set in
        // points.
        EXPECT_EQ(font.pixelSize(), 15);
    }
}
