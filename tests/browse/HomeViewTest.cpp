#include "browse/HomeView.h"
#include "browse/ActionTile.h"
#include "browse/ListDate.h"
#include "browse/RecentNoteRow.h"
#include "browse/TodoProgressCard.h"
#include "model/Note.h"
#include "model/NoteStore.h"
#include "model/Preferences.h"
#include "ui/AppStyle.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QScopeGuard>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace quillo;
using namespace quillo::browse;

TEST(HomePreview, TakesTheFirstNonBlankLineWithoutItsListPrefix)
{
    const struct
    {
        // UTF-16 literals carry separators such as U+2028 unchanged into QString. fromUtf16 reads
        // up to the terminating zero, so a case cannot contain U+0000.
        const char16_t *text;
        const char16_t *preview;
    } cases[] = {
        {u"\n☐ Buy milk\nEggs", u"Buy milk"},
        {u"   \n \t \r\n  ", u"No additional text"},
        {u"", u"No additional text"},
        {u"  Plan the trip  \nDay one", u"Plan the trip"},
        {u"• Bread", u"Bread"},
        {u"☑ Done already", u"Done already"},
        {u"\t• Indented bullet", u"Indented bullet"},
        // Every kind of line break separates lines.
        {u"\u2028\u2029\u0085\v\fAfter breaks", u"After breaks"},
        // Trimmed before the prefix is looked for, so a bare checkbox keeps its symbol...
        {u"☐ \nSecond", u"☐"},
        // ...and nothing is trimmed after the prefix is dropped.
        {u"☐  Two spaces", u" Two spaces"},
        // Only one prefix is dropped, and only a real one.
        {u"• ☐ Nested", u"☐ Nested"},
        {u"☐Tight", u"☐Tight"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(recentNotePreview(text), QString::fromUtf16(c.preview)) << text.toStdString();
    }
    // A note of two million characters on one line: the preview is the start of it, short
    // enough to measure at once, and no character is cut in two.
    QString huge = QStringLiteral("  x");
    // size() counts UTF-16 units. Each round adds 8 of them, since the character beyond U+FFFF
    // takes two, so the text grows from 3 to 2,000,003 units.
    while (huge.size() < 2'000'000)
        huge += QStringLiteral("word \U000116DB ");
    const QString preview = recentNotePreview(huge + QStringLiteral("\nnext"));
    // The gap between 390 and 400 leaves room to cut a little earlier when the limit would fall
    // inside a surrogate pair.
    EXPECT_LE(preview.size(), 400);
    EXPECT_GE(preview.size(), 390);
    // The preview must be a literal start of the trimmed text, so an added ellipsis would fail
    // here.
    EXPECT_TRUE(huge.trimmed().startsWith(preview));
    EXPECT_FALSE(preview.back().isHighSurrogate());
}

// 1/8 is 12.5 % and must give 13, where rounding halves to even would give 12. 1/200 is 0.5 % and
// gives 1 for the same reason. A total of 0 gives 0 instead of a division by zero, and also
// switches the card to its other wording.
TEST(HomeProgress, PercentagesRoundHalvesAwayFromZero)
{
    const struct
    {
        int done, total, percent;
    } cases[] = {{3, 8, 38}, {1, 3, 33}, {2, 3, 67},  {1, 8, 13},
                 {0, 0, 0},  {0, 4, 0},  {5, 5, 100}, {1, 200, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(percentDone(c.done, c.total), c.percent) << c.done << "/" << c.total;

    EXPECT_EQ(todoProgressTitle(8), "Your To-Dos");
    EXPECT_EQ(todoProgressSubtitle(3, 8), "3 of 8 tasks done");
    EXPECT_EQ(todoProgressPercentText(3, 8), "38% Done");
    EXPECT_EQ(todoProgressTitle(0), "Plan Your Day");
    EXPECT_EQ(todoProgressSubtitle(0, 0), "Create a task list to track progress");
    EXPECT_EQ(todoProgressPercentText(0, 0), "0% Done");
}

TEST(HomeKinds, ScriptKindsShowTheirLetter)
{
    EXPECT_EQ(kindBadge(NewNoteKind::karen, false).letter, QString(QChar(0x1000)));
    EXPECT_EQ(kindBadge(NewNoteKind::myanmar, false).letter, QString(QChar(0x1019)));
    EXPECT_TRUE(kindBadge(NewNoteKind::karen, false).symbolName.isEmpty());
    EXPECT_EQ(kindBadge(NewNoteKind::dotted, false).symbolName, "circle.grid.3x3");
}

namespace {

// Members are destroyed in reverse order: preferences, then the store, then the folder their data
// lives in. A view holds references to both objects, so a test keeps it in a local variable, which
// is gone before the fixture is. Keep this order when adding members.
class HomeViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        store = model::NoteStore::open(m_dir.path());
        ASSERT_NE(store, nullptr);
        preferences = std::make_unique<model::Preferences>(m_dir.path());
    }

    // The store takes ownership of the note. The returned pointer is only borrowed and must not be
    // used once the note is deleted.
    model::Note *addNote(const QString &title, const QString &text = {})
    {
        return store->insert(
            std::make_unique<model::Note>(title, text, std::nullopt, model::PaperStyle::plain));
    }

    // The view has to be shown, because isVisible() is false for every child of a hidden window.
    // The layout test relies on this width for its two columns.
    std::unique_ptr<HomeView> makeView()
    {
        auto view = std::make_unique<HomeView>(*store, *preferences);
        view->resize(900, 700);
        view->show();
        return view;
    }

    static QStringList rowTitles(const HomeView &view)
    {
        QStringList titles;
        for (const RecentNoteRow *row : view.recentRows())
            titles.append(row->note() ? row->note()->title() : QStringLiteral("<none>"));
        return titles;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<model::NoteStore> store;
    std::unique_ptr<model::Preferences> preferences;
};

} // namespace

TEST_F(HomeViewTest, WithoutNotesShowsTheInvitationAndAnEmptyProgressCard)
{
    auto view = makeView();
    EXPECT_TRUE(view->recentRows().isEmpty());
    EXPECT_TRUE(view->emptyState()->isVisible());
    EXPECT_FALSE(view->seeAllButton()->isVisible());
    EXPECT_EQ(view->emptyState()->accessibleName(),
              "Your notes will appear here. Tap Create to start writing in English, Sgaw or Myanmar.");
    EXPECT_EQ(view->progressCard()->accessibleName(),
              "Plan Your Day, Create a task list to track progress, 0% Done");

    // The first note replaces the invitation; "See All" is offered once there is a screen to show.
    addNote(QStringLiteral("First"));
    EXPECT_FALSE(view->emptyState()->isVisible());
    EXPECT_FALSE(view->seeAllButton()->isVisible());
    EXPECT_TRUE(view->progressCard()->testAttribute(Qt::WA_TransparentForMouseEvents));
    view->setOffersAllNotes(true);
    view->setOffersTodos(true);
    EXPECT_TRUE(view->seeAllButton()->isVisible());
    EXPECT_FALSE(view->progressCard()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(rowTitles(*view), QStringList{"First"});
}

TEST_F(HomeViewTest, ShowsTheSixNewestAndRefillsAfterADelete)
{
    // Nine notes leave three beyond the six rows, so Note 3 can move up once Note 8 is deleted.
    for (int i = 1; i <= 9; ++i)
        addNote(QStringLiteral("Note %1").arg(i));
    auto view = makeView();
    EXPECT_EQ(rowTitles(*view), (QStringList{"Note 9", "Note 8", "Note 7", "Note 6", "Note 5", "Note 4"}));
    // Two columns: the second note sits beside the first, the third below it.
    const QList<RecentNoteRow *> rows = view->recentRows();
    EXPECT_EQ(rows[0]->y(), rows[1]->y());
    EXPECT_LT(rows[0]->x(), rows[1]->x());
    EXPECT_GT(rows[2]->y(), rows[0]->y());
    EXPECT_EQ(rows[2]->x(), rows[0]->x());

    // Deleting through the row's accessibility action (the same action as its menu).
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(rows[1]);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    EXPECT_TRUE(accessible->actionInterface()->actionNames().contains("Delete"));
    accessible->actionInterface()->doAction(QStringLiteral("Delete"));
    EXPECT_EQ(store->notes().size(), 8);
    // The rows fetched earlier predate the delete, so the titles are read from the view's present
    // rows.
    EXPECT_EQ(rowTitles(*view), (QStringList{"Note 9", "Note 7", "Note 6", "Note 5", "Note 4", "Note 3"}));

    // Editing a note moves it to the front.
    store->notes().last()->setModifiedAt(QDateTime::currentDateTime().addSecs(60));
    // The store's last note is the oldest one. A time 60 seconds ahead is later than that of the
    // notes just made, so the new order does not hang on clock resolution.
    EXPECT_EQ(rowTitles(*view).first(), "Note 1");
}

// Groceries has 2 of 5 done and Chores 1 of 3, which sums to 3 of 8, or 37.5 % rounded to 38.
// Plain has no checkbox, so it adds nothing to the sum and its row name ends with the date.
TEST_F(HomeViewTest, SumsChecklistProgressAndBadgesRowsWithChecklists)
{
    addNote(QStringLiteral("Plain"), QStringLiteral("Just words"));
    addNote(QStringLiteral("Groceries"), QStringLiteral("☑ Milk\n☐ Eggs\n☐ Bread\n☑ Tea\n☐ Rice"));
    addNote(QStringLiteral("Chores"), QStringLiteral("☑ Dishes\n☐ Laundry\n☐ Floors"));
    auto view = makeView();
    EXPECT_EQ(view->progressCard()->accessibleName(), "Your To-Dos, 3 of 8 tasks done, 38% Done");

    const QList<RecentNoteRow *> rows = view->recentRows();
    ASSERT_EQ(rows.size(), 3);
    const QString date = listDateText(QDate::currentDate());
    EXPECT_EQ(rows[0]->accessibleName(), "Chores, Dishes, " + date + ", 1/3");
    EXPECT_EQ(rows[1]->accessibleName(), "Groceries, Milk, " + date + ", 2/5");
    EXPECT_EQ(rows[2]->accessibleName(), "Plain, Just words, " + date);

    // Ticking an item shows at once.
    rows[0]->note()->setPlainText(QStringLiteral("☑ Dishes\n☑ Laundry\n☐ Floors"));
    // The sum is now 2 + 2 = 4 of 8. The row pointer from before the edit is used again below, so
    // an edit must update the existing row and not replace it.
    EXPECT_EQ(view->progressCard()->accessibleName(), "Your To-Dos, 4 of 8 tasks done, 50% Done");
    EXPECT_TRUE(rows[0]->accessibleName().endsWith(", 2/3"));
}

TEST_F(HomeViewTest, EveryControlCallsItsCallback)
{
    model::Note *note = addNote(QStringLiteral("Open me"));
    auto view = makeView();
    QList<NewNoteKind> created;
    QList<model::Note *> opened;
    int allNotes = 0;
    int todos = 0;
    QObject::connect(view.get(), &HomeView::createRequested, [&](NewNoteKind kind) { created.append(kind); });
    QObject::connect(view.get(), &HomeView::openRequested, [&](model::Note *n) { opened.append(n); });
    view->setOffersAllNotes(true);
    QObject::connect(view.get(), &HomeView::showAllNotesRequested, [&] { ++allNotes; });
    view->setOffersTodos(true);
    QObject::connect(view.get(), &HomeView::showTodosRequested, [&] { ++todos; });

    for (QAbstractButton *button : view->createButtons())
        QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(created,
              (QList<NewNoteKind>{NewNoteKind::note, NewNoteKind::todo, NewNoteKind::lined, NewNoteKind::grid,
                                  NewNoteKind::dotted, NewNoteKind::karen, NewNoteKind::myanmar}));
    QStringList names;
    for (QAbstractButton *button : view->createButtons())
        names.append(button->accessibleName());
    EXPECT_EQ(names, (QStringList{"Create New Note", "Create New Task", "New Lined Note", "New Grid Note",
                                  "New Dotted Note", "New Sgaw Note", "New Myanmar Note"}));

    QTest::mouseClick(view->progressCard(), Qt::LeftButton);
    QTest::mouseClick(view->seeAllButton(), Qt::LeftButton);
    QTest::mouseClick(view->recentRows().first(), Qt::LeftButton);
    EXPECT_EQ(todos, 1);
    EXPECT_EQ(allNotes, 1);
    EXPECT_EQ(opened, QList<model::Note *>{note});

    // Keyboard: Tab reaches the buttons and Space presses them.
    view->progressCard()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(view->progressCard(), Qt::Key_Space);
    EXPECT_EQ(todos, 2);
}

TEST_F(HomeViewTest, AppearanceMenuStoresTheChoice)
{
    auto view = makeView();
    QToolButton *button = view->appearanceButton();
    EXPECT_EQ(button->accessibleName(), "Appearance, System");
    ASSERT_NE(button->menu(), nullptr);
    QStringList choices;
    QAction *dark = nullptr;
    for (QAction *action : button->menu()->actions()) {
        // Separators are actions too and would add empty entries to the list of choices.
        if (action->isSeparator())
            continue;
        choices.append(action->text());
        if (action->text() == "Dark")
            dark = action;
    }
    EXPECT_EQ(choices, (QStringList{"System", "Light", "Dark"}));
    ASSERT_NE(dark, nullptr);
    dark->trigger();
    EXPECT_EQ(preferences->appAppearance(), model::AppAppearance::dark);
    EXPECT_EQ(button->accessibleName(), "Appearance, Dark");
    EXPECT_TRUE(dark->isChecked());

    // Remembered: a new session reads it back.
    model::Preferences reopened(m_dir.path());
    // The first Preferences object is still alive here, so the choice must have been written when
    // it was made, not when that object is destroyed.
    HomeView again(*store, reopened);
    EXPECT_EQ(again.appearanceButton()->accessibleName(), "Appearance, Dark");
}

namespace {

// The contrast ratio of two colors, from their relative luminance.
double contrast(QRgb a, QRgb b)
{
    auto luminance = [](QRgb rgb) {
        // Undoes the sRGB curve so that the weights below apply to linear light. A channel of 128
        // becomes about 0.216, not 0.5.
        auto channel = [](int value) {
            const double c = value / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
    };
    const double x = luminance(a);
    const double y = luminance(b);
    // The lighter colour goes on top, so argument order does not matter. Equal colours give 1,
    // black and white give 1.05 / 0.05 = 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

} // namespace

// The current appearance carries a check mark at the end of its row that stands out from
// the menu at least 3:1, in light and in dark; the other choices carry none.
TEST_F(HomeViewTest, AppearanceMenuMarksTheCurrentChoiceClearly)
{
    // The style is remembered by name because setStyle deletes the style it replaces, which would
    // leave a saved pointer dangling. The guard also runs when an ASSERT returns early, so later
    // tests get the usual style and palette back.
    const QString usualStyle = QApplication::style()->name();
    const QPalette usualPalette = QApplication::palette();
    QApplication::setStyle(new ui::AppStyle);
    const auto restore = qScopeGuard([&] {
        QApplication::setStyle(usualStyle);
        QApplication::setPalette(usualPalette);
    });
    // The stored choice stays light in both rounds while applyAppearance changes the colours, so
    // "Light" is the checked row in the dark menu as well.
    preferences->setAppAppearance(model::AppAppearance::light);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ui::Theme::applyAppearance(*qApp, dark);
        auto view = makeView();
        QMenu *menu = view->appearanceButton()->menu();
        // popup() returns at once, unlike exec(), which would block the test until the menu
        // closed.
        menu->popup(view->mapToGlobal(QPoint(20, 20)));
        QApplication::processEvents();
        ASSERT_TRUE(menu->isVisible());
        const QImage image = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int checked = 0;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            SCOPED_TRACE(action->text().toStdString());
            const QRect row = menu->actionGeometry(action);
            // The row's trailing end, clear of the menu's border.
            const QRect end(row.right() - 32, row.top() + 2, 30, row.height() - 4);
            // The strip is 30 pixels wide and ends 3 pixels before the row's last one. Its top
            // left corner serves as the background colour, so a check mark must not reach into
            // that corner.
            const QRgb background = image.pixel(end.topLeft());
            // Starts at the ratio of two equal colours, which is what an empty strip yields. The
            // strongest single pixel counts, so soft edges of the mark do not lower the result.
            double strongest = 1;
            for (int y = end.top(); y <= end.bottom(); ++y)
                for (int x = end.left(); x <= end.right(); ++x)
                    strongest = std::max(strongest, contrast(image.pixel(x, y), background));
            if (action->isChecked()) {
                ++checked;
                EXPECT_EQ(action->text(), QStringLiteral("Light"));
                EXPECT_GE(strongest, 3.0);
            } else {
                // Allows faint shading in the strip but nothing that could be taken for a mark.
                EXPECT_LT(strongest, 1.2);
            }
        }
        // Without this count, a menu with no checked row would pass without the 3:1 test ever
        // running.
        EXPECT_EQ(checked, 1);
        menu->hide();
    }
}
