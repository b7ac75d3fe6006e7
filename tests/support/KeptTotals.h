#pragma once

#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"

#include <QStringList>
#include <QtTest>

#include <functional>

// Tables that triggers keep summed must hold, after any write, exactly what
// summing their source afresh gives. A check reads both sides through the
// same row formatter and, when they differ, names the step and lists both.
class KeptTotalsCheck {
public:
    using RowText = std::function<QString(const DataQuery&)>;

    // `kept` and `fresh` are statements of the same columns in the same order.
    KeptTotalsCheck(TdmPublic& dm, QString kept, QString fresh, RowText rowText)
        : dm_(dm), kept_(std::move(kept)), fresh_(std::move(fresh)), rowText_(std::move(rowText)) {}

    QStringList kept() { return rows(kept_); }
    QStringList fresh() { return rows(fresh_); }

    void expectInStep(const char* step) {
        const QStringList actual = kept();
        const QStringList expected = fresh();
        QVERIFY2(actual == expected,
                 qPrintable(QStringLiteral("%1:\nkept  %2\nfresh %3")
                                .arg(QString::fromLatin1(step), actual.join(QStringLiteral("; ")),
                                     expected.join(QStringLiteral("; ")))));
    }

private:
    QStringList rows(const QString& statement) {
        DataQuery q(dm_.acnDB);
        if (!q.run(statement, {}, 1))
            return {QStringLiteral("unreadable: ") + q.lastErrorText()};
        QStringList out;
        for (; !q.eof(); q.next())
            out << rowText_(q);
        return out;
    }

    TdmPublic& dm_;
    QString kept_;
    QString fresh_;
    RowText rowText_;
};
