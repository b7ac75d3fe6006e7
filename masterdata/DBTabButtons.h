#pragma once

#include <QList>
#include <QPair>
#include <QString>

// What the record browser's tool bar offers in a mode: rows of tables, not
// branches in the window.
struct ModeButtons {
    bool add = false, edit = false, del = false, jump = false, query = false, date = false;
};

// The buttons a mode shows; a filtered mode keeps what its journal set, so
// none is answered for it.
bool ButtonsOfMode(int mode, ModeButtons* buttons);

// The jump button's hint of a mode, empty when the mode has none.
QString JumpHint(int mode);

// The query button of a mode: the filter pages it offers, each with its menu
// text; a single entry without text is a plain button opening that page.
QList<QPair<QString, int>> QueryPages(int mode);

// The right a jump from a mode needs (0: none).
int LocateRight(int mode);

// Modes whose list has an editor, whose rows a delete removes, whose first
// row's detail loads with the list, and whose grid hint is switched off.
bool HasEditor(int mode);
bool IsDeleteMode(int mode);
bool LoadsDetailWithList(int mode);
bool ClicksLoadDetail(int mode);
bool GridHintOff(int mode);
