/*
 * Walks a NoteEditorView's format panel from the button click to a font choice, as one continuous
 * session in which each step starts from the state the last one left. Page settings are read back
 * from the stored note, the font from the view's controller. Opening the panel is asserted at
 * once, while closing it, the picker's appearance and the font change are polled for up to two
 * seconds.
 */
#include "editor/EditorController.h"
#include "editor/FormatPanel.h"
#include "editor/NoteEditorView.h"
#include "editor/NoteFontPicker.h"
#include "editor/NoteTextView.h"
#include "model/Note.h"
#include "model/NoteStore.h"
#include "model/Preferences.h"

#include <QAbstractButton>
#include <QAction>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace quillo;
using namespace quillo::editor;

namespace {

TEST(FormatPopoverTest, TheFormatButtonOpensThePanelWhosePageChangesAreStoredAtOnce)
{
    // Declared first and so destroyed last, after the store and preferences opened on its path.
    QTemporaryDir dir;
    auto store = model::NoteStore::open(dir.path());
    ASSERT_TRUE(store);
    model::Preferences preferences(dir.path());
    // The store takes the note over and the test keeps a plain pointer, so the store has to
    // outlive the view.
    model::Note *note = store->insert(std::make_unique<model::Note>(QStringLiteral("Note"), QString(),
                                                                    std::nullopt, model::PaperStyle::lines));
    NoteEditorView screen(note, &preferences);
    screen.resize(1000, 700);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));

    screen.formatButton()->click();
    ASSERT_TRUE(screen.isShowingFormatPanel());
    FormatPanel *panel = screen.formatPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // Placed under its button, inside the window's screen.
    const QPoint button = screen.formatButton()->mapToGlobal(QPoint(0, screen.formatButton()->height()));
    // Mapping (0, height) gives the button's bottom edge, so a panel that just touches it passes.
    EXPECT_GE(panel->window()->y(), button.y());

    // The page settings the panel changes are in the note at once.
    panel->backgroundSwatches().at(1)->click(); // cream
    EXPECT_EQ(note->backgroundRawValue(), QStringLiteral("cream"));
    EXPECT_TRUE(panel->backgroundSwatches().at(1)->isChecked());
    panel->paperSegments().at(2)->click(); // grid
    EXPECT_EQ(note->paperStyle(), model::PaperStyle::grid);

    // Escape closes it; the shortcut opens it again.
    QTest::keyClick(panel->window(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen.isShowingFormatPanel(); }, 2000));
    screen.toggleFormatPanel();
    ASSERT_TRUE(screen.isShowingFormatPanel());

    // "Choose Font…" opens the picker over the panel; choosing a family applies it.
    panel = screen.formatPanel();
    // The pointer was fetched again because the panel closed by Escape need not be the object
    // shown now.
    panel->chooseFontAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->fontPicker() != nullptr; }, 2000));
    NoteFontPicker *picker = panel->fontPicker();
    ASSERT_FALSE(picker->filteredFamilies().isEmpty());
    const QString family = picker->filteredFamilies().front();
    // Row 0 holds the family taken from front() above, so Return must apply exactly that name.
    picker->listView()->setCurrentIndex(picker->listView()->model()->index(0, 0));
    QTest::keyClick(picker->listView(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.controller()->fontDisplayName() == family; }, 2000))
        << screen.controller()->fontDisplayName().toStdString();
    // The same call that opened the panel closes it when it is showing.
    screen.toggleFormatPanel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen.isShowingFormatPanel(); }, 2000));
}

} // namespace
