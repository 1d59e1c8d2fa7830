#include "editor/NoteEditorView.h"

#include "editor/EditorController.h"
#include "editor/NoteTextView.h"
#include "editor/RichTextEditor.h"
#include "input/LanguagePreference.h"
#include "model/Checklist.h"
#include "model/Note.h"
#include "model/Palette.h"
#include "model/Preferences.h"
#include "ui/Icons.h"
#include "ui/Theme.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillo::editor {

namespace {

// The title field: at least 140, ideally 220, at most 320 wide.
class TitleField : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    QSize sizeHint() const override { return QSize(220, QLineEdit::sizeHint().height()); }
};

QToolButton *makeButton(const QString &label, const QString &symbol, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(label);
    button->setIcon(ui::Icons::icon(symbol, model::Palette::accent().resolved(ui::Theme::isDark(parent))));
    button->setIconSize(QSize(16, 16));
    button->setAccessibleName(label);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

NoteEditorView::NoteEditorView(model::Note *note, model::Preferences *preferences, QWidget *parent)
    : QWidget(parent)
    , m_note(note)
    , m_preferences(preferences)
    , m_controller(new EditorController(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("editorToolbar"));
    auto *bar = new QHBoxLayout(m_toolbar);
    bar->setContentsMargins(12, 6, 12, 6);
    bar->setSpacing(6);

    m_backButton = makeButton(QStringLiteral("Back"), QStringLiteral("arrow.left"), m_toolbar);
    m_backButton->setToolTip(QStringLiteral("Back to your notes"));
    m_backButton->setShortcut(QKeySequence::Back);
    m_backButton->hide();
    connect(m_backButton, &QToolButton::clicked, this, [this] {
        if (m_onBack)
            m_onBack();
    });
    bar->addWidget(m_backButton);

    m_titleField = new TitleField(m_toolbar);
    m_titleField->setPlaceholderText(QStringLiteral("Untitled"));
    m_titleField->setToolTip(QStringLiteral("Click to rename note"));
    m_titleField->setAccessibleName(QStringLiteral("Title"));
    m_titleField->setFrame(false);
    m_titleField->setTextMargins(6, 3, 6, 3);
    m_titleField->setMinimumWidth(140);
    m_titleField->setMaximumWidth(320);
    m_titleField->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QFont headline = m_titleField->font();
    headline.setPixelSize(13);
    headline.setWeight(QFont::DemiBold);
    m_titleField->setFont(headline);
    bar->addWidget(m_titleField);
    bar->addStretch(1);

    m_undoButton = makeButton(QStringLiteral("Undo"), QStringLiteral("arrow.uturn.backward"), m_toolbar);
    m_redoButton = makeButton(QStringLiteral("Redo"), QStringLiteral("arrow.uturn.forward"), m_toolbar);
    m_todoButton = makeButton(QStringLiteral("To-Do"), QStringLiteral("checklist"), m_toolbar);
    bar->addWidget(m_undoButton);
    bar->addWidget(m_redoButton);
    bar->addWidget(m_todoButton);
    layout->addWidget(m_toolbar);

    m_editor = new RichTextEditor(note, m_controller, this);
    layout->addWidget(m_editor, 1);
    m_editor->setOnLanguageChange([this](input::KeyboardLanguage language) { setLanguage(language); });

    if (m_note) {
        m_titleField->setText(m_note->title());
        // Title edits on this screen refresh the modification time, keystroke by keystroke.
        connect(m_note, &model::Note::changed, this, [this, lastTitle = m_note->title()]() mutable {
            if (!m_note)
                return;
            if (m_note->title() != lastTitle) {
                lastTitle = m_note->title();
                m_note->setModifiedAt(QDateTime::currentDateTimeUtc());
                if (!m_titleField->hasFocus() && m_titleField->text() != lastTitle)
                    m_titleField->setText(lastTitle);
            }
            applyConfiguration();
        });
    }
    connect(m_titleField, &QLineEdit::textEdited, this, &NoteEditorView::titleEdited);
    connect(m_titleField, &QLineEdit::returnPressed, this, &NoteEditorView::titleReturnPressed);
    connect(m_titleField, &QLineEdit::editingFinished, this, &NoteEditorView::commitTitle);

    NoteTextView *view = m_editor->textView();
    m_undoButton->setEnabled(false);
    m_redoButton->setEnabled(false);
    connect(view, &QTextEdit::undoAvailable, m_undoButton, &QWidget::setEnabled);
    connect(view, &QTextEdit::redoAvailable, m_redoButton, &QWidget::setEnabled);
    connect(m_undoButton, &QToolButton::clicked, this, [this] {
        if (NoteTextView *textView = m_controller->textView())
            textView->undo();
    });
    connect(m_redoButton, &QToolButton::clicked, this, [this] {
        if (NoteTextView *textView = m_controller->textView())
            textView->redo();
    });
    connect(m_todoButton, &QToolButton::clicked, this, [this] {
        m_controller->toggleList(model::ListPrefix::openBox, QStringLiteral("Checklist"));
    });

    if (m_preferences) {
        connect(m_preferences, &model::Preferences::changed, this, [this](const QString &key) {
            if (key == model::Preferences::keyboardLanguageKey)
                applyConfiguration();
        });
    }
    // Save whenever the application stops being active, and before it quits.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            save();
    });
    connect(qGuiApp, &QCoreApplication::aboutToQuit, this, &NoteEditorView::save);
    applyConfiguration();
}

NoteEditorView::~NoteEditorView()
{
    // The title is committed like a loss of focus; then the editor goes first, saving its
    // text while this screen is still whole.
    commitTitle();
    if (m_note)
        disconnect(m_note, nullptr, this, nullptr);
    delete m_editor;
    m_editor = nullptr;
}

input::KeyboardLanguage NoteEditorView::language() const
{
    return m_preferences ? input::currentKeyboardLanguage(*m_preferences) : input::KeyboardLanguage::english;
}

void NoteEditorView::setLanguage(input::KeyboardLanguage language)
{
    if (m_preferences)
        input::setCurrentKeyboardLanguage(*m_preferences, language);
}

void NoteEditorView::applyConfiguration()
{
    if (!m_editor)
        return;
    RichTextEditor::Configuration configuration;
    configuration.language = language();
    if (m_note) {
        configuration.paperStyle = m_note->paperStyle();
        configuration.background = m_note->background();
    }
    m_editor->setConfiguration(configuration);
}

void NoteEditorView::titleEdited(const QString &text)
{
    if (m_note)
        m_note->setTitle(text);
}

void NoteEditorView::titleReturnPressed()
{
    commitTitle();
    if (NoteTextView *view = m_controller->textView())
        view->setFocus(Qt::OtherFocusReason);
}

void NoteEditorView::setOnBack(std::function<void()> onBack)
{
    m_onBack = std::move(onBack);
    m_backButton->setVisible(bool(m_onBack));
}

void NoteEditorView::commitTitle()
{
    if (!m_note)
        return;
    QString title = m_note->title().trimmed();
    if (title.isEmpty())
        title = QStringLiteral("Untitled");
    if (title != m_note->title())
        m_note->setTitle(title);
    if (m_titleField->text() != title)
        m_titleField->setText(title);
}

void NoteEditorView::save()
{
    if (m_controller->saveHandler)
        m_controller->saveHandler();
}

} // namespace quillo::editor
