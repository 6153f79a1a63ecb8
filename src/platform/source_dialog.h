// A small modal dialog that asks for the name of a receiver's source, with
// one text field: on Windows a dialog box of the system's, elsewhere an FLTK
// window. Called by the window's thread, whose loop it holds while it is
// open; the receiver goes on being read meanwhile.
#pragma once

#include <functional>
#include <string>

#include "platform/window_api.h"

// Why a name typed in cannot be used, or "" when it can.
typedef std::function<std::string(const std::string&)> source_name_check;

// Shows the dialog over `owner`, the field holding `name`. OK with a name
// that `check` finds a problem with says the problem in the dialog, which
// stays open with the name selected. True, with the name in `name`, once OK takes one; false when
// the dialog is cancelled, and `name` is left as it was.
bool ask_for_source_name(HWND owner, const source_name_check& check, std::string& name);

// The dialog's caption and its words.
extern const char source_dialog_title[];
extern const char source_dialog_prompt[];
