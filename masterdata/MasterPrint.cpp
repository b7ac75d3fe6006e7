/*
 * Routes the shared grid commands to the exporter and printer, and opens data-folder files through
 * a replaceable opener that defaults to the desktop's handler for the file's URL.
 */
#include "masterdata/MasterPrint.h"

#include "core/platform/AppFolder.h"
#include "core/platform/Prompt.h"
#include "core/widgets/GridExporter.h"
#include "core/widgets/GridPrinter.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QTableView>
#include <QUrl>

namespace {

// A function-local static, so SetFileOpener and OpenDataFile share one opener, which is created on
// first use.
MasterPrint::FileOpener& opener() {
    static MasterPrint::FileOpener current = [](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    };
    return current;
}

} // namespace

namespace MasterPrint {

void ExportGrid(QTableView& grid, const QString& caption, QWidget* parent) {
    GridExporter::saveAs(grid, caption, parent);
}

void PreviewGrid(const QTableView& grid, const QString& caption, QWidget* parent) {
    GridPrinter::preview(grid, {caption}, parent);
}

void PrintGrid(const QTableView& grid, const QString& caption) {
    GridPrinter::printTo(grid, {caption}, caption);
}

bool OpenDataFile(const QString& relativePath) {
    const QString path = AppFolder() + relativePath;
    // The file check runs first, so a missing file never reaches the opener; either failure gives
    // the same message.
    if (!QFileInfo(path).isFile() || !opener()(QUrl::fromLocalFile(path))) {
        Prompt::information(
            QStringLiteral("格式文件打开失败！请检查格式文件是否存在或Excel是否安装..."));
        return false;
    }
    return true;
}

FileOpener SetFileOpener(FileOpener replacement) {
    FileOpener previous = opener();
    // An empty replacement restores the desktop opener; the previous one is returned so a caller
    // can put it back.
    opener() = replacement ? std::move(replacement)
                           : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return previous;
}

} // namespace MasterPrint
