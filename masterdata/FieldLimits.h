#pragma once

#include <QString>

// Text columns have a length limit (the schema's CHECK). A typed text longer
// than its column is refused before anything is written, with a message
// naming the field the way its label does.
namespace FieldLimits {

inline const QString Title = QStringLiteral("系统提示!");

// "仓库名称：" and 50 give "仓库名称不能超过50个字符!": the label without its
// blanks (ordinary and wide) and its colon.
QString TooLongMessage(const QString& label, int limit);

// True when the text fits and holds no control character (line feed and tab
// allowed in a multi-line field); otherwise tells the user (warning, title
// "系统提示!") and answers false. The caller puts the focus on the field.
bool Fits(const QString& text, int limit, const QString& label, bool multiLine = false);

} // namespace FieldLimits
