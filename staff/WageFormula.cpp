#include "staff/WageFormula.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"

#include <QRegularExpression>
#include <QSqlDriver>

namespace WageFormula {

namespace {

// Everything a statement may say besides item names, literals and operators:
// words that mean the same on SQLite and PostgreSQL and reach no other table.
const QSet<QString>& statementWords() {
    static const QSet<QString> words = {
        QStringLiteral("SET"),      QStringLiteral("WHERE"),   QStringLiteral("AND"),
        QStringLiteral("OR"),       QStringLiteral("NOT"),     QStringLiteral("NULL"),
        QStringLiteral("IS"),       QStringLiteral("IN"),      QStringLiteral("BETWEEN"),
        QStringLiteral("LIKE"),     QStringLiteral("CASE"),    QStringLiteral("WHEN"),
        QStringLiteral("THEN"),     QStringLiteral("ELSE"),    QStringLiteral("END"),
        QStringLiteral("COALESCE"), QStringLiteral("ROUND"),   QStringLiteral("ABS"),
        QStringLiteral("CAST"),     QStringLiteral("AS"),      QStringLiteral("INTEGER"),
        QStringLiteral("INT"),      QStringLiteral("NUMERIC"), QStringLiteral("DECIMAL"),
        QStringLiteral("VARCHAR"),  QStringLiteral("CHAR"),    QStringLiteral("TEXT")};
    return words;
}

// Words that would give a statement structure of its own if an item bore them.
const QSet<QString>& structureWords() {
    static const QSet<QString> words = {
        QStringLiteral("SELECT"),  QStringLiteral("FROM"),   QStringLiteral("UNION"),
        QStringLiteral("DELETE"),  QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
        QStringLiteral("DROP"),    QStringLiteral("CREATE"), QStringLiteral("ALTER"),
        QStringLiteral("TABLE"),   QStringLiteral("INTO"),   QStringLiteral("VALUES"),
        QStringLiteral("JOIN"),    QStringLiteral("ON"),     QStringLiteral("USING"),
        QStringLiteral("GROUP"),   QStringLiteral("ORDER"),  QStringLiteral("BY"),
        QStringLiteral("HAVING"),  QStringLiteral("LIMIT"),  QStringLiteral("OFFSET"),
        QStringLiteral("WITH"),    QStringLiteral("EXISTS"), QStringLiteral("RETURNING"),
        QStringLiteral("ALL"),     QStringLiteral("ANY"),    QStringLiteral("SOME"),
        QStringLiteral("DISTINCT")};
    return words;
}

bool isWordChar(QChar c) {
    return c.isLetter() || c.isDigit() || c == u'_';
}

const QString& blank() {
    static const QString text = QStringLiteral(" ");
    return text;
}

} // namespace

int commentStart(const QString& line, bool& inString) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inString) {
            if (c == u'\'') {
                if (i + 1 < line.size() && line.at(i + 1) == u'\'')
                    ++i;
                else
                    inString = false;
            }
        } else if (c == u'\'') {
            inString = true;
        } else if (c == u'/' && i + 1 < line.size() && line.at(i + 1) == u'/') {
            return int(i);
        }
    }
    return -1;
}

Split split(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(lineBreak);
    Split result;
    QString current;
    QList<int> currentLines;
    bool inString = false;

    for (int number = 0; number < lines.size(); ++number) {
        const QString& line = lines.at(number);
        bool scanState = inString;
        const int comment = commentStart(line, scanState);
        const QString code = comment < 0 ? line : line.left(comment);

        // Cut the comment-free part at every ";" outside a string.
        QStringList pieces;
        QList<bool> ended;
        QString piece;
        for (qsizetype i = 0; i < code.size(); ++i) {
            const QChar c = code.at(i);
            piece += c;
            if (inString) {
                if (c == u'\'') {
                    if (i + 1 < code.size() && code.at(i + 1) == u'\'')
                        piece += code.at(++i);
                    else
                        inString = false;
                }
            } else if (c == u'\'') {
                inString = true;
            } else if (c == u';') {
                piece.chop(1);
                pieces << piece;
                ended << true;
                piece.clear();
            }
        }
        pieces << piece;
        ended << false;
        inString = scanState;

        for (int k = 0; k < pieces.size(); ++k) {
            const QString part = pieces.at(k).trimmed();
            if (!part.isEmpty()) {
                if (current.isEmpty())
                    current = k == 0 ? QString(StatementPrefix + blank() + part)
                                     : QString(StatementPrefix + part);
                else
                    current += blank() + part;
                if (currentLines.isEmpty() || currentLines.last() != number)
                    currentLines << number;
            }
            if (ended.at(k)) {
                if (!current.isEmpty())
                    result.statements << Statement{current, currentLines};
                current.clear();
                currentLines.clear();
            }
        }
    }
    if (!current.isEmpty())
        result.unterminatedLines = currentLines;
    return result;
}

QString encodeQuotes(QString text) {
    return text.replace(QChar(u'\''), QChar(QuoteCode));
}

QString decodeQuotes(QString text) {
    return text.replace(QChar(QuoteCode), QChar(u'\''));
}

bool validItemName(const QString& name) {
    static const QRegularExpression shape(QStringLiteral("^[\\p{L}_][\\p{L}\\p{Nd}_]*$"));
    if (name.isEmpty() || name.size() > ItemNameLimit || !shape.match(name).hasMatch())
        return false;
    const QString word = name.toUpper();
    return !statementWords().contains(word) && !structureWords().contains(word);
}

bool statementAllowed(const QString& statement, const QStringList& itemNames, QString* why) {
    auto refuse = [why](const QString& piece) {
        if (why)
            *why = piece;
        return false;
    };
    if (statement.size() > TextLimit)
        return refuse(QStringLiteral("> %1").arg(TextLimit));
    if (!statement.startsWith(StatementPrefix))
        return refuse(statement.left(StatementPrefix.size()));

    QSet<QString> items;
    for (const QString& name : itemNames)
        items.insert(name.toLower());

    const QString text = statement.mid(StatementPrefix.size());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'') {
            // A prefix glued to a quote (E'..', X'..') changes how a backend
            // reads the string's end.
            if (i > 0 && (isWordChar(text.at(i - 1)) || text.at(i - 1) == u'"'))
                return refuse(text.mid(i > 8 ? i - 8 : 0, 10));
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= size)
                    return refuse(text.mid(i));
                if (text.at(j) == u'\'') {
                    if (j + 1 < size && text.at(j + 1) == u'\'')
                        ++j;
                    else
                        break;
                }
            }
            i = j + 1;
        } else if (c == u'"') {
            QString name;
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= size)
                    return refuse(text.mid(i));
                if (text.at(j) == u'"') {
                    if (j + 1 < size && text.at(j + 1) == u'"') {
                        name += u'"';
                        ++j;
                    } else {
                        break;
                    }
                } else {
                    name += text.at(j);
                }
            }
            if (!items.contains(name.toLower()))
                return refuse(text.mid(i, j + 1 - i));
            i = j + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < size && text.at(i + 1).isDigit())) {
            qsizetype j = i;
            while (j < size && text.at(j).isDigit())
                ++j;
            if (j < size && text.at(j) == u'.') {
                ++j;
                while (j < size && text.at(j).isDigit())
                    ++j;
            }
            if (j < size && (isWordChar(text.at(j)) || text.at(j) == u'.'))
                return refuse(text.mid(i, j + 1 - i));
            i = j;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < size && isWordChar(text.at(j)))
                ++j;
            const QString word = text.mid(i, j - i);
            if (!statementWords().contains(word.toUpper()) && !items.contains(word.toLower()))
                return refuse(word);
            i = j;
        } else if (QStringLiteral("+-*/%=<>!|,()").contains(c)) {
            const QStringView pair = QStringView(text).mid(i, 2);
            if (pair == u"--" || pair == u"/*" || pair == u"*/")
                return refuse(pair.toString());
            ++i;
        } else {
            return refuse(QString(c));
        }
    }
    return true;
}

QString columnType(ItemType type, const DbConnection& connection) {
    switch (type) {
    case ItemType::Money:
        return SqlDialect::translateSchema(QStringLiteral(" {money} NULL"), connection.backend());
    case ItemType::Number:
        return QStringLiteral(" INTEGER NULL");
    case ItemType::Text:
        break;
    }
    return SqlDialect::translateSchema(QStringLiteral(" {text(50)} NULL"), connection.backend());
}

QString quotedColumn(const DbConnection& connection, const QString& name) {
    return connection.database().driver()->escapeIdentifier(name.toLower(), QSqlDriver::FieldName);
}

QStringList itemNames(TdmPublic& dm) {
    DataQuery query(dm.acnDB);
    QStringList names;
    if (!TdmPublic::ExecQuery(query, QStringLiteral("SELECT fldName FROM TabSalDefine ORDER BY ID"),
                              {}, 1))
        return names;
    for (; !query.eof(); query.next())
        names << query.text(0);
    return names;
}

bool rebuildSalaryEx(TdmPublic& dm) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral(
                "SELECT DISTINCT fldName, fldType FROM TabSalDefine ORDER BY fldName, fldType"),
            {}, 1))
        return false;
    QStringList columns;
    for (; !query.eof(); query.next())
        columns << quotedColumn(dm.acnDB, query.text(0)) +
                       columnType(ItemType(qBound(0, query.integer(1), 2)), dm.acnDB);
    if (columns.isEmpty())
        return false;

    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    if (!dm.ExecSql2(QStringLiteral("DROP TABLE IF EXISTS TabSalaryEx")) ||
        !dm.ExecSql2(QStringLiteral("CREATE TABLE TabSalaryEx (") +
                     columns.join(QStringLiteral(", ")) + QStringLiteral(")")))
        return false;
    return guard.commit();
}

QList<bool> trialRun(TdmPublic& dm, const QStringList& statements) {
    QList<bool> taken(statements.size(), false);
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return taken;
    // Inside this transaction the unqualified name TabSalary means the empty
    // stand-in on both backends, so each statement runs exactly as stored and
    // the real sheet is never touched; the rollback takes the stand-in away.
    if (!dm.ExecSql2(QStringLiteral(
            "CREATE TEMPORARY TABLE TabSalary AS SELECT * FROM TabSalaryEx WHERE 1 = 0")))
        return taken;
    for (int i = 0; i < statements.size(); ++i) {
        SavepointScope scope(dm.acnDB);
        taken[i] = dm.ExecSql2(statements.at(i));
    }
    guard.rollback();
    return taken;
}

CheckResult check(TdmPublic& dm, const QString& text) {
    CheckResult result;
    const Split parts = split(text);
    const QStringList items = itemNames(dm);
    result.passed = parts.unterminatedLines.isEmpty() && !items.isEmpty();
    for (int line : parts.unterminatedLines)
        result.errorLines.insert(line);

    QStringList toTry;
    QList<int> tried; // index into parts.statements of each statement tried
    for (int i = 0; i < parts.statements.size(); ++i) {
        const Statement& statement = parts.statements.at(i);
        result.statements << statement.text;
        result.refusedByTrial << false;
        if (statementAllowed(statement.text, items)) {
            toTry << statement.text;
            tried << i;
        } else {
            result.passed = false;
            for (int line : statement.lines)
                result.errorLines.insert(line);
        }
    }
    const QList<bool> taken = trialRun(dm, toTry);
    for (int k = 0; k < tried.size(); ++k) {
        if (taken.at(k))
            continue;
        const int i = tried.at(k);
        result.refusedByTrial[i] = true;
        for (int line : parts.statements.at(i).lines)
            result.errorLines.insert(line);
    }
    return result;
}

bool storeStatements(TdmPublic& dm, int algorithmId, const QStringList& statements) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun() ||
        !dm.ExecSql2(QStringLiteral("DELETE FROM TabSalCount WHERE SalCntID = ?"), {algorithmId}))
        return false;
    for (const QString& statement : statements)
        if (!dm.ExecSql2(QStringLiteral("INSERT INTO TabSalCount (SalCntID, Remark) VALUES (?, ?)"),
                         {algorithmId, encodeQuotes(statement)}))
            return false;
    return guard.commit();
}

QStringList storedStatements(TdmPublic& dm, int algorithmId) {
    DataQuery query(dm.acnDB);
    QStringList statements;
    if (!TdmPublic::ExecQuery(
            query, QStringLiteral("SELECT Remark FROM TabSalCount WHERE SalCntID = ? ORDER BY ID"),
            {algorithmId}, 1))
        return statements;
    for (; !query.eof(); query.next())
        statements << decodeQuotes(query.text(0));
    return statements;
}

QStringList runStatements(TdmPublic& dm, const QStringList& statements) {
    const QStringList items = itemNames(dm);
    QStringList skipped;
    for (const QString& statement : statements) {
        if (!statementAllowed(statement, items)) {
            skipped << statement;
            continue;
        }
        SavepointScope scope(dm.acnDB);
        if (!dm.ExecSql2(statement))
            skipped << statement;
    }
    return skipped;
}

} // namespace WageFormula
