#pragma once

class DbConnection;
struct pg_conn;

// The libpq session under a PostgreSQL connection, for the few bulk paths
// Qt SQL has no call for (COPY, binary row reads); null for another backend
// or a driver that does not hand its session out.
pg_conn* PostgresSessionOf(DbConnection& connection);
