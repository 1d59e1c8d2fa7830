/*
 * Builds a scrolling column of formatting controls and keeps it in step with two sources: the
 * controller for text formatting, and the host for the note's paper and background. Text controls
 * call controller commands, and stateChanged brings the result back through followController().
 * Page controls only emit a signal; the host answers with setPaperStyle() or setBackground(), and
 * showPage() displays the stored values. Where controls come from a list of choices and show
 * state, they are paired with it by index, so both orders have to agree. The font picker lives
 * apart from the panel and can outlast it.
 */
#include "editor/FormatPanel.h"

#include "editor/CharacterStyleButton.h"
#include "editor/FontMenuButton.h"
#include "editor/FontSizeLabel.h"
#include "editor/FormatPanelContent.h"
#include "editor/NoteFontPicker.h"
#include "editor/TextColorChoice.h"
#include "model/Checklist.h"
#include "ui/Accessibility.h"
#include "ui/BorderedButton.h"
#include "ui/ColorWell.h"
#include "ui/Divider.h"
#include "ui/PanelColors.h"
#include "ui/SegmentedControl.h"
#include "ui/SwatchButton.h"
#include "ui/Theme.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace quillo::editor {

namespace {

constexpr int kPadding = 20;
constexpr int kRowSpacing = 18;

QLabel *makeLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    return label;
}

QFont sectionFont()
{
    return ui::Theme::font(ui::TextStyle::subheadline, QFont::DemiBold);
}

// A scroll area that draws nothing of its own, so the host's background shows through.
void makeTransparent(QScrollArea *area)
{
    area->setFrameShape(QFrame::NoFrame);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    // The area itself takes no focus, so Tab goes straight to the controls inside it.
    area->setFocusPolicy(Qt::NoFocus);
}

} // namespace

FormatPanel::FormatPanel(EditorController *controller, QWidget *parent)
    : QScrollArea(parent), m_controller(controller)
{
    // The default picker blocks in QColorDialog, which returns an invalid color on Cancel; that
    // becomes an empty optional. setColorPicker() can replace it with another function.
    m_colorPicker = [this](const QColor &initial, const QString &title) -> std::optional<QColor> {
        const QColor picked = QColorDialog::getColor(initial, window(), title);
        if (!picked.isValid())
            return std::nullopt;
        return picked;
    };

    makeTransparent(this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content takes the viewport's width, and the vertical bar appears only when its height
    // doesn't fit.
    setWidgetResizable(true);
    setFixedWidth(panelWidth);
    setMaximumHeight(maximumPanelHeight);

    auto *content = new FormatPanelContent;
    connect(content, &FormatPanelContent::paintingUnderChildren, this, &FormatPanel::paintSelectionRing);
    // Set before any row is built, because the build methods use m_content as the parent of their
    // widgets.
    m_content = content;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kRowSpacing);
    column->setAlignment(Qt::AlignTop);
    column->addWidget(buildHeaderRow());
    column->addWidget(buildParagraphStyleRow());
    column->addWidget(buildCharacterStyleRow());
    column->addWidget(buildSizeRow());
    column->addWidget(buildAlignmentRow());
    column->addWidget(buildTextColorRow());
    column->addWidget(buildListRow());
    column->addWidget(new ui::Divider(content));
    column->addWidget(buildPaperSection());
    column->addWidget(buildBackgroundSection());
    // Comes after the layout is filled, as QScrollArea expects; it also gives the scroll area
    // ownership of the content, which was made without a parent.
    setWidget(content);

    // The connection only covers later changes, so the first state is read by the direct call
    // below. Without a controller that call returns at once and the page controls are still
    // filled.
    if (m_controller)
        connect(m_controller, &EditorController::stateChanged, this, &FormatPanel::followController);
    followController();
    showPage();
}

// An open font picker stays: it belongs to the host window and ends by itself.
FormatPanel::~FormatPanel() = default;

QSize FormatPanel::sizeHint() const
{
    const int contentHeight = m_content ? m_content->sizeHint().height() : 0;
    // Content 500 high gives 500; content 700 high gives 620 and scrolls.
    return {panelWidth, std::min(maximumPanelHeight, contentHeight)};
}

void FormatPanel::showEvent(QShowEvent *event)
{
    // Sets the page controls from the stored page each time the panel shows, before the base class
    // handles the event.
    showPage();
    QScrollArea::showEvent(event);
}

QWidget *FormatPanel::buildHeaderRow()
{
    auto *row = new QWidget(m_content);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *title = makeLabel(QStringLiteral("Format"), ui::Theme::font(ui::TextStyle::headline), row);
    ui::markAsHeading(title);
    layout->addWidget(title, 0, Qt::AlignVCenter);
    layout->addSpacerItem(new QSpacerItem(12, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto *button = new FontMenuButton(row);
    m_fontMenuButton = button;
    layout->addWidget(button, 0, Qt::AlignVCenter);

    m_fontMenu = new QMenu(this);
    m_chooseFontAction = m_fontMenu->addAction(QStringLiteral("Choose Font\u2026"));
    connect(m_chooseFontAction, &QAction::triggered, this, &FormatPanel::showFontPicker);
    m_fontMenu->addSeparator();
    auto *group = new QActionGroup(m_fontMenu);
    group->setExclusive(true);
    // The actions are appended in the order of allFontChoices(), which followController() relies
    // on to find the action for a choice.
    for (const FontChoice choice : allFontChoices()) {
        // The system choice reads "Default Font" in the menu; the others by their names.
        QAction *action = m_fontMenu->addAction(choice == FontChoice::system ? QStringLiteral("Default Font")
                                                                             : displayName(choice));
        action->setCheckable(true);
        group->addAction(action);
        m_fontChoiceActions.append(action);
        connect(action, &QAction::triggered, this, [this, choice] {
            if (m_controller)
                m_controller->setFontChoice(choice);
            // The action checked itself; show the controller's choice whatever came of it.
            followController();
        });
    }
    // popup() returns at once, and the menu opens 4 pixels below the button's lower left corner.
    connect(button, &QAbstractButton::clicked, this,
            [this, button] { m_fontMenu->popup(button->mapToGlobal(QPoint(0, button->height() + 4))); });
    return row;
}

QWidget *FormatPanel::buildParagraphStyleRow()
{
    m_paragraphStyleRow = new QScrollArea(m_content);
    makeTransparent(m_paragraphStyleRow);
    // With both bars off, a strip wider than the panel can still be scrolled, but shows no bar
    // that would take up height.
    m_paragraphStyleRow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_paragraphStyleRow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_paragraphStyleRow->setWidgetResizable(true);

    auto *strip = new QWidget;
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const ParagraphStyleKind kind : allParagraphStyleKinds()) {
        auto *button = new ui::BorderedButton(QString(), displayName(kind), strip);
        m_paragraphStyleButtons.append(button);
        layout->addWidget(button);
        connect(button, &QAbstractButton::clicked, this, [this, kind] {
            if (m_controller)
                m_controller->applyParagraphStyle(kind);
        });
    }
    layout->addStretch(1);
    m_paragraphStyleRow->setWidget(strip);
    // Measured after the buttons are in the strip, since its size hint comes from them. A scroll
    // area doesn't otherwise take its height from its content.
    m_paragraphStyleRow->setFixedHeight(strip->sizeHint().height());
    return m_paragraphStyleRow;
}

QWidget *FormatPanel::buildCharacterStyleRow()
{
    // One row of the table drives one button: its symbol, its label, the command that sets the
    // style and the getter that reads it.
    struct Style
    {
        const char *symbol;
        const char *label;
        void (EditorController::*command)(bool);
        bool (EditorController::*state)() const;
    };
    // The order is fixed: followController() reads these buttons by the positions 0 to 3, and
    // boldButton() takes the first.
    static constexpr Style styles[] = {
        {"bold", "Bold", &EditorController::setBold, &EditorController::isBold},
        {"italic", "Italic", &EditorController::setItalic, &EditorController::isItalic},
        {"underline", "Underline", &EditorController::setUnderline, &EditorController::isUnderlined},
        {"strikethrough", "Strikethrough", &EditorController::setStrikethrough,
         &EditorController::isStrikethrough},
    };
    auto *row = new QWidget(m_content);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (const Style &style : styles) {
        auto *button = new CharacterStyleButton(QString::fromLatin1(style.symbol),
                                                QString::fromLatin1(style.label), row);
        m_characterStyleButtons.append(button);
        layout->addWidget(button, 1);
        // The new value is the opposite of the controller's state, not of the button's check mark,
        // which the click may already have changed. Bold text thus gets setBold(false).
        connect(button, &QAbstractButton::clicked, this, [this, style] {
            if (m_controller)
                (m_controller->*style.command)(!(m_controller->*style.state)());
        });
    }
    return row;
}

QWidget *FormatPanel::buildSizeRow()
{
    auto *row = new QWidget(m_content);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(makeLabel(QStringLiteral("Size"), ui::Theme::font(ui::TextStyle::body), row), 0,
                      Qt::AlignVCenter);
    layout->addStretch(1);

    auto *smaller = new ui::BorderedButton(QStringLiteral("minus"), QStringLiteral("Smaller"), row);
    smaller->setIconOnly(true);
    m_smallerButton = smaller;
    m_sizeLabel = new FontSizeLabel(row);
    auto *larger = new ui::BorderedButton(QStringLiteral("plus"), QStringLiteral("Larger"), row);
    larger->setIconOnly(true);
    m_largerButton = larger;
    layout->addWidget(smaller, 0, Qt::AlignVCenter);
    layout->addWidget(m_sizeLabel, 0, Qt::AlignVCenter);
    layout->addWidget(larger, 0, Qt::AlignVCenter);
    connect(smaller, &QAbstractButton::clicked, this, [this] {
        if (m_controller)
            m_controller->decreaseFontSize();
    });
    connect(larger, &QAbstractButton::clicked, this, [this] {
        if (m_controller)
            m_controller->increaseFontSize();
    });
    return row;
}

QWidget *FormatPanel::buildAlignmentRow()
{
    auto *control = new ui::SegmentedControl(QStringLiteral("Alignment"), m_content);
    // Segments are appended in the order of the choices, so that followController() can compare
    // them by index.
    for (const TextAlignmentChoice choice : allTextAlignmentChoices()) {
        QAbstractButton *segment = control->addSegment(symbolName(choice), displayName(choice));
        m_alignmentSegments.append(segment);
        connect(segment, &QAbstractButton::clicked, this, [this, choice] {
            if (m_controller)
                m_controller->setAlignment(choice);
        });
    }
    return control;
}

QWidget *FormatPanel::buildTextColorRow()
{
    auto *row = new QWidget(m_content);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    for (const TextColorChoice choice : allTextColorChoices()) {
        // The swatch gets a function of the appearance rather than one color, so the same choice
        // can resolve differently in dark and light. The click below hands the controller the
        // unresolved color.
        auto *swatch = new ui::SwatchButton([choice](bool dark) { return textColor(choice).resolved(dark); },
                                            0.4, displayName(choice), row);
        m_textColorSwatches.append(swatch);
        layout->addWidget(swatch, 0, Qt::AlignVCenter);
        connect(swatch, &QAbstractButton::clicked, this, [this, choice] {
            if (m_controller)
                m_controller->setTextColor(textColor(choice));
        });
    }
    // The well asks the controller for its color through this function and no copy is kept, so a
    // change only needs the repaint that followController() requests.
    auto *well = new ui::ColorWell(
        [this] {
            // The color as the note shows it: in the text view's appearance, light without one.
            const NoteTextView *view = m_controller ? m_controller->textView() : nullptr;
            const bool dark = view && view->isDarkAppearance();
            return m_controller ? m_controller->textColor().resolved(dark) : QColor(Qt::black);
        },
        QStringLiteral("Custom Text Color"), row);
    m_customTextColorWell = well;
    layout->addWidget(well, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    connect(well, &QAbstractButton::clicked, this, &FormatPanel::pickTextColor);
    return row;
}

QWidget *FormatPanel::buildListRow()
{
    auto *row = new QWidget(m_content);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    struct List
    {
        const char *symbol;
        const char *label;
        model::ListPrefix prefix;
        const char *actionName;
    };
    // Each entry pairs a button with the prefix it toggles and the action name passed along to
    // toggleList().
    static constexpr List lists[] = {
        {"list.bullet", "Bulleted List", model::ListPrefix::bullet, "Bullets"},
        {"checklist", "To-Do List", model::ListPrefix::openBox, "Checklist"},
    };
    for (const List &list : lists) {
        auto *button =
            new ui::BorderedButton(QString::fromLatin1(list.symbol), QString::fromLatin1(list.label), row);
        // An expanding width and equal stretch let the two buttons share the row evenly.
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_listButtons.append(button);
        layout->addWidget(button, 1);
        connect(button, &QAbstractButton::clicked, this, [this, list] {
            if (m_controller)
                m_controller->toggleList(list.prefix, QString::fromLatin1(list.actionName));
        });
    }
    return row;
}

QWidget *FormatPanel::buildPaperSection()
{
    auto *section = new QWidget(m_content);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(makeLabel(QStringLiteral("Paper"), sectionFont(), section), 0, Qt::AlignLeft);
    auto *control = new ui::SegmentedControl(QStringLiteral("Paper"), section);
    for (const model::PaperStyle style : model::allPaperStyles()) {
        QAbstractButton *segment = control->addSegment(model::symbolName(style), model::displayName(style));
        m_paperSegments.append(segment);
        // The click doesn't store the style; choosePaperStyle() passes the wish to the host.
        connect(segment, &QAbstractButton::clicked, this, [this, style] { choosePaperStyle(style); });
    }
    layout->addWidget(control);
    return section;
}

QWidget *FormatPanel::buildBackgroundSection()
{
    auto *section = new QWidget(m_content);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(makeLabel(QStringLiteral("Background"), sectionFont(), section), 0, Qt::AlignLeft);

    auto *row = new QWidget(section);
    auto *rowLayout = new QHBoxLayout(row);
    // The 4 pixels above and below make room for the selection ring, which is drawn 4 pixels
    // outside the swatch.
    rowLayout->setContentsMargins(0, 4, 0, 4);
    rowLayout->setSpacing(10);
    for (const model::NoteBackground &value : model::NoteBackground::allCases()) {
        auto *swatch = new ui::SwatchButton([value](bool dark) { return value.pageColor(dark); }, 0.35,
                                            value.displayName(), row);
        swatch->setCheckable(true);
        // The ring is painted by the panel around the swatch; repaint it with the state.
        connect(swatch, &QAbstractButton::toggled, m_content, qOverload<>(&QWidget::update));
        m_backgroundSwatches.append(swatch);
        rowLayout->addWidget(swatch, 0, Qt::AlignVCenter);
        connect(swatch, &QAbstractButton::clicked, this, [this, value] { chooseBackground(value); });
    }
    // The top byte is the alpha, so a light value of 0xFAF3E0 becomes the opaque 0xFFFAF3E0. The
    // well shows the light value whatever the appearance.
    auto *well =
        new ui::ColorWell([this] { return QColor::fromRgb(QRgb(0xFF000000u | m_background.lightRGB())); },
                          QStringLiteral("Custom Background Color"), row);
    m_customBackgroundWell = well;
    rowLayout->addWidget(well, 0, Qt::AlignVCenter);
    rowLayout->addStretch(1);
    connect(well, &QAbstractButton::clicked, this, &FormatPanel::pickBackgroundColor);
    layout->addWidget(row);
    return section;
}

// Copies the controller's state into the controls in one direction only. setChecked() emits
// neither clicked nor triggered, so the updates here can't run a command and come back as another
// state change.
void FormatPanel::followController()
{
    if (!m_controller)
        return;
    const EditorController &state = *m_controller;
    m_fontMenuButton->setText(state.fontDisplayName());
    m_fontMenuButton->setAccessibleDescription(state.fontDisplayName());
    // The button's width depends on the font's name, so the layout has to ask for the size hint
    // again.
    m_fontMenuButton->updateGeometry();
    const auto choices = allFontChoices();
    for (qsizetype i = 0; i < m_fontChoiceActions.size(); ++i)
        m_fontChoiceActions.at(i)->setChecked(choices.at(size_t(i)) == state.fontChoice());

    m_characterStyleButtons.at(0)->setChecked(state.isBold());
    m_characterStyleButtons.at(1)->setChecked(state.isItalic());
    m_characterStyleButtons.at(2)->setChecked(state.isUnderlined());
    m_characterStyleButtons.at(3)->setChecked(state.isStrikethrough());

    // The whole points only: 17.9 shows as 17.
    m_sizeLabel->setText(QStringLiteral("%1 pt").arg(qint64(state.fontSize())));
    // The label's hint follows its text as well: "9 pt" and "12 pt" can need different widths.
    m_sizeLabel->updateGeometry();

    const auto alignments = allTextAlignmentChoices();
    for (qsizetype i = 0; i < m_alignmentSegments.size(); ++i)
        m_alignmentSegments.at(i)->setChecked(alignments.at(size_t(i)) == state.alignment());

    m_customTextColorWell->update();
}

// Stores the style and shows it without emitting paperStyleChosen, so the host can call this while
// answering that signal without starting a loop.
void FormatPanel::setPaperStyle(model::PaperStyle style)
{
    m_paperStyle = style;
    showPage();
}

void FormatPanel::setBackground(const model::NoteBackground &background)
{
    m_background = background;
    showPage();
}

// Sets every paper segment and background swatch from the stored page, by index. A background
// equal to none of the listed values, such as a custom color, asks for every swatch to be
// unchecked, and then no ring is drawn.
void FormatPanel::showPage()
{
    const QList<model::PaperStyle> styles = model::allPaperStyles();
    for (qsizetype i = 0; i < m_paperSegments.size(); ++i)
        m_paperSegments.at(i)->setChecked(styles.at(i) == m_paperStyle);

    const QList<model::NoteBackground> values = model::NoteBackground::allCases();
    for (qsizetype i = 0; i < m_backgroundSwatches.size(); ++i)
        m_backgroundSwatches.at(i)->setChecked(values.at(i) == m_background);
    m_customBackgroundWell->update();
    // The ring is painted on the content widget, so that has to repaint too.
    m_content->update();
}

// Asks the host for the style, then shows the stored page again. If the host called
// setPaperStyle() during the signal, the new style shows; if it did nothing, the segments go back
// to the old one.
void FormatPanel::choosePaperStyle(model::PaperStyle style)
{
    Q_EMIT paperStyleChosen(style);
    showPage();
}

// Swatches are checkable, so a click flips the check mark first. Clicking the selected swatch
// would leave it unchecked; showPage() checks it again. Custom colors from pickBackgroundColor()
// take this path too.
void FormatPanel::chooseBackground(const model::NoteBackground &value)
{
    Q_EMIT backgroundChosen(value);
    showPage();
}

void FormatPanel::pickTextColor()
{
    if (!m_colorPicker)
        return;
    const NoteTextView *view = m_controller ? m_controller->textView() : nullptr;
    const bool dark = view && view->isDarkAppearance();
    const QColor initial = m_controller ? m_controller->textColor().resolved(dark) : QColor(Qt::black);
    const std::optional<QColor> picked = m_colorPicker(initial, QStringLiteral("Text Color"));
    // The picker can run its own event loop, so the controller is tested again after it returns.
    // The validity test covers a replaced picker that returns an invalid color instead of none.
    if (picked && picked->isValid() && m_controller)
        m_controller->setTextColor(model::TextColor::fixed(*picked));
    m_customTextColorWell->update();
}

void FormatPanel::pickBackgroundColor()
{
    if (!m_colorPicker)
        return;
    const QColor initial = QColor::fromRgb(QRgb(0xFF000000u | m_background.lightRGB()));
    const std::optional<QColor> picked = m_colorPicker(initial, QStringLiteral("Background Color"));
    if (!picked)
        return;
    // customFromColor() may give no background, and then the host isn't asked for anything.
    if (const std::optional<model::NoteBackground> custom = model::NoteBackground::customFromColor(*picked))
        chooseBackground(*custom);
}

// Runs when the content widget signals that it is painting beneath its children, so the swatches
// are drawn over whatever this paints.
void FormatPanel::paintSelectionRing(QPainter &painter) const
{
    for (const QAbstractButton *swatch : m_backgroundSwatches) {
        if (!swatch->isChecked())
            continue;
        // The painter works in the content's coordinates, while the swatch sits in nested rows, so
        // its corner is mapped up to the content.
        const QRectF swatchRect(swatch->mapTo(m_content, QPointF(0, 0)), QSizeF(swatch->size()));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ui::PanelColors::accentColor(this), 2.5));
        // A 28 pixel swatch gets an ellipse 36 wide. The 2.5 pen reaches 1.25 inwards from that
        // line, which leaves a gap of 2.75 around the swatch.
        painter.drawEllipse(swatchRect.adjusted(-4, -4, 4, 4));
    }
}

void FormatPanel::showFontPicker()
{
    // One picker at a time: a second call while one is open does nothing.
    if (m_fontPicker)
        return;
    // The picker belongs to the window the panel's popover floats over, not to the panel:
    // the popover closes, and is deleted with the panel, as soon as another window shows.
    QWidget *host = window();
    // Climbs out of nested popups: from a popover to the window of its parent widget, and on until
    // a window that isn't a popup. A popup without a parent ends with null, and the picker then
    // has no parent.
    while (host && host->windowType() == Qt::Popup)
        host = host->parentWidget() ? host->parentWidget()->window() : nullptr;
    // The picker can outlive the panel, so its handlers hold these guarded pointers instead of
    // this. A family chosen after the panel is gone still reaches the controller.
    const QPointer<EditorController> controller = m_controller;
    const QPointer<FormatPanel> panel(this);
    // Holds the picker for dismiss, which is written before the picker exists. Each connection
    // copies the lambda, but the copies share this one holder, so the first to empty it turns the
    // others into no-ops.
    auto shown = std::make_shared<QPointer<NoteFontPicker>>();
    // Ends the picker once, whichever way it goes: a choice, Cancel, Escape or a close.
    auto dismiss = [panel, shown] {
        // Emptied before close(), because closing the dialog emits finished and enters dismiss
        // again; that second call finds null and returns.
        const QPointer<NoteFontPicker> picker = std::exchange(*shown, nullptr);
        if (!picker)
            return;
        // The panel's pointer is cleared only if it still names this picker, so a newer one would
        // be left in place.
        if (panel && panel->m_fontPicker == picker)
            panel->m_fontPicker = nullptr;
        picker->close();
        // Deletion waits for the event loop, since dismiss runs inside one of the picker's own
        // signals.
        picker->deleteLater();
    };
    auto *picker = new NoteFontPicker(host);
    // With the picker as context, the connection ends when the picker is destroyed, not when the
    // panel is.
    connect(picker, &NoteFontPicker::familyChosen, picker, [controller, dismiss](const QString &family) {
        if (controller)
            controller->setFontFamily(family);
        dismiss();
    });
    connect(picker, &NoteFontPicker::cancelled, picker, dismiss);
    *shown = picker;
    m_fontPicker = picker;
    connect(picker, &QDialog::finished, picker, dismiss);
    picker->setWindowModality(Qt::WindowModal);
    // open() returns at once, so the outcome arrives only through the signals connected above.
    picker->open();
}

} // namespace quillo::editor
