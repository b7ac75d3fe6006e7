#pragma once

#include <QString>
#include <functional>

class QTableView;
class QUrl;
class QWidget;

// The export, print and template commands the client, product and
// special-price windows share.
namespace MasterPrint {

// "导出到EXCEL": the save dialog in xls/ named after the caption and today, then the file.
void ExportGrid(QTableView& grid, const QString& caption, QWidget* parent);
// "打印预览" and "打印" of a grid, its caption on every page; callers check PrinterReady first.
void PreviewGrid(const QTableView& grid, const QString& caption, QWidget* parent);
void PrintGrid(const QTableView& grid, const QString& caption);

// Opens a file of the data folder ("DB/客户资料模板.xls") with the desktop's
// program for it; a missing file or a failed start says
// "格式文件打开失败！请检查格式文件是否存在或Excel是否安装...".
bool OpenDataFile(const QString& relativePath);

// What opens a file; tests put a recorder here instead of the desktop.
using FileOpener = std::function<bool(const QUrl&)>;
FileOpener SetFileOpener(FileOpener opener);

} // namespace MasterPrint
