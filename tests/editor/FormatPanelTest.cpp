/*
 * Drives the format panel with clicks, keys and triggered actions, and checks its state and
 * painted pixels against the note being formatted. A fixture joins a text view, a controller and a
 * panel, and plays the host: paper and background choices arrive as signals, are recorded and are
 * shown in the panel again. Text commands run from a button through the controller into the
 * document, and the checks read both ends. The fixture's helpers for loading and selecting also
 * refresh the controller, so a test calls them before it looks at the panel.
 */
#include "editor/FormatPanel.h"

#include "editor/EditorController.h"
#include "editor/NoteFontPicker.h"
#include "editor/NoteTextView.h"
#include "editor/TextColorChoice.h"
#include "model/Palette.h"
#include "text/TextDocumentConversion.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Readable failure messages for Qt strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
// PrintTo has to stand in the same namespace as QString, because GoogleTest finds it by
// argument-dependent lookup.
QT_END_NAMESPACE

using namespace quillo;
using namespace quillo::editor;
using namespace quillo::text;
using model::AttributedText;
using model::NoteBackground;
using model::PaperStyle;
using model::TextAttributes;

namespace {

TextAttributes body()
{
    return model::defaultAttributes();
}

// Changes only the font, so a test that varies it keeps the other default attributes.
TextAttributes withFont(model::TextFont font)
{
    TextAttributes attributes = body();
    attributes.font = font;
    return attributes;
}

// Reads accessible names, the ones a screen reader speaks, and keeps the order of the buttons.
// Comparing the result with a list thus checks names, count and order at once.
QStringList names(const QList<QAbstractButton *> &buttons)
{
    QStringList result;
    for (const QAbstractButton *button : buttons)
        result.append(button->accessibleName());
    return result;
}

// An empty result means that no button is checked. For an exclusive group, a list with one name
// proves both which button is on and that the others are off.
QStringList checkedNames(const QList<QAbstractButton *> &buttons)
{
    QStringList result;
    for (const QAbstractButton *button : buttons)
        if (button->isChecked())
            result.append(button->accessibleName());
    return result;
}

// Compares channel by channel and ignores alpha. The limit is inclusive: with a tolerance of 12, a
// red of 100 matches 112 but not 113.
bool isNear(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// `top` at `opacity` over an opaque `bottom`.
QColor over(QColor bottom, QColor top, qreal opacity)
{
    // The color's own alpha and the opacity multiply. Opaque black at 0.2 over white gives 0.8 in
    // each channel, which is 204 of 255.
    const qreal a = top.alphaF() * opacity;
    return QColor::fromRgbF(float(bottom.redF() * (1 - a) + top.redF() * a),
                            float(bottom.greenF() * (1 - a) + top.greenF() * a),
                            float(bottom.blueF() * (1 - a) + top.blueF() * a));
}

// Counts matches over the whole image, for symbols whose exact place and antialiased edges a test
// should not depend on.
int pixelsNear(const QImage &image, QColor color, int tolerance = 30)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += isNear(image.pixelColor(x, y), color, tolerance) ? 1 : 0;
    return count;
}

// Grabbing paints the widget into an image, so this works for a panel that was never shown as
// well.
QColor centrePixel(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Holds one view, one controller and one panel for each test, in the light appearance, and stands
// in for the host and for the color dialog.
class FormatPanelTest : public ::testing::Test
{
protected:
    // The order matters: the controller gets its view before load(), which ends by refreshing the
    // controller, and the panel is made last, when there is content to show.
    FormatPanelTest()
    {
        m_view.resize(900, 600);
        m_view.setForcedAppearance(false);
        m_controller.setTextView(&m_view);
        load(AttributedText(QStringLiteral("text"), body()));
        m_panel = makePanel();
    }

    // Builds a panel wired to the fixture as its host. The lambdas hold a plain pointer to the
    // panel, which is fine because the panel is also the sender: the connections end when it is
    // destroyed.
    std::unique_ptr<FormatPanel> makePanel()
    {
        auto panel = std::make_unique<FormatPanel>(&m_controller);
        panel->setPalette(ui::Theme::palette(false));
        // The host stores what is chosen and shows it in the panel again.
        FormatPanel *shown = panel.get();
        // Each choice is recorded and then handed back through the setter, so the panel shows the
        // host's value and not merely what was clicked.
        QObject::connect(shown, &FormatPanel::paperStyleChosen, [this, shown](PaperStyle style) {
            m_paper = style;
            m_storedPaper.push_back(style);
            shown->setPaperStyle(m_paper);
        });
        QObject::connect(shown, &FormatPanel::backgroundChosen, [this, shown](const NoteBackground &value) {
            m_background = value;
            m_storedBackgrounds.push_back(value);
            shown->setBackground(m_background);
        });
        // Replaces the dialog with a function that notes the color it was opened with and returns
        // m_pickedColor at once. An empty optional stands for a cancelled dialog.
        panel->setColorPicker([this](const QColor &initial, const QString &) {
            m_pickerInitials.push_back(initial);
            return m_pickedColor;
        });
        panel->setPaperStyle(m_paper);
        panel->setBackground(m_background);
        // The panel gets its preferred size and is shown, since the tests read geometry,
        // visibility, focus and painted pixels.
        panel->resize(panel->sizeHint());
        panel->show();
        return panel;
    }

    QTextDocument &document() { return *m_view.document(); }
    AttributedText content() { return attributedText(document()); }

    // Typing attributes are reset along with the text, so a test that loads several times does not
    // carry formatting from one round to the next. The caret ends at the start.
    void load(const AttributedText &text)
    {
        setDocumentContent(document(), text);
        m_view.setTypingAttributes(body());
        select(0, 0);
    }

    // Equal arguments give a bare caret. With different ones the first setPosition places the
    // anchor and the second stretches the selection. The explicit refresh lets a test check the
    // controller and the panel right after this returns.
    void select(int anchor, int position)
    {
        QTextCursor cursor(&document());
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        m_view.setTextCursor(cursor);
        m_controller.refresh();
    }

    QColor window() const { return m_panel->palette().color(QPalette::Window); }
    // Resolved for the light appearance, to match the light palette the panel is given.
    QColor accent() const { return model::Palette::accent().resolved(false); }

    // Members are destroyed in reverse order, so the panel goes first, then the controller, then
    // the view. Keep the panel last and the view ahead of the controller, as each later one works
    // on the earlier.
    NoteTextView m_view;
    EditorController m_controller;
    PaperStyle m_paper = PaperStyle::lines;
    NoteBackground m_background;
    // These two lists record what the panel emitted, not what was set on it. A setter that emitted
    // a choice would show up as an extra entry.
    std::vector<PaperStyle> m_storedPaper;
    std::vector<NoteBackground> m_storedBackgrounds;
    std::optional<QColor> m_pickedColor;
    std::vector<QColor> m_pickerInitials;
    std::unique_ptr<FormatPanel> m_panel;
};

TEST_F(FormatPanelTest, FitsThePopoverAndNamesEveryControl)
{
    EXPECT_EQ(m_panel->width(), 340);
    EXPECT_LE(m_panel->sizeHint().height(), 620);
    EXPECT_EQ(m_panel->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    EXPECT_EQ(names(m_panel->paragraphStyleButtons()),
              QStringList({"Title", "Heading", "Subheading", "Body"}));
    EXPECT_EQ(names(m_panel->characterStyleButtons()),
              QStringList({"Bold", "Italic", "Underline", "Strikethrough"}));
    EXPECT_EQ(names(m_panel->alignmentSegments()), QStringList({"Left", "Center", "Right", "Justified"}));
    EXPECT_EQ(names(m_panel->textColorSwatches()),
              QStringList({"Standard", "Red", "Orange", "Green", "Blue", "Purple"}));
    EXPECT_EQ(names(m_panel->listButtons()), QStringList({"Bulleted List", "To-Do List"}));
    EXPECT_EQ(names(m_panel->paperSegments()), QStringList({"Plain", "Lines", "Grid", "Dots"}));
    EXPECT_EQ(names(m_panel->backgroundSwatches()),
              QStringList({"Paper", "Cream", "Mint", "Sky", "Rose", "Lavender", "Black"}));
    EXPECT_EQ(m_panel->customTextColorWell()->accessibleName(), "Custom Text Color");
    EXPECT_EQ(m_panel->customBackgroundWell()->accessibleName(), "Custom Background Color");
    EXPECT_EQ(m_panel->smallerButton()->accessibleName(), "Smaller");
    EXPECT_EQ(m_panel->largerButton()->accessibleName(), "Larger");

    // The paragraph styles scroll sideways, never showing a scroll bar, when the row is narrow.
    QScrollArea *row = m_panel->paragraphStyleRow();
    // A width of 120 is too narrow for the four style buttons, which gives the row something to
    // scroll.
    row->resize(120, row->height());
    EXPECT_GT(row->horizontalScrollBar()->maximum(), 0);
    EXPECT_FALSE(row->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(row->verticalScrollBar()->isVisible());

    // The character buttons share the row equally and are at least 40 high.
    const auto &styles = m_panel->characterStyleButtons();
    for (const QAbstractButton *button : styles) {
        EXPECT_GE(button->height(), 40);
        // A difference of 1 is allowed, because the width may not divide evenly among the buttons.
        EXPECT_NEAR(button->width(), styles.first()->width(), 1);
    }
}

TEST_F(FormatPanelTest, TabVisitsEveryControlInOrder)
{
    // Keyboard focus belongs to the active window; without this line focusWidget() could be null.
    QApplication::setActiveWindow(m_panel.get());
    m_panel->fontMenuButton()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), m_panel->fontMenuButton());

    // Lists the controls row by row in the order the user should reach them.
    QList<QAbstractButton *> expected{m_panel->fontMenuButton()};
    expected << m_panel->paragraphStyleButtons() << m_panel->characterStyleButtons()
             << m_panel->smallerButton() << m_panel->largerButton() << m_panel->alignmentSegments()
             << m_panel->textColorSwatches() << m_panel->customTextColorWell() << m_panel->listButtons()
             << m_panel->paperSegments() << m_panel->backgroundSwatches() << m_panel->customBackgroundWell();
    QStringList visited{m_panel->fontMenuButton()->accessibleName()};
    // Starts at 1 because the font button already has the focus. The 36 controls therefore need 35
    // Tab presses, each sent to the widget that holds the focus at that moment.
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->accessibleName());
    }
    EXPECT_EQ(visited, names(expected));
}

TEST_F(FormatPanelTest, BoldButtonFollowsTheCaretAndClearsBold)
{
    TextAttributes bold = body();
    bold.font->weight = 700;
    AttributedText text(QStringLiteral("plain "), body());
    text.append(QStringLiteral("BOLD"), bold);
    // In "plain BOLD" the bold word covers positions 6 to 10, so a caret at 8 is inside it and
    // position 7 is one of its letters.
    load(text);
    QAbstractButton *button = m_panel->boldButton();
    // Samples 4 pixels from the left edge at half height, where the button's fill shows and its
    // symbol does not reach.
    const auto fillOf = [button] {
        const QImage image = button->grab().toImage();
        return image.pixelColor(4, image.height() / 2);
    };

    // Moving the caret into bold text turns the button on: accent symbol on a tinted rectangle.
    select(8, 8);
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(isNear(fillOf(), over(window(), accent(), 0.2), 4)) << fillOf().name().toStdString();
    // The fill is only a tint of the accent, so pixels close to the full accent color can come
    // only from the symbol.
    EXPECT_GT(pixelsNear(button->grab().toImage(), accent()), 4);

    // Clicking it on the selected bold word removes bold; the button follows the controller.
    select(6, 10);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(content().attributesAt(7).font->isBold());
    EXPECT_FALSE(m_controller.isBold());
    EXPECT_FALSE(button->isChecked());
    // Switched off, the button is filled with the secondary text color at 0.12 over the window
    // color, and no accent pixel may remain.
    const QColor grey = over(window(), ui::Theme::secondaryText(m_panel->palette()), 0.12);
    EXPECT_TRUE(isNear(fillOf(), grey, 4)) << fillOf().name().toStdString();
    EXPECT_EQ(pixelsNear(button->grab().toImage(), accent()), 0);
}

TEST_F(FormatPanelTest, EachCharacterButtonTogglesItsOwnFlag)
{
    using Flag = bool (EditorController::*)() const;
    // The order has to match characterStyleButtons(), since the same index picks the button and
    // the getter that belongs to it.
    const std::vector<Flag> flags{&EditorController::isBold, &EditorController::isItalic,
                                  &EditorController::isUnderlined, &EditorController::isStrikethrough};
    for (size_t i = 0; i < flags.size(); ++i) {
        SCOPED_TRACE(i);
        // Fresh text in each round keeps the flag set in one round out of the next.
        load(AttributedText(QStringLiteral("word"), body()));
        select(0, 4);
        QAbstractButton *button = m_panel->characterStyleButtons().at(qsizetype(i));
        button->click();
        // Exactly the flag of the clicked button may be on, so a button wired to another command
        // fails here.
        for (size_t j = 0; j < flags.size(); ++j)
            EXPECT_EQ((m_controller.*flags[j])(), i == j) << j;
        EXPECT_TRUE(button->isChecked());
        // The selection is still in place, so a second click has to take the same attribute off
        // again.
        button->click();
        EXPECT_FALSE((m_controller.*flags[i])());
        EXPECT_FALSE(button->isChecked());
    }
}

TEST_F(FormatPanelTest, SizeShowsWholePointsAndFollowsTheButtons)
{
    struct Case
    {
        qreal size;
        const char *shown;
    };
    // 17.9 has to show as "17 pt": the label cuts the fraction off and does not round. The short
    // "9 pt" checks that the label keeps a width of at least 52.
    for (const Case c : {Case{17.9, "17 pt"}, Case{9, "9 pt"}, Case{30, "30 pt"}}) {
        load(AttributedText(QStringLiteral("size"), withFont(model::TextFont::system(c.size))));
        select(0, 4);
        EXPECT_EQ(m_panel->sizeLabel()->text(), QString::fromLatin1(c.shown));
        EXPECT_GE(m_panel->sizeLabel()->width(), 52);
    }

    load(AttributedText(QStringLiteral("size"), withFont(model::TextFont::system(17))));
    select(0, 4);
    m_panel->largerButton()->click();
    EXPECT_GT(m_controller.fontSize(), 17);
    // The cast to qint64 cuts the fraction in the same way as the label, so this holds whatever
    // size a step leads to.
    EXPECT_EQ(m_panel->sizeLabel()->text(), QStringLiteral("%1 pt").arg(qint64(m_controller.fontSize())));
    // One step up and two steps down have to end below the starting 17, and the label has to
    // follow.
    m_panel->smallerButton()->click();
    m_panel->smallerButton()->click();
    EXPECT_LT(m_controller.fontSize(), 17);
    EXPECT_EQ(m_panel->sizeLabel()->text(), QStringLiteral("%1 pt").arg(qint64(m_controller.fontSize())));
}

TEST_F(FormatPanelTest, AlignmentSegmentsAreExclusiveAndFollowTheParagraph)
{
    load(AttributedText(QStringLiteral("one\ntwo"), body()));
    // Position 5 is in the second paragraph: "one" and its break take 0 to 3.
    select(5, 5);
    EXPECT_EQ(checkedNames(m_panel->alignmentSegments()), QStringList{"Left"});

    m_panel->alignmentSegments().at(1)->click();
    EXPECT_EQ(m_controller.alignment(), TextAlignmentChoice::center);
    EXPECT_EQ(checkedNames(m_panel->alignmentSegments()), QStringList{"Center"});

    // The first paragraph kept its alignment; the caret there shows it.
    select(1, 1);
    EXPECT_EQ(checkedNames(m_panel->alignmentSegments()), QStringList{"Left"});
}

TEST_F(FormatPanelTest, ParagraphStyleAndListButtonsCallTheController)
{
    load(AttributedText(QStringLiteral("line"), body()));
    select(0, 0);
    m_panel->paragraphStyleButtons().at(0)->click();
    // Compared with the preset, so the button is tied to the style's definition; the label below
    // checks the figure the user sees.
    EXPECT_EQ(m_controller.fontSize(), paragraphPreset(ParagraphStyleKind::title).pointSize);
    EXPECT_EQ(m_panel->sizeLabel()->text(), QStringLiteral("30 pt"));

    struct Case
    {
        int button;
        model::ListPrefix prefix;
        const char *actionName;
    };
    for (const Case c :
         {Case{0, model::ListPrefix::bullet, "Bullets"}, Case{1, model::ListPrefix::openBox, "Checklist"}}) {
        load(AttributedText(QStringLiteral("item"), body()));
        select(0, 0);
        m_panel->listButtons().at(c.button)->click();
        // A bare caret is enough: the prefix goes in front of the whole paragraph.
        EXPECT_EQ(document().firstBlock().text(), model::listPrefixText(c.prefix) + QStringLiteral("item"));
        // The undo name is the command's own and differs from the button's accessible name,
        // "Bulleted List" or "To-Do List".
        EXPECT_EQ(m_view.undoActionName(), QString::fromLatin1(c.actionName));
    }
}

TEST_F(FormatPanelTest, TextSwatchesSetTheColorAndNeverShowASelection)
{
    load(AttributedText(QStringLiteral("word"), body()));
    const auto &swatches = m_panel->textColorSwatches();
    for (qsizetype i = 0; i < swatches.size(); ++i) {
        select(0, 4);
        swatches.at(i)->click();
        // Swatches and allTextColorChoices() share one order, so the index of a swatch also picks
        // the color it must set.
        EXPECT_EQ(m_controller.textColor(), textColor(allTextColorChoices().at(size_t(i))));
        for (const QAbstractButton *swatch : swatches)
            EXPECT_FALSE(swatch->isChecked() || swatch->isCheckable())
                << swatch->accessibleName().toStdString();
    }
}

TEST_F(FormatPanelTest, CustomTextColorWellShowsTheColorAsTheNoteDoes)
{
    load(AttributedText(QStringLiteral("word"), body()));
    select(0, 4);
    QAbstractButton *well = m_panel->customTextColorWell();
    // The label role resolves in the text view's appearance, not the panel's.
    EXPECT_TRUE(isNear(centrePixel(well), Qt::black, 2));
    // Only the view's appearance changes and the panel's palette stays light, so white here shows
    // that the well follows the view.
    m_view.setForcedAppearance(true);
    EXPECT_TRUE(isNear(centrePixel(well), Qt::white, 2));

    m_pickedColor = QColor(0x12, 0xA0, 0x56);
    well->click();
    ASSERT_EQ(m_pickerInitials.size(), 1u);
    // The picker opens with the color as seen, the label role resolved to white in the dark
    // appearance.
    EXPECT_EQ(m_pickerInitials.front(), QColor(Qt::white));
    EXPECT_EQ(m_controller.textColor(), model::TextColor::fixed(QColor(0x12, 0xA0, 0x56)));
    EXPECT_TRUE(isNear(centrePixel(well), QColor(0x12, 0xA0, 0x56), 2));

    // A cancelled picker changes nothing.
    m_pickedColor.reset();
    well->click();
    EXPECT_EQ(m_controller.textColor(), model::TextColor::fixed(QColor(0x12, 0xA0, 0x56)));

    // Without a text view the color shows as in the light appearance.
    EditorController detached;
    // The panel is declared after this controller and so is destroyed before it.
    detached.setTextView(nullptr);
    FormatPanel panel(&detached);
    panel.resize(panel.sizeHint());
    EXPECT_TRUE(isNear(centrePixel(panel.customTextColorWell()), Qt::black, 2));
}

TEST_F(FormatPanelTest, BackgroundSwatchRingMarksOnlyTheCurrentPageColor)
{
    const auto &swatches = m_panel->backgroundSwatches();
    // Grabs the whole panel, because the ring lies outside the swatch's own rectangle. The
    // swatch's top middle is mapped into panel coordinates before going 4 up.
    const auto ringPixel = [this](QAbstractButton *swatch) {
        // The top of the ring: 4 points above the swatch.
        const QImage image = m_panel->grab().toImage();
        const QPoint top = swatch->mapTo(m_panel.get(), QPoint(swatch->width() / 2, 0)) - QPoint(0, 4);
        return image.pixelColor(top);
    };

    // A custom color is never a named one, even with the same value as cream.
    m_background = NoteBackground::custom(NoteBackground(NoteBackground::Kind::cream).lightRGB());
    m_panel->setBackground(m_background);
    EXPECT_TRUE(checkedNames(swatches).isEmpty());
    for (QAbstractButton *swatch : swatches)
        EXPECT_FALSE(isNear(ringPixel(swatch), accent(), 40)) << swatch->accessibleName().toStdString();

    QTest::mouseClick(swatches.at(1), Qt::LeftButton);
    // One entry only: setBackground() above showed a value without emitting a choice.
    ASSERT_EQ(m_storedBackgrounds.size(), 1u);
    EXPECT_EQ(m_storedBackgrounds.front(), NoteBackground(NoteBackground::Kind::cream));
    EXPECT_EQ(checkedNames(swatches), QStringList{"Cream"});
    EXPECT_TRUE(isNear(ringPixel(swatches.at(1)), accent(), 40))
        << ringPixel(swatches.at(1)).name().toStdString();
    EXPECT_FALSE(isNear(ringPixel(swatches.at(0)), accent(), 40));

    // The host showing a changed note moves the ring.
    m_background = NoteBackground(NoteBackground::Kind::graphite);
    m_panel->setBackground(m_background);
    EXPECT_EQ(checkedNames(swatches), QStringList{"Black"});
}

TEST_F(FormatPanelTest, CustomBackgroundWellStoresThePickedColor)
{
    m_background = NoteBackground(NoteBackground::Kind::graphite);
    m_panel->setBackground(m_background);
    QAbstractButton *well = m_panel->customBackgroundWell();
    EXPECT_TRUE(isNear(centrePixel(well), Qt::black, 2));

    // An empty result is a cancelled dialog: the picker is asked, but no background may be stored.
    m_pickedColor.reset();
    well->click();
    EXPECT_TRUE(m_storedBackgrounds.empty());

    m_pickedColor = QColor(255, 0, 0);
    well->click();
    // Both clicks opened the picker, the cancelled one included, and the second still started from
    // black.
    ASSERT_EQ(m_pickerInitials.size(), 2u);
    EXPECT_EQ(m_pickerInitials.back(), QColor(Qt::black));
    ASSERT_EQ(m_storedBackgrounds.size(), 1u);
    EXPECT_EQ(m_storedBackgrounds.front(), NoteBackground::custom(0xFF0000));
    EXPECT_TRUE(checkedNames(m_panel->backgroundSwatches()).isEmpty());
    EXPECT_TRUE(isNear(centrePixel(well), Qt::red, 2));
}

TEST_F(FormatPanelTest, PaperSegmentsFollowAndWriteThePaperStyle)
{
    EXPECT_EQ(checkedNames(m_panel->paperSegments()), QStringList{"Lines"});
    // Index 2 is "Grid". The click reaches the host, which stores it and sets it back on the
    // panel.
    QTest::mouseClick(m_panel->paperSegments().at(2), Qt::LeftButton);
    EXPECT_EQ(m_storedPaper, std::vector<PaperStyle>{PaperStyle::grid});
    EXPECT_EQ(checkedNames(m_panel->paperSegments()), QStringList{"Grid"});

    // A choice the host does not take (the store refused it) leaves the host's page shown.
    FormatPanel refusing(&m_controller);
    refusing.setPaperStyle(PaperStyle::plain);
    std::vector<PaperStyle> asked;
    QObject::connect(&refusing, &FormatPanel::paperStyleChosen,
                     [&](PaperStyle style) { asked.push_back(style); });
    refusing.show();
    const QStringList before = checkedNames(refusing.paperSegments());
    ASSERT_EQ(before.size(), 1);
    QTest::mouseClick(refusing.paperSegments().at(2), Qt::LeftButton);
    EXPECT_EQ(asked, std::vector<PaperStyle>{PaperStyle::grid});
    // A click on a checkable button checks it by itself, so the panel has to put the host's style
    // back after emitting the choice.
    EXPECT_EQ(checkedNames(refusing.paperSegments()), before);
}

TEST_F(FormatPanelTest, FontMenuShowsAndChangesTheFontChoice)
{
    QStringList texts;
    for (const QAction *action : m_panel->fontMenu()->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    // The separator is written as "-", which checks its place too. The picker command stands apart
    // from the choices, so the first choice is the third entry of the menu.
    EXPECT_EQ(texts, QStringList({QStringLiteral("Choose Font\u2026"), "-", "Default Font", "Rounded",
                                  "Serif", "Mono", "Avenir", "Georgia", "Noteworthy"}));
    const auto checkedChoices = [this] {
        QStringList result;
        for (const QAction *action : m_panel->fontChoiceActions())
            if (action->isChecked())
                result.append(action->text());
        return result;
    };
    EXPECT_EQ(checkedChoices(), QStringList{"Default Font"});
    EXPECT_EQ(m_panel->fontMenuButton()->accessibleName(), "Font");
    EXPECT_EQ(m_panel->fontMenuButton()->accessibleDescription(), "Default Font");

    load(AttributedText(QStringLiteral("word"), body()));
    select(0, 4);
    m_panel->fontChoiceActions().at(2)->trigger();
    EXPECT_EQ(m_controller.fontChoice(), FontChoice::serif);
    EXPECT_EQ(checkedChoices(), QStringList{"Serif"});
    EXPECT_EQ(m_panel->fontMenuButton()->accessibleDescription(), m_controller.fontDisplayName());

    // With no text view the command does nothing, and the menu keeps showing the controller's choice.
    m_controller.setTextView(nullptr);
    // Triggering a checkable action checks it by itself; the menu keeps showing "Serif" only if
    // the panel restores the check from the controller.
    m_panel->fontChoiceActions().at(3)->trigger();
    EXPECT_EQ(checkedChoices(), QStringList{"Serif"});
}

TEST_F(FormatPanelTest, ChooseFontOpensThePickerAndClosesItOnChoiceOrCancel)
{
    load(AttributedText(QStringLiteral("word"), body()));
    select(0, 4);
    EXPECT_EQ(m_panel->fontPicker(), nullptr);

    // Cancel closes it and changes nothing.
    m_panel->chooseFontAction()->trigger();
    // A QPointer turns null when its object is destroyed, which lets the test tell a closed picker
    // from a deleted one.
    QPointer<NoteFontPicker> picker = m_panel->fontPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->windowModality(), Qt::WindowModal);
    picker->cancelButton()->click();
    EXPECT_EQ(m_panel->fontPicker(), nullptr);
    // The picker is deleted later, through the event queue. No event loop runs here, so the
    // deferred deletion has to be sent by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(picker.isNull());
    EXPECT_TRUE(content().attributesAt(0).font->isSystemFont());

    // Choosing a family applies it to the selection and closes the picker.
    m_panel->chooseFontAction()->trigger();
    picker = m_panel->fontPicker();
    ASSERT_NE(picker, nullptr);
    QListView *list = picker->listView();
    // Without any family there would be no row to choose, and front() below would read an empty
    // list.
    ASSERT_GT(list->model()->rowCount(), 0);
    const QModelIndex first = list->model()->index(0, 0);
    // Row 0 of the list shows the first filtered family. The name is copied now, because the
    // picker is gone after the choice.
    const QString family = picker->filteredFamilies().front();
    list->setCurrentIndex(first);
    // Return in the list takes the current row, with no button needed.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(m_panel->fontPicker(), nullptr);
    EXPECT_EQ(content().attributesAt(0).font->family, family);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(picker.isNull());
}

} // namespace
