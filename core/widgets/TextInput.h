#pragma once

#include <QString>

class QWidget;

// What a clerk may type into a text field: no character below U+0020, except
// line feed and tab in a multi-line field (a remark). Such a character would
// be stored by one backend and refused by the other (PostgreSQL takes no NUL
// in a text), so both refuse it alike, before anything is written.
namespace TextInput {

inline const QString ControlMessage = QStringLiteral("输入内容含有控制字符，请删除后再保存!");

bool acceptable(const QString& text, bool multiLine);

// One field's text: refused as checkFields refuses it (message, focus).
bool checkText(QWidget* field, const QString& text, bool multiLine);

// Looks through the text fields a clerk can edit inside `form` (line edits,
// editable combo boxes, plain and rich text editors): the first holding a
// character `acceptable` refuses is named with ControlMessage (warning) and
// gets the focus. False then; true when every field is acceptable.
bool checkFields(QWidget* form);

} // namespace TextInput
