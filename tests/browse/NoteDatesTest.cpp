/*
 * Checks the date text of the note lists and what becomes of notes whose stored times are damaged.
 * The first test calls listDateText with a fixed day and locale. The second fills a store, closes
 * it, overwrites the times through plain SQL and opens it again, then compares order and dates on
 * Home and in the gallery. The store must be closed before the SQL runs and reopened after it, so
 * that the views see the values from the file.
 */
#include "browse/HomeView.h"
#include "browse/ListDate.h"
#include "browse/NotesGalleryModel.h"
#include "browse/NotesGalleryView.h"
#include "browse/RecentNoteRow.h"
#include "model/Note.h"
#include "model/NoteStore.h"
#include "model/Preferences.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

// Readable failure messages for Qt strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
// googletest finds PrintTo through the namespace of its argument, so it has to sit where QString
// does, also when Qt is built inside a namespace.
QT_END_NAMESPACE

using namespace quillo;
using namespace quillo::browse;

TEST(ListDate, ShowsTheYearOnlyOutsideTheCurrentYear)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    // With 1 January as today, the year decides and not the distance: 31 December 2024 is 365 days
    // away and shows no year, while 31 December 2023 is one day away and shows it.
    const QDate today(2024, 1, 1);
    const struct
    {
        QDate date;
        QLocale locale;
        const char *text;
    } cases[] = {
        {QDate(2024, 3, 5), us, "Mar 5"},
        {QDate(2024, 3, 5), uk, "5 Mar"},
        {QDate(2024, 12, 31), uk, "31 Dec"},
        // The day before today, but last year.
        {QDate(2023, 12, 31), us, "Dec 31, 2023"},
        {QDate(2023, 12, 31), uk, "31 Dec 2023"},
        // A date ahead of the clock has its year too.
        {QDate(2025, 3, 5), us, "Mar 5, 2025"},
        // An unknown time shows no date at all.
        {QDate(), us, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(listDateText(c.date, today, c.locale), QString::fromUtf8(c.text))
            << c.date.toString(Qt::ISODate).toStdString() << " " << c.locale.name().toStdString();

    // Locales that write the year first keep it first.
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    EXPECT_TRUE(listDateText(QDate(2023, 3, 5), today, japanese).startsWith(QStringLiteral("2023 ")));
    EXPECT_FALSE(listDateText(QDate(2024, 3, 5), today, japanese).contains(QStringLiteral("2024")));
}

namespace {

// Runs statements through a connection of its own to a store's file.
void runSql(const QString &databasePath, const QStringList &statements)
{
    {
        // The inner block ends the life of the query and the connection object before
        // removeDatabase, which must not run while either is still in use.
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
        db.setDatabaseName(databasePath);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        for (const QString &statement : statements)
            ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("damage"));
}

QStringList titles(const QList<model::Note *> &notes)
{
    QStringList result;
    for (const model::Note *note : notes)
        result.append(note->title());
    return result;
}

} // namespace

// Rows whose times were damaged (text, a number no date can show) sort after the readable
// ones on Home and under every gallery order, and show no date rather than a wrong one.
TEST(NoteListsWithUnreadableTimes, KeepTheirOrderAndShowNoDate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // Leaving this block destroys the store, so it cannot write its own times over the damaged
        // ones.
        auto store = model::NoteStore::open(dir.path());
        ASSERT_TRUE(store);
        for (const char *title : {"Alpha", "Beta", "Gamma", "Delta"})
            ASSERT_TRUE(store->insert(std::make_unique<model::Note>(QString::fromLatin1(title), QString(),
                                                                    std::nullopt, model::PaperStyle::lines)));
    }
    // SQLite keeps text that does not convert to a number as text, even in an integer column.
    // Gamma loses only its modified time and Delta loses both, so the two sort apart by creation
    // date.
    runSql(dir.filePath(model::NoteStore::databaseFileName),
           {QStringLiteral("UPDATE notes SET modifiedAt = 1600000000000, createdAt = 1000000000000 "
                           "WHERE title = 'Alpha'"),
            QStringLiteral("UPDATE notes SET modifiedAt = 1500000000000, createdAt = 1200000000000 "
                           "WHERE title = 'Beta'"),
            QStringLiteral("UPDATE notes SET modifiedAt = 'garbage', createdAt = 1100000000000 "
                           "WHERE title = 'Gamma'"),
            QStringLiteral("UPDATE notes SET modifiedAt = 9223372036854775807, createdAt = 'x' "
                           "WHERE title = 'Delta'")});

    auto store = model::NoteStore::open(dir.path());
    ASSERT_TRUE(store);
    model::Preferences preferences(dir.path());

    HomeView home(*store, preferences);
    home.resize(900, 700);
    home.show();
    QStringList rows;
    for (const RecentNoteRow *row : home.recentRows())
        rows.append(row->accessibleName());
    // Readable times show as dates of their years, 2020 and 2017.
    const auto dateOf = [](qint64 ms) {
        // The day is taken in local time: 1500000000000 is 02:40 UTC on 14 July 2017, which is
        // still 13 July in New York.
        return listDateText(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime().date());
    };
    const QString alphaDate = dateOf(1'600'000'000'000);
    const QString betaDate = dateOf(1'500'000'000'000);
    ASSERT_TRUE(alphaDate.contains(QStringLiteral("2020")));
    // Delta holds the largest 64-bit number and would come first if that were taken as a time.
    EXPECT_EQ(rows,
              (QStringList{"Alpha, No additional text, " + alphaDate, "Beta, No additional text, " + betaDate,
                           "Delta, No additional text", "Gamma, No additional text"}));
    EXPECT_FALSE(home.grab().isNull());

    NotesGalleryView gallery(*store, preferences);
    gallery.resize(1000, 700);
    gallery.show();
    const struct
    {
        // By creation the readable times are Beta 1.2, Gamma 1.1 and Alpha 1.0 trillion
        // milliseconds, newest first, and Delta's text goes last. By name the damage plays no
        // part.
        NoteSortOption option;
        QStringList order;
    } orders[] = {
        {NoteSortOption::dateModified, {"Alpha", "Beta", "Delta", "Gamma"}},
        {NoteSortOption::dateCreated, {"Beta", "Gamma", "Alpha", "Delta"}},
        {NoteSortOption::name, {"Alpha", "Beta", "Delta", "Gamma"}},
    };
    for (const auto &o : orders) {
        gallery.setSortOption(o.option);
        QApplication::processEvents();
        EXPECT_EQ(titles(gallery.displayedNotes()), o.order) << rawValue(o.option).toStdString();
        // Every thumbnail renders, the damaged ones too.
        EXPECT_FALSE(gallery.grab().isNull());
    }
    const NotesGalleryModel *model = gallery.galleryModel();
    QStringList descriptions;
    for (int row = 0; row < model->rowCount(); ++row)
        descriptions.append(model->index(row).data(Qt::AccessibleDescriptionRole).toString());
    // The gallery is still sorted by name from the last round. Gamma has a readable creation time
    // but an empty description, since the date shown is that of the last change.
    EXPECT_EQ(descriptions, (QStringList{alphaDate, betaDate, "", ""}));
}
