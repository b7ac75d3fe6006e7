#pragma once

// With SALES_BENCH_PLANS set, a benchmark prints how the backend runs a
// statement it times: PostgreSQL's EXPLAIN ANALYZE (with buffers), SQLite's
// query plan. The statement runs with its bound values, as the window runs it.

#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"

#include <cstdio>

namespace BenchPlans {

inline bool Wanted() {
    return qEnvironmentVariableIsSet("SALES_BENCH_PLANS");
}

inline void Print(TdmPublic& dm, const char* label, const QString& sql,
                  const QVariantList& values) {
    if (!Wanted())
        return;
    const bool pg = dm.acnDB.backend() == Backend::PostgreSQL;
    DataQuery query(dm.acnDB);
    const QString explain = (pg ? QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ")
                                : QStringLiteral("EXPLAIN QUERY PLAN ")) +
                            sql;
    std::printf("---- plan: %s\n", label);
    if (!TdmPublic::ExecQuery(query, explain, values, 1)) {
        std::printf("(refused: %s)\n%s\n", qPrintable(query.lastErrorText()), qPrintable(sql));
        return;
    }
    for (; !query.eof(); query.next())
        std::printf("%s\n", qPrintable(query.text(pg ? 0 : query.fieldCount() - 1)));
}

} // namespace BenchPlans
