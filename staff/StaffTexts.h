#pragma once

#include <QStringList>

class QPlainTextEdit;

// The fixed lists of the person page and the staff list.
QStringList SexTexts();
QStringList LearnTexts();
// The list's text for a stored Sex or Learn value; the value itself when the
// list has no entry for it.
QString SexText(const QVariant& value);
QString LearnText(const QVariant& value);

// Keeps a memo to what its column holds: longer text is cut as it is typed
// or pasted.
void LimitMemo(QPlainTextEdit* memo, int maxLength);
