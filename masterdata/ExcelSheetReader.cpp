/*
 * Reads the first worksheet of an .xls file through FreeXL into rows of cell texts. readFirstSheet
 * opens the workbook in the Workbook guard, selects sheet 0, reads its dimensions and then every
 * cell of each row from firstRow on, turning each into text with cellText. Any FreeXL failure ends
 * the read at once: the error text gets the FreeXL code and no rows are returned.
 */
#include "masterdata/ExcelSheetReader.h"

#include <QFile>
#include <cmath>
#include <freexl.h>

namespace {

// Closes the workbook however the read ends (FreeXL asks for it even after a failed open).
class Workbook {
public:
    ~Workbook() {
        if (m_handle)
            freexl_close(m_handle);
    }
    int open(const QString& path) {
        return freexl_open(QFile::encodeName(path).constData(), &m_handle);
    }
    const void* handle() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

// Integers and doubles are printed here; FreeXL hands text, shared-string, date and time cells
// over as text, read as UTF-8. A null text or any other cell type gives an empty text.
QString cellText(const FreeXL_CellValue& cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return ExcelSheetReader::numberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default:
        return QString();
    }
}

bool fail(QString* error, const QString& text, int code) {
    if (error)
        *error = text + QStringLiteral(" (FreeXL %1)").arg(code);
    return false;
}

} // namespace

namespace ExcelSheetReader {

QString numberText(double value) {
    // A whole value under 1e15 in size prints as an integer, so 1001.0 gives "1001"; otherwise 15
    // significant digits are kept, so 12.5 gives "12.5".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

std::optional<QList<QStringList>> readFirstSheet(const QString& path, int firstRow,
                                                 QString* error) {
    Workbook book;
    int code = book.open(path);
    if (code != FREEXL_OK) {
        fail(error, QStringLiteral("无法打开文件 ") + path, code);
        return std::nullopt;
    }
    code = freexl_select_active_worksheet(book.handle(), 0);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (code == FREEXL_OK)
        code = freexl_worksheet_dimensions(book.handle(), &rows, &columns);
    if (code != FREEXL_OK) {
        fail(error, QStringLiteral("无法读取工作表"), code);
        return std::nullopt;
    }
    QList<QStringList> result;
    // A negative firstRow starts at row 0; a firstRow at or past the last row gives an empty list.
    for (unsigned int row = unsigned(std::max(0, firstRow)); row < rows; ++row) {
        QStringList cells;
        cells.reserve(columns);
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            code = freexl_get_cell_value(book.handle(), row, column, &cell);
            if (code != FREEXL_OK) {
                // Rows and columns are reported counting from 1.
                fail(error, QStringLiteral("无法读取第%1行第%2列").arg(row + 1).arg(column + 1),
                     code);
                return std::nullopt;
            }
            cells << cellText(cell);
        }
        result << cells;
    }
    return result;
}

} // namespace ExcelSheetReader
