/*
 * Reads rows straight through SQLite's C interface on a connection that Qt's driver has already
 * opened. The driver gives the raw connection pointer and leads to the library it lives in, where
 * the functions are looked up by name; if one is missing there is no reader at all, so a reader
 * that exists has every address. Rows then prepares a statement, steps it and reads the columns of
 * the current row, turning failures into Qt's error form.
 */
#include "model/DriverSqlite.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#if __has_include(<dlfcn.h>)
#include <dlfcn.h>
#define QUILLO_HAS_DLFCN 1
#endif

namespace quillo::model {

namespace {

// Calls one of SQLite's functions through the address resolved for it, with its own type.
// Only the function's type is taken from the header (decltype), never its address, so that
// nothing links against a SQLite of its own.
template <typename Function, typename... Arguments> auto call(void *address, Arguments... arguments)
{
    return reinterpret_cast<Function>(address)(arguments...);
}

sqlite3 *connection(void *handle)
{
    return static_cast<sqlite3 *>(handle);
}

sqlite3_stmt *statement(void *handle)
{
    return static_cast<sqlite3_stmt *>(handle);
}

} // namespace

std::optional<DriverSqlite> DriverSqlite::of(const QSqlDatabase &db)
{
#if defined(QUILLO_HAS_DLFCN)
    const QSqlDriver *driver = db.driver();
    if (!driver)
        return std::nullopt;
    const QVariant handle = driver->handle();
    // The pointer is taken out of the variant below without any conversion, so the type name must
    // match exactly first; another driver's handle ends here.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return std::nullopt;
    void *connection = *static_cast<void *const *>(handle.data());
    if (!connection)
        return std::nullopt;
    // The library the driver's code lives in (its plugin), found through the driver's own
    // virtual table, and SQLite's functions as that library and its dependencies resolve them.
    Dl_info info{};
    // The first word of an object with virtual functions is the address of its table, which lies
    // in the library that defines the driver's class; dladdr turns that address into the library's
    // file name.
    if (dladdr(*reinterpret_cast<void *const *>(driver), &info) == 0 || !info.dli_fname)
        return std::nullopt;
    // RTLD_NOLOAD yields a handle to a library that is already loaded and never loads a second
    // one.
    void *library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return std::nullopt;
    DriverSqlite api;
    api.m_handle = connection;
    const auto resolve = [library](void *&function, const char *name) {
        function = dlsym(library, name);
        return function != nullptr;
    };
    const bool complete =
        resolve(api.m_prepare, "sqlite3_prepare_v2") && resolve(api.m_step, "sqlite3_step") &&
        resolve(api.m_finalize, "sqlite3_finalize") && resolve(api.m_columnType, "sqlite3_column_type") &&
        resolve(api.m_columnInt64, "sqlite3_column_int64") &&
        resolve(api.m_columnDouble, "sqlite3_column_double") &&
        resolve(api.m_columnText16, "sqlite3_column_text16") &&
        resolve(api.m_columnBytes16, "sqlite3_column_bytes16") &&
        resolve(api.m_errorMessage, "sqlite3_errmsg") &&
        resolve(api.m_extendedErrorCode, "sqlite3_extended_errcode");
    // The plugin stays loaded by the driver; this only drops the reference taken above.
    dlclose(library);
    if (!complete)
        return std::nullopt;
    return api;
#else
    Q_UNUSED(db);
    return std::nullopt;
#endif
}

// Rows keeps a reference to the reader, which must therefore outlive it. A statement that cannot
// be prepared leaves m_statement null and the error set, so next() returns false at once.
DriverSqlite::Rows::Rows(const DriverSqlite &api, const char *sql) : m_api(api)
{
    sqlite3_stmt *prepared = nullptr;
    if (call<decltype(&sqlite3_prepare_v2)>(m_api.m_prepare, connection(m_api.m_handle), sql, -1, &prepared,
                                            nullptr) == SQLITE_OK) {
        m_statement = prepared;
    } else {
        if (prepared)
            call<decltype(&sqlite3_finalize)>(m_api.m_finalize, prepared);
        fail("Unable to execute statement");
    }
}

DriverSqlite::Rows::~Rows()
{
    if (m_statement)
        call<decltype(&sqlite3_finalize)>(m_api.m_finalize, statement(m_statement));
}

bool DriverSqlite::Rows::next()
{
    if (m_failed || !m_statement)
        return false;
    const int step = call<decltype(&sqlite3_step)>(m_api.m_step, statement(m_statement));
    if (step == SQLITE_ROW)
        return true;
    // The error is read before the statement is finalized, since a later call on the connection
    // may replace it.
    if (step != SQLITE_DONE)
        fail("Unable to fetch row");
    call<decltype(&sqlite3_finalize)>(m_api.m_finalize, statement(m_statement));
    m_statement = nullptr;
    return false;
}

void DriverSqlite::Rows::fail(const char *what)
{
    m_failed = true;
    sqlite3 *db = connection(m_api.m_handle);
    m_error =
        QSqlError(QString::fromLatin1(what),
                  QString::fromUtf8(call<decltype(&sqlite3_errmsg)>(m_api.m_errorMessage, db)),
                  QSqlError::StatementError,
                  QString::number(call<decltype(&sqlite3_extended_errcode)>(m_api.m_extendedErrorCode, db)));
}

// Ask before text() on the same column: SQLite leaves the type undefined once a value has been
// converted. It also tells NULL from zero, as integer() and real() give 0 for both.
DriverSqlite::Rows::Type DriverSqlite::Rows::type(int column) const
{
    switch (call<decltype(&sqlite3_column_type)>(m_api.m_columnType, statement(m_statement), column)) {
    case SQLITE_INTEGER:
        return Type::integer;
    case SQLITE_FLOAT:
        return Type::real;
    case SQLITE_TEXT:
        return Type::text;
    case SQLITE_BLOB:
        return Type::blob;
    default:
        return Type::null;
    }
}

qint64 DriverSqlite::Rows::integer(int column) const
{
    return call<decltype(&sqlite3_column_int64)>(m_api.m_columnInt64, statement(m_statement), column);
}

double DriverSqlite::Rows::real(int column) const
{
    return call<decltype(&sqlite3_column_double)>(m_api.m_columnDouble, statement(m_statement), column);
}

QStringView DriverSqlite::Rows::text(int column) const
{
    // The store's file keeps its text as UTF-16, which is read here as it lies.
    sqlite3_stmt *row = statement(m_statement);
    // The text is fetched first, because this call converts the value to UTF-16 where needed and
    // the byte count must describe the converted form.
    const auto *chars = static_cast<const char16_t *>(
        call<decltype(&sqlite3_column_text16)>(m_api.m_columnText16, row, column));
    if (!chars)
        return {};
    // Bytes become UTF-16 units: 6 bytes give a view of 3.
    return QStringView(chars, call<decltype(&sqlite3_column_bytes16)>(m_api.m_columnBytes16, row, column) /
                                  qsizetype(sizeof(char16_t)));
}

} // namespace quillo::model
