#include "app/NewNoteKind.h"
#include "app/SignalHandler.h"
#include "editor/FontChoice.h"
#include "editor/NoteEditorView.h"
#include "model/MemoryTuning.h"
#include "model/Note.h"
#include "model/NoteStore.h"
#include "model/Preferences.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

using namespace quillo;

namespace {

// Without a display Qt would abort with a long message; say in one line what is missing.
bool hasDisplay()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

QString kindList()
{
    QStringList raws;
    for (app::NewNoteKind kind : app::allNewNoteKinds())
        raws.append(app::rawValue(kind));
    return raws.join(QStringLiteral(", "));
}

// The window: the list of notes, and the editor of one note pushed over it.
class ShellWindow : public QMainWindow
{
public:
    ShellWindow(model::NoteStore &store, model::Preferences &preferences)
        : m_store(store)
        , m_preferences(preferences)
    {
        setWindowTitle(QStringLiteral("Quillo"));
        setMinimumSize(640, 500);
        resize(1040, 760);
        m_stack = new QStackedWidget(this);
        m_list = new QListWidget(m_stack);
        m_list->setFrameShape(QFrame::NoFrame);
        m_stack->addWidget(m_list);
        setCentralWidget(m_stack);
        connect(&m_store, &model::NoteStore::notesChanged, this, &ShellWindow::reloadList);
        connect(&m_store, &model::NoteStore::noteChanged, this, &ShellWindow::reloadList);
        connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
            if (model::Note *note = m_store.noteWithId(item->data(Qt::UserRole).toLongLong()))
                openNote(note);
        });
        reloadList();
    }

    void openNote(model::Note *note)
    {
        closeEditor();
        auto *page = new QWidget(m_stack);
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *top = new QHBoxLayout;
        top->setContentsMargins(8, 4, 8, 0);
        auto *back = new QToolButton(page);
        back->setText(QStringLiteral("Back"));
        back->setAutoRaise(true);
        top->addWidget(back);
        top->addStretch(1);
        layout->addLayout(top);
        layout->addWidget(new editor::NoteEditorView(note, &m_preferences, page), 1);
        m_stack->addWidget(page);
        m_stack->setCurrentWidget(page);
        m_editorPage = page;
        connect(back, &QToolButton::clicked, this, &ShellWindow::closeEditor);
    }

    void closeEditor()
    {
        if (!m_editorPage)
            return;
        m_stack->setCurrentWidget(m_list);
        delete m_editorPage; // the editor saves as it goes
    }

private:
    void reloadList()
    {
        m_list->clear();
        for (const model::Note *note : m_store.notes()) {
            auto *item = new QListWidgetItem(note->title().isEmpty() ? QStringLiteral("Untitled") : note->title(),
                                             m_list);
            item->setData(Qt::UserRole, note->id());
        }
    }

    model::NoteStore &m_store;
    model::Preferences &m_preferences;
    QStackedWidget *m_stack = nullptr;
    QListWidget *m_list = nullptr;
    QPointer<QWidget> m_editorPage;
};

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quillo: notes in English and the Myanmar script."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help and exit."));
    const QCommandLineOption dataDirOption(QStringLiteral("data-dir"),
                                           QStringLiteral("Keep notes and settings in <dir>."),
                                           QStringLiteral("dir"));
    const QCommandLineOption newOption(QStringLiteral("new"),
                                       QStringLiteral("Create a note of <kind> (%1) and open it.").arg(kindList()),
                                       QStringLiteral("kind"));
    const QCommandLineOption openOption(QStringLiteral("open"),
                                        QStringLiteral("Open the most recently changed note titled <title>."),
                                        QStringLiteral("title"));
    parser.addOption(helpOption);
    parser.addOption(dataDirOption);
    parser.addOption(newOption);
    parser.addOption(openOption);

    const QString usage = parser.helpText();
    auto fail = [&](const QString &message) {
        std::fprintf(stderr, "quillo: %s\n\n%s", qPrintable(message), qPrintable(usage));
        return 2;
    };
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    if (parser.isSet(helpOption)) {
        std::fputs(qPrintable(usage), stdout);
        return 0;
    }
    std::optional<app::NewNoteKind> newKind;
    if (parser.isSet(newOption)) {
        newKind = app::newNoteKindFromRawValue(parser.value(newOption));
        if (!newKind)
            return fail(QStringLiteral("unknown note kind '%1'").arg(parser.value(newOption)));
    }
    if (parser.isSet(newOption) && parser.isSet(openOption))
        return fail(QStringLiteral("--new and --open cannot be used together"));

    if (!hasDisplay()) {
        std::fprintf(stderr, "quillo: no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
                             "start it from a desktop session, or under xvfb-run\n");
        return 1;
    }

    model::tuneMemoryAllocator();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillo"));
    QApplication::setOrganizationName(QStringLiteral("Quillo"));
    editor::registerFontSubstitutions();

    const QString dataDirectory = parser.value(dataDirOption);
    model::Preferences preferences(dataDirectory);
    QString error;
    const auto store = model::NoteStore::open(dataDirectory, &error);
    if (!store) {
        QMessageBox::critical(nullptr, QStringLiteral("Quillo"), error);
        return 1;
    }

    app::SignalHandler signals;
    QObject::connect(&signals, &app::SignalHandler::quitRequested, &application, &QApplication::quit);

    ShellWindow window(*store, preferences);
    if (newKind) {
        if (model::Note *note = app::createNote(*newKind, *store, preferences))
            window.openNote(note);
    } else if (parser.isSet(openOption)) {
        const QString wanted = parser.value(openOption);
        for (model::Note *note : store->notes()) {
            if (note->title() == wanted) { // newest modification first
                window.openNote(note);
                break;
            }
        }
    }
    window.show();
    const int status = QApplication::exec();
    // Leaving the editor saves the open note before the store closes.
    window.closeEditor();
    return status;
}
