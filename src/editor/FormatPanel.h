#pragma once

#include "editor/EditorController.h"
#include "editor/NoteFontPicker.h"
#include "model/NoteBackground.h"
#include "model/PaperStyle.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;

namespace quillo::editor {

// The panel of all formatting choices, shown in a popover under the editor's Format button.
// Every control shows the controller's state at the selection and follows it live; every
// change goes through the controller's commands or, for the page, through the two signals
// the host answers. The panel keeps no formatting state of its own, only the page the host
// last showed in it.
class FormatPanel : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 340;
    static constexpr int maximumPanelHeight = 620;

    explicit FormatPanel(EditorController *controller, QWidget *parent = nullptr);
    ~FormatPanel() override;

    // The note's page as the panel shows it. The host sets both when it opens the panel and
    // again whenever the note's page changes; a choice in the panel only asks for a change
    // (`paperStyleChosen`, `backgroundChosen`) and shows it once the host sets it here.
    model::PaperStyle paperStyle() const { return m_paperStyle; }
    void setPaperStyle(model::PaperStyle style);
    model::NoteBackground background() const { return m_background; }
    void setBackground(const model::NoteBackground &background);

    // Asks for a color, none when the user cancels; QColorDialog without alpha by default.
    using ColorPicker = std::function<std::optional<QColor>(const QColor &initial, const QString &title)>;
    void setColorPicker(ColorPicker picker) { m_colorPicker = std::move(picker); }

    // Presents the font picker window-modal; choosing a family applies it to the selection.
    void showFontPicker();
    // The open font picker, or none.
    NoteFontPicker *fontPicker() const { return m_fontPicker; }

    QSize sizeHint() const override;

    // The controls, for tests and the host.
    QAbstractButton *fontMenuButton() const { return m_fontMenuButton; }
    QMenu *fontMenu() const { return m_fontMenu; }
    QAction *chooseFontAction() const { return m_chooseFontAction; }
    const QList<QAction *> &fontChoiceActions() const { return m_fontChoiceActions; }
    QScrollArea *paragraphStyleRow() const { return m_paragraphStyleRow; }
    const QList<QAbstractButton *> &paragraphStyleButtons() const { return m_paragraphStyleButtons; }
    // Bold, italic, underline, strikethrough.
    const QList<QAbstractButton *> &characterStyleButtons() const { return m_characterStyleButtons; }
    QAbstractButton *boldButton() const { return m_characterStyleButtons.at(0); }
    QAbstractButton *smallerButton() const { return m_smallerButton; }
    QAbstractButton *largerButton() const { return m_largerButton; }
    QLabel *sizeLabel() const { return m_sizeLabel; }
    const QList<QAbstractButton *> &alignmentSegments() const { return m_alignmentSegments; }
    const QList<QAbstractButton *> &textColorSwatches() const { return m_textColorSwatches; }
    QAbstractButton *customTextColorWell() const { return m_customTextColorWell; }
    // Bulleted list, to-do list.
    const QList<QAbstractButton *> &listButtons() const { return m_listButtons; }
    const QList<QAbstractButton *> &paperSegments() const { return m_paperSegments; }
    const QList<QAbstractButton *> &backgroundSwatches() const { return m_backgroundSwatches; }
    QAbstractButton *customBackgroundWell() const { return m_customBackgroundWell; }

Q_SIGNALS:
    // The user picked a paper style or a page color for the note.
    void paperStyleChosen(quillo::model::PaperStyle style);
    void backgroundChosen(const quillo::model::NoteBackground &background);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeaderRow();
    QWidget *buildParagraphStyleRow();
    QWidget *buildCharacterStyleRow();
    QWidget *buildSizeRow();
    QWidget *buildAlignmentRow();
    QWidget *buildTextColorRow();
    QWidget *buildListRow();
    QWidget *buildPaperSection();
    QWidget *buildBackgroundSection();

    // Shows the controller's state in every formatting control.
    void followController();
    // Shows the page the host set in the paper and background controls.
    void showPage();
    void pickTextColor();
    void pickBackgroundColor();
    void choosePaperStyle(model::PaperStyle style);
    void chooseBackground(const model::NoteBackground &value);
    // Paints the accent ring around the background swatch that matches the page color.
    void paintSelectionRing(QPainter &painter) const;

    QPointer<EditorController> m_controller;
    QPointer<NoteFontPicker> m_fontPicker;
    ColorPicker m_colorPicker;
    model::PaperStyle m_paperStyle = model::PaperStyle::plain;
    model::NoteBackground m_background;
    QWidget *m_content = nullptr;

    QAbstractButton *m_fontMenuButton = nullptr;
    QMenu *m_fontMenu = nullptr;
    QAction *m_chooseFontAction = nullptr;
    QList<QAction *> m_fontChoiceActions;
    QScrollArea *m_paragraphStyleRow = nullptr;
    QList<QAbstractButton *> m_paragraphStyleButtons;
    QList<QAbstractButton *> m_characterStyleButtons;
    QAbstractButton *m_smallerButton = nullptr;
    QAbstractButton *m_largerButton = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QList<QAbstractButton *> m_alignmentSegments;
    QList<QAbstractButton *> m_textColorSwatches;
    QAbstractButton *m_customTextColorWell = nullptr;
    QList<QAbstractButton *> m_listButtons;
    QList<QAbstractButton *> m_paperSegments;
    QList<QAbstractButton *> m_backgroundSwatches;
    QAbstractButton *m_customBackgroundWell = nullptr;
};

} // namespace quillo::editor
