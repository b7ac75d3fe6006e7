/*
 * Parses the text pg_restore writes from a custom-format backup without touching a server.
 * readData walks the data-only output line by line, keeping each COPY block's table, columns and
 * the byte span of its rows, and each setval statement's sequence position. readList splits each
 * entry line of the list output into kind, schema and tag, and fieldValue undoes the COPY escapes
 * of one field. The unnamed-namespace helpers read bare or quoted identifiers and schema-qualified
 * names for both statement kinds.
 */
#include "core/maintenance/ArchiveText.h"

#include <QRegularExpression>
#include <cctype>

namespace ArchiveText {

namespace {

// One identifier as pg_dump writes it: bare (already lower case) or in double
// quotes with its quotes doubled. Advances `at` past it; false when none
// starts there.
bool readIdentifier(const QString& text, qsizetype& at, QString* name) {
    name->clear();
    if (at >= text.size())
        return false;
    // Quoted form: a doubled quote inside stands for one quote, so "a""b" reads as a"b, and `at`
    // ends just past the closing quote.
    if (text.at(at) == QLatin1Char('"')) {
        for (++at; at < text.size(); ++at) {
            if (text.at(at) != QLatin1Char('"')) {
                *name += text.at(at);
                continue;
            }
            if (at + 1 < text.size() && text.at(at + 1) == QLatin1Char('"')) {
                *name += QLatin1Char('"');
                ++at;
                continue;
            }
            ++at;
            // An empty quoted name is refused like an empty bare one.
            return !name->isEmpty();
        }
        // The text ended before the closing quote.
        return false;
    }
    // Bare form: reading stops, without consuming it, at a character that may follow an identifier
    // in these statements.
    while (at < text.size()) {
        const QChar c = text.at(at);
        if (c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char(' ') ||
            c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('"'))
            break;
        *name += c;
        ++at;
    }
    return !name->isEmpty();
}

// "schema.name" or "name"; the whole text must be used.
bool readQualified(const QString& text, QString* schema, QString* name) {
    qsizetype at = 0;
    QString first;
    if (!readIdentifier(text, at, &first))
        return false;
    // A dot after the first identifier makes it the schema: "public.tabclient" gives schema
    // public, name tabclient.
    if (at < text.size() && text.at(at) == QLatin1Char('.')) {
        ++at;
        if (!readIdentifier(text, at, name))
            return false;
        *schema = first;
    } else {
        schema->clear();
        *name = first;
    }
    // Anything left over, such as a third part in "a.b.c", fails the read.
    return at == text.size();
}

// "COPY public.tabclient (id, clientno) FROM stdin;"
bool readCopyHeader(const QString& line, TableRows* table) {
    static const QString head = QStringLiteral("COPY ");
    static const QString tail = QStringLiteral(") FROM stdin;");
    if (!line.startsWith(head) || !line.endsWith(tail))
        return false;
    const qsizetype open = line.indexOf(QStringLiteral(" ("), head.size());
    if (open < 0 ||
        !readQualified(line.mid(head.size(), open - head.size()), &table->schema, &table->name))
        return false;
    // For "COPY public.tabclient (id, clientno) FROM stdin;" (48 characters) open is 21, so the
    // list starts at 23 and runs 48 - 13 - 21 - 2 = 12 characters: "id, clientno".
    const QString list = line.mid(open + 2, line.size() - tail.size() - open - 2);
    qsizetype at = 0;
    QString column;
    // Columns must be separated by exactly ", "; success comes only when a column ends at the
    // list's end, so an empty list fails.
    while (readIdentifier(list, at, &column)) {
        table->columns << column;
        if (at == list.size())
            return true;
        if (!list.mid(at).startsWith(QStringLiteral(", ")))
            return false;
        at += 2;
    }
    return false;
}

// "SELECT pg_catalog.setval('public.tabclient_id_seq', 100, true);"
bool readPosition(const QString& line, SequencePosition* position) {
    // Anchored, so the whole line must match; the name may hold doubled quotes and the value is an
    // optional minus and up to 19 digits.
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(
        QStringLiteral("SELECT pg_catalog\\.setval\\('((?:[^']|'')+)', (-?\\d{1,19}), "
                       "(true|false)\\);")));
    const QRegularExpressionMatch m = shape.match(line);
    if (!m.hasMatch())
        return false;
    QString sequence = m.captured(1);
    // Undoes SQL quote doubling before the name is split into schema and name.
    sequence.replace(QStringLiteral("''"), QStringLiteral("'"));
    bool number = false;
    // Nineteen digits can exceed qint64, for example 9999999999999999999; toLongLong then clears
    // `number` and the line is refused.
    position->value = m.captured(2).toLongLong(&number);
    position->called = m.captured(3) == QLatin1String("true");
    return number && readQualified(sequence, &position->schema, &position->name);
}

// Whether the line ends in "\." whose backslash no other escapes: the
// server reads escapes pairwise from the line's start.
bool endsInEndMarker(QByteArrayView line) {
    if (!line.endsWith("\\."))
        return false;
    // Counts the backslashes before the final dot: with two, the first escapes the second and the
    // dot is plain (even, false); with one or three, the last is unpaired and starts the marker
    // (odd, true).
    qsizetype backslashes = 0;
    for (qsizetype i = line.size() - 2; i >= 0 && line.at(i) == '\\'; --i)
        ++backslashes;
    return backslashes % 2 == 1;
}

} // namespace

bool readData(const QByteArray& text, DataSection* out, QString* why) {
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        // The view points into `text` itself, so no line is copied.
        const QByteArrayView line(text.constData() + at, end - at);
        const qsizetype next = end + 1;
        if (line.startsWith("COPY ")) {
            TableRows table;
            if (!readCopyHeader(QString::fromUtf8(line), &table)) {
                *why = QStringLiteral("unreadable rows statement: ") +
                       QString::fromUtf8(line.first(qMin<qsizetype>(200, line.size())));
                return false;
            }
            // The rows end at a line holding "\." alone.
            table.begin = qMin(next, text.size());
            qsizetype row = table.begin;
            for (;;) {
                if (row >= text.size()) {
                    *why =
                        QStringLiteral("the rows of ") + table.name + QStringLiteral(" do not end");
                    return false;
                }
                qsizetype rowEnd = text.indexOf('\n', row);
                if (rowEnd < 0)
                    rowEnd = text.size();
                const QByteArrayView rowText(text.constData() + row, rowEnd - row);
                if (rowText == "\\.") {
                    // end is where the marker line starts, so begin..end covers exactly the rows
                    // with their newlines.
                    table.end = row;
                    // Reading resumes after the marker line, not after the COPY line.
                    at = rowEnd + 1;
                    break;
                }
                // A row ending in an unescaped "\." is where the server
                // would stop reading, the rows after it dropped unsaid.
                if (endsInEndMarker(rowText)) {
                    *why = QStringLiteral("a row of ") + table.name +
                           QStringLiteral(" holds the end of the rows");
                    return false;
                }
                row = rowEnd + 1;
            }
            out->tables << table;
            continue;
        }
        if (line.startsWith("SELECT pg_catalog.setval(")) {
            SequencePosition position;
            if (!readPosition(QString::fromUtf8(line), &position)) {
                *why = QStringLiteral("unreadable sequence position: ") +
                       QString::fromUtf8(line.first(qMin<qsizetype>(200, line.size())));
                return false;
            }
            // Positions are kept in the order the statements appear.
            out->sequences << position;
        }
        // Settings, comments and whatever else the text holds are not read.
        at = next;
    }
    return true;
}

// Kind "TABLE", schema "public" and tag "tabclient" give "TABLE public tabclient".
QString Entry::shown() const {
    return kind + QLatin1Char(' ') + schema + QLatin1Char(' ') + tag;
}

// "tabclient tabclient_pkey" gives "tabclient_pkey"; "side()" gives "side".
QString Entry::objectName() const {
    QString name = tag;
    const qsizetype open = name.indexOf(QLatin1Char('('));
    if (open >= 0)
        name.truncate(open);
    return name.section(QLatin1Char(' '), -1);
}

QList<Entry> readList(const QByteArray& text) {
    // The kinds pg_restore names in more than one word, longest first.
    static const QStringList longKinds{QStringLiteral("MATERIALIZED VIEW DATA"),
                                       QStringLiteral("SEQUENCE OWNED BY"),
                                       QStringLiteral("MATERIALIZED VIEW"),
                                       QStringLiteral("TEXT SEARCH CONFIGURATION"),
                                       QStringLiteral("TEXT SEARCH DICTIONARY"),
                                       QStringLiteral("TEXT SEARCH PARSER"),
                                       QStringLiteral("TEXT SEARCH TEMPLATE"),
                                       QStringLiteral("FOREIGN DATA WRAPPER"),
                                       QStringLiteral("FOREIGN TABLE"),
                                       QStringLiteral("FOREIGN SERVER"),
                                       QStringLiteral("USER MAPPING"),
                                       QStringLiteral("OPERATOR CLASS"),
                                       QStringLiteral("OPERATOR FAMILY"),
                                       QStringLiteral("EVENT TRIGGER"),
                                       QStringLiteral("PUBLICATION TABLE"),
                                       QStringLiteral("PUBLICATION TABLES IN SCHEMA"),
                                       QStringLiteral("DEFAULT ACL"),
                                       QStringLiteral("FK CONSTRAINT"),
                                       QStringLiteral("CHECK CONSTRAINT"),
                                       QStringLiteral("SEQUENCE SET"),
                                       QStringLiteral("TABLE DATA"),
                                       QStringLiteral("LARGE OBJECT"),
                                       QStringLiteral("TABLE ATTACH"),
                                       QStringLiteral("INDEX ATTACH"),
                                       QStringLiteral("SHELL TYPE"),
                                       QStringLiteral("PROCEDURAL LANGUAGE")};
    // "<id>; <oid> <oid> <kind> <schema> <tag> <owner>"
    static const QRegularExpression numbers(QStringLiteral("^\\d+; \\d+ \\d+ "));
    QList<Entry> entries;
    // Lines without the three leading numbers, such as the list's ";" comment lines, are skipped.
    for (const QString& line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = numbers.match(line);
        if (!m.hasMatch())
            continue;
        QString rest = line.mid(m.capturedEnd());
        Entry entry;
        // Each kind is matched with its following blank; a one-word kind such as TABLE is taken
        // below as the first word.
        for (const QString& kind : longKinds)
            if (rest.startsWith(kind + QLatin1Char(' '))) {
                entry.kind = kind;
                break;
            }
        if (entry.kind.isEmpty())
            entry.kind = rest.section(QLatin1Char(' '), 0, 0);
        // For "1; 2 3 TABLE public tabclient owner": rest is "TABLE public tabclient owner", then
        // "public tabclient owner", giving schema public, and the tag is "tabclient" before the
        // owner's blank.
        rest = rest.mid(entry.kind.size() + 1);
        entry.schema = rest.section(QLatin1Char(' '), 0, 0);
        rest = rest.mid(entry.schema.size() + 1);
        // The owner is the last word; an entry without one ends in a blank.
        const qsizetype owner = rest.lastIndexOf(QLatin1Char(' '));
        // With no blank left, the whole remainder is the tag.
        entry.tag = owner < 0 ? rest : rest.left(owner);
        entries << entry;
    }
    return entries;
}

QString fieldValue(QByteArrayView field) {
    // Only the exact two-character field \N is null; the returned QString is a null one.
    if (field == "\\N")
        return {};
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        // Plain bytes, and a backslash that is the field's last byte, are kept as they are.
        if (c != '\\' || i + 1 >= field.size()) {
            bytes += c;
            continue;
        }
        const char e = field.at(++i);
        switch (e) {
        case 'b':
            bytes += '\b';
            break;
        case 'f':
            bytes += '\f';
            break;
        case 'n':
            bytes += '\n';
            break;
        case 'r':
            bytes += '\r';
            break;
        case 't':
            bytes += '\t';
            break;
        case 'v':
            bytes += '\v';
            break;
        // Takes up to two hex digits: "\x41" gives the byte 0x41.
        case 'x': {
            int value = 0;
            int digits = 0;
            while (digits < 2 && i + 1 < field.size() && isxdigit(uchar(field.at(i + 1)))) {
                value = value * 16 + QByteArray(1, field.at(++i)).toInt(nullptr, 16);
                ++digits;
            }
            bytes += char(value);
            break;
        }
        default:
            // Takes up to three octal digits: "\101" gives 1*64 + 0*8 + 1 = 65.
            if (e >= '0' && e <= '7') {
                int value = e - '0';
                for (int digits = 1; digits < 3 && i + 1 < field.size() && field.at(i + 1) >= '0' &&
                                     field.at(i + 1) <= '7';
                     ++digits)
                    value = value * 8 + (field.at(++i) - '0');
                bytes += char(value);
            } else {
                // Any other escaped character stands for itself, so a doubled backslash gives one
                // backslash.
                bytes += e;
            }
        }
    }
    // Bytes are decoded as UTF-8 only after every escape is undone, so escaped bytes of one
    // multi-byte character join up.
    return QString::fromUtf8(bytes);
}

} // namespace ArchiveText
