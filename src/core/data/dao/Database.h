#pragma once

#include "core/data/dao/DaoError.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <memory>

class QSqlError;

namespace qrv::dao {

class ConnectionFacts;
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

    /**
     * Wraps a connection the host already opened (QSQLITE or QPSQL). Throws when it is not open. A
     * lost connection is reopened in place: the host's QSqlDatabase is closed and opened again.
     */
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

    /**
     * Runs one statement at once; throws on failure. Returns the number of rows affected.
     *
     * Every statement, here and in the recordsets, survives a lost connection (server restart,
     * failover, terminated backend) outside a transaction: the connection is reopened and the
     * statement runs once more. Inside a transaction it never runs again: the server has already
     * rolled the transaction back, so it fails with ConnectionLost, the transaction is over
     * (inTransaction() false) and the next statement reopens the connection. A text holding a NUL
     * character is refused with NulInText on both engines.
     */
    int Execute(const QString &sql);

    /** As Execute, for a statement already in the engine's own SQL (schema scripts): no translation. */
    int ExecuteNative(const QString &sql);

    /**
     * Runs nativeSql, in the engine's own SQL, with values bound to its "?" marks in order, and
     * returns the rows it yields (a SELECT, or a write with RETURNING), each as its column values.
     * The values never become part of the statement text. Failures, lost connections and NUL texts
     * as for Execute: inside a transaction a failure marks the transaction failed.
     */
    QVector<QVariantList> query(const QString &nativeSql, const QVariantList &values = {});

    /**
     * The engine's idle operation with cache refresh: later reads see other tills' commits. A lost
     * connection is reopened here (outside a transaction); throws ConnectionLost when it cannot be.
     */
    void Idle();

    /**
     * Reopens a connection found lost, with the parameters it was opened with, and applies the
     * session settings again; what was known about the old connection (table keys) is forgotten.
     * Does nothing while the connection works or a transaction is open (a transaction never
     * outlives its connection). One attempt, within a short connect timeout (2 s on PostgreSQL):
     * throws ConnectionLost when the server cannot be reached. Retry in a failure box calls it.
     */
    void reconnect();

    /**
     * Begins, commits (durably) and rolls back a transaction on this connection. Calls nest
     * (savepoints). When a statement failed inside the transaction the commit rolls everything
     * back and throws TransactionFailed, on both engines: the statements are kept together or not
     * at all. Commit or rollback without a transaction throws TransactionFailed (also after a lost
     * connection ended the transaction: inTransaction() tells).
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

    /**
     * The primary key column of a table as the engine names it; empty when it has none. Learnt once
     * per connection (on PostgreSQL the keys of every table in one catalogue query) and shared by
     * every Database wrapping the same QSqlDatabase; learnt again after the connection is reopened.
     */
    QString primaryKey(const QString &table);

    /**
     * Whether the database has a table of that name (any case). Learnt once per connection, in one
     * catalogue query, and learnt again after the connection is reopened: a table the host adds
     * while a till runs is seen from that till's next connection.
     */
    bool hasTable(const QString &table);

private:
    Database();
    friend class Recordset;
    friend class Workspace;

    /**
     * The access-layer error for a failure of the engine; lock conflicts become RecordLocked.
     * Also marks the open transaction as failed.
     */
    DaoError errorFrom(const QSqlError &error, int fallbackNumber);
    int runStatement(const QString &nativeSql);

    /** One try of a statement on the connection: true on success, else the engine's error. */
    using Attempt = std::function<bool(QSqlDatabase &connection, QSqlError &error)>;
    /**
     * Runs attempt; a lost connection is reopened and attempt runs once more, but only outside a
     * transaction (see Execute). Other failures throw errorFrom(error, fallbackNumber).
     */
    void onConnection(int fallbackNumber, const Attempt &attempt);
    /** Whether error (or a connection that is no longer open) means the connection is gone. */
    bool isLost(const QSqlError &error) const;
    /**
     * Records that the connection is gone; inside a transaction ends it (the server rolled it back)
     * and throws ConnectionLost.
     */
    void connectionLost(const QString &text);
    /** Reopens a connection known to be lost or closed; does nothing otherwise (see reconnect). */
    void ensureConnected();
    /** Closes and opens the connection, then applies the session settings; throws ConnectionLost. */
    void reopen();
    /** The settings every session of ours gets: SQLite journal and sync mode, the busy timeout. */
    void applySession();
    /** Runs a session statement once, with no reopening (used while reopening). */
    void runSessionStatement(const QString &sql);
    /** Throws NulInText when text holds a NUL character, which no engine stores alike. */
    static void refuseNul(const QString &text);
    /**
     * What is known about the connection (its tables and their keys), kept with the connection
     * itself so that every wrapper of one QSqlDatabase shares it; reopen() is the one place that
     * forgets it.
     */
    ConnectionFacts &facts();
    /** PostgreSQL: the keys of every table in one catalogue query; false when it could not be read. */
    bool learnKeys(ConnectionFacts &known);

    QString m_connectionName;
    QString m_url;
    Engine m_engine = Engine::SQLite;
    bool m_ownsConnection = false;
    int m_transactionDepth = 0;
    int m_failedAtDepth = 0; // transaction level at which a statement failed, 0 when none
    int m_busyTimeout = 5000;
    bool m_busyTimeoutSet = false; // the busy timeout was applied to the session by us
    bool m_lost = false;           // the connection was found lost and is not reopened yet
    // Stands in for the connection's facts while there is no valid connection to keep them.
    std::unique_ptr<ConnectionFacts> m_ownFacts;
};

} // namespace qrv::dao
