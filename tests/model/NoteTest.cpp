/*
 * Exercises a note as it is edited, copied, toggled and stored, and checks that its plain text,
 * archived styled text, page look and timestamps stay in step. The fixture opens a store in a
 * temporary directory; tests insert a note, call its operations and read the outcome back through
 * its getters. Tests that expect a later time let the clock advance first. Signal spies show when
 * a change is announced by the note and by the store.
 */
#include "model/Note.h"
#include "model/ContentArchive.h"
#include "model/NoteStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace quillo::model;

namespace {

// Waits until the millisecond clock has moved, so a later write has a later time.
void letTimePass()
{
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    // The loop ends once the clock reads at least start + 2. With a start of 1000 it leaves at
    // 1002, so a time taken just before the call is strictly smaller than one taken after it, as
    // the greater-than checks need.
    while (QDateTime::currentMSecsSinceEpoch() <= start + 1)
        QThread::usleep(200);
}

// Joins three differently styled pieces: the title line at 0 to 4, the check mark and its space at
// 5 and 6, and the struck-through word at 7 to 10.
AttributedText checkedLineText()
{
    TextAttributes checked = defaultAttributes();
    checked.strikethroughStyle = 1;
    checked.foregroundColor = TextColor::role(ColorRole::secondaryLabel);
    TextAttributes title = defaultAttributes();
    title.font = TextFont::system(30, 700);
    title.paragraphStyle = ParagraphStyle::fixedLineHeight(64, TextAlignment::center);
    AttributedText text(QStringLiteral("Plan\n"), title);
    text.append(QStringLiteral("\u2611 "), defaultAttributes());
    text.append(QStringLiteral("eggs"), checked);
    return text;
}

} // namespace

// Each test runs against a new note that lives in a fresh store, unless it says otherwise.
class NoteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_store = NoteStore::open(m_dir.path());
        ASSERT_TRUE(m_store);
    }

    Note *insertNote(const QString &title, const QString &plainText = {},
                     const std::optional<QByteArray> &content = std::nullopt,
                     PaperStyle style = PaperStyle::plain)
    {
        return m_store->insert(std::make_unique<Note>(title, plainText, content, style));
    }

    // Declared before m_store so that it is destroyed after it: members go in reverse order, so
    // the store is gone before the directory it works in is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<NoteStore> m_store;
};

TEST_F(NoteTest, NewNoteHasEqualTimestampsPaperAndNoImage)
{
    Note fresh(QStringLiteral("Untitled"), QString(), std::nullopt, PaperStyle::lines);
    EXPECT_EQ(fresh.createdAt(), fresh.modifiedAt());
    EXPECT_EQ(fresh.backgroundRawValue(), QStringLiteral("paper"));
    EXPECT_EQ(fresh.paperStyleRawValue(), QStringLiteral("lines"));
    EXPECT_FALSE(fresh.backgroundImageData());
    EXPECT_FALSE(fresh.contentData());
    EXPECT_EQ(fresh.id(), 0);

    Note *stored = m_store->insert(
        std::make_unique<Note>(QStringLiteral("To-Do"), QString(), std::nullopt, PaperStyle::plain));
    ASSERT_TRUE(stored);
    EXPECT_GT(stored->id(), 0);
    EXPECT_EQ(stored->createdAtMs(), stored->modifiedAtMs());
    EXPECT_FALSE(stored->backgroundImageData());
    EXPECT_FALSE(stored->contentData());
}

TEST_F(NoteTest, UnknownRawValuesReadAsDefaultsAndStayStored)
{
    Note *note = insertNote(QStringLiteral("Page"));
    // Neither string is a known value: the style does not exist and the color has five digits
    // instead of six. The typed getters fall back to defaults while the raw getters return what
    // was written, so reading does not erase an unknown value.
    note->setPaperStyleRawValue(QStringLiteral("wavy"));
    note->setBackgroundRawValue(QStringLiteral("#12345"));
    EXPECT_EQ(note->paperStyle(), PaperStyle::plain);
    EXPECT_EQ(note->background(), NoteBackground());
    EXPECT_EQ(note->paperStyleRawValue(), QStringLiteral("wavy"));
    EXPECT_EQ(note->backgroundRawValue(), QStringLiteral("#12345"));

    note->setBackground(NoteBackground::custom(0xABCDEF));
    note->setPaperStyle(PaperStyle::dots);
    EXPECT_EQ(note->backgroundRawValue(), QStringLiteral("#ABCDEF"));
    EXPECT_EQ(note->paperStyleRawValue(), QStringLiteral("dots"));
}

TEST_F(NoteTest, DuplicateCopiesTextContentRulingAndPage)
{
    const QByteArray archive = encodeContentArchive(checkedLineText());
    Note *source =
        insertNote(QStringLiteral("Plan"), QStringLiteral("Plan\n\u2611 eggs"), archive, PaperStyle::grid);
    source->setBackgroundRawValue(QStringLiteral("not a colour"));
    source->setBackgroundImageData(QByteArray("image"));
    letTimePass();

    std::unique_ptr<Note> copy = source->duplicate();
    EXPECT_EQ(copy->title(), QStringLiteral("Plan copy"));
    EXPECT_EQ(copy->plainText(), source->plainText());
    EXPECT_EQ(copy->contentData(), archive); // the same bytes, not re-encoded
    EXPECT_EQ(copy->paperStyle(), PaperStyle::grid);
    EXPECT_EQ(copy->backgroundRawValue(), QStringLiteral("paper")); // the unreadable page color became paper
    EXPECT_EQ(copy->backgroundImageData(), QByteArray("image"));
    EXPECT_GT(copy->createdAtMs(), source->createdAtMs());
    EXPECT_EQ(copy->createdAtMs(), copy->modifiedAtMs());
    EXPECT_EQ(copy->id(), 0);

    // The move leaves copy empty, so the checks go on with the stored pointer. Duplicating again
    // adds the suffix a second time instead of recognising the first.
    Note *storedCopy = m_store->insert(std::move(copy));
    ASSERT_TRUE(storedCopy);
    EXPECT_EQ(storedCopy->duplicate()->title(), QStringLiteral("Plan copy copy"));
    EXPECT_EQ(storedCopy->contentData(), archive);
    EXPECT_EQ(storedCopy->backgroundImageData(), QByteArray("image"));
}

TEST_F(NoteTest, UpdateContentWritesArchivePlainTextAndTimeButNotTitle)
{
    Note *note = insertNote(QStringLiteral("Shopping"));
    const qint64 before = note->modifiedAtMs();
    const QString paperBefore = note->paperStyleRawValue();
    letTimePass();
    QSignalSpy changed(note, &Note::changed);

    const AttributedText text = checkedLineText();
    note->updateContent(text);
    // One signal covers the whole update, although content, plain text and time all change. The
    // title stays Shopping even though the new text begins with the line Plan.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(note->plainText(), text.string());
    EXPECT_GT(note->modifiedAtMs(), before);
    EXPECT_EQ(note->title(), QStringLiteral("Shopping"));
    EXPECT_EQ(note->paperStyleRawValue(), paperBefore);
    const auto read = note->attributedContent();
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, text);

    // Empty text is stored as an archive, not as absent data.
    note->updateContent(AttributedText());
    ASSERT_TRUE(note->contentData());
    EXPECT_FALSE(note->contentData()->isEmpty());
    ASSERT_TRUE(note->attributedContent());
    EXPECT_TRUE(note->attributedContent()->isEmpty());
    EXPECT_TRUE(note->plainText().isEmpty());
}

TEST_F(NoteTest, UnreadableContentReadsAsNone)
{
    Note *garbage = insertNote(QStringLiteral("A"), QStringLiteral("x"), QByteArray("not an archive"));
    EXPECT_FALSE(garbage->attributedContent());
    Note *empty = insertNote(QStringLiteral("B"));
    EXPECT_FALSE(empty->attributedContent());
}

TEST_F(NoteTest, ChecklistItemsAndProgressComeFromPlainText)
{
    Note *note = insertNote(QStringLiteral("List"), QStringLiteral("\u2610 a\n\u2611 b\n\u2611 c\nplain"));
    EXPECT_EQ(note->checklistProgress(), std::make_pair(2, 3));
    ASSERT_EQ(note->checklistItems().size(), 3);
    // Location 4 is where the second line starts, counted in characters of the whole text: mark,
    // space, a and line break take 0 to 3. The item text leaves out the mark and its space.
    EXPECT_EQ(note->checklistItems().at(1), (ChecklistItem{4, QStringLiteral("b"), true}));
    EXPECT_EQ(insertNote(QStringLiteral("None"), QStringLiteral("just text"))->checklistProgress(),
              std::make_pair(0, 0));
}

TEST_F(NoteTest, ToggleChecklistItemStoresTheToggledLine)
{
    const QString plain = QStringLiteral("\u2610 milk\n\u2611  eggs \n\u2022 bread");
    Note *note =
        insertNote(QStringLiteral("List"), plain); // no archived content: rebuilt from the plain text
    const qint64 before = note->modifiedAtMs();
    letTimePass();

    // Location 7 is the mark of the second line, as the first line takes 0 to 5 and its line break
    // 6. The double space and the trailing space must survive.
    note->toggleChecklistItem(7);
    EXPECT_EQ(note->plainText(), QStringLiteral("\u2610 milk\n\u2610  eggs \n\u2022 bread"));
    EXPECT_GT(note->modifiedAtMs(), before);
    const auto content = note->attributedContent();
    ASSERT_TRUE(content);
    // Position 10 is the first letter of eggs, after the mark and two spaces. Unchecking must
    // clear both strikethrough and dimmed color, or the open item would still look done.
    const TextAttributes afterPrefix = content->attributesAt(10);
    EXPECT_EQ(afterPrefix.strikethroughStyle, 0);
    EXPECT_EQ(afterPrefix.foregroundColor, TextColor::role(ColorRole::label));

    note->toggleChecklistItem(0);
    EXPECT_TRUE(note->plainText().startsWith(QStringLiteral("\u2611 milk")));
    EXPECT_EQ(note->attributedContent()->attributesAt(3).strikethroughStyle, 1);

    // A bullet line or a location past the end changes nothing.
    const qint64 stamp = note->modifiedAtMs();
    const auto archive = note->contentData();
    // The text is still 23 characters long, since swapping one mark for another keeps the length.
    // These calls therefore use 21, inside the bullet line, then 23, just past the last character,
    // and a negative location.
    note->toggleChecklistItem(int(plain.size()) - 2);
    note->toggleChecklistItem(int(plain.size()));
    note->toggleChecklistItem(-1);
    EXPECT_EQ(note->modifiedAtMs(), stamp);
    EXPECT_EQ(note->contentData(), archive);
}

TEST_F(NoteTest, AppendChecklistItem)
{
    Note *note = insertNote(QStringLiteral("List"));
    // The text is trimmed before it is stored. An item added to an empty note gets no line break
    // in front; the next one does, which keeps one item to a line.
    note->appendChecklistItem(QStringLiteral("  milk  "));
    EXPECT_EQ(note->plainText(), QStringLiteral("\u2610 milk"));
    EXPECT_EQ(note->attributedContent()->runs().front().attributes, defaultAttributes());
    note->appendChecklistItem(QStringLiteral("bread"));
    EXPECT_EQ(note->plainText(), QStringLiteral("\u2610 milk\n\u2610 bread"));

    const qint64 stamp = note->modifiedAtMs();
    note->appendChecklistItem(QStringLiteral(" \t\n "));
    EXPECT_EQ(note->modifiedAtMs(), stamp);
    EXPECT_EQ(note->plainText(), QStringLiteral("\u2610 milk\n\u2610 bread"));

    // A note whose stored content cannot be read, or holds other text than its plain text,
    // keeps its plain text: the item is added after it, never in place of it.
    Note *unreadable = insertNote(QStringLiteral("Odd"), QStringLiteral("old words"), QByteArray("junk"));
    unreadable->appendChecklistItem(QStringLiteral("tea"));
    EXPECT_EQ(unreadable->plainText(), QStringLiteral("old words\n\u2610 tea"));
    Note *stale =
        insertNote(QStringLiteral("Stale"), QStringLiteral("\u2610 new"),
                   encodeContentArchive(AttributedText(QStringLiteral("\u2610 old"), defaultAttributes())));
    // The archive says old and the plain text says new. Toggling goes by the plain text, so the
    // result is a checked new rather than a checked old.
    stale->toggleChecklistItem(0);
    EXPECT_EQ(stale->plainText(), QStringLiteral("\u2611 new"));
}

TEST_F(NoteTest, FieldWritesAreAnnouncedOnlyWhenTheValueChanges)
{
    Note *note = insertNote(QStringLiteral("Title"));
    QSignalSpy noteSpy(note, &Note::changed);
    QSignalSpy storeSpy(m_store.get(), &NoteStore::noteChanged);
    note->setTitle(QStringLiteral("Title"));
    note->setPaperStyle(PaperStyle::plain);
    EXPECT_EQ(noteSpy.count(), 0);
    note->setTitle(QStringLiteral("New title"));
    EXPECT_EQ(noteSpy.count(), 1);
    ASSERT_EQ(storeSpy.count(), 1);
    // The store passes the change on with the note itself as the signal's first argument, so a
    // listener on the store can tell which note changed.
    EXPECT_EQ(storeSpy.at(0).at(0).value<Note *>(), note);
}
