#pragma once

#include <QString>

class QWidget;

// How a document window is handed the document it should show.
enum class DocumentLoad {
    ById,     // LoadBillByID(argument)
    ByNo,     // LoadBillByNo(argument)
    ShowBill, // ShowBillID = argument, then ShowCurrentBill()
};

// Opening the document behind a list or report row: the main window's open
// handler of the document's kind, its getter, then the window's own load.
namespace DocumentJump {

// True when the user holds the right (0: none needed); otherwise says
// "您没有被授权使用该功能！" and answers false.
bool checkRight(int right);

// Runs the open handler, takes the window from its getter (the active child
// of the class when `activeGetter`) and hands it the document. Answers the
// window, nullptr when none opened (a kind this build does not hold says so
// through its open handler).
QWidget* openDocument(const QString& handler, int view, const char* windowClass, bool activeGetter,
                      DocumentLoad load, const QString& argument);

} // namespace DocumentJump
