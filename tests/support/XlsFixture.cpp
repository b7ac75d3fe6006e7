/*
 * Writes and reads spreadsheet fixtures through a python3 child process. WriteXlsFixture turns
 * sheets of rows into compact JSON on the child's stdin, where an xlwt script saves an .xls at
 * path. The two readers run openpyxl on a workbook's active sheet and parse the JSON it prints.
 * Writing reports a failed start, a crash or a nonzero exit with the child's stderr; reading
 * yields an empty array whenever the output is not a JSON array.
 */
#include "support/XlsFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {

// Sheets are named Sheet1, Sheet2 and so on in order; None cells are skipped so they stay blank
// rather than becoming empty text.
const char* const Writer = R"(
import json, sys, xlwt
book = xlwt.Workbook(encoding="utf-8")
for index, rows in enumerate(json.loads(sys.stdin.read())):
    sheet = book.add_sheet("Sheet%d" % (index + 1))
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if value is not None:
                sheet.write(r, c, value)
book.save(sys.argv[1])
)";

// Invalid and null variants become JSON null, which the script leaves blank; Int, LongLong and
// Double become JSON numbers; every other type, dates included, is written as its toString text.
QJsonValue cell(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QJsonValue();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toDouble();
    default:
        return value.toString();
    }
}

} // namespace

bool WriteXlsFixture(const QString& path, const QList<QList<QVariantList>>& sheets,
                     QString* error) {
    QJsonArray books;
    for (const QList<QVariantList>& rows : sheets) {
        QJsonArray sheet;
        for (const QVariantList& row : rows) {
            QJsonArray cells;
            for (const QVariant& value : row)
                cells.append(cell(value));
            sheet.append(cells);
        }
        books.append(sheet);
    }
    // Script and target path go as arguments; the rows go on stdin, which is closed after writing
    // so the script's read returns.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(Writer), path});
    if (!python.waitForStarted()) {
        if (error)
            *error = python.errorString();
        return false;
    }
    python.write(QJsonDocument(books).toJson(QJsonDocument::Compact));
    python.closeWriteChannel();
    // Waits up to 60 s; a timeout counts as failure, like a crash or a nonzero exit code.
    const bool ok = python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit &&
                    python.exitCode() == 0;
    if (!ok && error)
        *error = QString::fromUtf8(python.readAllStandardError());
    return ok;
}

QJsonArray ReadWorkbookRows(const QString& path) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import datetime, json, sys, openpyxl\n"
                                 "def shown(v):\n"
                                 "    if v.time() == datetime.time(0):\n"
                                 "        return v.strftime('%Y-%m-%d')\n"
                                 "    return v.strftime('%Y-%m-%d %H:%M:%S')\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "print(json.dumps([[c.value for c in r] for r in "
                                 "ws.iter_rows()], default=shown))\n"),
                  path});
    // Waits up to 30 s without checking the exit, so a failed or slow read shows up as an empty
    // array.
    python.waitForFinished(30000);
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// Each cell becomes an object with its value, whether openpyxl sees a date, whether it holds a
// number or date value, and its number format; midnight datetimes print as dates only.
QJsonArray ReadWorkbookCells(const QString& path) {
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import datetime, json, sys, openpyxl\n"
                        "def shown(v):\n"
                        "    if v.time() == datetime.time(0):\n"
                        "        return v.strftime('%Y-%m-%d')\n"
                        "    return v.strftime('%Y-%m-%d %H:%M:%S')\n"
                        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                        "print(json.dumps([[{'value': c.value, 'date': c.is_date, 'number': "
                        "c.data_type in ('n', 'd') and c.value is not None, 'format': "
                        "c.number_format} for c in r] for r in ws.iter_rows()], default=shown))\n"),
         path});
    python.waitForFinished(30000);
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}
