/*
 * Tests the notes gallery, from its plain helpers (sort options, search folding, thumbnail texts
 * and colors) up to the whole widget working over a real store. The gallery tests share a fixture
 * that opens a store and the preferences on one temporary directory. A test adds notes, builds a
 * view, drives it through the search field, menus, keys or the store, then reads back the
 * displayed notes, the model or the grid. Many expected lists rest on the store's order, latest
 * modified first, so a note added later stands ahead of earlier ones.
 */
#include "browse/NotesGalleryView.h"
#include "browse/BackgroundMenu.h"
#include "browse/ListDate.h"
#include "browse/NoteGridView.h"
#include "browse/NoteSearchIndex.h"
#include "browse/NoteSortOption.h"
#include "browse/NoteThumbnail.h"
#include "browse/NoteThumbnailDelegate.h"
#include "browse/NotesEmptyState.h"
#include "browse/NotesGalleryModel.h"
#include "export/ExportMenu.h"
#include "model/Note.h"
#include "model/NoteStore.h"
#include "model/Palette.h"
#include "model/Preferences.h"
#include "model/SearchFolding.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace quillo;
using namespace quillo::browse;

namespace {

// Keeps the order of the notes, so comparing the result checks both which notes are there and how
// they are sorted.
QStringList titles(const QList<model::Note *> &notes)
{
    QStringList result;
    for (const model::Note *note : notes)
        result.append(note->title());
    return result;
}

// A separator can carry a text: the title at the top of BackgroundMenu has one, yet it is missing
// from the list this returns. Expected lists therefore name only the entries a user can choose.
QStringList actionTexts(const QMenu &menu)
{
    QStringList texts;
    for (QAction *action : menu.actions()) {
        if (!action->isSeparator())
            texts.append(action->text());
    }
    return texts;
}

// The text must match exactly, and only the menu's own entries are looked at. To reach an entry of
// a submenu, call this on the submenu, as the export test does. Gives null when nothing matches.
QAction *actionNamed(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// GoogleTest builds a new fixture for each test, so notes and the stored sort choice never carry
// over from one test to the next.
class GalleryTest : public ::testing::Test
{
protected:
    // The ASSERT macros matter here: a fatal failure in SetUp() keeps the test body from running,
    // so the bodies can use the store and the preferences without checking them for null.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        store = model::NoteStore::open(m_dir.path());
        ASSERT_NE(store, nullptr);
        preferences = std::make_unique<model::Preferences>(m_dir.path());
    }

    // The store takes the note over through the unique_ptr, and the returned pointer is only
    // borrowed. It must not be used once the note has been removed from the store and its deletion
    // has run.
    model::Note *addNote(const QString &title, const QString &text = {},
                         model::PaperStyle style = model::PaperStyle::plain)
    {
        return store->insert(std::make_unique<model::Note>(title, text, std::nullopt, style));
    }

    // The view works on the fixture's store and preferences, not on its own. Tests hold it in a
    // local variable, so it is gone before the fixture's members are destroyed. The default width
    // of 1000 is what gives the five columns the keyboard test counts on.
    std::unique_ptr<NotesGalleryView> makeView(QSize size = QSize(1000, 700))
    {
        auto view = std::make_unique<NotesGalleryView>(*store, *preferences);
        view->resize(size);
        view->show();
        // Runs the waiting show, resize and layout events, so that column counts and cell
        // rectangles read afterwards belong to the final size.
        QApplication::processEvents();
        return view;
    }

    // Declared first and so destroyed last: the directory is removed after the preferences and the
    // store that live in it.
    QTemporaryDir m_dir;
    std::unique_ptr<model::NoteStore> store;
    std::unique_ptr<model::Preferences> preferences;
};

} // namespace

TEST(NoteSortOptionTest, NamesAndStoredChoice)
{
    QStringList labels;
    QStringList raws;
    for (NoteSortOption option : allNoteSortOptions()) {
        labels.append(displayName(option));
        raws.append(rawValue(option));
        EXPECT_EQ(noteSortOptionFromRawValue(rawValue(option)), option);
    }
    EXPECT_EQ(labels, (QStringList{"Date Modified", "Date Created", "Name"}));
    // These strings are what gets stored. Changing one would make a choice saved earlier unknown,
    // and it would fall back to dateModified as "bySize" does below.
    EXPECT_EQ(raws, (QStringList{"dateModified", "dateCreated", "name"}));
    // Labels are not raw values.
    EXPECT_EQ(noteSortOptionFromRawValue(QStringLiteral("Name")), std::nullopt);

    QTemporaryDir dir;
    model::Preferences preferences(dir.path());
    // Nothing has been stored in the new directory yet, so this is the default.
    EXPECT_EQ(noteSortOption(preferences), NoteSortOption::dateModified);
    preferences.setGallerySortOptionRawValue(QStringLiteral("bySize"));
    EXPECT_EQ(noteSortOption(preferences), NoteSortOption::dateModified);
    // Reading an unknown value leaves it stored as it is.
    EXPECT_EQ(preferences.gallerySortOptionRawValue(), "bySize");
    setNoteSortOption(preferences, NoteSortOption::name);
    // Read through a second object on the same directory, which shows that the choice is not held
    // only in the object that set it.
    EXPECT_EQ(model::Preferences(dir.path()).gallerySortOptionRawValue(), "name");
}

// Search compares folded texts, so whatever folds to the same string counts as equal. The first
// three rows all give "cafe", whether the accent is part of the letter or a separate combining
// mark. The Myanmar row guards against dropping every combining mark: U+102D and U+102F are such
// marks in Unicode, and without them only the bare consonant U+1000 would be left.
TEST(GallerySearchFolding, IgnoresCaseAndAccentsButKeepsMyanmarSigns)
{
    const struct
    {
        const char16_t *text;
        // Folding can change the length: ß becomes two letters and so does the ligature. A
        // position found in the folded text is therefore not a position in the original.
        const char16_t *folded;
    } cases[] = {
        {u"Café", u"cafe"},
        {u"CAFÉ", u"cafe"},
        {u"Cafe\u0301", u"cafe"}, // already decomposed
        {u"ÉCOLE Ñandú", u"ecole nandu"},
        {u"Straße", u"strasse"},
        {u"\uFB01ne", u"fine"},                         // the "fi" ligature
        {u"\uFF21\uFF22", u"ab"},                       // full-width letters
        {u"\u1000\u102D\u102F", u"\u1000\u102D\u102F"}, // Myanmar vowel signs are letters
        {u"", u""},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(model::foldedForSearch(text), QString::fromUtf16(c.folded)) << text.toStdString();
    }
}

TEST(NoteThumbnailTest, BadgeTextsAndPageColors)
{
    EXPECT_EQ(NoteThumbnail::badgeText(3, 5), "3/5");
    EXPECT_EQ(NoteThumbnail::badgeAccessibilityLabel(3, 5), "3 of 5 to-dos done");
    // The symbol depends on whether all to-dos are done: 3 of 5 shows the open list, 5 of 5 the
    // filled check mark.
    EXPECT_EQ(NoteThumbnail::badgeSymbol(3, 5), "checklist");
    EXPECT_EQ(NoteThumbnail::badgeSymbol(5, 5), "checkmark.circle.fill");

    // Pages show their light color whatever the appearance; the black page stays black.
    using Kind = model::NoteBackground::Kind;
    EXPECT_EQ(NoteThumbnail::pageColor(model::NoteBackground(Kind::cream)), QColor(0xFF, 0xF7, 0xE3));
    EXPECT_EQ(NoteThumbnail::pageColor(model::NoteBackground(Kind::graphite)), QColor(Qt::black));
    // The custom value is read as 0xRRGGBB: 0x123456 gives red 0x12, green 0x34 and blue 0x56.
    EXPECT_EQ(NoteThumbnail::pageColor(model::NoteBackground::custom(0x123456)), QColor(0x12, 0x34, 0x56));
    // The preview is dark on light pages and light on the black page and dark custom pages.
    EXPECT_EQ(NoteThumbnail::previewTextColor(model::NoteBackground(Kind::mint)).rgb(),
              QColor(Qt::black).rgb());
    EXPECT_EQ(NoteThumbnail::previewTextColor(model::NoteBackground(Kind::graphite)).rgb(),
              QColor(Qt::white).rgb());
    // 0x202020 is a dark gray and not black, so a custom page gets light text because of how dark
    // its color is, not because it equals a fixed value.
    EXPECT_EQ(NoteThumbnail::previewTextColor(model::NoteBackground::custom(0x202020)).rgb(),
              QColor(Qt::white).rgb());
    // rgb() reports every color as opaque, so the comparisons above say nothing about
    // transparency; it is checked separately here. The tolerance is needed because QColor stores
    // its channels as integers.
    EXPECT_NEAR(NoteThumbnail::previewTextColor(model::NoteBackground()).alphaF(), 0.8, 0.01);
}

TEST(NoteThumbnailTest, PreviewIsCutToWhatAPageCanShow)
{
    const QSizeF area(160, 100);
    // Many short lines: cut after the lines that fit, with line separators for the breaks.
    QStringList lines;
    for (int i = 0; i < 500; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    const QString excerpt = NoteThumbnail::previewExcerpt(lines.join(QLatin1Char('\n')), area);
    EXPECT_TRUE(
        excerpt.startsWith(QStringLiteral("line 0") + QChar::LineSeparator + QStringLiteral("line 1")));
    EXPECT_FALSE(excerpt.contains(QLatin1Char('\n')));
    // Uncut, the 500 lines would hold 499 separators.
    EXPECT_LT(excerpt.count(QChar::LineSeparator), 20);
    // One endless line: bounded by what the lines could hold, not by the note's length.
    const QString endless(1'000'000, QLatin1Char('x'));
    EXPECT_LT(NoteThumbnail::previewExcerpt(endless, area).size(), 5000);
    // Windows line ends count as one break each.
    EXPECT_EQ(NoteThumbnail::previewExcerpt(QStringLiteral("a\r\nb"), area),
              QStringLiteral("a") + QChar::LineSeparator + QStringLiteral("b"));
}

// Paints a thumbnail into an image and samples one pixel where the badge should be, so the test
// covers the real drawing and not only the choice of color.
TEST(NoteThumbnailTest, BadgeIsSkyBlueWhenDoneRoyalBlueWhenNotAndAbsentWithoutChecklist)
{
    const int width = 200;
    const auto colorAtBadge = [&](int done, int total) {
        NoteThumbnail::Content content;
        content.title = QStringLiteral("List");
        content.done = done;
        content.total = total;
        // The height can be fractional; rounding it up keeps the last row of the thumbnail inside
        // the image.
        QImage image(width, qCeil(NoteThumbnail::height(width)), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels. After this fill, a spot that nothing paints reads as
        // black through rgb() and cannot pass for the white page in the last check.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        NoteThumbnail::paint(painter, content, width, QApplication::palette());
        painter.end();
        // Inside the badge's right end: 8 points in from the page's corner, then half its height.
        const QPoint probe(width - 8 - 8, qFloor(NoteThumbnail::pageHeight(width)) - 8 - 8);
        // With a width of 200 the probe's x is 200 - 8 - 8 = 184. Its y is counted up from the
        // bottom of the page, not from the bottom of the image.
        return image.pixelColor(probe);
    };
    EXPECT_EQ(colorAtBadge(5, 5).rgb(), model::Palette::skyBlue().rgb());
    EXPECT_EQ(colorAtBadge(3, 5).rgb(), model::Palette::royalBlue().rgb());
    // A total of 0 means there is no checklist, so no badge is drawn and the probe hits the bare
    // default page.
    EXPECT_EQ(colorAtBadge(0, 0).rgb(), QColor(Qt::white).rgb());
}

// One empty-state widget serves both cases, and the pointer taken at the start stays in use while
// its texts change. What decides between them is the search text: with none it says there are no
// notes, otherwise it names the text searched for.
TEST_F(GalleryTest, ShowsNoNotesThenNoResultsForTheSearchText)
{
    auto view = makeView();
    NotesEmptyState *empty = view->emptyState();
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(empty->showsSearchResults());
    EXPECT_EQ(empty->title(), "No Notes");
    EXPECT_EQ(empty->description(), "Tap Create to write a note in English, Sgaw or Myanmar.");
    EXPECT_TRUE(empty->logoView()->isVisible());
    // The logo can be seen on screen but reports itself as invisible to assistive technology, so a
    // screen reader passes over it.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(empty->logoView())->state().invisible, 1u);

    addNote(QStringLiteral("Groceries"), QStringLiteral("milk"));
    EXPECT_EQ(view->displayedNotes().size(), 1);
    EXPECT_FALSE(empty->isVisible());

    view->searchField()->setText(QStringLiteral("zebra"));
    // The store is far below the size at which searching moves to the reader thread, so the result
    // is there as soon as setText() returns.
    EXPECT_TRUE(view->displayedNotes().isEmpty());
    EXPECT_TRUE(empty->isVisible());
    EXPECT_TRUE(empty->showsSearchResults());
    EXPECT_EQ(empty->title(), "No Results for \u201Czebra\u201D");
    EXPECT_FALSE(empty->logoView()->isVisible());

    view->searchField()->clear();
    EXPECT_FALSE(empty->isVisible());
}

TEST_F(GalleryTest, SearchFindsTitleOrBodyIgnoringCaseAndAccents)
{
    addNote(QStringLiteral("Menu"), QStringLiteral("Soup, then a café crème"));
    addNote(QStringLiteral("CAFÉ hours"), QStringLiteral("open at nine"));
    addNote(QStringLiteral("Garden"), QStringLiteral("roses"));
    auto view = makeView();
    const struct
    {
        // "Cafe" finds one note by its title and another by its body. " roses" finds nothing
        // because the body starts with the r, which also shows that title and body are not
        // searched as one text joined by a space.
        const char16_t *search;
        QStringList found;
    } cases[] = {
        {u"Cafe", {"CAFÉ hours", "Menu"}},
        {u"CRÈME", {"Menu"}},
        {u"nine", {"CAFÉ hours"}},
        {u"rose", {"Garden"}},
        // Used as typed, without trimming.
        {u" roses", {}},
        {u"", {"Garden", "CAFÉ hours", "Menu"}},
    };
    for (const auto &c : cases) {
        // All rows run in the same view, so each search replaces the one before. Going from "
        // roses" to the empty text also checks that the list fills up again after finding nothing.
        view->searchField()->setText(QString::fromUtf16(c.search));
        EXPECT_EQ(titles(view->displayedNotes()), c.found) << QString::fromUtf16(c.search).toStdString();
    }
}

// A large store is searched on the reader thread: the list follows the answer to the last
// text typed, and a note deleted meanwhile leaves the list at once.
TEST_F(GalleryTest, ALargeStoreIsSearchedInTheBackground)
{
    // With a limit of 0, even these four notes are searched on the reader thread.
    NotesGalleryView::setSearchInBackgroundFromForTesting(0);
    // The limit is static and shared by all views. The guard puts it back even when a failed
    // ASSERT leaves the test early, so later tests search directly again.
    const auto restore = qScopeGuard([] { NotesGalleryView::setSearchInBackgroundFromForTesting(5000); });
    addNote(QStringLiteral("Menu"), QStringLiteral("Soup, then a café crème"));
    model::Note *hours = addNote(QStringLiteral("CAFÉ hours"), QStringLiteral("open at nine"));
    model::Note *cabin = addNote(QStringLiteral("Cabin"), QStringLiteral("wood"));
    addNote(QStringLiteral("Garden"), QStringLiteral("roses"));
    auto view = makeView();
    const auto shown = [&view] { return titles(view->galleryModel()->notes()); };
    // qWaitFor() keeps the event loop running while it waits, so an answer from the reader thread
    // can be delivered. It gives up after 5000 ms.
    const auto answered = [&view] { return QTest::qWaitFor([&view] { return !view->isSearching(); }, 5000); };

    // Keys typed faster than the answers come ("ca" would also find the cabin): only the
    // last text's answer is shown.
    for (const QString &typed : {QStringLiteral("c"), QStringLiteral("ca"), QStringLiteral("caf")})
        view->searchField()->setText(typed);
    EXPECT_TRUE(view->isSearching());
    // Until an answer arrives the previous list stays in place, here all four notes, rather than
    // going blank.
    EXPECT_EQ(shown(), (QStringList{"Garden", "Cabin", "CAFÉ hours", "Menu"}));
    ASSERT_TRUE(answered());
    EXPECT_EQ(shown(), (QStringList{"CAFÉ hours", "Menu"}));

    // The same text asked again after a change: the answer that knows the change is shown.
    ASSERT_TRUE(cabin->setTitle(QStringLiteral("Cafe corner")));
    // The change must reach the view and start a new search first. If the view were not searching
    // yet, answered() would return at once and the old list would be compared.
    QApplication::processEvents();
    ASSERT_TRUE(answered());
    EXPECT_EQ(shown(), (QStringList{"Cafe corner", "CAFÉ hours", "Menu"}));

    // A note deleted while a search is under way leaves the list at once.
    view->searchField()->setText(QStringLiteral("o"));
    // The deleted note matches "o" too, so the search under way may have found it already.
    ASSERT_TRUE(store->remove(hours));
    QApplication::processEvents(); // the store's change reaches the view first
    EXPECT_FALSE(shown().contains(QStringLiteral("CAFÉ hours")));
    ASSERT_TRUE(answered());
    // Garden matches by "roses", the renamed note by "corner" and Menu by "Soup". The late answer
    // must not bring the deleted note back.
    EXPECT_EQ(shown(), (QStringList{"Garden", "Cafe corner", "Menu"}));
}

TEST_F(GalleryTest, NameOrderComparesNumbersByValueAndKeepsEqualTitlesInOrder)
{
    model::Note *first = addNote(QStringLiteral("Same"));
    addNote(QStringLiteral("Note 10"));
    addNote(QStringLiteral("note 2"));
    // Enough equal titles that an unstable sort would shuffle them.
    QList<model::Note *> same{first};
    // Each new note is prepended because the store lists the latest first. Alternating "Same" and
    // "same" would also expose a sort that separates equal names by case.
    for (int i = 0; i < 40; ++i)
        same.prepend(addNote(i % 2 ? QStringLiteral("Same") : QStringLiteral("same")));
    addNote(QStringLiteral("Apple"));
    auto view = makeView();
    view->setSortOption(NoteSortOption::name);
    const QList<model::Note *> shown = view->displayedNotes();
    // Compared character by character, "Note 10" would come before "note 2"; by value, 2 comes
    // before 10. The fourth title is the last one added by the loop: i = 39 is odd, so it reads
    // "Same".
    EXPECT_EQ(titles(shown.mid(0, 4)), (QStringList{"Apple", "note 2", "Note 10", "Same"}));
    // Equal titles (case aside) keep the newest-modified-first order of the store.
    EXPECT_EQ(shown.mid(3), same);
    EXPECT_EQ(preferences->gallerySortOptionRawValue(), "name");

    // Renaming re-sorts.
    first->setTitle(QStringLiteral("Aardvark"));
    // The new name sorts before "Apple", and the view shows it without being told to sort again.
    EXPECT_EQ(view->displayedNotes().first(), first);
}

TEST_F(GalleryTest, DateCreatedPutsTheNewestFirstAndADuplicateBeforeItsSource)
{
    model::Note *old = addNote(QStringLiteral("Old"));
    // Times are kept in milliseconds, so notes made in the same millisecond could not be told
    // apart by date. The short sleeps keep their creation times distinct.
    QThread::msleep(3);
    model::Note *newer = addNote(QStringLiteral("Newer"));
    QThread::msleep(3);
    // Editing the old note puts it first by modification, not by creation.
    old->setModifiedAt(QDateTime::currentDateTimeUtc().addSecs(5));
    auto view = makeView();
    // The old note's modification time was set 5 seconds ahead, which puts it clearly after that
    // of the newer one.
    EXPECT_EQ(view->displayedNotes(), (QList<model::Note *>{old, newer}));

    view->setSortOption(NoteSortOption::dateCreated);
    EXPECT_EQ(view->displayedNotes(), (QList<model::Note *>{newer, old}));
    // The copy gets a creation time of its own and does not take over its source's, so it comes
    // first although its source is the oldest note.
    view->duplicateNote(old);
    EXPECT_EQ(titles(view->displayedNotes()), (QStringList{"Old copy", "Newer", "Old"}));

    // The choice is shared through the preference: another user of it changes the order here.
    preferences->setGallerySortOptionRawValue(QStringLiteral("name"));
    // The view was not asked to sort here; it follows the change of the preference. "Old" comes
    // before "Old copy" because a name goes ahead of a longer one that starts with it.
    EXPECT_EQ(titles(view->displayedNotes()), (QStringList{"Newer", "Old", "Old copy"}));
    QStringList checked;
    for (QAction *action : view->sortMenu()->actions()) {
        if (action->isChecked())
            checked.append(action->text());
    }
    EXPECT_EQ(checked, QStringList{"Name"});
}

TEST_F(GalleryTest, ContextMenuOffersItsFiveEntriesAndDuplicatesTheCopy)
{
    model::Note *plan = addNote(QStringLiteral("Plan"), QStringLiteral("Steps"), model::PaperStyle::grid);
    auto view = makeView();
    // Made without a parent, so the unique_ptr is the menu's only owner.
    std::unique_ptr<QMenu> menu(view->makeContextMenu(plan, nullptr));
    EXPECT_EQ(actionTexts(*menu), (QStringList{"Rename", "Duplicate", "Background", "Export", "Delete"}));
    auto *exportMenu = qobject_cast<exporting::ExportMenu *>(actionNamed(*menu, "Export")->menu());
    EXPECT_NE(exportMenu, nullptr);

    // trigger() runs the entry's action directly, without the menu being opened.
    actionNamed(*menu, "Duplicate")->trigger();
    ASSERT_EQ(store->notes().size(), 2);
    model::Note *copy = store->notes().first();
    EXPECT_EQ(copy->title(), "Plan copy");
    EXPECT_EQ(copy->plainText(), "Steps");
    EXPECT_EQ(copy->paperStyle(), model::PaperStyle::grid);
    // A copy is the newest note, so it comes first.
    EXPECT_EQ(view->displayedNotes().first(), copy);

    std::unique_ptr<QMenu> copyMenu(view->makeContextMenu(copy, nullptr));
    actionNamed(*copyMenu, "Duplicate")->trigger();
    // A copy of a copy gets the word added once more, not a number.
    EXPECT_EQ(titles(view->displayedNotes()), (QStringList{"Plan copy copy", "Plan copy", "Plan"}));
}

TEST_F(GalleryTest, RenameIgnoresBlanksTrimsAndLeavesTheModificationDate)
{
    model::Note *note = addNote(QStringLiteral("Draft"));
    // Taken before any rename. A rename that touched this date would move the note to the front of
    // the default order.
    const qint64 modified = note->modifiedAtMs();
    auto view = makeView();

    // commitRename() is static and returns whether it took the name. A text of nothing but white
    // space is refused and the old title stays.
    EXPECT_FALSE(NotesGalleryView::commitRename(note, QStringLiteral("   \n\t ")));
    EXPECT_EQ(note->title(), "Draft");
    EXPECT_TRUE(NotesGalleryView::commitRename(note, QStringLiteral("  Trip\n")));
    EXPECT_EQ(note->title(), "Trip");
    EXPECT_EQ(note->modifiedAtMs(), modified);

    // Through the menu and the dialog.
    std::unique_ptr<QMenu> menu(view->makeContextMenu(note, nullptr));
    // The call returns with the dialog still open, so the test can work on its field and buttons
    // from here.
    actionNamed(*menu, "Rename")->trigger();
    QDialog *dialog = view->renameDialog();
    ASSERT_NE(dialog, nullptr);
    auto *field = dialog->findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Trip");
    EXPECT_EQ(field->placeholderText(), "Name");
    QPushButton *renameButton = nullptr;
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == "Rename")
            renameButton = button;
    }
    ASSERT_NE(renameButton, nullptr);
    // A name the store refuses keeps the dialog open with what was typed, and says why.
    field->setText(QStringLiteral(" Holiday "));
    ASSERT_TRUE(store->setReadOnlyForTesting(true));
    renameButton->click();
    // Gives a dialog that wrongly closed the time to go away, so that the check of renameDialog()
    // below would notice.
    QApplication::processEvents();
    EXPECT_EQ(note->title(), "Trip");
    // An ASSERT, because the field and the button belong to this dialog and are used again below.
    ASSERT_EQ(view->renameDialog(), dialog);
    EXPECT_EQ(field->text(), " Holiday ");
    bool said = false;
    // Only a label that is not hidden within the dialog counts; a message that exists but stays
    // hidden would not pass.
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        said = said || (label->isVisibleTo(dialog) && label->text().contains(QStringLiteral("read-only")));
    EXPECT_TRUE(said);
    ASSERT_TRUE(store->setReadOnlyForTesting(false));
    // The same click with the same text now goes through, and the spaces around "Holiday" are
    // trimmed.
    renameButton->click();
    EXPECT_EQ(note->title(), "Holiday");
    EXPECT_EQ(note->modifiedAtMs(), modified);
    // The dialog goes away through events, so they have to run before the view reports that there
    // is none.
    QApplication::processEvents();
    EXPECT_EQ(view->renameDialog(), nullptr);
    EXPECT_EQ(view->galleryModel()->data(view->galleryModel()->index(0), Qt::DisplayRole).toString(),
              "Holiday");
}

TEST_F(GalleryTest, BackgroundMenuChecksTheNamedColorAndStoresAChoiceOnly)
{
    model::Note *note = addNote(QStringLiteral("Colours"));
    const qint64 modified = note->modifiedAtMs();
    const auto checkedEntries = [](const BackgroundMenu &menu) {
        QStringList checked;
        for (QAction *action : menu.choices()) {
            if (action->isChecked())
                checked.append(action->text());
        }
        return checked;
    };
    {
        BackgroundMenu menu(note);
        EXPECT_EQ(menu.title(), "Background");
        EXPECT_EQ(menu.actions().first()->text(), "Background"); // the picker's title
        EXPECT_EQ(actionTexts(menu),
                  (QStringList{"Paper", "Cream", "Mint", "Sky", "Rose", "Lavender", "Black"}));
        EXPECT_EQ(checkedEntries(menu), QStringList{"Paper"});
        // Counting from 0, choice 2 is Mint, after Paper and Cream.
        menu.choices()[2]->trigger();
        EXPECT_EQ(note->backgroundRawValue(), "mint");
        // The check mark moves within the open menu; it does not have to be built again.
        EXPECT_EQ(checkedEntries(menu), QStringList{"Mint"});
        EXPECT_EQ(note->modifiedAtMs(), modified);
    }
    note->setBackground(model::NoteBackground::custom(0x123456));
    BackgroundMenu custom(note);
    // A custom color has no entry of its own, so nothing is checked rather than the nearest named
    // color.
    EXPECT_TRUE(checkedEntries(custom).isEmpty());
}

TEST_F(GalleryTest, ExportsTheTextTheEditorShows)
{
    model::Note *note = addNote(QStringLiteral("Plain"), QStringLiteral("☐ Milk\nBread"));
    EXPECT_EQ(NotesGalleryView::exportContent(*note).value().string(), "☐ Milk\nBread");
    const QString path = m_dir.filePath(QStringLiteral("out.txt"));
    // Stands in for the file dialog, which would otherwise wait for a user. The chooser is set for
    // the whole class and refers to the local path, so it is taken out again after saving.
    exporting::ExportMenu::setSaveLocationChooser(
        [&](QWidget *, const QString &, exporting::ExportFormat) { return path; });
    auto view = makeView();
    std::unique_ptr<QMenu> menu(view->makeContextMenu(note, nullptr));
    auto *exportMenu = qobject_cast<exporting::ExportMenu *>(actionNamed(*menu, "Export")->menu());
    ASSERT_NE(exportMenu, nullptr);
    // The menu is never opened here, so its entries are brought up to date by hand before one is
    // looked up.
    exportMenu->rebuild();
    actionNamed(*exportMenu, QStringLiteral("Save as Plain Text…"))->trigger();
    exporting::ExportMenu::setSaveLocationChooser({});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), "☐ Milk\nBread");

    // What the editor shows is exported: the stored rich text while it holds the plain text,
    // the plain text once the two differ (the archive is then damaged or older).
    model::TextAttributes bold = model::defaultAttributes();
    bold.font = model::TextFont::system(17, 700);
    // Sets the rich text and the plain text together, so the two agree and the export keeps the
    // formatting.
    note->updateContent(model::AttributedText(QStringLiteral("Rich words"), bold));
    EXPECT_EQ(NotesGalleryView::exportContent(*note),
              model::AttributedText(QStringLiteral("Rich words"), bold));
    // Changes the plain text only. The rich text still says "Rich words", so the export falls back
    // to "newer" with default attributes.
    note->setPlainText(QStringLiteral("newer"));
    EXPECT_EQ(NotesGalleryView::exportContent(*note),
              model::AttributedText(QStringLiteral("newer"), model::defaultAttributes()));
}

// Who deletes depends on whether anything is connected to deleteRequested. With a receiver, the
// view only passes the note on and the store keeps it; without one, the view removes the note from
// the store itself.
TEST_F(GalleryTest, DeletesThroughTheCallbackOrTheStore)
{
    model::Note *keep = addNote(QStringLiteral("Keep"));
    model::Note *drop = addNote(QStringLiteral("Drop"));
    auto view = makeView();
    QList<model::Note *> asked;
    QObject::connect(view.get(), &NotesGalleryView::deleteRequested,
                     [&](model::Note *note) { asked.append(note); });
    std::unique_ptr<QMenu> menu(view->makeContextMenu(drop, nullptr));
    actionNamed(*menu, "Delete")->trigger();
    EXPECT_EQ(asked, QList<model::Note *>{drop});
    EXPECT_EQ(store->notes().size(), 2);

    // The null receiver and method cut every connection to this signal. The menu made earlier is
    // used again, so the choice is made when Delete is triggered and not when the menu is built.
    QObject::disconnect(view.get(), &NotesGalleryView::deleteRequested, nullptr, nullptr);
    actionNamed(*menu, "Delete")->trigger();
    EXPECT_EQ(store->notes(), QList<model::Note *>{keep});
    EXPECT_EQ(view->displayedNotes(), QList<model::Note *>{keep});
    // The note object goes later; the gallery has let go of it by then.
    QApplication::processEvents();
    // Outside a running event loop, processEvents() leaves deferred deletions waiting, so they are
    // sent explicitly. The pointer to the dropped note must not be used after this.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->galleryModel()->rowCount(), 1);
}

TEST_F(GalleryTest, KeyboardMovesOpensDeletesAndAsksForTheMenu)
{
    // Seven notes in five columns fill rows 0 to 4 of the model on the first line and 5 and 6 on
    // the second.
    for (int i = 0; i < 7; ++i)
        addNote(QStringLiteral("N%1").arg(i));
    auto view = makeView();
    NoteGridView *grid = view->gridView();
    ASSERT_EQ(grid->columnCount(), 5); // 960 points of room: five columns of at least 150
    QList<model::Note *> opened;
    QList<model::Note *> deleted;
    QObject::connect(view.get(), &NotesGalleryView::openRequested,
                     [&](model::Note *note) { opened.append(note); });
    // This connection also keeps the notes in the store, so the second delete key still finds the
    // same note under the cursor.
    QObject::connect(view.get(), &NotesGalleryView::deleteRequested,
                     [&](model::Note *note) { deleted.append(note); });
    const QList<model::Note *> shown = view->displayedNotes();

    grid->setFocus(Qt::TabFocusReason);
    grid->setCurrentIndex(view->galleryModel()->index(0));
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    QTest::keyClick(grid, Qt::Key_Down);
    // One line down is five further on: 1 + 5 = 6. Another step would need row 11, which does not
    // exist.
    EXPECT_EQ(grid->currentIndex().row(), 6);
    QTest::keyClick(grid, Qt::Key_Down); // no row below: stays
    EXPECT_EQ(grid->currentIndex().row(), 6);
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    QTest::keyClick(grid, Qt::Key_Return);
    // Qt reports the main Return key and the keypad's Enter as different keys, so both are tried.
    QTest::keyClick(grid, Qt::Key_Enter);
    EXPECT_EQ(opened, (QList<model::Note *>{shown[1], shown[1]}));
    QTest::keyClick(grid, Qt::Key_Delete);
    QTest::keyClick(grid, Qt::Key_Backspace);
    EXPECT_EQ(deleted, (QList<model::Note *>{shown[1], shown[1]}));

    // Shift+F10 asks for the current note's menu; the menu is closed as soon as it shows.
    QSignalSpy menus(grid, &NoteGridView::contextMenuRequested);
    // Queued before the key is pressed: a menu that runs its own event loop would keep keyClick()
    // from returning, and the timer can still fire inside that loop.
    QTimer::singleShot(0, [] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus.first().first().value<QModelIndex>().row(), 1);
}

TEST_F(GalleryTest, ClickingACellOpensItsNoteAndCtrlFFocusesTheSearch)
{
    addNote(QStringLiteral("First"));
    model::Note *second = addNote(QStringLiteral("Second"));
    auto view = makeView();
    QList<model::Note *> opened;
    QObject::connect(view.get(), &NotesGalleryView::openRequested,
                     [&](model::Note *note) { opened.append(note); });
    NoteGridView *grid = view->gridView();
    // Index 0 is the second note, since the latest comes first. The rectangle is in viewport
    // coordinates, so the clicks go to the viewport as well.
    const QRect cell = grid->visualRect(view->galleryModel()->index(0));
    ASSERT_TRUE(grid->viewport()->rect().contains(cell));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(opened, QList<model::Note *>{second});
    // The gap between cells opens nothing.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.right() + 12, cell.center().y()));
    // The other note's cell lies just beyond the gap, so a hit area that reached too far would
    // have opened something.
    EXPECT_EQ(opened.size(), 1);

    // A widget has the keyboard focus only while its window is active, so hasFocus() below depends
    // on this.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->searchField()->setText(QStringLiteral("x"));
    // Moves the focus away from the search field first, so that focusSearch() has to bring it
    // back.
    grid->setFocus();
    view->focusSearch();
    EXPECT_TRUE(view->searchField()->hasFocus());
    // The old text is selected, so typing replaces it.
    EXPECT_EQ(view->searchField()->selectedText(), QStringLiteral("x"));
    view->searchField()->clear();
}

TEST_F(GalleryTest, CellsReportTitleDateAndChecklistToAssistiveTechnology)
{
    addNote(QStringLiteral("Plain"), QStringLiteral("words"));
    addNote(QStringLiteral("Chores"), QStringLiteral("☑ Dishes\n☐ Laundry\n☑ Floors\n☐ Bins\n☑ Car"));
    auto view = makeView();
    const QString date = listDateText(QDate::currentDate());
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(view->gridView());
    ASSERT_NE(grid, nullptr);
    ASSERT_GE(grid->childCount(), 2);
    QStringList names;
    QStringList descriptions;
    for (int i = 0; i < 2; ++i) {
        names.append(grid->child(i)->text(QAccessible::Name));
        descriptions.append(grid->child(i)->text(QAccessible::Description));
    }
    EXPECT_EQ(names, (QStringList{"Chores", "Plain"}));
    // Chores has three ticked boxes out of five lines, which gives "3 of 5". Without a checklist
    // the description is the date alone.
    EXPECT_EQ(descriptions, (QStringList{date + ", 3 of 5 to-dos done", date}));
    // Only the sizes are compared: the accessible rectangle is in screen coordinates, the visual
    // one in viewport coordinates.
    EXPECT_EQ(grid->child(0)->rect().size(),
              view->gridView()->visualRect(view->galleryModel()->index(0)).size());
}

TEST_F(GalleryTest, PaintsAndRendersOnlyWhatIsOnScreenForThousandsOfNotes)
{
    for (int i = 0; i < 2000; ++i)
        addNote(QStringLiteral("Note %1").arg(i), QStringLiteral("Line one\nLine two of note %1").arg(i),
                model::PaperStyle(i % 4));
    auto view = makeView();
    NoteGridView *grid = view->gridView();
    NoteThumbnailDelegate *delegate = view->thumbnailDelegate();
    // A screenful: five columns of about two and a half rows.
    const int onScreen = grid->columnCount() * 4;
    // grab() paints the widget right away, so the counts can be read on the next line.
    view->grab();
    EXPECT_GT(delegate->renderCount(), 0);
    // The limit is 5 * 4 = 20 cells, which leaves room for lines cut off at the edges but is far
    // below the 2000 notes.
    EXPECT_LE(delegate->renderCount(), onScreen);

    // Painting the same screen again renders nothing.
    delegate->resetCounts();
    view->grab();
    // Cells are painted again, as the next check shows, but from thumbnails that were kept.
    EXPECT_EQ(delegate->renderCount(), 0);
    EXPECT_GT(delegate->paintCount(), 0);
    EXPECT_LE(delegate->paintCount(), onScreen);

    // Scrolling to the end renders only the cells that come into view.
    grid->setCurrentIndex(view->galleryModel()->index(0));
    // Reset after choosing the current cell and before scrolling, so that only the work caused by
    // scrolling is counted.
    delegate->resetCounts();
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    view->grab();
    EXPECT_LE(delegate->renderCount(), onScreen);
    EXPECT_LE(delegate->paintCount(), onScreen);
    const QModelIndex last = view->galleryModel()->index(1999);
    EXPECT_TRUE(grid->viewport()->rect().intersects(grid->visualRect(last)));

    // A note edited elsewhere moves to the front; the view stays where the user left it.
    model::Note *selected = view->galleryModel()->noteAt(0);
    // The position at the very end, remembered to show that the move below does not scroll the
    // grid.
    const int end = grid->verticalScrollBar()->value();
    view->galleryModel()->noteAt(500)->setModifiedAt(QDateTime::currentDateTimeUtc().addSecs(60));
    EXPECT_EQ(view->displayedNotes().at(1), selected);
    // The current cell follows its note from row 0 to row 1. A model reset would have lost it,
    // because Qt clears the current index then.
    EXPECT_EQ(grid->currentIndex().row(), 1);
    // Lets any delayed layout or scrolling happen before the position is compared.
    QApplication::processEvents();
    EXPECT_EQ(grid->verticalScrollBar()->value(), end);

    // A changed note is rendered again; the others are not.
    delegate->resetCounts();
    // Row 1999 is on screen at the end of the list, and moving the note from row 500 to the front
    // did not shift it. The new title leaves the modification date alone, so the note stays there
    // and is painted by the grab.
    store->noteWithId(view->galleryModel()->noteAt(1999)->id())->setTitle(QStringLiteral("Renamed"));
    QApplication::processEvents();
    view->grab();
    EXPECT_EQ(delegate->renderCount(), 1);
}
