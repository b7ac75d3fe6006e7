#pragma once

class QWidget;

// The staff editors' Ctrl+W, Ctrl+A and Ctrl+D press their "确定", "新加" and
// "删除" buttons from every control below `container` that would otherwise
// keep them. A text field keeps the keys it edits with (Ctrl+A selects its
// text); the ones it does not use still reach the window's shortcut.
void PassEditKeys(QWidget* container);
