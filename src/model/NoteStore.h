#pragma once

#include "model/Checklist.h"
#include "model/ReadingPlace.h"

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace quillo::model {

class Note;
class AttributedText;
class StoreReader;
class StoreWriter;

// Which file a path names at one moment (device and inode), to notice it being replaced.
struct FileIdentity
{
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    static FileIdentity of(const QString &path);
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// The note store: one SQLite file, `notes.sqlite`, in WAL mode. Every insertion,
// deletion and field write is committed at once, so a crash loses nothing that
// was handed to the store. The store keeps every note's row in memory, newest
// modification first, and signals each change (the screens' live query).
class NoteStore : public QObject
{
    Q_OBJECT

public:
    static inline const QString databaseFileName = QStringLiteral("notes.sqlite");

    // Opens (or creates) the store in `dataDirectory`, or in `$XDG_DATA_HOME/Quillo`
    // when it is empty. A file that is not a readable store of ours is renamed to
    // `notes.sqlite.unreadable-<time>` and a new store is started. Returns null and
    // fills `error` only when no store can be opened at all.
    //
    // Copying the notes out of a damaged file can take a while (every identity the file
    // handed out is looked for); `progress`, when given, is told now and then how far it
    // has come (identities looked at, of all), on the calling thread, so that a window can
    // show it.
    using SalvageProgress = std::function<void(qint64 done, qint64 total)>;
    static std::unique_ptr<NoteStore> open(const QString &dataDirectory = {}, QString *error = nullptr,
                                           const SalvageProgress &progress = {});
    ~NoteStore() override;

    static QString defaultDataDirectory();
    QString databasePath() const { return m_path; }
    QString dataDirectory() const;
    // Where an unreadable file was moved when this store was opened; empty otherwise.
    QString movedAsidePath() const { return m_movedAsidePath; }
    // How many notes were copied out of the file that was moved aside.
    int salvagedNoteCount() const { return m_salvagedNoteCount; }
    // Why copying from that file stopped or skipped notes; empty when nothing went wrong.
    QString salvageProblem() const { return m_salvageProblem; }

    // Why the last refused write was refused.
    enum class WriteProblem { none, diskFull, readOnly, locked, damaged, other };
    WriteProblem lastWriteProblem() const { return m_lastWriteProblem; }
    // "the disk is full", for messages that name the problem.
    static QString describe(WriteProblem problem);

    // Looks whether another program deleted or replaced the store's file or its write-ahead
    // log underneath, and makes good what can be: a deleted or replaced log is folded into
    // the file through the connection that still holds it, a deleted file is written anew,
    // and the notes of a replaced one are kept in a copy beside it. Then folds the log into
    // the file, so that the file alone holds every note (what a backup copies). Runs on a
    // timer and shortly after each write.
    void checkFiles();

    // Fault seams for tests: refuse every write as a read-only file would, or cap the
    // file's size so that writes fail as on a full disk. Both act on this connection only.
    bool setReadOnlyForTesting(bool readOnly);
    bool setMaximumPageCountForTesting(qint64 pages);
    bool runOnBothConnectionsForTesting(const QString &statement);
    // Makes every read of a note's text fail as a disk error would.
    void setTextReadsFailForTesting(bool fail) { m_textReadsFail = fail; }
    // How many waiting notes opening a store takes in at once (the rest wait for slices).
    static void setIndexedAtOpenForTesting(int count);
    // Reads the list through the driver's variants even where SQLite's own interface is found.
    static void setListReadThroughDriverForTesting(bool throughDriver);

    // All notes, newest modification first, those with an unknown modification time last
    // (ties: newest insertion first).
    const QList<Note *> &notes() const { return m_notes; }
    // Goes up with every note added, deleted or changed: lists made from the notes are
    // still current while it stays the same.
    quint64 changeCount() const { return m_changeCount; }
    Note *noteWithId(qint64 id) const;

    // Takes the note and stores it; returns it, or null when the write failed.
    Note *insert(std::unique_ptr<Note> note);
    // Deletes the note from the store; the object is deleted later.
    bool remove(Note *note);

    // Everything sync carries of a note, read or written whole.
    struct NoteContents
    {
        QString uuid;
        QString title;
        QString plainText;
        qint64 createdAt = 0;
        qint64 modifiedAt = 0;
        QString paperStyleRawValue;
        QString backgroundRawValue;
        std::optional<QByteArray> contentData;
        std::optional<QByteArray> backgroundImageData;
    };
    // Everything a deleted note was, so that it can be put back whole: its contents and the
    // row it had.
    struct DeletedNote : NoteContents
    {
        qint64 id = 0;
    };
    // Deletes the note as remove() does and returns what it was; none when it could not be
    // deleted (it then stays).
    std::optional<DeletedNote> removeKeepingCopy(Note *note);
    // Puts a deleted note back with its fields, dates and byte fields, under its own
    // identity when that is still free; returns it, or null when the write failed.
    Note *restore(const DeletedNote &deleted);

    // The note's contents; none, with `problem` set, when its text cannot be read.
    std::optional<NoteContents> contentsOf(Note *note, QString *problem = nullptr) const;
    // A new note holding `contents`, under their UUID when no note has it yet (a new one
    // otherwise); null when the write failed.
    Note *insertContents(const NoteContents &contents);
    // Replaces every field of the note but its UUID with `contents`, in one transaction;
    // false, leaving the note as it was, when the write failed.
    bool replaceContents(Note *note, const NoteContents &contents);
    // The UUID stored for the note with this identity; empty for none.
    QString uuidOf(qint64 noteId) const;

    // A count kept per note that goes up whenever its row or its byte fields are written,
    // by any program: a note whose count is as it was has not changed since. Unknown for a
    // note that has none.
    static constexpr qint64 unknownStamp = -1;
    struct StampedNote
    {
        qint64 id = 0;
        qint64 stamp = unknownStamp;
    };
    // Every note's identity and count by its UUID, in one read; `ok`, when given, says whether
    // the read succeeded (a failed read gives no notes, which must not be taken for none).
    QHash<QString, StampedNote> stampedNotesByUuid(bool *ok = nullptr) const;
    qint64 changeStamp(qint64 noteId) const;

    // What the last sync with a target left agreed for one note: the version tag and the
    // hash of the bytes of the remote file, and the hash of the note's contents here with
    // the note's count (changeStamp) when they were read.
    struct SyncRecord
    {
        QString remoteTag;
        QString remoteHash;
        QString localHash;
        qint64 localStamp = unknownStamp;
    };
    // The records kept for `target` (a key naming the target), by UUID; none when they
    // cannot be read (`ok` then false).
    QHash<QString, SyncRecord> syncRecords(const QString &target, bool *ok = nullptr) const;
    // Every note's identity and count, and the records of `target`, read together on a
    // read-only connection of the calling thread's own: a sync on a thread of its own reads
    // them without holding up the store's thread. False when they cannot be read.
    static bool readForSync(const QString &databasePath, const QString &target,
                            QHash<QString, StampedNote> *notes, QHash<QString, SyncRecord> *records);
    // Sets (a record) or removes (none) the records of `target` in order, in one transaction.
    struct SyncRecordChange
    {
        QString uuid;
        std::optional<SyncRecord> record;
    };
    bool writeSyncRecords(const QString &target, const QList<SyncRecordChange> &changes);

    // Stores new content as Note::updateContent does, with encoding the archive and the
    // index and waiting for the disk done on the store's writer thread, after every write
    // given before. The note in memory takes the new time and counts when the write is
    // committed, and `done` is then called on this thread with whether it was; a refused
    // write is reported through `writeFailed` as any other. Every other use of the store
    // first waits for these writes, so that everything is read and written in order.
    void updateContentInBackground(Note *note, const AttributedText &text, std::function<void(bool)> done);
    // Returns once every write given to the writer thread is committed (or refused) and
    // the notes in memory show it. Quitting waits here for the last save.
    void waitForBackgroundWrites();

    // Where the user left a note, kept in a table of its own: reading and leaving a note
    // never touch its row, its modification time or the order of the list. None for a note
    // never opened here. Writing it emits nothing and reports a refusal only by returning
    // false: losing the place loses none of the user's writing.
    std::optional<ReadingPlace> readingPlace(qint64 noteId) const;
    bool setReadingPlace(qint64 noteId, const ReadingPlace &place);

    // The notes whose title or text holds `searchText`, compared as foldedForSearch folds
    // both (case and Latin accents ignored, Myanmar marks kept). An empty search holds
    // every note. The store keeps a trigram index of the folded titles and texts, written
    // with each note; notes it has not taken in yet are read and compared one by one.
    QSet<qint64> notesMatching(const QString &searchText);
    // The same search on the store's reader thread: `searchFound` answers with the same
    // text, later, and the window goes on meanwhile. A newer search drops an older one not
    // started yet.
    void searchInBackground(const QString &searchText);

    // Reads every note's row on the reader thread, as a look for damage: the list is read
    // from an index, so a damaged page of texts is otherwise found only when its note is
    // opened. Runs a few seconds after the store opens. Damage found is said through
    // `filesChanged`, and the next start reads every row and, if they are damaged, copies
    // what can be read into a new store, keeping the damaged file.
    void checkWholeFile();

    // Notes written by an older build, or by this one before the index existed, wait for
    // the search index and the to-do table. A few are taken in when the store opens, the
    // rest in short slices while the program is idle; `indexProgress` tells how far.
    int notesAwaitingIndex() const { return m_awaitingIndex; }
    // Takes in waiting notes for about `budgetMs`; false once none are left.
    bool indexSome(int budgetMs);

    // The checklist items of the note with this identity, from the table written with its
    // text; none for a note that is gone.
    QList<ChecklistItem> checklistItemsOf(qint64 noteId) const;
    // The same for many notes in one read of the table.
    QHash<qint64, QList<ChecklistItem>> checklistItemsOf(const QSet<qint64> &noteIds) const;

Q_SIGNALS:
    // The list of notes or their order changed.
    void notesChanged();
    // A field of one note changed.
    void noteChanged(quillo::model::Note *note);
    // A write could not be committed (for example, the disk is full).
    void writeFailed(const QString &message);
    // Another program deleted or replaced the store's files; the message says what Quillo did.
    void filesChanged(const QString &message);
    // `done` of `total` waiting notes are in the search index and the to-do table.
    void indexProgress(int done, int total);
    // Another program deleted the note's row and a change of another field wrote it again,
    // without the text, which went with the row: an editor that has the note open writes it.
    void noteWrittenAnew(quillo::model::Note *note);
    // A note's text could not be read from the file; the message names the note and says why.
    void readFailed(const QString &message);
    // The answer to searchInBackground.
    void searchFound(const QString &searchText, const QSet<qint64> &noteIds);

private:
    friend class Note;
    enum class Blob { contentData, backgroundImageData };

    explicit NoteStore(const QString &path);
    // Inserts under `id` when it is above 0 and free, otherwise under a new identity.
    Note *insertWithId(std::unique_ptr<Note> note, qint64 id);
    // Each returns false with `error` set; `unreadable` tells whether the file itself is
    // at fault (not a database, damaged, or not ours) rather than, say, locked.
    struct OpenError
    {
        QString message;
        bool unreadable = false;
    };
    static OpenError sqlFailure(const QSqlError &sqlError);
    static WriteProblem problemOf(const QSqlError &error);
    // Why a text could not be read, in a few words, for messages.
    static QString describeReadFailure(const QSqlError &error);
    void reportReadFailure(const Note &note, const QString &problem) const;
    bool openDatabase(OpenError *error);
    bool hasOurSchemaOrNone(OpenError *error);
    bool createSchema(OpenError *error);
    bool createSchemaInTransaction(OpenError *error);
    // Gives every note without a UUID (stores of older builds, rows an older build added)
    // a new one; nothing else of the rows changes.
    bool assignMissingUuids(OpenError *error);
    // When an earlier run found damage: reads every row, so that a damaged file is set aside.
    bool readAllIfMarked(OpenError *error);
    QString damageMarkPath() const;
    bool createDerivedTables(OpenError *error);
    bool loadNotes(OpenError *error);
    // Drops the search index and writes it again from the notes, in the background.
    void rebuildIndex();
    void countAwaitingIndex();
    void indexLater(int delayMs);
    // None, with `error` set, when the text cannot be read or the note is gone.
    std::optional<QString> readPlainText(qint64 id, QSqlError *error = nullptr) const;
    QString readPreview(qint64 id) const;
    // Writes the search index row and the checklist rows of a note from its title and
    // text, inside the caller's transaction, and clears its waiting mark. Sets the note's
    // counts (if it is one of ours) only through `applyDerived`, after the commit.
    struct Derived
    {
        qint64 id = 0;
        bool isTodoList = false;
        int done = 0;
        int total = 0;
    };
    static bool writeDerived(const QSqlDatabase &db, qint64 id, const QString &title,
                             const QString &plainText, Derived *derived, QSqlError *error);
    // A note's row as it stands in memory, to write it anew on any connection.
    struct RowFields
    {
        qint64 id = 0;
        QString uuid; // empty when not known: a row written anew then gets a new one
        QString title;
        qint64 createdAt = 0;
        qint64 modifiedAt = 0;
        QString paperStyleRawValue;
        QString backgroundRawValue;
    };
    static RowFields rowFieldsOf(const Note &note);
    static bool restoreRow(const QSqlDatabase &db, const RowFields &fields, const QString &plainText,
                           bool *restored, QSqlError *error);
    // The text, the archive (when there is one), the time and the derived rows of a note in
    // one transaction on `db`; false with `error` set, and nothing written, on failure.
    static bool writeContentIn(QSqlDatabase &db, const RowFields &fields,
                               const std::optional<QByteArray> &archive, const QString &plainText,
                               Derived *derived, QSqlError *error);
    void applyDerived(const Derived &derived);
    // Takes in a slice of waiting notes on the writer thread (or on this one without it).
    void indexOnWriter();
    static bool indexBatch(QSqlDatabase &db, int budgetMs, QList<Derived> *written, bool *noneLeft,
                           QSqlError *error);
    // Takes in what a slice wrote; true when notes still wait.
    bool tookIn(bool ok, const QList<Derived> &written, bool noneLeft);
    void closeDatabase();

    // Sets columns of the note's row. A row that another program deleted is written anew
    // from the note, so that what the user keeps editing is not lost.
    bool writeColumns(Note *note, const QList<std::pair<QString, QVariant>> &columns);
    // `plainText` is what the row is written with when it has to be written anew.
    bool restoreRowIfMissing(Note *note, const QString &plainText, bool *restored, QSqlError *error);
    void salvageFrom(const QString &damagedPath, const SalvageProgress &progress);
    void salvageRows(const QSqlDatabase &damaged, const SalvageProgress &progress);
    std::optional<QByteArray> readBlob(qint64 id, Blob blob) const;
    bool writeBlob(Note *note, Blob blob, const std::optional<QByteArray> &data);
    // Without an archive only the plain text and the time are written.
    bool writeContent(Note *note, const std::optional<QByteArray> &archive, const QString &plainText,
                      qint64 modifiedAt);
    void noteDidChange(Note *note, bool orderMayChange);
    void reportFailure(const QString &what, const QSqlError &error);
    void startWatchingFiles();
    void startReader();
    // Takes in the writes the writer thread finished, in order.
    void applyFinishedWrites();
    // Waits for the saves under way before this connection reads.
    void settleForReading() const;
    std::optional<QString> readPlainTextNow(qint64 id, QSqlError *error) const;
    // Waits for the writer thread before this connection writes.
    void settle()
    {
        if (m_backgroundWrites > 0)
            waitForBackgroundWrites();
    }
    void noteWritten();
    void scheduleCheckpoint();
    bool reopenDatabase();
    // Writes a whole copy of the open database to `path` (which must not exist yet).
    bool copyDatabaseTo(const QString &path, QString *error);

    QString m_path;
    QString m_connectionName;
    bool m_textReadsFail = false;
    QString m_movedAsidePath;
    int m_salvagedNoteCount = 0;
    QString m_salvageProblem;
    FileIdentity m_fileIdentity;
    FileIdentity m_logIdentity;
    QString m_replacedCopyPath; // where the notes go while the file at m_path is another's
    QTimer *m_idleCheckpoint = nullptr;
    QTimer *m_fileCheck = nullptr;
    WriteProblem m_lastWriteProblem = WriteProblem::none;
    QSqlDatabase m_db;
    QList<Note *> m_notes;
    QHash<qint64, Note *> m_byId;
    QList<QPointer<Note>> m_removed; // deleted later, or with the store
    mutable QCache<qint64, QString> m_previews;
    quint64 m_changeCount = 0;
    int m_awaitingIndex = 0;
    int m_indexTotal = 0; // waiting notes when this round of indexing began
    QTimer *m_indexTimer = nullptr;
    StoreReader *m_reader = nullptr;
    QString m_pendingSearch; // asked of the reader and not answered; null if none
    StoreWriter *m_writer = nullptr;
    struct FinishedWrite
    {
        QPointer<Note> note;
        qint64 noteId = 0;
        qint64 modifiedAt = 0;
        bool ok = false;
        QSqlError error;
        Derived derived;
        std::function<void(bool)> done;
        // A slice of waiting notes taken in, rather than a save.
        bool isIndexBatch = false;
        QList<Derived> indexed;
        bool noneLeft = false;
    };
    int m_backgroundWrites = 0; // given to the writer and not yet taken in
    int m_backgroundSaves = 0;  // of those, saves of a note's content
    QMutex m_finishedLock;
    QList<FinishedWrite> m_finished;
};

} // namespace quillo::model
