#pragma once

#include <QSqlError>
#include <QString>
#include <QStringView>

#include <optional>

class QSqlDatabase;

namespace quillo::model {

// SQLite's own interface for reading rows on a connection of Qt's SQLite driver, taken
// from the very library that driver uses (found through the driver's plugin at run time,
// never linked separately: a second copy of SQLite must never touch a connection the first
// one made). Reading a hundred thousand rows this way skips the driver's per-value variants,
// which cost more than the scan itself. Where the driver's library offers no such interface
// (SQLite built into the plugin with its symbols hidden), none is found and the caller reads
// through the driver.
class DriverSqlite
{
public:
    static std::optional<DriverSqlite> of(const QSqlDatabase &db);

    // One prepared statement, stepped row by row; finalized when it goes.
    class Rows
    {
    public:
        Rows(const DriverSqlite &api, const char *sql);
        ~Rows();
        Rows(const Rows &) = delete;
        Rows &operator=(const Rows &) = delete;

        // True while a row is there; false at the end or on failure (see failed()).
        bool next();
        bool failed() const { return m_failed; }
        // The error in the form the driver reports it, after a failure.
        QSqlError error() const { return m_error; }

        enum class Type { integer, real, text, blob, null };
        Type type(int column) const;
        qint64 integer(int column) const;
        double real(int column) const;
        // The column as text (numbers in decimal, NULL as empty), valid until the next row.
        QStringView text(int column) const;

    private:
        void fail(const char *what);

        const DriverSqlite &m_api;
        void *m_statement = nullptr;
        bool m_failed = false;
        QSqlError m_error;
    };

private:
    DriverSqlite() = default;

    // SQLite's types stay out of this header; DriverSqlite.cpp casts back to them.
    void *m_handle = nullptr; // the connection's sqlite3*
    void *m_prepare = nullptr;
    void *m_step = nullptr;
    void *m_finalize = nullptr;
    void *m_columnType = nullptr;
    void *m_columnInt64 = nullptr;
    void *m_columnDouble = nullptr;
    void *m_columnText16 = nullptr;
    void *m_columnBytes16 = nullptr;
    void *m_errorMessage = nullptr;
    void *m_extendedErrorCode = nullptr;
};

} // namespace quillo::model
