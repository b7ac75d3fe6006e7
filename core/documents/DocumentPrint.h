#pragma once

#include <QHash>
#include <QList>
#include <QString>

class QWidget;
struct TemplateData;

// A printed document of the data folder's text templates (DB/*.frf): the
// document's variables and one record per visible line.
namespace DocumentPrint {

using Values = QHash<QString, QString>;

TemplateData Data(const Values& common, const QList<Values>& rows);
// Preview on screen; false when no printer is ready, the template is
// missing ("报表模板文件不存在!") or unreadable.
bool Preview(const QString& templateName, const TemplateData& data, QWidget* parent);
// The same document as a PDF file.
bool ToPdf(const QString& templateName, const TemplateData& data, const QString& pdfPath);

} // namespace DocumentPrint
