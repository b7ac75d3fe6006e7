#pragma once

class QWidget;

// The staff editors' Ctrl+W, Ctrl+A and Ctrl+D press their "确定", "新加" and
// "删除" buttons wherever the focus is. A text field would take Ctrl+A as
// "select all" and keep it from the window's shortcut; this lets the three
// keys through every field below `container`.
void PassEditKeys(QWidget* container);
