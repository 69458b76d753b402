#pragma once

#include "data/dao/DaoError.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <memory>

class QSqlError;

namespace qrv::dao {

class Recordset;

/**
 * An open venue database, shared by the host and the component.
 *
 * Statements are written in the Jet dialect ("Delete * from", True/False, unquoted Left/Top)
 * and translated for the engine in use. Every failure throws DaoError.
 */
class Database : public std::enable_shared_from_this<Database> {
public:
    enum class Engine { SQLite, PostgreSQL };

    /**
     * Opens "sqlite:PATH" (the file is created when missing) or
     * "postgresql://user:password@host:port/dbname" (host may be a socket folder given as
     * "postgresql:///dbname?host=/path"). Throws DaoError(OpenFailed) with the engine's text.
     */
    static std::shared_ptr<Database> open(const QString &url);

    /** Wraps a connection the host already opened (QSQLITE or QPSQL). Throws when it is not open. */
    static std::shared_ptr<Database> fromConnection(const QSqlDatabase &connection);

    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    Engine engine() const { return m_engine; }
    QSqlDatabase connection() const;
    QString url() const { return m_url; }

    /**
     * Opens a dynaset on a SELECT statement or on a bare table name ("Tavoli"). The rows and
     * their keys are read at once, so the recordset survives other statements on the connection.
     */
    std::unique_ptr<Recordset> OpenRecordset(const QString &sqlOrTable);

    /** Runs one statement at once; throws on failure. Returns the number of rows affected. */
    int Execute(const QString &sql);

    /** As Execute, for a statement already in the engine's own SQL (schema scripts): no translation. */
    int ExecuteNative(const QString &sql);

    /** The engine's idle operation with cache refresh: later reads see other tills' commits. */
    void Idle();

    /**
     * Begins, commits (durably) and rolls back a transaction on this connection. Calls nest
     * (savepoints). When a statement failed inside the transaction the commit rolls everything
     * back and throws TransactionFailed, on both engines: the statements are kept together or not
     * at all. Commit or rollback without a transaction throws TransactionFailed.
     */
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    bool inTransaction() const { return m_transactionDepth > 0; }

    /**
     * How long a write or a lock on edit waits for another till before it fails with RecordLocked
     * (SQLite busy timeout, PostgreSQL lock_timeout of a lock on edit). 5000 ms unless set.
     */
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return m_busyTimeout; }

    /** The primary key column of a table as the engine names it; empty when it has none. */
    QString primaryKey(const QString &table);

private:
    Database() = default;
    friend class Recordset;
    friend class Workspace;

    /** The access-layer error for a failure of the engine; lock conflicts become RecordLocked. */
    /** Also marks the open transaction as failed. */
    DaoError errorFrom(const QSqlError &error, int fallbackNumber);
    int runStatement(const QString &nativeSql);

    QString m_connectionName;
    QString m_url;
    Engine m_engine = Engine::SQLite;
    bool m_ownsConnection = false;
    int m_transactionDepth = 0;
    int m_failedAtDepth = 0; // transaction level at which a statement failed, 0 when none
    int m_busyTimeout = 5000;
    QHash<QString, QString> m_primaryKeys; // lowercase table name -> key column
};

} // namespace qrv::dao
