#pragma once

#include "exchange/CopySteps.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The file's documents as an import writes them: each takes its ID and serial
// here (new ones, or those of the copy it replaces), and every link inside the
// file follows them. A link to a sales bill or goods receipt of the same
// origin imported earlier follows the recorded mapping; any other becomes -1.
namespace CopyEngine {

// The file's documents: kind index, ID in the file, ID and serial here.
inline const QString FileDocumentsTable = QStringLiteral("ExchangeFileDocuments");
inline const QString FileDocumentsDefinition = QStringLiteral(
    "(Kind INTEGER, Old BIGINT, ID BIGINT, WholeNo BIGINT, PRIMARY KEY (Kind, Old))");
// Sales bills and goods receipts of the same origin imported earlier: kind
// index, ID there, ID here.
inline const QString EarlierDocumentsTable = QStringLiteral("ExchangeEarlierDocuments");
inline const QString EarlierDocumentsDefinition =
    QStringLiteral("(Kind INTEGER, Old BIGINT, ID BIGINT, PRIMARY KEY (Kind, Old))");

// The file's own document of a row's header `h`, joined once per header as
// `own` (its ID and serial here): the statements below read it instead of
// looking it up for every line.
QString ownDocumentJoin(int k);

// What SQL writes for column `i` of a row of the file (alias `alias`, its
// header `h`, joined to its document by ownDocumentJoin) of document kind `k`
// when the column links to a document: the link followed through the two
// tables above. Empty for any other column.
QString linkedValue(int k, const StepShape& shape, int i, const QString& alias);
// Every column's value as PlainColumns reads it, links followed.
QStringList linkedValues(int k, const StepShape& shape, const QString& alias);

// The same for a row converted value by value.
class DocumentMap {
public:
    struct Here {
        qint64 id = 0;
        qint64 serial = 0;
    };
    void add(int k, qint64 old, qint64 oldSerial, Here here) {
        m_file[k].insert(old, here);
        m_oldSerials[k].insert(old, oldSerial);
        m_oldIds[k].insert(oldSerial, old);
    }
    void addEarlier(int k, qint64 old, qint64 id) { m_earlier[k].insert(old, id); }
    // A document of the file: its serial by its ID there, its ID by its serial.
    qint64 serialOf(int k, qint64 old) const { return m_oldSerials.value(k).value(old); }
    qint64 idOf(int k, qint64 oldSerial) const { return m_oldIds.value(k).value(oldSerial); }
    // Rewrites the links of a row of `shape` of kind `k`, whose header's ID
    // and serial in the file are given.
    void relink(int k, const StepShape& shape, QVariantList& row, qint64 headerId,
                qint64 headerSerial) const;

private:
    QHash<int, QHash<qint64, Here>> m_file;
    QHash<int, QHash<qint64, qint64>> m_earlier;
    QHash<int, QHash<qint64, qint64>> m_oldSerials;
    QHash<int, QHash<qint64, qint64>> m_oldIds;
};

} // namespace CopyEngine
