#include "core/widgets/GridExporter.h"

#include "core/platform/AppFolder.h"
#include "core/platform/Money.h"
#include "core/platform/Prompt.h"
#include "core/widgets/CellStamp.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedQueryModel.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>

#include <cerrno>
#include <cstdio>
#include <optional>

#include <xlsxwriter.h>

namespace {

// The most a file system takes for one name (ext4, NTFS and most others
// count 255 bytes or units; UTF-8 bytes are the stricter count).
constexpr int NameBytes = 255;
// What an export adds to a proposed name: the workbook's suffix, and the
// partial file written beside it first.
const QString PartSuffix = QStringLiteral(".part");

// The longest start of `name` whose UTF-8 bytes fit `bytes`, cut between
// characters (a surrogate pair stays whole).
QString cutToBytes(const QString& name, int bytes) {
    int used = 0;
    int end = 0;
    while (end < name.size()) {
        const int units = name.at(end).isHighSurrogate() && end + 1 < name.size() ? 2 : 1;
        const int size = int(name.mid(end, units).toUtf8().size());
        if (used + size > bytes)
            break;
        used += size;
        end += units;
    }
    return name.left(end);
}

// Why a file cannot be made there, in words a clerk reads; empty when it can.
QString whyNotWritable(const QString& path) {
    const QFileInfo info(path);
    if (info.fileName().toUtf8().size() > NameBytes)
        return QStringLiteral("文件名过长（一个文件名最多 255 字节），请改短文件名。");
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists())
        return QStringLiteral("文件夹“") + QDir::toNativeSeparators(folder.filePath()) +
               QStringLiteral("”不存在。");
    // Opened to append, a file already there stays as it is; one made by the
    // probe goes again.
    const bool existed = info.exists();
    errno = 0;
    std::FILE* probe = std::fopen(QFile::encodeName(path).constData(), "ab");
    const int cause = errno;
    if (probe) {
        std::fclose(probe);
        if (!existed)
            QFile::remove(path);
        return {};
    }
    switch (cause) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入“") + QDir::toNativeSeparators(path) +
               QStringLiteral("”的权限，或文件正被其他程序打开。");
    case EROFS:
        return QStringLiteral("磁盘是只读的。");
    case ENOSPC:
        return QStringLiteral("磁盘空间不足。");
    case ENAMETOOLONG:
        return QStringLiteral("文件名或路径过长，请改短文件名。");
    case EISDIR:
        return QStringLiteral("“") + QDir::toNativeSeparators(path) +
               QStringLiteral("”是一个文件夹。");
    default:
        return QStringLiteral("无法创建文件“") + QDir::toNativeSeparators(path) +
               QStringLiteral("”。");
    }
}

// The workbook writer's failures in Chinese (its own texts are English).
QString workbookError(lxw_error result, const QString& path) {
    if (const QString why = whyNotWritable(path); !why.isEmpty())
        return why;
    switch (result) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("内存不足。");
    case LXW_ERROR_CREATING_TMPFILE:
        return QStringLiteral("无法创建临时文件（临时文件夹不可写或磁盘已满）。");
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return QStringLiteral("写入文件时出错（磁盘可能已满）。");
    default:
        return QStringLiteral("写入文件时出错：") + QString::fromUtf8(lxw_strerror(result));
    }
}

// One section of a display mask as Excel writes it: literal text quoted, the
// digit pattern kept ("#,##0.00").
QString excelSection(const QString& section) {
    QString out;
    QString literal;
    bool grouping = false;
    int decimals = 0;
    bool afterPoint = false;
    bool digitsDone = false;
    bool inDigits = false;
    auto flushLiteral = [&] {
        if (literal.isEmpty())
            return;
        out += QLatin1Char('"') + QString(literal).replace(QLatin1Char('"'), QString()) +
               QLatin1Char('"');
        literal.clear();
    };
    auto flushDigits = [&] {
        if (!inDigits)
            return;
        out += grouping ? QStringLiteral("#,##0") : QStringLiteral("0");
        if (decimals > 0)
            out += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
        inDigits = false;
        digitsDone = true;
    };
    bool quoted = false;
    for (const QChar c : section) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        const bool digitChar = !quoted && !digitsDone &&
                               (c == QLatin1Char('0') || c == QLatin1Char('#') ||
                                c == QLatin1Char(',') || c == QLatin1Char('.'));
        if (digitChar) {
            if (!inDigits)
                flushLiteral();
            inDigits = true;
            if (c == QLatin1Char(','))
                grouping = grouping || !afterPoint;
            else if (c == QLatin1Char('.'))
                afterPoint = true;
            else if (afterPoint)
                ++decimals;
            continue;
        }
        flushDigits();
        // Signs, brackets and blanks stand in a number format unquoted.
        if (!quoted && QStringLiteral("-+() ").contains(c)) {
            flushLiteral();
            out += c;
            continue;
        }
        literal += c;
    }
    flushDigits();
    flushLiteral();
    return out;
}

QString sheetNameOf(const QString& caption) {
    QString name = caption.trimmed();
    for (const QChar bad :
         {QLatin1Char('['), QLatin1Char(']'), QLatin1Char(':'), QLatin1Char('*'), QLatin1Char('?'),
          QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char('\'')})
        name.remove(bad);
    name = name.left(31);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

// What a column holds, decided from its first non-empty cells so that a text
// column is not read as dates cell by cell to its end.
enum class ColumnKind { Undecided, Dates, Text };
// Non-empty cells without a date after which a column counts as text: enough
// to pass a leading label (an opening-balance line) in a date column.
constexpr int TextAfter = 8;

// A date or date-time as a grid shows it ("yyyy-MM-dd", "yyyy-MM-dd
// HH:mm:ss"), whatever the model holds behind it: many lists show dates they
// read as text.
std::optional<CellText::Stamp> shownDate(const QString& text) {
    if (text.size() == 19)
        return CellText::stamp(QVariant(text));
    if (text.size() != 10)
        return std::nullopt;
    return CellText::stamp(QVariant(text + QStringLiteral(" 00:00:00")));
}

// An amount as a footer or an unformatted cell shows it ("￥1,250.00",
// "-￥3.00", "12.50"), with the display mask that gives the same look; empty
// for any other text. `needSign`: only a text with the currency sign counts.
struct ShownAmount {
    Money value;
    QString mask;
};
std::optional<ShownAmount> shownAmount(const QString& text, bool needSign) {
    static const QRegularExpression Amount(
        QStringLiteral("^(-?)(￥?)(-?)([0-9]{1,3}(?:,[0-9]{3})+|[0-9]+)(?:\\.([0-9]+))?$"));
    const QRegularExpressionMatch match = Amount.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const bool yuan = !match.captured(2).isEmpty();
    if (needSign && !yuan)
        return std::nullopt;
    if (!match.captured(1).isEmpty() && !match.captured(3).isEmpty())
        return std::nullopt;
    const bool negative = !match.captured(1).isEmpty() || !match.captured(3).isEmpty();
    QString digits = match.captured(4);
    const bool grouped = digits.contains(QLatin1Char(','));
    digits.remove(QLatin1Char(','));
    const QString fraction = match.captured(5);
    const std::optional<Money> value =
        Money::parse((negative ? QStringLiteral("-") : QString()) + digits +
                     (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction));
    if (!value)
        return std::nullopt;
    QString pattern = grouped ? QStringLiteral(",0") : QStringLiteral("0");
    if (!fraction.isEmpty())
        pattern += QLatin1Char('.') + QString(fraction.size(), QLatin1Char('0'));
    const QString sign = yuan ? QStringLiteral("￥") : QString();
    return ShownAmount{*value,
                       sign + pattern + QLatin1Char(';') + QLatin1Char('-') + sign + pattern};
}

struct Workbook {
    lxw_workbook* book = nullptr;
    ~Workbook() {
        if (book)
            workbook_close(book);
    }
    lxw_error close() {
        const lxw_error result = workbook_close(book);
        book = nullptr;
        return result;
    }
};

} // namespace

QString GridExporter::excelFormat(const QString& mask) {
    if (mask.trimmed().isEmpty())
        return QStringLiteral("General");
    const QStringList sections = mask.split(QLatin1Char(';'));
    QStringList out;
    for (const QString& section : sections)
        out << excelSection(section);
    return out.join(QLatin1Char(';'));
}

bool GridExporter::write(QTableView& grid, const QString& path, const QString& sheetName,
                         QString* error) {
    QAbstractItemModel* model = grid.model();
    if (!model) {
        if (error)
            *error = QStringLiteral("no model");
        return false;
    }
    // A paged list reads the rest in one statement, not page by page.
    if (auto* paged = qobject_cast<PagedQueryModel*>(model))
        paged->fetchAll();
    // The sheet ends with the footers of the whole list.
    if (auto* footers = qobject_cast<FooterGrid*>(&grid))
        footers->readWaitingFooters();
    while (model->canFetchMore({}))
        model->fetchMore({});

    if (const QString why = whyNotWritable(path); !why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    Workbook workbook;
    const QByteArray file = QDir::toNativeSeparators(path).toUtf8();
    // Rows go out as they are written, strings inline: a shared-string
    // table of a hundred thousand rows costs more than the rows themselves.
    // Every cell is written in row order, as this mode asks.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    workbook.book = workbook_new_opt(file.constData(), &options);
    if (!workbook.book) {
        if (error)
            *error = workbookError(LXW_ERROR_CREATING_XLSX_FILE, path);
        return false;
    }
    const QByteArray sheetText = sheetNameOf(sheetName).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.book, sheetText.constData());
    lxw_format* bold = workbook_add_format(workbook.book);
    format_set_bold(bold);
    QHash<QString, lxw_format*> cellFormats; // by Excel format text
    auto cellFormat = [&](const QString& excel) {
        auto found = cellFormats.constFind(excel);
        if (found != cellFormats.constEnd())
            return *found;
        lxw_format* format = workbook_add_format(workbook.book);
        const QByteArray text = excel.toUtf8();
        format_set_num_format(format, text.constData());
        cellFormats.insert(excel, format);
        return format;
    };
    // Every number cell names its mask: each mask is translated once.
    QHash<QString, lxw_format*> maskFormats;
    auto numberFormat = [&](const QString& mask) {
        auto found = maskFormats.constFind(mask);
        if (found == maskFormats.constEnd())
            found = maskFormats.insert(mask, cellFormat(excelFormat(mask)));
        return *found;
    };

    QList<int> columns;
    const QHeaderView* header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !grid.isColumnHidden(logical))
            columns << logical;
    }
    for (int c = 0; c < columns.size(); ++c) {
        const QByteArray caption =
            model->headerData(columns[c], Qt::Horizontal).toString().toUtf8();
        worksheet_write_string(sheet, 0, lxw_col_t(c), caption.constData(), bold);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                             std::max(6.0, grid.columnWidth(columns[c]) / 7.0), nullptr);
    }
    QList<ColumnKind> kinds(columns.size(), ColumnKind::Undecided);
    QList<int> textsSeen(columns.size(), 0);
    const QString dateFormat = QStringLiteral("yyyy-mm-dd");
    const QString dateTimeFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss");
    lxw_row_t line = 1;
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (grid.isRowHidden(row))
            continue;
        for (int c = 0; c < columns.size(); ++c) {
            const QModelIndex index = model->index(row, columns[c]);
            const QVariant mask = index.data(GridRole::NumberMask);
            if (mask.isValid()) {
                const QVariant raw = index.data(Qt::EditRole);
                if (const std::optional<Money> amount = Money::fromVariant(raw)) {
                    worksheet_write_number(sheet, line, lxw_col_t(c), amount->toDouble(),
                                           numberFormat(mask.toString()));
                    continue;
                }
            }
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            // An amount shown with its currency sign by a list that names no
            // format is still a number.
            if (!mask.isValid()) {
                if (const std::optional<ShownAmount> amount = shownAmount(text, true)) {
                    worksheet_write_number(sheet, line, lxw_col_t(c), amount->value.toDouble(),
                                           numberFormat(amount->mask));
                    continue;
                }
            }
            // A cell that shows a date is a date cell, so the sheet sorts and
            // computes with it, whether the list holds a date or its text.
            // Each cell of a date column is still checked: a label or note
            // among the dates stays text.
            if (kinds[c] != ColumnKind::Text) {
                std::optional<CellText::Stamp> stamp = CellText::stamp(index.data(Qt::EditRole));
                if (!stamp || (text != stamp->dateText() && text != stamp->dateTimeText()))
                    stamp = shownDate(text);
                if (stamp && (text == stamp->dateText() || text == stamp->dateTimeText())) {
                    kinds[c] = ColumnKind::Dates;
                    lxw_datetime when{stamp->date.year(),   stamp->date.month(),
                                      stamp->date.day(),    stamp->time.hour(),
                                      stamp->time.minute(), double(stamp->time.second())};
                    worksheet_write_datetime(
                        sheet, line, lxw_col_t(c), &when,
                        cellFormat(text.size() > 10 ? dateTimeFormat : dateFormat));
                    continue;
                }
                if (kinds[c] == ColumnKind::Undecided && ++textsSeen[c] >= TextAfter)
                    kinds[c] = ColumnKind::Text;
            }
            const QByteArray bytes = text.toUtf8();
            worksheet_write_string(sheet, line, lxw_col_t(c), bytes.constData(), nullptr);
        }
        ++line;
    }
    QHash<QString, lxw_format*> footerFormats; // bold, by display mask
    if (const auto* footer = qobject_cast<const FooterGrid*>(&grid);
        footer && footer->isFooterVisible()) {
        for (int c = 0; c < columns.size(); ++c) {
            const QString text = footer->footerText(columns[c]);
            if (text.isEmpty())
                continue;
            // A sum is a number in the look it has on screen; a count with
            // its words stays text.
            if (const std::optional<ShownAmount> amount = shownAmount(text, false)) {
                const QByteArray excel = excelFormat(amount->mask).toUtf8();
                lxw_format* sum = footerFormats.value(amount->mask);
                if (!sum) {
                    sum = workbook_add_format(workbook.book);
                    format_set_bold(sum);
                    format_set_num_format(sum, excel.constData());
                    footerFormats.insert(amount->mask, sum);
                }
                worksheet_write_number(sheet, line, lxw_col_t(c), amount->value.toDouble(), sum);
                continue;
            }
            const QByteArray bytes = text.toUtf8();
            worksheet_write_string(sheet, line, lxw_col_t(c), bytes.constData(), bold);
        }
    }
    const lxw_error result = workbook.close();
    if (result != LXW_NO_ERROR) {
        if (error)
            *error = workbookError(result, path);
        return false;
    }
    return true;
}

QString GridExporter::defaultPath(const QString& caption, const QDate& day) {
    const QString folder = AppFolder() + QStringLiteral("xls/");
    QDir().mkpath(folder);
    QString name = caption.trimmed() + day.toString(QStringLiteral("yyyyMMdd"));
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return folder + name + QStringLiteral(".xlsx");
}

QString GridExporter::saveAs(QTableView& grid, const QString& caption, QWidget* parent) {
    if (!grid.model() || grid.model()->rowCount() == 0)
        return {};
    QFileDialog dialog(parent, QString(), defaultPath(caption), Filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile(defaultPath(caption));
    if (ModalRunner::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().constFirst();
    QString error;
    if (!write(grid, path, caption, &error)) {
        Prompt::warning(QStringLiteral("导出失败！") + error);
        return {};
    }
    return path;
}

QString GridExporter::namedPath(const QString& name) {
    const QString folder = AppFolder() + QStringLiteral("xls/");
    QDir().mkpath(folder);
    QString file = name.trimmed();
    static const QString Unfit = QStringLiteral("/\\:*?\"<>|");
    for (QChar& c : file)
        if (Unfit.contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    // A long list of chosen names would make a name no file system takes:
    // the name is cut so that it fits with its suffix and the partial file's.
    const QString suffix = QStringLiteral(".xlsx");
    file = cutToBytes(file, NameBytes - int((suffix + PartSuffix).toUtf8().size())).trimmed();
    return folder + file + suffix;
}

QString GridExporter::saveAsNamed(QTableView& grid, const QString& name, const QString& sheetName,
                                  QWidget* parent) {
    if (!grid.model() || grid.model()->rowCount() == 0)
        return {};
    const QString proposed = namedPath(name);
    QFileDialog dialog(parent, QString(), proposed, Filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile(proposed);
    if (ModalRunner::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().constFirst();
    const QString partial = path + PartSuffix;
    QString error;
    bool written = write(grid, partial, sheetName, &error);
    if (written) {
        QFile::remove(path);
        written = QFile::rename(partial, path);
        if (!written)
            error = QStringLiteral("无法替换文件“") + QDir::toNativeSeparators(path) +
                    QStringLiteral("”（它可能正被其他程序打开）。");
    }
    if (!written) {
        QFile::remove(partial);
        Prompt::warning(QStringLiteral("导出失败！") + error);
        return {};
    }
    return path;
}
