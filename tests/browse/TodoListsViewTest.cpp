/*
 * Exercises the to-do browsing page, from its pure functions up to a live window. The first tests
 * call filter, summary-text and marker functions directly and lay out one summary card; the rest
 * share a fixture that opens a note store in a temporary directory and builds a real view over it.
 * There, notes go into the store, the view derives its lists and cards from them, and simulated
 * clicks and keys travel back through the cards into the notes. Tests that change a note from
 * outside the view call settle() before looking, since such changes reach the view through posted
 * events.
 */
#include "browse/TodoListsView.h"
#include "browse/TodoCardGrid.h"
#include "browse/TodoFilter.h"
#include "browse/TodoFilterPicker.h"
#include "browse/TodoItemRow.h"
#include "browse/TodoListCard.h"
#include "browse/TodoLists.h"
#include "browse/TodoSummaryCard.h"
#include "model/ContentArchive.h"
#include "model/Note.h"
#include "model/NoteStore.h"
#include "model/Palette.h"
#include "model/Preferences.h"
#include "ui/ProgressRing.h"
#include "ui/Spring.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace quillo;
using namespace quillo::browse;

// Pins the order of the filters, their raw strings and their visible labels, and checks that each
// raw string converts back to its own filter.
TEST(TodoFilterTest, CasesLabelsAndWhichListsTheyKeep)
{
    EXPECT_EQ(allTodoFilters(),
              (QList<TodoFilter>{TodoFilter::active, TodoFilter::completed, TodoFilter::all}));
    QStringList raws;
    QStringList labels;
    for (TodoFilter filter : allTodoFilters()) {
        raws.append(rawValue(filter));
        labels.append(displayName(filter));
        EXPECT_EQ(todoFilterFromRawValue(rawValue(filter)), filter);
    }
    EXPECT_EQ(raws, (QStringList{"active", "completed", "all"}));
    EXPECT_EQ(labels, (QStringList{"To Do", "Done", "All"}));
    // The lookup is case-sensitive: a capitalised raw value gives nullopt instead of falling back
    // to a default filter.
    EXPECT_EQ(todoFilterFromRawValue("Active"), std::nullopt);

    // Completed needs at least one item and no open one. So 0/0 counts as active although nothing
    // is left to do, 2/3 is active, and 3/3 is the one case here that moves to completed.
    const struct
    {
        int done, total;
        bool active, completed;
    } cases[] = {{0, 0, true, false}, {0, 3, true, false}, {2, 3, true, false}, {3, 3, false, true}};
    for (const auto &c : cases) {
        EXPECT_EQ(passes(TodoFilter::active, c.done, c.total), c.active) << c.done << "/" << c.total;
        EXPECT_EQ(passes(TodoFilter::completed, c.done, c.total), c.completed) << c.done << "/" << c.total;
        EXPECT_TRUE(passes(TodoFilter::all, c.done, c.total));
    }
}

TEST(TodoSummaryTexts, CountsPercentagesAndPlurals)
{
    // 1 of 8 is 12.5 % and must read 13%, which tells rounding from truncation; 2 of 3 gives 67%
    // for the same reason. "All Done" needs items: 0 of 0 stays "0 to do". One list takes the
    // singular, while zero takes the plural.
    const struct
    {
        int done, total, lists;
        const char *title, *subtitle, *percent;
    } cases[] = {
        {0, 0, 0, "0 to do", "0 done · 0 lists", "0%"},   {1, 3, 1, "2 to do", "1 done · 1 list", "33%"},
        {2, 3, 2, "1 to do", "2 done · 2 lists", "67%"},  {1, 8, 3, "7 to do", "1 done · 3 lists", "13%"},
        {5, 5, 1, "All Done", "5 done · 1 list", "100%"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(todoSummaryTitle(c.done, c.total), c.title);
        EXPECT_EQ(todoSummarySubtitle(c.done, c.lists), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(todoSummaryPercentText(c.done, c.total), c.percent);
    }
}

// The percentage inside the ring is as wide as its text and centred after every change,
// made while the card is on screen or while it is hidden, without any resize.
TEST(TodoSummaryCardLayout, PercentageFollowsItsTextWidth)
{
    TodoSummaryCard card;
    card.resize(600, 120);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    const QWidget *label = card.ring()->labelWidget();
    ASSERT_NE(label, nullptr);
    // The label must be at least as large as its size hint, or the text would be clipped. The
    // centre may be off by one pixel, because QRect::center() works in whole pixels and the label
    // and the ring can differ in parity.
    auto expectWholeAndCentred = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_GE(label->width(), label->sizeHint().width());
        EXPECT_GE(label->height(), label->sizeHint().height());
        EXPECT_LE(std::abs(label->geometry().center().x() - card.ring()->rect().center().x()), 1);
        EXPECT_LE(std::abs(label->geometry().center().y() - card.ring()->rect().center().y()), 1);
    };
    // These give 50%, 100%, 0% and 67%, so the text both grows and shrinks between steps; a label
    // that kept an earlier width would be caught clipped or off centre.
    const struct
    {
        int done, total;
    } counts[] = {{1, 2}, {1, 1}, {0, 3}, {2, 3}};
    for (const auto &c : counts) {
        card.setCounts(c.done, c.total, 1);
        QCoreApplication::processEvents();
        expectWholeAndCentred(qPrintable(card.percentText()));
    }
    // The last text shown was 67%. Two changes arrive while the card is hidden, ending at the
    // wider 100%, and the size must be right after showing the card again at its old size.
    card.hide();
    card.setCounts(1, 2, 1);
    card.setCounts(1, 1, 1);
    card.show();
    QCoreApplication::processEvents();
    expectWholeAndCentred("changed while hidden");
}

// What makes a note a list is a box character followed directly by a space, at whatever position
// in the text. This is looser than what makes a checklist item, so a note can be a list and still
// have no items.
TEST(TodoListsMarker, AnyBoxWithItsSpaceMakesAList)
{
    const struct
    {
        const char16_t *text;
        bool isList;
    } cases[] = {
        {u"☐ milk", true},          {u"Buy ☐ later", true}, // mid-line: a list without items
        {u"done ☑ ", true},         {u"☐milk\n☑\n", false}, // a box without its space, or at the very end
        {u"• bread\nplain", false}, {u"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(model::containsChecklistMarker(QString::fromUtf16(c.text)), c.isList)
            << QString::fromUtf16(c.text).toStdString();
}

namespace {

// Gives each test its own store and preferences in a fresh temporary directory, with helpers that
// build notes, open the view and turn its cards into comparable strings.
class TodoListsViewTest : public ::testing::Test
{
protected:
    // The application palette is remembered here because it is shared by the whole process. A
    // fatal assertion in SetUp keeps the test body from running, so the tests can use the store
    // without checking it.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        store = model::NoteStore::open(m_dir.path());
        ASSERT_NE(store, nullptr);
        preferences = std::make_unique<model::Preferences>(m_dir.path());
        m_palette = QApplication::palette();
    }

    // Undoes the dark palette one of the tests sets; otherwise the tests that run after it in the
    // same process would start in the dark appearance.
    void TearDown() override { QApplication::setPalette(m_palette); }

    // A note as the editor stores it: the text and its archive.
    model::Note *addNote(const QString &title, const QString &text)
    {
        // The archive is encoded from the same text that goes into the note, so the plain text and
        // the rich content agree from the start. The store takes ownership of the note; the
        // returned pointer is for looking at it and must not be deleted by a test.
        const QByteArray archive =
            model::encodeContentArchive(model::AttributedText(text, model::defaultAttributes()));
        // The store puts the latest insertion first among equal times.
        return store->insert(std::make_unique<model::Note>(title, text, archive, model::PaperStyle::plain));
    }

    // "☐ a\n☐ b…" with the given items, those in `done` ticked.
    static QString checklist(const QStringList &items, const QList<int> &done = {})
    {
        // The numbers in `done` are zero-based positions in `items`. For example {"a", "b"} with
        // {1} gives "☐ a", a line break and "☑ b", with no line break at the end. Tests also use
        // this to state the exact text a note should have after an edit.
        QStringList lines;
        for (int i = 0; i < items.size(); ++i)
            lines.append((done.contains(i) ? QStringLiteral("☑ ") : QStringLiteral("☐ ")) + items[i]);
        return lines.join(QLatin1Char('\n'));
    }

    // The view refers to the fixture's store and preferences, so it must go first. Tests hold it
    // in a local unique_ptr, which is destroyed before the fixture's members.
    std::unique_ptr<TodoListsView> makeView(QSize size = QSize(1000, 700))
    {
        auto view = std::make_unique<TodoListsView>(*store, *preferences);
        view->resize(size);
        view->show();
        // Qt gives keyboard focus to a widget only in the active window, and several tests check
        // hasFocus() or send keys to the focus widget.
        view->activateWindow();
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        settle(*view);
        return view;
    }

    // Lets posted store changes and layout requests run.
    static void settle(TodoListsView &view)
    {
        // Handling one event can post another, such as a layout request after a store change, so a
        // single pass might leave work behind.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // The refresh comes before the card update, so that the grid picks its visible cards from
        // the current lists and not from the earlier ones.
        view.refreshNow();
        view.grid()->updateVisibleCards();
    }

    // Reads the rows in the order the card shows them, as "☐a" or "☑a". There is no space after
    // the box here, unlike in checklist(), so the two kinds of string can't be compared with each
    // other.
    static QStringList rowTexts(const TodoListCard *card)
    {
        QStringList texts;
        for (const TodoItemRow *row : card->rows())
            texts.append((row->item().isDone ? QStringLiteral("☑") : QStringLiteral("☐")) + row->item().text);
        return texts;
    }

    static QStringList titles(const QList<TodoList> &lists)
    {
        QStringList result;
        for (const TodoList &list : lists)
            result.append(list.note->title());
        return result;
    }

    // Members are destroyed in reverse order, so the directory has to stay declared before the
    // store and the preferences: it is then removed after both of them are gone.
    QTemporaryDir m_dir;
    std::unique_ptr<model::NoteStore> store;
    std::unique_ptr<model::Preferences> preferences;
    QPalette m_palette;
};

} // namespace

// Checks the computation without a window: which notes count as lists, which of their lines count
// as items, and which figures depend on the filter.
TEST_F(TodoListsViewTest, ComputesListsItemsAndFiguresFromTheNotes)
{
    addNote("Plain", "Nothing to do here\n• bullet");
    addNote("Mid-line", "Remember the ☐ box in the middle");
    addNote("Half", checklist({"a", "b"}, {1}));
    addNote("Done", checklist({"x", "y"}, {0, 1}));
    // The first line has a box and its space, which makes the note a list, but no text after them.
    // The second has no space, and the third starts with blanks before its box.
    addNote("Blank lines", "☐ \n☐\n  ☐ indented"); // a list, but none of its lines is an item

    const TodoLists all = TodoLists::compute(store->notes(), TodoFilter::all);
    // Newest first, without "Plain", which has no box. The four items are a and b from "Half" and
    // x and y from "Done"; b, x and y are ticked, which makes three done. The other two lists add
    // to the list count but not to the items.
    EXPECT_EQ(titles(all.shown), (QStringList{"Blank lines", "Done", "Half", "Mid-line"}));
    EXPECT_EQ(all.listCount, 4);
    EXPECT_EQ(all.itemCount, 4);
    EXPECT_EQ(all.doneCount, 3);
    EXPECT_TRUE(all.shown[0].items().isEmpty());
    EXPECT_TRUE(all.shown[1].allDone());
    EXPECT_EQ(all.shown[2].orderedItems()[0].text, "a");

    // The filters choose among the lists; the figures stay those of every list.
    const TodoLists active = TodoLists::compute(store->notes(), TodoFilter::active);
    // "Blank lines" and "Mid-line" stay under To Do because 0 of 0 counts as unfinished.
    EXPECT_EQ(titles(active.shown), (QStringList{"Blank lines", "Half", "Mid-line"}));
    EXPECT_EQ(active.doneCount, 3);
    EXPECT_EQ(active.itemCount, 4);
    EXPECT_EQ(titles(TodoLists::compute(store->notes(), TodoFilter::completed).shown), QStringList{"Done"});
}

// Follows the view from no lists at all to its first one, and keeps apart two empty states: the
// no-lists view when no list exists, and the message when the filter hides those that do.
TEST_F(TodoListsViewTest, WithoutListsShowsAnEmptySummaryAndTheNoListsView)
{
    addNote("Plain", "Just words");
    auto view = makeView();
    TodoSummaryCard *summary = view->summaryCard();
    EXPECT_EQ(summary->percentText(), "0%");
    EXPECT_EQ(summary->title(), "0 to do");
    EXPECT_EQ(summary->subtitle(), QString::fromUtf8("0 done · 0 lists"));
    EXPECT_FALSE(view->filterPicker()->isVisible());
    EXPECT_TRUE(view->noListsView()->isVisible());
    EXPECT_EQ(view->noListsView()->accessibleName(), "No To-Do Lists");
    EXPECT_FALSE(view->messageLabel()->isVisible());

    // "New List" stays usable above the no-lists view.
    int created = 0;
    QObject::connect(view.get(), &TodoListsView::createRequested, [&] { ++created; });
    QTest::mouseClick(summary->newListButton(), Qt::LeftButton);
    EXPECT_EQ(created, 1);

    // A box in the middle of a line makes a list without items: shown under To Do and All.
    model::Note *note = addNote("Reminder", "Buy ☐ later");
    // The note was put into the store behind the view's back, so the view learns of it here.
    settle(*view);
    EXPECT_FALSE(view->noListsView()->isVisible());
    EXPECT_TRUE(view->filterPicker()->isVisible());
    EXPECT_EQ(summary->subtitle(), QString::fromUtf8("0 done · 1 list"));
    TodoListCard *card = view->grid()->cardFor(note);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->rows().isEmpty());
    EXPECT_EQ(card->list().itemCount(), 0);
    EXPECT_EQ(card->headerButton()->accessibleName(), "Open Reminder");
    // With 0 of 0 items the list isn't finished, so Done has nothing to show. A list does exist,
    // though, so the message appears and not the no-lists view.
    view->setFilter(TodoFilter::completed);
    EXPECT_EQ(view->grid()->cardFor(note), nullptr);
    EXPECT_EQ(view->messageLabel()->text(), "No finished lists yet.");
    EXPECT_TRUE(view->messageLabel()->isVisible());
    view->setFilter(TodoFilter::all);
    EXPECT_NE(view->grid()->cardFor(note), nullptr);
}

// The summary adds up every list, while the grid shows those the filter keeps; switching filters
// must change the grid and leave the summary alone.
TEST_F(TodoListsViewTest, SummaryFollowsEveryListWhateverTheFilter)
{
    addNote("Three", checklist({"a", "b", "c"}, {0}));
    auto view = makeView();
    EXPECT_EQ(view->summaryCard()->percentText(), "33%");
    EXPECT_EQ(view->summaryCard()->subtitle(), QString::fromUtf8("1 done · 1 list"));

    addNote("Five", checklist({"a", "b", "c", "d", "e"}, {0, 1, 2, 3, 4}));
    settle(*view);
    // The picker: Right moves the choice from "To Do" to "Done".
    TodoFilterPicker *picker = view->filterPicker();
    EXPECT_EQ(picker->accessibleName(), "Show");
    // The keys go to the segment that is chosen at the start, as Right moves on from there. Choice
    // and focus must travel together, or the next arrow key would start from the wrong segment.
    QAbstractButton *toDo = picker->segment(TodoFilter::active);
    toDo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(toDo, Qt::Key_Right);
    EXPECT_EQ(view->filter(), TodoFilter::completed);
    EXPECT_TRUE(picker->segment(TodoFilter::completed)->isChecked());
    EXPECT_TRUE(picker->segment(TodoFilter::completed)->hasFocus());
    // "Three" has 1 of 3 done and "Five" 5 of 5, which makes 6 of 8: 2 to do and 75%. "Three"
    // counts here although the Done filter keeps it out of the grid.
    EXPECT_EQ(view->summaryCard()->title(), "2 to do");
    EXPECT_EQ(view->summaryCard()->subtitle(), QString::fromUtf8("6 done · 2 lists"));
    EXPECT_EQ(view->summaryCard()->percentText(), "75%");
    EXPECT_EQ(view->summaryCard()->accessibleName(), QString::fromUtf8("2 to do, 6 done · 2 lists, 75%"));
    EXPECT_EQ(titles(view->grid()->lists()), QStringList{"Five"});

    QTest::mouseClick(picker->segment(TodoFilter::all), Qt::LeftButton);
    EXPECT_EQ(view->filter(), TodoFilter::all);
    EXPECT_FALSE(picker->segment(TodoFilter::completed)->isChecked());
    EXPECT_EQ(titles(view->grid()->lists()), (QStringList{"Five", "Three"}));
}

// Covers the limit of six rows, the open-before-done order, and what one tick changes: the note's
// text, the store's order, the card's rows and the summary, with the card widgets themselves kept.
TEST_F(TodoListsViewTest, ShowsSixItemsOpenFirstAndTickingMovesOneToTheDoneGroup)
{
    const QStringList items{"one", "two", "three", "four", "five", "six", "seven", "eight"};
    // "one" and "four" start ticked, which leaves exactly six open items. They fill the card, so
    // no done item shows until one more is ticked.
    model::Note *note = addNote("Eight", checklist(items, {0, 3}));
    model::Note *six = addNote("Six", checklist(items.mid(0, 6)));
    model::Note *other = addNote("Other", checklist({"x"}));
    auto view = makeView();
    // Exactly six items need no "Show all".
    ASSERT_NE(view->grid()->cardFor(six), nullptr);
    EXPECT_EQ(view->grid()->cardFor(six)->rows().size(), 6);
    EXPECT_FALSE(view->grid()->cardFor(six)->showAllButton()->isVisible());
    TodoListCard *card = view->grid()->cardFor(note);
    TodoListCard *otherCard = view->grid()->cardFor(other);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(otherCard, nullptr);
    EXPECT_EQ(rowTexts(card), (QStringList{"☐two", "☐three", "☐five", "☐six", "☐seven", "☐eight"}));
    ASSERT_NE(card->showAllButton(), nullptr);
    EXPECT_TRUE(card->showAllButton()->isVisible());
    EXPECT_EQ(card->showAllButton()->text(), "Show all 8 items");

    // Both the "Show all" button and the header ask for the note to be opened, so the same note is
    // expected twice.
    QList<model::Note *> opened;
    QObject::connect(view.get(), &TodoListsView::openRequested, [&](model::Note *n) { opened.append(n); });
    QTest::mouseClick(card->showAllButton(), Qt::LeftButton);
    QTest::mouseClick(card->headerButton(), Qt::LeftButton);
    EXPECT_EQ(opened, (QList<model::Note *>{note, note}));

    // Ticking "three" writes it into the note, moves the note to the front and shows the
    // five open items and then the first done one.
    TodoItemRow *three = card->rows()[1];
    // No settle() follows the click, so the note, the grid and the summary must already be up to
    // date when the click returns.
    QTest::mouseClick(three, Qt::LeftButton);
    // The row is second on the card but third in the note. The tick has to reach item index 2, and
    // the lines of the note keep their order; the grouping is a matter of display.
    EXPECT_EQ(note->plainText(), checklist(items, {0, 2, 3}));
    EXPECT_EQ(store->notes().first(), note);
    EXPECT_EQ(view->grid()->cardFor(note), card) << "the card is updated, not replaced";
    EXPECT_EQ(view->grid()->cardFor(other), otherCard) << "other cards are left alone";
    EXPECT_EQ(titles(view->grid()->lists()), (QStringList{"Eight", "Other", "Six"}));
    // Five open items leave one of the six places, which goes to "one", the first done item in the
    // note's order. "three" itself is now done but falls behind the limit.
    EXPECT_EQ(rowTexts(card), (QStringList{"☐two", "☐five", "☐six", "☐seven", "☐eight", "☑one"}));
    EXPECT_EQ(card->showAllButton()->text(), "Show all 8 items");
    EXPECT_EQ(view->summaryCard()->subtitle(), QString::fromUtf8("3 done · 3 lists"));

    // Rows and cards move along the spring and come to rest in their new places.
    QTest::qWait(ui::springDurationMs(ui::selectionSpring) + 100);
    // The positions are compared after the animation's full length plus a margin, since geometry
    // read earlier could be a point along the way. QRect::bottom() is the last pixel inside the
    // row, so adding 1 gives the top of the next one.
    const QList<TodoItemRow *> rows = card->rows();
    for (qsizetype i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->y(), rows[i - 1]->geometry().bottom() + 1) << i;
    for (qsizetype i = 0; i < view->grid()->lists().size(); ++i)
        EXPECT_EQ(view->grid()->cardFor(view->grid()->lists()[i].note)->geometry(),
                  view->grid()->cardRect(int(i)));
}

// Finishing a list under To Do takes its card away at once, and the same list then turns up under
// Done.
TEST_F(TodoListsViewTest, TickingTheLastOpenItemUnderToDoHidesTheCard)
{
    model::Note *note = addNote("Almost", checklist({"a", "b"}, {0}));
    auto view = makeView();
    EXPECT_FALSE(view->messageLabel()->isVisible());
    TodoListCard *card = view->grid()->cardFor(note);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->rows().size(), 2);
    // Open items come first, so the first row is "b", the one still unticked, although "a" stands
    // first in the note.
    QTest::mouseClick(card->rows().first(), Qt::LeftButton);
    EXPECT_EQ(note->plainText(), checklist({"a", "b"}, {0, 1}));
    EXPECT_EQ(view->grid()->cardFor(note), nullptr);
    EXPECT_TRUE(view->grid()->cards().isEmpty());
    EXPECT_TRUE(view->messageLabel()->isVisible());
    EXPECT_EQ(view->messageLabel()->text(), "Everything's done. Nice work!");
    EXPECT_EQ(view->summaryCard()->title(), "All Done");

    // Under "Done" the finished list shows, its ring labelled with a tick.
    view->setFilter(TodoFilter::completed);
    EXPECT_FALSE(view->messageLabel()->isVisible());
    // The card is looked up again because the earlier pointer belonged to a card that has left the
    // grid. With every item done, the rows are back in the note's own order.
    card = view->grid()->cardFor(note);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(rowTexts(card), (QStringList{"☑a", "☑b"}));
    EXPECT_FALSE(card->showAllButton()->isVisible());
}

// Covers the field at the foot of a card: blank drafts, trimmed text, several items in a row, and
// a write that the store refuses.
TEST_F(TodoListsViewTest, AddFieldAppendsAnItemAndKeepsTheFocus)
{
    model::Note *note = addNote("Groceries", checklist({"bread"}));
    auto view = makeView();
    TodoListCard *card = view->grid()->cardFor(note);
    ASSERT_NE(card, nullptr);
    QLineEdit *field = card->addField();
    EXPECT_EQ(field->placeholderText(), "Add a to-do");
    field->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(field->hasFocus());

    // An empty or blank draft changes nothing and keeps the focus.
    const QDateTime before = note->modifiedAt();
    // Return is tried with an empty field and then with three spaces. The spaces are cleared, yet
    // the note's modification time must stay as it was, or a stray Return would move the list to
    // the front.
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, "   ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(note->plainText(), checklist({"bread"}));
    EXPECT_EQ(note->modifiedAt(), before);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(field->hasFocus());

    // The blanks around the text are trimmed before the line is written, so the note gains "☐
    // milk".
    QTest::keyClicks(field, "  milk ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(note->plainText(), checklist({"bread", "milk"}));
    EXPECT_TRUE(field->text().isEmpty());
    // The same card and field have to survive the refresh that the new item sets off; replacing
    // them would lose the focus in the middle of typing.
    EXPECT_EQ(view->grid()->cardFor(note), card);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(rowTexts(card), (QStringList{"☐bread", "☐milk"}));

    // The next item can be typed at once.
    QTest::keyClicks(field, "eggs");
    // Key_Enter is the key on the number pad, which Qt reports separately from Key_Return; both
    // must add the item.
    QTest::keyClick(field, Qt::Key_Enter);
    EXPECT_EQ(note->plainText(), checklist({"bread", "milk", "eggs"}));

    // An item the store refuses stays in the field until it is written.
    ASSERT_TRUE(store->setReadOnlyForTesting(true));
    QTest::keyClicks(field, "jam");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(note->plainText(), checklist({"bread", "milk", "eggs"}));
    EXPECT_EQ(field->text(), "jam");
    EXPECT_TRUE(field->hasFocus());
    ASSERT_TRUE(store->setReadOnlyForTesting(false));
    // The draft is still in the field, so Return alone adds it once the store accepts writes
    // again.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(note->plainText(), checklist({"bread", "milk", "eggs", "jam"}));
    EXPECT_TRUE(field->text().isEmpty());
}

// Treats a row as one button for assistive technology and for the keyboard, and checks that a long
// text is held to two lines.
TEST_F(TodoListsViewTest, ARowIsOneAccessibleButtonThatTheKeyboardToggles)
{
    // The second item starts with a single word of 60 letters and goes on well past two lines, so
    // the row has to cut it off whatever the width of the card.
    model::Note *note =
        addNote("Keys", checklist({"short", QString(60, QLatin1Char('w')) + " and a great many more words "
                                                                            "that cannot fit on two lines of "
                                                                            "any card however wide it is"}));
    auto view = makeView();
    TodoListCard *card = view->grid()->cardFor(note);
    ASSERT_NE(card, nullptr);
    TodoItemRow *row = card->rows().first();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(row);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), "short");
    EXPECT_EQ(accessible->text(QAccessible::Value), "Not done");
    EXPECT_EQ(accessible->text(QAccessible::Help), "Double-tap to toggle");

    // A long text takes two lines, never more.
    const TodoItemRow *longRow = card->rows()[1];
    EXPECT_EQ(longRow->lineCount(), 2);
    EXPECT_EQ(longRow->height(), TodoCardMetrics().rowHeight(2));
    EXPECT_GT(longRow->height(), row->height());
    // The grid reserves exactly the height the card lays itself out in.
    const QWidget *fieldCapsule = card->addField()->parentWidget();
    // Adds up from the bottom of the field's capsule: its last pixel, plus one, plus the padding
    // must be the card's height. A difference would mean that the grid's calculation and the
    // card's own layout had drifted apart.
    EXPECT_EQ(fieldCapsule->geometry().bottom() + 1 + int(TodoCardMetrics::padding), card->height());

    row->setFocus(Qt::TabFocusReason);
    QTest::keyClick(row, Qt::Key_Space);
    EXPECT_EQ(note->checklistProgress(), std::make_pair(1, 2));
    // The row follows its item to the done group and reports the new value.
    EXPECT_EQ(card->rows().last(), row);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row)->text(QAccessible::Value), "Done");
}

TEST_F(TodoListsViewTest, CardMenuOpensRecolorsAndDeletes)
{
    model::Note *note = addNote("Menu", checklist({"a"}));
    auto view = makeView();
    TodoListCard *card = view->grid()->cardFor(note);
    ASSERT_NE(card, nullptr);
    QList<model::Note *> opened;
    QObject::connect(view.get(), &TodoListsView::openRequested, [&](model::Note *n) { opened.append(n); });

    // Created without a parent, so the unique_ptr is the menu's owner. The actions are picked by
    // position below: Open first, Background second, Delete last.
    std::unique_ptr<QMenu> menu(card->createContextMenu(nullptr));
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts.append(action->text());
    }
    EXPECT_EQ(texts, (QStringList{"Open", "Background", "Delete"}));
    menu->actions()[0]->trigger();
    EXPECT_EQ(opened, QList<model::Note *>{note});

    QMenu *backgrounds = menu->actions()[1]->menu();
    ASSERT_NE(backgrounds, nullptr);
    // A new background is no edit of the content, so the modification time has to stay the same
    // and the list keeps its place in the order.
    const qint64 modified = note->modifiedAtMs();
    for (QAction *choice : backgrounds->actions()) {
        if (choice->text() == "Mint")
            choice->trigger();
    }
    EXPECT_EQ(note->backgroundRawValue(), "mint");
    EXPECT_EQ(note->modifiedAtMs(), modified);

    // Without a handler the note goes from the store; with one, the handler decides.
    QList<model::Note *> deleted;
    // While something is connected to deleteRequested, Delete emits the signal and leaves the note
    // in the store, hence the size of 1 below.
    QObject::connect(view.get(), &TodoListsView::deleteRequested, [&](model::Note *n) { deleted.append(n); });
    menu->actions().last()->trigger();
    EXPECT_EQ(deleted, QList<model::Note *>{note});
    EXPECT_EQ(store->notes().size(), 1);
    // The two null arguments remove every connection to this signal. The next Delete finds no
    // handler, and the note is removed from the store directly.
    QObject::disconnect(view.get(), &TodoListsView::deleteRequested, nullptr, nullptr);
    menu->actions().last()->trigger();
    EXPECT_TRUE(store->notes().isEmpty());
    settle(*view);
    EXPECT_TRUE(view->noListsView()->isVisible());
}

// Checks that a card takes its fill from the note's background and its text colour from how light
// that fill is, in both appearances.
TEST_F(TodoListsViewTest, CardsFillWithThePageColorAndKeepTheirTextReadable)
{
    model::Note *paper = addNote("Paper", checklist({"a"}));
    model::Note *mint = addNote("Mint", checklist({"a"}));
    model::Note *black = addNote("Black", checklist({"a"}));
    mint->setBackground(model::NoteBackground::Kind::mint);
    black->setBackground(model::NoteBackground::Kind::graphite);
    auto view = makeView();
    const auto fill = [&](model::Note *note) { return view->grid()->cardFor(note)->fillColor(); };
    // Text counts as light when its HSL lightness is above one half, so the test leaves the exact
    // text colour open.
    const auto textIsLight = [&](model::Note *note) {
        return view->grid()->cardFor(note)->palette().color(QPalette::WindowText).lightnessF() > 0.5;
    };
    ASSERT_NE(view->grid()->cardFor(black), nullptr);

    EXPECT_EQ(fill(paper), model::Palette::groupedBackground().light);
    EXPECT_EQ(fill(mint), QColor(0xE7F7EF));
    EXPECT_FALSE(textIsLight(paper));
    EXPECT_TRUE(textIsLight(black)) << "black page, light appearance";

    // Changes the palette of the whole application while the view is open. The fills must follow,
    // and the mint page, dark in this appearance, now needs light text; TearDown() puts the old
    // palette back.
    QApplication::setPalette(ui::Theme::palette(true));
    settle(*view);
    EXPECT_EQ(fill(paper), model::Palette::groupedBackground().dark);
    EXPECT_EQ(fill(mint), QColor(0x10271D));
    EXPECT_TRUE(textIsLight(paper));
    EXPECT_TRUE(textIsLight(mint));
}

// The number of card widgets must depend on the size of the viewport and not on the number of
// lists, while the grid keeps its full height so that the scroll bar stays right.
TEST_F(TodoListsViewTest, CreatesCardsOnlyForWhatIsInView)
{
    // One item of three is ticked in each note, so all 500 lists are unfinished and pass the To Do
    // filter.
    for (int i = 0; i < 500; ++i)
        addNote(QStringLiteral("List %1").arg(i), checklist({"a", "b", "c"}, {i % 3}));
    auto view = makeView();
    TodoCardGrid *grid = view->grid();
    ASSERT_EQ(grid->lists().size(), 500);
    // Two columns make 250 rows, so the height check below asks for more than 25000 pixels, a
    // lower bound of 100 for each row.
    const int columns = TodoCardGrid::columnCount(grid->width());
    EXPECT_EQ(columns, 2);
    // The grid is as tall as all its cards, but only those near the viewport exist.
    EXPECT_GT(grid->height(), 500 / columns * 100);
    EXPECT_GT(grid->cards().size(), 0);
    EXPECT_LE(grid->cardWidgetCount(), 30);
    // The newest note comes first, so "List 499" has index 0 and "List 0" has index 499, the index
    // used for the last card's place below.
    EXPECT_EQ(grid->cards().first()->note()->title(), "List 499");

    // Scrolled to the end: the last lists have cards, still only a few of them.
    QScrollBar *bar = view->scrollArea()->verticalScrollBar();
    // The maximum is read when it is needed, because it depends on the grid's height; the narrower
    // window further down makes the grid taller and moves the end.
    bar->setValue(bar->maximum());
    settle(*view);
    EXPECT_EQ(grid->cards().last()->note()->title(), "List 0");
    EXPECT_LE(grid->cardWidgetCount(), 30);
    const TodoListCard *last = grid->cards().last();
    EXPECT_EQ(last->geometry(), grid->cardRect(499));
    EXPECT_TRUE(view->scrollArea()->viewport()->rect().intersects(
        QRect(last->mapTo(view->scrollArea()->viewport(), QPoint(0, 0)), last->size())));

    // In one column the grid grows to the height of all its cards, right below the picker.
    view->resize(560, 700);
    settle(*view);
    ASSERT_EQ(TodoCardGrid::columnCount(grid->width()), 1);
    EXPECT_EQ(grid->height(), grid->heightForWidth(grid->width()));
    // The picker's last pixel plus one is the first free row, and a gap of 20 follows it. A grid
    // centred in spare space, or left at its old height, would miss this position.
    EXPECT_EQ(grid->y(), view->filterPicker()->geometry().bottom() + 1 + 20);
    bar->setValue(bar->maximum());
    settle(*view);
    EXPECT_EQ(grid->cards().last()->note()->title(), "List 0");
}

// Tab must follow the order on screen, row by row across the two columns, even when the card
// widgets were created or handed out in another order.
TEST_F(TodoListsViewTest, TabVisitsTheCardsInGridOrder)
{
    for (int i = 0; i < 40; ++i)
        addNote(QStringLiteral("List %1").arg(i), checklist({"a"}));
    auto view = makeView();
    // Scrolling down and back hands cards around, so they are no longer in creation order.
    QScrollBar *bar = view->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    settle(*view);
    bar->setValue(0);
    settle(*view);

    // Starting from the last segment of the picker, the next Tab leaves the picker and lands on
    // the first card.
    QAbstractButton *start = view->filterPicker()->segments().last();
    start->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(start->hasFocus());
    QStringList visited;
    // Three stops on each of four cards make twelve steps. settle() runs after each one, because
    // moving the focus may scroll the page and bring in other cards.
    for (int i = 0; i < 4 * 3; ++i) { // header, row and field of four cards
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle(*view);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        const auto *card = qobject_cast<const TodoListCard *>(focus->parentWidget());
        if (!card) // the field sits in its capsule
            card = qobject_cast<const TodoListCard *>(focus->parentWidget()->parentWidget());
        ASSERT_NE(card, nullptr) << i;
        // A title is added when it differs from the one before, so three stops on one card count
        // once. Coming back to an earlier card would add its title a second time and fail the
        // comparison.
        if (visited.isEmpty() || visited.last() != card->note()->title())
            visited.append(card->note()->title());
    }
    EXPECT_EQ(visited, (QStringList{"List 39", "List 38", "List 37", "List 36"}));
}

// A half-typed item belongs to the list and not to the card widget: it outlives a card that
// scrolls away, and is dropped once the filter takes the list out of the grid.
TEST_F(TodoListsViewTest, DraftSurvivesScrollingButNotLeavingTheGrid)
{
    for (int i = 0; i < 60; ++i)
        addNote(QStringLiteral("List %1").arg(i), checklist({"a"}));
    auto view = makeView();
    model::Note *first = store->notes().first();
    view->grid()->cardFor(first)->addField()->setText("half typed");

    QScrollBar *bar = view->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle(*view);
    // Proves that the card is really gone at the bottom of the page; otherwise finding the draft
    // again would show nothing.
    EXPECT_EQ(view->grid()->cardFor(first), nullptr);
    bar->setValue(0);
    settle(*view);
    ASSERT_NE(view->grid()->cardFor(first), nullptr);
    EXPECT_EQ(view->grid()->cardFor(first)->addField()->text(), "half typed");

    // The list has an open item, so Done removes it and To Do brings it back at once. Its card
    // then starts with an empty field.
    view->setFilter(TodoFilter::completed);
    view->setFilter(TodoFilter::active);
    ASSERT_NE(view->grid()->cardFor(first), nullptr);
    EXPECT_TRUE(view->grid()->cardFor(first)->addField()->text().isEmpty());
}

// Changes notes directly, as another part of the program would, and checks that the view follows
// with as few card changes as possible, also after having been hidden.
TEST_F(TodoListsViewTest, FollowsChangesMadeElsewhere)
{
    model::Note *note = addNote("Elsewhere", checklist({"a", "b"}));
    model::Note *other = addNote("Other", checklist({"x"}));
    auto view = makeView();
    TodoListCard *otherCard = view->grid()->cardFor(other);

    // The editor rewrites the note: the card re-reads its items; no other card is rebuilt.
    const auto rewrite = [](model::Note *n, const QString &text) {
        n->updateContent(model::AttributedText(text, model::defaultAttributes()));
    };
    // "b" is ticked and "c" is new, so the card shows a and c first and b last, while the note
    // keeps the order a, b, c.
    rewrite(note, checklist({"a", "b", "c"}, {1}));
    settle(*view);
    EXPECT_EQ(rowTexts(view->grid()->cardFor(note)), (QStringList{"☐a", "☐c", "☑b"}));
    EXPECT_EQ(view->grid()->cardFor(other), otherCard);
    note->setTitle("Renamed");
    settle(*view);
    EXPECT_EQ(view->grid()->cardFor(note)->headerButton()->accessibleName(), "Open Renamed");

    // A note that loses its last box leaves; a note that gains one joins.
    rewrite(note, "no boxes");
    // "Plain" starts without a box and gains one in the middle of a line, which is enough to join
    // the lists. "Renamed" has just lost its boxes and drops out in the same refresh.
    model::Note *plain = addNote("Plain", "words");
    rewrite(plain, "words ☐ box");
    settle(*view);
    EXPECT_EQ(titles(view->grid()->lists()), (QStringList{"Plain", "Other"}));

    // While another tab is shown a list is deleted, and the window is resized: the view
    // catches up when it shows again, without touching the deleted note.
    view->hide();
    store->remove(plain);
    // processEvents() leaves deferred deletions waiting, so they are carried out here by hand.
    // Anything the removal marked for later deletion is then gone before the resize, and a pointer
    // kept to it would show up as a crash.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view->resize(700, 500);
    QCoreApplication::processEvents();
    view->show();
    settle(*view);
    // The lists are worked out anew after the view shows again: "Plain" is deleted and "Renamed"
    // has no box, which leaves "Other" and a single card.
    EXPECT_EQ(titles(view->grid()->lists()), QStringList{"Other"});
    EXPECT_EQ(view->grid()->cards().size(), 1);
}
