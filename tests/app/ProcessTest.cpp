// The application as a process, on the offscreen platform: one Quillo per data folder,
// start-up failures that end instead of hanging, signals during start-up, and runs that
// only look at notes changing nothing.
#include "model/ContentArchive.h"
#include "model/Note.h"
#include "model/NoteStore.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "WebDavServer.h"

#include <gtest/gtest.h>

#include <functional>

#include <csignal>
#include <optional>
#include <tuple>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace quillo;

namespace {

// Copies the test's own environment and replaces the one variable that picks Qt's platform plugin,
// so the child needs no display while the locale and the rest stay inherited. runQuillo,
// startOwner and runExport build on it; runs that must do without a platform set up their own
// environment.
QProcessEnvironment offscreen()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// The defaults describe a run that never ended well: not finished, exit code -1, CrashExit. A
// field that is never filled in therefore cannot satisfy a check for success.
struct Finished
{
    bool finished = false;
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString errorOutput;
    qint64 elapsedMs = 0;
};

// Runs the program to its end and blocks meanwhile. On a timeout the child is killed and waited
// for, but `finished` stays false, so a test has to check that field to tell a hang from an
// ordinary failure. With the default, a hanging run costs 30 seconds.
Finished runQuillo(const QStringList &arguments, int timeoutMs = 30000)
{
    QProcess process;
    process.setProcessEnvironment(offscreen());
    QElapsedTimer clock;
    // Started before the process, so elapsedMs covers launching and loading as well as the work
    // itself.
    clock.start();
    process.start(QStringLiteral(QUILLO_BINARY), arguments);
    Finished result;
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        // This second wait collects the killed child, so that its exit state and remaining output
        // can be read below and no process outlives the test.
        process.waitForFinished();
    }
    result.elapsedMs = clock.elapsed();
    result.exitCode = process.exitCode();
    result.status = process.exitStatus();
    result.errorOutput = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// Starts Quillo in the background and waits until it owns the data folder.
bool startOwner(QProcess &process, const QString &dataDirectory, const QStringList &more = {})
{
    process.setProcessEnvironment(offscreen());
    // The owner's output goes straight to the test's own output, which shows its messages in the
    // test log. The caller can't read them from the QProcess afterwards.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(QUILLO_BINARY),
                  QStringList{QStringLiteral("--data-dir"), dataDirectory} + more);
    // False here means the program could not be launched at all; the loop below gives a launched
    // one 15 seconds to show its files.
    if (!process.waitForStarted(10000))
        return false;
    QElapsedTimer clock;
    clock.start();
    // Polls every 50 ms until the lock and the database both exist. Files left by an earlier owner
    // count too, so in such a folder this can return on its first pass.
    while (clock.elapsed() < 15000) {
        if (QFileInfo::exists(QDir(dataDirectory).filePath(QStringLiteral(".quillo.lock"))) &&
            QFileInfo::exists(QDir(dataDirectory).filePath(QStringLiteral("notes.sqlite"))))
            return true;
        QTest::qWait(50);
    }
    return false;
}

// Sends the signal and waits up to 15 seconds; the caller then reads exit status and code from the
// process. Call it only while the process runs: QProcess reports id 0 for one that has ended, and
// kill() with 0 addresses the caller's own process group.
void stop(QProcess &process, int signal = SIGTERM)
{
    ::kill(pid_t(process.processId()), signal);
    process.waitForFinished(15000);
}

// Reads the store directly in the test process, after the program has stopped. A store that
// doesn't open gives an empty list, which fails a comparison with expected titles. The titles are
// copied out before the store closes on return.
QStringList titlesIn(const QString &dataDirectory)
{
    QStringList titles;
    const auto store = model::NoteStore::open(dataDirectory);
    if (store) {
        for (const model::Note *note : store->notes())
            titles.append(note->title());
    }
    return titles;
}

} // namespace

// A second start hands its request to the running Quillo and leaves; the first acts on it.
TEST(ProcessTest, ASecondStartHandsOverAndExits)
{
    QTemporaryDir dir;
    QProcess owner;
    ASSERT_TRUE(startOwner(owner, dir.path()));

    // This start has to end by itself within 30 seconds while the owner is still running; if it
    // opened its own window instead, runQuillo would time out.
    const Finished second = runQuillo(
        {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--new"), QStringLiteral("todo")});
    EXPECT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 0) << second.errorOutput.toStdString();

    // The owner is stopped before the store is read, so the check sees what it left on disk.
    stop(owner);
    EXPECT_EQ(owner.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(owner.exitCode(), 0);
    // Comparing the whole list also shows the note was made once: a note created by both processes
    // would give two entries.
    EXPECT_EQ(titlesIn(dir.path()), QStringList{QStringLiteral("To-Do")});
}

// A lock that names no running Quillo does not keep the next start out: one left by a
// process that was killed, and an empty one, as a power cut right after a start leaves it
// (taken over at once instead of waiting for nobody and failing).
TEST(ProcessTest, ALockOfNoRunningQuilloIsTakenOver)
{
    // Each entry pairs a name for the failure trace with a function that puts a data folder into
    // the state to be tested. The loop below then runs the same takeover check on each.
    const std::pair<const char *, std::function<void(const QString &)>> leftBehind[] = {
        {"killed owner",
         [](const QString &folder) {
             QProcess killed;
             ASSERT_TRUE(startOwner(killed, folder));
             // SIGKILL can't be caught, so the owner gets no chance to remove its lock.
             stop(killed, SIGKILL);
         }},
        {"empty lock",
         [](const QString &folder) {
             QFile lock(QDir(folder).filePath(QStringLiteral(".quillo.lock")));
             ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
             // The empty file is dated 600 seconds, ten minutes, back, so its age differs clearly
             // from that of a lock created just now.
             ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-600),
                                          QFileDevice::FileModificationTime));
         }},
    };
    for (const auto &[name, leave] : leftBehind) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        // A failed ASSERT inside the lambda only returns from the lambda. This wrapper turns it
        // into a failure that ends the test as well.
        ASSERT_NO_FATAL_FAILURE(leave(dir.path()));
        QProcess next;
        ASSERT_TRUE(startOwner(next, dir.path(), {QStringLiteral("--new"), QStringLiteral("note")}));
        // After a killed owner both files are already there and startOwner returns at once. The
        // pause gives the new process time to take the lock and create its note before the signal
        // comes.
        QTest::qWait(500);
        stop(next);
        EXPECT_EQ(next.exitCode(), 0);
        // One title is expected in both cases: the killed owner was started without --new, so the
        // only note is the one this start was asked for.
        EXPECT_EQ(titlesIn(dir.path()), QStringList{QStringLiteral("Untitled")});
    }
}

// A screenshot over a store that cannot be opened says why and ends, without a dialog.
TEST(ProcessTest, ScreenshotOverAnUnopenableStoreExits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("notes.sqlite"))); // a folder where the file belongs
    // The limit of 20 seconds is twice the bound checked below, so a slow run is still measured
    // and a hanging one is killed.
    const Finished run = runQuillo({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--screenshot"),
                                    dir.filePath(QStringLiteral("shot.png"))},
                                   20000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    // Ending in time is the point here: a dialog has nobody to close it on the offscreen platform
    // and would hold the run until the timeout.
    EXPECT_LT(run.elapsedMs, 10000);
    EXPECT_TRUE(run.errorOutput.contains(QStringLiteral("cannot be opened")))
        << run.errorOutput.toStdString();
}

// A termination signal while the start-up error dialog is shown ends the program cleanly.
TEST(ProcessTest, ASignalDuringTheStartUpDialogEndsCleanly)
{
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        QTemporaryDir dir;
        // SQLite can't open a folder as a database, whatever the permissions, so this fails for
        // root too, where a file with its read bits removed would still open.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("notes.sqlite")));
        QProcess process;
        process.setProcessEnvironment(offscreen());
        // Without --screenshot this is an ordinary start, the kind that shows the dialog and
        // waits.
        process.start(QStringLiteral(QUILLO_BINARY), {QStringLiteral("--data-dir"), dir.path()});
        ASSERT_TRUE(process.waitForStarted(10000));
        // The reason is printed just before the dialog opens.
        QElapsedTimer clock;
        clock.start();
        QByteArray errors;
        // The text may arrive in pieces, so it is collected and the whole is searched each time.
        // The wait of 100 ms per pass lets the loop notice the 15 second limit even if nothing is
        // printed.
        while (!errors.contains("cannot be opened") && clock.elapsed() < 15000) {
            process.waitForReadyRead(100);
            errors += process.readAllStandardError();
        }
        ASSERT_TRUE(errors.contains("cannot be opened"));
        // The message comes before the dialog, so this leaves 300 ms for the dialog to open;
        // otherwise the signal could arrive ahead of the state under test.
        QTest::qWait(300);
        EXPECT_EQ(process.state(), QProcess::Running); // the dialog waits
        stop(process, signal);
        // QProcess reports CrashExit for a process that a signal ended by default. NormalExit
        // shows that the program handled the signal and left on its own.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }
}

// Looking at a note changes nothing of it, not even an untidy title or its time.
TEST(ProcessTest, OpeningForAScreenshotChangesNothing)
{
    QTemporaryDir dir;
    qint64 modified = 0;
    {
        // The block closes this store before Quillo opens the same folder.
        auto store = model::NoteStore::open(dir.path());
        // The spaces around the title are deliberate test data: tidying the title on opening would
        // change it and show up below.
        auto note = std::make_unique<model::Note>(QStringLiteral(" Plan  "), QString(), std::nullopt,
                                                  model::PaperStyle::lines);
        note->updateContent(model::AttributedText(QStringLiteral("text"), model::defaultAttributes()));
        // Set after the text, so this is the time that remains. It is a fixed moment in September
        // 2020, so a save that stamped the note with the current time would be noticed.
        note->setModifiedAt(QDateTime::fromMSecsSinceEpoch(1'600'000'000'000));
        // The expected time is read back from the inserted note, so the comparison is with what
        // the store took.
        modified = store->insert(std::move(note))->modifiedAtMs();
    }
    const Finished run = runQuillo({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--open"),
                                    QStringLiteral(" Plan  "), QStringLiteral("--screenshot"),
                                    dir.filePath(QStringLiteral("shot.png"))});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    auto store = model::NoteStore::open(dir.path());
    // Checks first that the run neither added nor removed a note; front() below needs a non-empty
    // list.
    ASSERT_EQ(store->notes().size(), 1);
    EXPECT_EQ(store->notes().front()->title(), QStringLiteral(" Plan  "));
    EXPECT_EQ(store->notes().front()->modifiedAtMs(), modified);
}

// A note the store refuses to take is reported, not silently missing.
TEST(ProcessTest, ANoteTheStoreRefusesIsReported)
{
    QTemporaryDir dir;
    // Opening creates the database with its notes table, which the trigger below needs. The
    // returned store is dropped at the end of the statement, so it is closed before the second
    // connection opens.
    model::NoteStore::open(dir.path());
    {
        // The connection has its own name, so it doesn't take the place of Qt's default one. The
        // block lets `db` go out of scope before removeDatabase is called.
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("side"));
        db.setDatabaseName(dir.filePath(QStringLiteral("notes.sqlite")));
        ASSERT_TRUE(db.open());
        // The trigger is stored in the database file, so it also acts on the connection of the
        // Quillo process. It aborts each insert into notes while opening and reading still work.
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON notes BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    }
    // Qt wants no QSqlDatabase object of a connection left when it is removed; otherwise it warns
    // that the connection is still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("side"));
    const Finished run =
        runQuillo({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--new"), QStringLiteral("note"),
                   QStringLiteral("--screenshot"), dir.filePath(QStringLiteral("shot.png"))});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errorOutput.contains(QStringLiteral("can't create the note")))
        << run.errorOutput.toStdString();
}

// An unreadable store is set aside and the user is told where it went.
TEST(ProcessTest, AStoreSetAsideIsReported)
{
    QTemporaryDir dir;
    {
        QFile file(dir.filePath(QStringLiteral("notes.sqlite")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 8192 bytes of 'x' lack the header that a SQLite file begins with, so the file exists and
        // can be read but is no database.
        file.write(QByteArray(8192, 'x'));
    }
    const Finished run = runQuillo({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--screenshot"),
                                    dir.filePath(QStringLiteral("shot.png"))});
    ASSERT_TRUE(run.finished);
    // Unlike a store that cannot be opened, this one doesn't fail the run: the status is 0 and the
    // message alone tells of it.
    EXPECT_EQ(run.exitCode, 0);
    // The text after the last dash is part of the new name but isn't compared, so the check covers
    // the folder and the fixed part only.
    EXPECT_TRUE(run.errorOutput.contains(dir.filePath(QStringLiteral("notes.sqlite.unreadable-"))))
        << run.errorOutput.toStdString();
}

// Arguments that would crash, take gigabytes or reach the real notes are refused with status 2.
TEST(ProcessTest, BadArgumentsAreRefused)
{
    QTemporaryDir dir;
    const QString shot = dir.filePath(QStringLiteral("shot.png"));
    // The first entry is an empty data folder. The others vary --size: too large (16385 is one
    // more than 2 to the 14th), zero in two spellings, and forms a lenient number parser could
    // take for 500, such as "+500", "5e2" and " 500", besides a third dimension.
    const QStringList refused[] = {
        {QStringLiteral("--data-dir"), QString()},
        {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--screenshot"), shot,
         QStringLiteral("--size"), QStringLiteral("99999x99999")},
        {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--screenshot"), shot,
         QStringLiteral("--size"), QStringLiteral("16385x500")},
        {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--screenshot"), shot,
         QStringLiteral("--size"), QStringLiteral("00x500")},
        {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--screenshot"), shot,
         QStringLiteral("--size"), QStringLiteral("0x500")},
        {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--screenshot"), shot,
         QStringLiteral("--size"), QStringLiteral("+500x500")},
        {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--screenshot"), shot,
         QStringLiteral("--size"), QStringLiteral("5e2x500")},
        {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--screenshot"), shot,
         QStringLiteral("--size"), QStringLiteral("500x500x500")},
        {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--screenshot"), shot,
         QStringLiteral("--size"), QStringLiteral(" 500x500")},
    };
    for (const QStringList &arguments : refused) {
        // The arguments go into the trace because the entries share one loop; without them a
        // failure wouldn't say which entry it was.
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const Finished run = runQuillo(arguments, 20000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 2) << run.errorOutput.toStdString();
    }
    // All the refused runs name the same picture, so one check after the loop covers them.
    EXPECT_FALSE(QFileInfo::exists(shot));
    // The counterpart to the refusals: 1x1 is accepted with the same options and the same path,
    // which shows that the refusals above came from the size values.
    const Finished small =
        runQuillo({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--screenshot"), shot,
                   QStringLiteral("--size"), QStringLiteral("1x1")});
    ASSERT_TRUE(small.finished);
    EXPECT_EQ(small.exitCode, 0) << small.errorOutput.toStdString();
    EXPECT_TRUE(QFileInfo::exists(shot));
}

// A path whose bytes are not text in the system's encoding is refused, never replaced by
// a look-alike path (with U+FFFD) that would be created instead.
TEST(ProcessTest, PathsThatAreNotTextAreRefused)
{
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path());
    // The C++ literal yields a backslash followed by 377, plain ASCII. The shell's printf turns
    // that octal escape into the single byte 0xFF (3*64 + 7*8 + 7 = 255), so the byte never has to
    // pass through a QString.
    const QByteArray bad = base + "/notes\\377";
    const QByteArray binary = QByteArray(QUILLO_BINARY);
    // In these commands $0 is the program and $1 the data folder. They cover --data-dir with a
    // space and with an equals sign, then the paths of --screenshot and --output.
    const QByteArray cases[] = {
        "\"$0\" --data-dir \"$(printf '" + bad + "')\" --screenshot \"$1/shot.png\"",
        "\"$0\" --data-dir=\"$(printf '" + bad + "')\" --screenshot \"$1/shot.png\"",
        "\"$0\" --data-dir \"$1\" --screenshot \"$(printf '" + bad + ".png')\"",
        "\"$0\" --data-dir \"$1\" --open x --export text --output \"$(printf '" + bad + ".txt')\"",
    };
    for (const QByteArray &command : cases) {
        SCOPED_TRACE(command.toStdString());
        QProcess process;
        // Byte 0xFF is no UTF-8 (in a one-byte locale it is a letter and the path works as given).
        QProcessEnvironment environment = offscreen();
        // LC_ALL overrides LANG and the other LC_ variables, so the child's encoding is UTF-8
        // whatever the machine running the test uses.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(environment);
        // `sh -c` hands the arguments after the command to it as $0 and $1. The program and folder
        // are thus quoted as variables in the script and need no escaping.
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(command),
                                                  QFile::decodeName(binary), dir.path()});
        ASSERT_TRUE(process.waitForFinished(20000));
        // The shell's status is that of its last command, here Quillo itself, so 2 is the
        // program's refusal.
        EXPECT_EQ(process.exitCode(), 2) << process.readAllStandardError().toStdString();
    }
    // Nothing was made anywhere near the given names.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// An unknown title to open and an unreadable settings file are said, and the run goes on.
TEST(ProcessTest, StartUpProblemsAreReported)
{
    QTemporaryDir dir;
    // A folder in place of the settings file makes reading it fail for any user, root included.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Quillo.conf")));
    const Finished run = runQuillo({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--open"),
                                    QStringLiteral("Nowhere"), QStringLiteral("--screenshot"),
                                    dir.filePath(QStringLiteral("shot.png"))});
    ASSERT_TRUE(run.finished);
    // Both problems occur in one run, so neither may hide the other, and the status stays 0
    // because the picture is still made.
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    EXPECT_TRUE(run.errorOutput.contains(QStringLiteral("No note is titled \u201CNowhere\u201D.")))
        << run.errorOutput.toStdString();
    EXPECT_TRUE(run.errorOutput.contains(QStringLiteral("can't read its settings file")))
        << run.errorOutput.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("shot.png"))));
}

// Two notes share a title, and the export has to pick by modification time. The test then goes
// through the exit statuses: 0 for a written file, whose path is printed, 1 for an export that
// fails, and 2 for arguments that make no sense together.
TEST(ProcessTest, ExportsTheNewestNoteOfATitleFromTheCommandLine)
{
    QTemporaryDir dir;
    {
        auto store = model::NoteStore::open(dir.path());
        const struct
        {
            QString text;
            // Milliseconds since 1970: the two values below fall in September 2020 and November
            // 2023. The newer text also holds a character outside ASCII, so the encoding of the
            // exported file is tested too.
            qint64 modified;
        } notes[] = {{QStringLiteral("older"), 1'600'000'000'000},
                     {QStringLiteral("newer ☐ box"), 1'700'000'000'000}};
        for (const auto &n : notes) {
            // The title holds a colon and a slash on purpose: a slash can't be part of a file
            // name, so the default name must differ from the title.
            auto note = std::make_unique<model::Note>(QStringLiteral("Trip: plan/ideas"), QString(),
                                                      std::nullopt, model::PaperStyle::lines);
            note->updateContent(model::AttributedText(n.text, model::defaultAttributes()));
            note->setModifiedAt(QDateTime::fromMSecsSinceEpoch(n.modified));
            store->insert(std::move(note));
        }
    }
    // Returns exit code, printed path and error text. The working folder matters only for the run
    // without --output, as the default file name is placed there.
    auto exportNote = [&](const QStringList &more, const QString &workingFolder = QString()) {
        QProcess process;
        // No display at all: an export never needs one.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(environment);
        if (!workingFolder.isEmpty())
            process.setWorkingDirectory(workingFolder);
        process.start(QStringLiteral(QUILLO_BINARY),
                      QStringList{QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--open"),
                                  QStringLiteral("Trip: plan/ideas")} +
                          more);
        // EXPECT is used because ASSERT contains a plain return, which doesn't compile in a lambda
        // that returns a value.
        EXPECT_TRUE(process.waitForFinished(30000));
        return std::make_tuple(process.exitCode(),
                               QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
                               QString::fromLocal8Bit(process.readAllStandardError()));
    };

    // Without --output: the sanitised title in the current folder; the newest note's text.
    QDir(dir.path()).mkpath(QStringLiteral("out"));
    const QString out = dir.filePath(QStringLiteral("out"));
    const auto [code, printed, errors] =
        exportNote({QStringLiteral("--export"), QStringLiteral("text")}, out);
    EXPECT_EQ(code, 0) << errors.toStdString();
    // Both the colon and the slash become a dash and the format adds its ending: "Trip:
    // plan/ideas" gives "Trip- plan-ideas.txt".
    const QString expected = QDir(out).filePath(QStringLiteral("Trip- plan-ideas.txt"));
    EXPECT_EQ(printed, expected);
    QFile text(expected);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // Compares the bytes of the whole file, so a byte order mark or an added line end would fail
    // as well as the older note's text.
    EXPECT_EQ(text.readAll(), QStringLiteral("newer ☐ box").toUtf8());

    const QString pdf = dir.filePath(QStringLiteral("note.pdf"));
    const auto [pdfCode, pdfPrinted, pdfErrors] =
        exportNote({QStringLiteral("--export"), QStringLiteral("pdf"), QStringLiteral("--output"), pdf});
    EXPECT_EQ(pdfCode, 0) << pdfErrors.toStdString();
    EXPECT_EQ(pdfPrinted, pdf);
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // PDF files begin with this marker; the rest varies too much to compare.
    EXPECT_TRUE(written.readAll().startsWith("%PDF-"));

    // A failed write and a title that matches nothing: one line on standard error, status 1,
    // and no file.
    const QString blocked = dir.filePath(QStringLiteral("missing-folder/note.docx"));
    // The folder was never made, so the write fails for root as well, which a write-protected
    // folder wouldn't ensure.
    const auto [failCode, failPrinted, failErrors] =
        exportNote({QStringLiteral("--export"), QStringLiteral("word"), QStringLiteral("--output"), blocked});
    EXPECT_EQ(failCode, 1);
    EXPECT_TRUE(failErrors.contains(QStringLiteral("cannot write"))) << failErrors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(blocked));
    const Finished unknown =
        runQuillo({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--export"),
                   QStringLiteral("pdf"), QStringLiteral("--open"), QStringLiteral("Nothing")});
    EXPECT_EQ(unknown.exitCode, 1);
    // This message has straight quotes and a small "no", unlike the start-up text for an unknown
    // title, which has curly quotes. The two are checked separately.
    EXPECT_TRUE(unknown.errorOutput.contains(QStringLiteral("no note is titled \"Nothing\"")));

    // Usage errors: status 2 and the usage.
    for (const QStringList &arguments : {QStringList{QStringLiteral("--export"), QStringLiteral("PDF"),
                                                     QStringLiteral("--open"), QStringLiteral("x")},
                                         QStringList{QStringLiteral("--export"), QStringLiteral("pdf")},
                                         QStringList{QStringLiteral("--output"), pdf}}) {
        // Three misuses: a format in capitals ("PDF" is not "pdf"), --export without a title to
        // open, and --output without --export. Each must print the usage, unlike the failures with
        // status 1 above.
        const Finished bad = runQuillo(QStringList{QStringLiteral("--data-dir"), dir.path()} + arguments);
        EXPECT_EQ(bad.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(bad.errorOutput.contains(QStringLiteral("Usage: quillo")));
    }
}

// Takes one picture per tab name in the same data folder, then compares pictures to see that the
// option has an effect. A wrong name must be refused, not replaced by a default tab.
TEST(ProcessTest, StartsOnTheTabItIsAskedFor)
{
    QTemporaryDir dir;
    for (const QString &tab : {QStringLiteral("home"), QStringLiteral("notes"), QStringLiteral("todos")}) {
        const QString shot = dir.filePath(tab + QStringLiteral(".png"));
        const Finished run = runQuillo({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--show"),
                                        tab, QStringLiteral("--screenshot"), shot});
        EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
        EXPECT_TRUE(QFileInfo::exists(shot));
    }
    // The three pictures differ: each shows its own tab.
    QFile home(dir.filePath(QStringLiteral("home.png")));
    QFile notes(dir.filePath(QStringLiteral("notes.png")));
    ASSERT_TRUE(home.open(QIODevice::ReadOnly) && notes.open(QIODevice::ReadOnly));
    // Compares the raw bytes of the two files. If --show were ignored, both runs would draw the
    // same tab.
    EXPECT_NE(home.readAll(), notes.readAll());
    // Tab names are case-sensitive: "Notes" is refused although "notes" is valid.
    const Finished bad = runQuillo({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--show"),
                                    QStringLiteral("Notes"), QStringLiteral("--screenshot"),
                                    dir.filePath(QStringLiteral("x.png"))});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.errorOutput.contains(QStringLiteral("--show wants home, notes or todos")));
}

namespace {

// A store with one note titled "Note"; `archive`, when given, replaces its stored archive,
// which then holds another text than the plain text.
void makeStoreWithNote(const QString &dataDirectory, const model::AttributedText &text,
                       const std::optional<model::AttributedText> &archive = std::nullopt)
{
    auto store = model::NoteStore::open(dataDirectory);
    ASSERT_TRUE(store);
    auto note = std::make_unique<model::Note>(QStringLiteral("Note"), QString(), std::nullopt,
                                              model::PaperStyle::lines);
    ASSERT_TRUE(note->updateContent(text));
    // The store takes ownership of the note and hands back a plain pointer to it, which is usable
    // only while `store` is alive.
    model::Note *inserted = store->insert(std::move(note));
    ASSERT_NE(inserted, nullptr);
    if (archive) {
        // Replaced after the insert, so the plain text still comes from `text` and only the
        // archive differs.
        ASSERT_TRUE(inserted->setContentData(model::encodeContentArchive(*archive)));
    }
}

// The output is kept as raw bytes because it may be a PDF, which decoding to text would damage. An
// exit code of -1 means the run timed out or crashed.
struct ExportRun
{
    int exitCode = -1;
    QByteArray output;
    QString errors;
};

// Always opens the title "Note", the one makeStoreWithNote gives. With a file for standard output
// the child writes there directly and `output` stays empty.
ExportRun runExport(const QString &dataDirectory, const QStringList &more,
                    const QString &standardOutputFile = QString())
{
    QProcess process;
    process.setProcessEnvironment(offscreen());
    if (!standardOutputFile.isEmpty())
        process.setStandardOutputFile(standardOutputFile);
    process.start(QStringLiteral(QUILLO_BINARY),
                  QStringList{QStringLiteral("--data-dir"), dataDirectory, QStringLiteral("--open"),
                              QStringLiteral("Note")} +
                      more);
    ExportRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        // Returns the defaults, so a timeout appears as exit code -1 with empty output and errors.
        return run;
    }
    // The exit code of a crashed process means nothing, so it is replaced by -1. Otherwise a crash
    // might pass for the status 1 that several tests expect.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = process.readAllStandardOutput();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace

// An existing output that is not a regular file is refused, and stays what it was; a new
// name, a regular file and a link to one are written (the link's target, the link kept).
TEST(ProcessTest, ExportsGoOnlyToNewNamesAndRegularFiles)
{
    QTemporaryDir dir;
    makeStoreWithNote(dir.path(), model::AttributedText(QStringLiteral("text"), model::defaultAttributes()));
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    // Opening a pipe for writing normally blocks until something reads it. An export that opened
    // this one would hang until runExport's timeout and give -1 instead of 1.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString linkToFifo = dir.filePath(QStringLiteral("to-pipe"));
    ASSERT_TRUE(QFile::link(fifo, linkToFifo));
    const QString dangling = dir.filePath(QStringLiteral("to-nothing"));
    // The link's target doesn't exist. Writing through the link would create it, which the check
    // for "gone" further down would reveal.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), dangling));

    QStringList refusedOutputs{fifo, folder, linkToFifo, dangling};
    // A device node of its own (a copy of the null device), never a system one: a build that
    // replaced it would replace a system device when run as root.
    const QString device = dir.filePath(QStringLiteral("null-device"));
    // Making a device node usually needs root. Where it fails, the case is left out of the list
    // and the test goes on with the other four.
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        refusedOutputs.append(device);
    for (const QString &refused : refusedOutputs) {
        SCOPED_TRACE(refused.toStdString());
        const ExportRun run = runExport(dir.path(), {QStringLiteral("--export"), QStringLiteral("text"),
                                                     QStringLiteral("--output"), refused});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(QStringLiteral("will not write"))) << run.errors.toStdString();
        EXPECT_TRUE(run.output.isEmpty());
    }
    struct stat info = {};
    // lstat looks at the name itself without following links, so a pipe that had been replaced by
    // a regular file of the same name would be found out.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    if (refusedOutputs.contains(device)) {
        ASSERT_EQ(::lstat(QFile::encodeName(device).constData(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    }
    EXPECT_TRUE(QFileInfo(linkToFifo).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("gone"))));

    const QString target = dir.filePath(QStringLiteral("old.txt"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(target, link));
    const QString fresh = dir.filePath(QStringLiteral("new.txt"));
    // The link leads to an existing file, the other name is new; these are the cases an export may
    // write.
    for (const QString &accepted : {link, fresh}) {
        SCOPED_TRACE(accepted.toStdString());
        const ExportRun run = runExport(dir.path(), {QStringLiteral("--export"), QStringLiteral("text"),
                                                     QStringLiteral("--output"), accepted});
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    }
    // Writing a temporary file and renaming it over the link would turn the link into a regular
    // file. It must stay a link while the new text arrives in its target.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "text");
    EXPECT_TRUE(QFileInfo(fresh).isFile());
}

// "-" writes the export's bytes to standard output, and nothing else; a standard output
// that cannot take them is reported.
TEST(ProcessTest, ExportsToStandardOutput)
{
    QTemporaryDir dir;
    makeStoreWithNote(dir.path(),
                      model::AttributedText(QStringLiteral("one\ntwo ☐"), model::defaultAttributes()));
    const ExportRun text = runExport(dir.path(), {QStringLiteral("--export"), QStringLiteral("text"),
                                                  QStringLiteral("--output"), QStringLiteral("-")});
    EXPECT_EQ(text.exitCode, 0) << text.errors.toStdString();
    // The exact comparison rules out a status line or an extra line end mixed into the exported
    // bytes.
    EXPECT_EQ(text.output, QStringLiteral("one\ntwo ☐").toUtf8());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("-"))));
    const ExportRun pdf = runExport(dir.path(), {QStringLiteral("--export"), QStringLiteral("pdf"),
                                                 QStringLiteral("--output"), QStringLiteral("-")});
    EXPECT_EQ(pdf.exitCode, 0) << pdf.errors.toStdString();
    EXPECT_TRUE(pdf.output.startsWith("%PDF-"));
    // A PDF ends with this marker, so finding it shows the last bytes arrived too. The trimming
    // allows for a line end after it.
    EXPECT_TRUE(pdf.output.trimmed().endsWith("%%EOF"));

    // A full device: every byte is checked.
    const ExportRun full = runExport(
        dir.path(),
        {QStringLiteral("--export"), QStringLiteral("pdf"), QStringLiteral("--output"), QStringLiteral("-")},
        QStringLiteral("/dev/full"));
    // On Linux every write to /dev/full fails as if no space were left. With buffered output the
    // error may appear only on flushing, so ignoring that result would give 0 here.
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_TRUE(full.errors.contains(QStringLiteral("cannot write to standard output")))
        << full.errors.toStdString();
}

// The editor shows the stored plain text when the stored archive holds another text (the
// archive is then damaged or older): the export writes that same text.
TEST(ProcessTest, ExportsTheTextTheEditorShows)
{
    QTemporaryDir dir;
    // The first text becomes the plain text and the second only the archive, so the two stored
    // forms disagree and the output tells which was used.
    makeStoreWithNote(dir.path(),
                      model::AttributedText(QStringLiteral("current"), model::defaultAttributes()),
                      model::AttributedText(QStringLiteral("stale archive"), model::defaultAttributes()));
    const ExportRun run = runExport(dir.path(), {QStringLiteral("--export"), QStringLiteral("text"),
                                                 QStringLiteral("--output"), QStringLiteral("-")});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output, "current");
}

// A termination signal stops a command-line export: no file is written and an old one
// stays as it was.
TEST(ProcessTest, ASignalStopsAnExportAndLeavesTheOldFile)
{
    QTemporaryDir dir;
    // Long enough that its PDF takes a good while to draw.
    model::AttributedText text;
    // 100,000 lines of up to 49 characters make almost 5 MB of text. The export has to last longer
    // than the time between noticing the open store and sending the signal.
    for (int i = 0; i < 100'000; ++i)
        text.append(QStringLiteral("Line %1 of a long note that fills many pages.\n").arg(i),
                    model::defaultAttributes());
    makeStoreWithNote(dir.path(), text);
    const QString output = dir.filePath(QStringLiteral("keep.pdf"));
    {
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    // Both rounds use the same store and output file, so the second also relies on the first
    // having left "old" in place.
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QProcess process;
        process.setProcessEnvironment(offscreen());
        process.start(QStringLiteral(QUILLO_BINARY),
                      {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--open"),
                       QStringLiteral("Note"), QStringLiteral("--export"), QStringLiteral("pdf"),
                       QStringLiteral("--output"), output});
        // Needed before the process id is read, since that is 0 until the child has started.
        ASSERT_TRUE(process.waitForStarted(10000));
        // Once the store is open the export is under way.
        const QString fds = QStringLiteral("/proc/%1/fd").arg(process.processId());
        // On Linux each entry in this folder is a link to a file the process has open. Matching
        // the end of the target finds the database itself, not companions such as a journal, whose
        // names go on after "sqlite".
        auto storeIsOpen = [&] {
            for (const QFileInfo &fd :
                 QDir(fds).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
                if (fd.symLinkTarget().endsWith(QStringLiteral("notes.sqlite")))
                    return true;
            }
            return false;
        };
        QElapsedTimer clock;
        clock.start();
        // Checks every 5 ms to signal early in the export. qWait runs the event loop, which lets
        // QProcess notice an early exit and end the loop.
        while (!storeIsOpen() && process.state() == QProcess::Running && clock.elapsed() < 20000)
            QTest::qWait(5);
        // An export that has already ended would make the signal pointless, so this stops the test
        // and shows how the process ended.
        ASSERT_EQ(process.state(), QProcess::Running)
            << process.exitCode() << QString::fromLocal8Bit(process.readAllStandardError()).toStdString();
        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(30000));
        // A normal exit with status 1 means the program caught the signal and gave up in order;
        // the default action would be reported as CrashExit.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_TRUE(
            QString::fromLocal8Bit(process.readAllStandardError()).contains(QStringLiteral("stopped")));
        QFile kept(output);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "old");
        // No temporary file is left beside it.
        EXPECT_EQ(
            QDir(dir.path()).entryList({QStringLiteral("keep.pdf*")}, QDir::Files | QDir::Hidden).size(), 1);
    }
}

namespace {
// Quillo run without any display or platform chosen, as from a cron job or a shell over ssh.
Finished runWithoutDisplay(const QStringList &arguments, QString *output,
                           const QHash<QString, QString> &variables = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The password variable is removed too, so one set in the shell that runs the tests can't
    // reach the child. A test that wants a password passes it in `variables`.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QUILLO_SYNC_PASSWORD"})
        environment.remove(QString::fromLatin1(name));
    // Added after the removals, so a caller can put back one of the removed names.
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLO_BINARY), arguments);
    Finished result;
    result.finished = process.waitForFinished(30000);
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.exitCode = process.exitCode();
    result.status = process.exitStatus();
    result.errorOutput = QString::fromLocal8Bit(process.readAllStandardError());
    *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return result;
}
} // namespace

// Two data folders kept in step through one sync folder by `quillo --sync`, the folder
// given once and kept; a missing folder or none at all is refused with the reason.
TEST(ProcessTest, SyncFromTheCommandLineCarriesNotesBetweenTwoDataFolders)
{
    QTemporaryDir first, second, folder;
    ASSERT_TRUE(first.isValid() && second.isValid() && folder.isValid());
    {
        // The block closes the store before the command opens the same folder; the later blocks
        // around a store do the same.
        auto store = model::NoteStore::open(first.path());
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->insert(std::make_unique<model::Note>(
            QStringLiteral("Packing"), QStringLiteral("socks"), std::nullopt, model::PaperStyle::lines)));
    }
    const QStringList target = {QStringLiteral("--sync"), QStringLiteral("--sync-target"), folder.path()};
    QString output;
    // Each call overwrites `output`, so it always holds the text of the latest run and must be
    // checked before the next.
    Finished run =
        runWithoutDisplay(QStringList{QStringLiteral("--data-dir"), first.path()} + target, &output);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("sent: Packing"))) << output.toStdString();

    run = runWithoutDisplay(QStringList{QStringLiteral("--data-dir"), second.path()} + target, &output);
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("taken: Packing"))) << output.toStdString();
    {
        auto store = model::NoteStore::open(second.path());
        ASSERT_TRUE(store);
        ASSERT_EQ(store->notes().size(), 1);
        EXPECT_EQ(store->notes().front()->plainText(), QStringLiteral("socks"));
        // Edits the note in the second folder, so the next round has a change to carry in the
        // opposite direction.
        ASSERT_TRUE(store->notes().front()->updateContent(
            model::AttributedText(QStringLiteral("socks, boots"), model::defaultAttributes())));
    }
    // The folder is kept: --sync alone uses it.
    for (const QTemporaryDir *data : {&second, &first}) {
        // The order matters: the second folder sends its edit first, then the first folder can
        // take it. The check after the loop sees the output of the first folder's run.
        run = runWithoutDisplay({QStringLiteral("--data-dir"), data->path(), QStringLiteral("--sync")},
                                &output);
        EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    }
    EXPECT_TRUE(output.contains(QStringLiteral("taken: Packing"))) << output.toStdString();
    {
        auto store = model::NoteStore::open(first.path());
        ASSERT_TRUE(store);
        ASSERT_EQ(store->notes().size(), 1);
        EXPECT_EQ(store->notes().front()->plainText(), QStringLiteral("socks, boots"));
    }

    QTemporaryDir fresh;
    // A new data folder has no kept target, so --sync alone is a usage error with status 2. A
    // target that is given but doesn't exist fails with status 1 below.
    run = runWithoutDisplay({QStringLiteral("--data-dir"), fresh.path(), QStringLiteral("--sync")}, &output);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errorOutput.contains(QStringLiteral("--sync-target"))) << run.errorOutput.toStdString();
    const QString missing = folder.filePath(QStringLiteral("missing"));
    run = runWithoutDisplay({QStringLiteral("--data-dir"), fresh.path(), QStringLiteral("--sync"),
                             QStringLiteral("--sync-target"), missing},
                            &output);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errorOutput.contains(missing)) << run.errorOutput.toStdString();
}

// The same through a WebDAV server, the password given in the environment: it travels to
// the server, never into the settings file or the output.
TEST(ProcessTest, SyncFromTheCommandLineThroughAWebDavServer)
{
    QTemporaryDir first, second, served;
    ASSERT_TRUE(first.isValid() && second.isValid() && served.isValid());
    quillo::test::WebDavServer server(served.path());
    // start() reports trouble as text, and an empty string means the server is up.
    const QString problem = server.start();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    {
        auto store = model::NoteStore::open(first.path());
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->insert(std::make_unique<model::Note>(
            QStringLiteral("Packing"), QStringLiteral("socks"), std::nullopt, model::PaperStyle::lines)));
    }
    const QString password = quillo::test::WebDavServer::password;
    // The password reaches the child only through its environment, so it appears neither among the
    // arguments nor in the settings.
    const QHash<QString, QString> withPassword{{QStringLiteral("QUILLO_SYNC_PASSWORD"), password}};
    const QString address = server.url(QStringLiteral("notes"));
    QString output;
    Finished run = runWithoutDisplay({QStringLiteral("--data-dir"), first.path(), QStringLiteral("--sync"),
                                      QStringLiteral("--sync-target"), address},
                                     &output, withPassword);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("sent: Packing"))) << output.toStdString();
    // Both streams are searched, because a password printed in an error would be as exposed as one
    // in the normal output.
    EXPECT_FALSE(output.contains(password) || run.errorOutput.contains(password));
    QFile settings(QDir(first.path()).filePath(QStringLiteral("Quillo.conf")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray kept = settings.readAll();
    // Finding the address proves that this is the file the target was saved to; without it, the
    // missing password on the next check would prove little.
    EXPECT_TRUE(kept.contains(address.toUtf8())) << kept.toStdString();
    EXPECT_FALSE(kept.contains(password.toUtf8()));

    run = runWithoutDisplay({QStringLiteral("--data-dir"), second.path(), QStringLiteral("--sync"),
                             QStringLiteral("--sync-target"), address},
                            &output, withPassword);
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("taken: Packing"))) << output.toStdString();

    // The kept address with a wrong password: refused as such, and nothing is changed.
    run = runWithoutDisplay({QStringLiteral("--data-dir"), second.path(), QStringLiteral("--sync")}, &output,
                            {{QStringLiteral("QUILLO_SYNC_PASSWORD"), QStringLiteral("wrong-one")}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errorOutput.contains(QStringLiteral("refused the user name or password")))
        << run.errorOutput.toStdString();
    // The refused password must not be repeated in the message either.
    EXPECT_FALSE(run.errorOutput.contains(QStringLiteral("wrong-one")));

    // No password in the environment and no keyring to ask (no session bus): said, with the way out.
    run = runWithoutDisplay(
        {QStringLiteral("--data-dir"), second.path(), QStringLiteral("--sync")}, &output,
        {{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent")}});
    // runWithoutDisplay has removed the password variable and this call passes none, so the run
    // has to stop and name the variable to set.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errorOutput.contains(QStringLiteral("set QUILLO_SYNC_PASSWORD")))
        << run.errorOutput.toStdString();

    // Plain http to another machine would send the password in the clear.
    run =
        runWithoutDisplay({QStringLiteral("--data-dir"), second.path(), QStringLiteral("--sync"),
                           QStringLiteral("--sync-target"), QStringLiteral("http://dav.example.org/notes/")},
                          &output, withPassword);
    // Status 2 puts this with the bad arguments, unlike the failed syncs above with status 1. A
    // correct password is supplied, so its absence can't be the cause.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errorOutput.contains(QStringLiteral("plain http"))) << run.errorOutput.toStdString();
}
