/*
 * Follows a document kind's link rules from DocumentOrigins::linkOf, either as SQL expressions or
 * by rewriting a row in place, so that each link column of an imported row names a document's ID
 * and serial here. Own-document links read the row's header mapping: the own join in SQL, m_file
 * in DocumentMap. Sales-bill and goods-receipt links look first among the file's documents and
 * then among earlier imports of the same origin. Cleared links become -1. The SQL path reads
 * FileDocumentsTable and EarlierDocumentsTable, which must be filled before its statements run.
 */
#include "exchange/ImportLinks.h"

#include "exchange/DocumentOrigins.h"

using DocumentOrigins::Link;

namespace CopyEngine {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The kind index of the documents a link of the rule names; -1 for none.
int linkedKind(Link link) {
    const char* header = link == Link::SaleOf     ? "tabSales"
                         : link == Link::ComeInOf ? "tabComeIn"
                                                  : nullptr;
    if (!header)
        return -1;
    const auto& kinds = ExchangeSteps::documentKinds();
    for (int k = 0; k < kinds.size(); ++k)
        if (kinds[k].header.compare(QLatin1String(header), Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

// The SQL value of column name of kind k's header under alias h; name must be one of the kind's
// header columns.
QString headerColumn(int k, const QString& name) {
    const auto& kind = ExchangeSteps::documentKinds()[k];
    const StepShape header = shapeOf(kind.header, kind.headerColumns);
    const auto columns = plainColumnsOf(S("h"), header);
    return PlainColumns::value(columns[indexOf(kind.headerColumns, name)]);
}

// A scalar subquery that yields NULL when the file has no such document, which the caller's
// COALESCE then passes over.
QString lookUp(const QString& what, int k, const QString& old) {
    return S("(SELECT m.") + what + S(" FROM ") + FileDocumentsTable + S(" m WHERE m.Kind = ") +
           QString::number(k) + S(" AND m.Old = ") + old + S(")");
}

} // namespace

// A LEFT JOIN, so a header with no row in the file documents table still yields its lines, with
// own.ID and own.WholeNo NULL.
QString ownDocumentJoin(int k) {
    return S(" LEFT JOIN ") + FileDocumentsTable + S(" own ON own.Kind = ") + QString::number(k) +
           S(" AND own.Old = ") + headerColumn(k, ExchangeSteps::documentKinds()[k].idColumn);
}

QString linkedValue(int k, const StepShape& shape, int i, const QString& alias) {
    const auto& kind = ExchangeSteps::documentKinds()[k];
    // A column with no link rule returns empty, and linkedValues then keeps its plain value.
    const Link link = DocumentOrigins::linkOf(shape.table, shape.written[i]);
    if (link == Link::None)
        return {};
    const QString old = PlainColumns::value(plainColumnsOf(alias, shape)[i]);
    const QString headerId = headerColumn(k, kind.idColumn);
    switch (link) {
    case Link::None:
        return {};
    case Link::OwnId:
        return S("own.ID");
    case Link::OwnSerial:
        return S("own.WholeNo");
    case Link::OwnIdOrNone:
        // Only a link equal to the row's own header ID is kept, as that document's ID here; any
        // other becomes -1.
        return S("CASE WHEN ") + old + S(" = ") + headerId + S(" THEN own.ID ELSE -1 END");
    case Link::OwnSerialOrNone: {
        const QString headerSerial = headerColumn(k, S("WholeNo"));
        // A text serial column is compared as an integer and written back as text, with an empty
        // string in place of -1.
        if (shape.types[i] == ExchangeFiles::ColumnType::Text)
            return S("CASE WHEN CAST(") + old + S(" AS INTEGER) = ") + headerSerial +
                   S(" THEN CAST(own.WholeNo AS TEXT) ELSE '' END");
        return S("CASE WHEN ") + old + S(" = ") + headerSerial + S(" THEN own.WholeNo ELSE -1 END");
    }
    case Link::SaleOf:
    case Link::ComeInOf: {
        const int named = linkedKind(link);
        // A positive link takes the new ID from the file's documents, then from earlier imports,
        // and is otherwise -1; zero or a negative link passes through unchanged. E.g. a receipt
        // naming sale 17, imported last time as 230, gets 230.
        return S("CASE WHEN ") + old + S(" > 0 THEN COALESCE(") + lookUp(S("ID"), named, old) +
               S(", (SELECT e.ID FROM ") + EarlierDocumentsTable + S(" e WHERE e.Kind = ") +
               QString::number(named) + S(" AND e.Old = ") + old + S("), -1) ELSE ") + old +
               S(" END");
    }
    case Link::Cleared:
        return S("-1");
    }
    return {};
}

QStringList linkedValues(int k, const StepShape& shape, const QString& alias) {
    QStringList values = plainValuesOf(plainColumnsOf(alias, shape));
    for (int i = 0; i < shape.written.size(); ++i)
        if (const QString linked = linkedValue(k, shape, i, alias); !linked.isEmpty())
            values[i] = linked;
    return values;
}

void DocumentMap::relink(int k, const StepShape& shape, QVariantList& row, qint64 headerId,
                         qint64 headerSerial) const {
    // A header missing from m_file gives a Here with ID and serial 0, and a null value counts as
    // link 0.
    const Here own = m_file.value(k).value(headerId);
    for (int i = 0; i < shape.written.size(); ++i) {
        QVariant& value = row[i];
        const qint64 old = value.isNull() ? 0 : value.toLongLong();
        const bool text = shape.types[i] == ExchangeFiles::ColumnType::Text;
        const Link rule = DocumentOrigins::linkOf(shape.table, shape.written[i]);
        switch (rule) {
        case Link::None:
            break;
        case Link::OwnId:
            value = own.id;
            break;
        case Link::OwnSerial:
            value = own.serial;
            break;
        case Link::OwnIdOrNone:
            value = old == headerId ? own.id : qint64(-1);
            break;
        case Link::OwnSerialOrNone:
            if (text)
                value = old == headerSerial && !value.toString().trimmed().isEmpty()
                            ? QString::number(own.serial)
                            : QString();
            else
                value = old == headerSerial ? own.serial : qint64(-1);
            break;
        case Link::SaleOf:
        case Link::ComeInOf: {
            const int named = linkedKind(rule);
            // As in the SQL path, a link of zero or below is left as it was.
            if (old > 0) {
                const QHash<qint64, Here> inFile = m_file.value(named);
                const auto found = inFile.constFind(old);
                value = found != inFile.cend() ? found->id : m_earlier.value(named).value(old, -1);
            }
            break;
        }
        case Link::Cleared:
            value = qint64(-1);
            break;
        }
    }
}

} // namespace CopyEngine
