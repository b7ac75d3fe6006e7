#pragma once

#include <QStringList>

#include <functional>

class QMenu;

// A column header's filter: "(全部)" clears it, then a tick per value of the
// column ("(空白)" for an empty one); ticking or unticking a value hands the
// new list of chosen values to `apply`. `chosen` reads the list in force when
// a tick changes, so several ticks of one opened menu add up.
void AddValueFilter(QMenu* menu, const QStringList& values,
                    const std::function<QStringList()>& chosen,
                    const std::function<void(const QStringList&)>& apply);
