#pragma once

// With SALES_BENCH_PLANS set, a benchmark prints how SQLite runs a statement
// it times (its query plan, with the bound values the window binds).
// PostgreSQL's driver prepares every bound statement and an EXPLAIN cannot be
// prepared: there, read plans with EXPLAIN ANALYZE in psql instead.

#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"

#include <cstdio>

namespace BenchPlans {

inline bool Wanted() {
    return qEnvironmentVariableIsSet("SALES_BENCH_PLANS");
}

inline void Print(TdmPublic& dm, const char* label, const QString& sql,
                  const QVariantList& values) {
    if (!Wanted() || dm.acnDB.backend() == Backend::PostgreSQL)
        return;
    DataQuery query(dm.acnDB);
    const QString explain = QStringLiteral("EXPLAIN QUERY PLAN ") + sql;
    std::printf("---- plan: %s\n", label);
    if (!TdmPublic::ExecQuery(query, explain, values, 1)) {
        std::printf("(refused: %s)\n%s\n", qPrintable(query.lastErrorText()), qPrintable(sql));
        return;
    }
    for (; !query.eof(); query.next())
        std::printf("%s\n", qPrintable(query.text(query.fieldCount() - 1)));
}

} // namespace BenchPlans
