#pragma once

#include <QString>

class QBoxLayout;
class QButtonGroup;
class QWidget;

// The keys a line editor looks a typed product up by: "编号" (number),
// "名称" (name) and "助记码" (mnemonic code), a group of radio buttons with
// the IDs 0 to 2, the number chosen first.
namespace ProductSearchKeys {

// Builds the group, owned by `owner`, and lays its buttons out in `row`.
QButtonGroup* build(QWidget* owner, QBoxLayout* row);
// The product column a key searches (the number for an unknown key); a
// name from this code, never from input.
QString column(int key);

} // namespace ProductSearchKeys
