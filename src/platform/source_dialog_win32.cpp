// The source dialog as a dialog box of the system's, from a template made
// in memory: the prompt, an edit control, a line for the problem, OK and
// Cancel. Text crosses as UTF-8 on our side and UTF-16 on the system's.
#include "platform/source_dialog.h"

#include <string>
#include <vector>

#include "platform/utf16.h"

namespace {

const int field_id = 100;
const int problem_id = 101;

// In dialog units.
const short dialog_width = 260;
const short dialog_height = 92;
const short margin = 7;
const short button_width = 50;
const short button_height = 14;

// The controls' classes, by the atoms a template may name them with.
const WORD button_class = 0x0080;
const WORD edit_class = 0x0081;
const WORD static_class = 0x0082;

// A dialog template is a run of WORDs: the dialog's header, then each
// control's, each starting on a DWORD boundary.
class dialog_template {
public:
    dialog_template(DWORD style, short width, short height, const std::string& title)
    {
        add_dword(style);
        add_dword(0);  // extended style
        count_at_ = words_.size();
        add_word(0);  // controls, counted as they are added
        add_word(0);  // x
        add_word(0);  // y
        add_word(static_cast<WORD>(width));
        add_word(static_cast<WORD>(height));
        add_word(0);  // no menu
        add_word(0);  // the dialog class
        add_text(title);
        add_word(9);  // the font's size in points, then its name (DS_SETFONT)
        add_text("Segoe UI");
    }

    void add_control(WORD class_atom, DWORD style, short x, short y, short width, short height,
                     WORD id, const std::string& text)
    {
        if (words_.size() % 2)
            add_word(0);
        add_dword(style | WS_CHILD | WS_VISIBLE);
        add_dword(0);
        add_word(static_cast<WORD>(x));
        add_word(static_cast<WORD>(y));
        add_word(static_cast<WORD>(width));
        add_word(static_cast<WORD>(height));
        add_word(id);
        add_word(0xFFFF);
        add_word(class_atom);
        add_text(text);
        add_word(0);  // no creation data
        ++words_[count_at_];
    }

    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void add_word(WORD word) { words_.push_back(word); }
    void add_dword(DWORD value)
    {
        add_word(LOWORD(value));
        add_word(HIWORD(value));
    }
    void add_text(const std::string& text)
    {
        for (wchar_t c : utf16_of(text))
            add_word(static_cast<WORD>(c));
        add_word(0);
    }

    std::vector<WORD> words_;
    std::size_t count_at_ = 0;
};

struct dialog_state {
    const source_name_check* check;
    std::string name;
};

std::wstring field_text(HWND dialog)
{
    HWND field = GetDlgItem(dialog, field_id);
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
    GetWindowTextW(field, &text[0], static_cast<int>(text.size()));
    text.resize(text.size() - 1);
    return text;
}

INT_PTR CALLBACK dialog_procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        const dialog_state& state = *reinterpret_cast<dialog_state*>(lParam);
        SetDlgItemTextW(dialog, field_id, utf16_of(state.name).c_str());
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    dialog_state& state = *reinterpret_cast<dialog_state*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (LOWORD(wParam) == IDOK) {
        const std::string name = utf8_of(field_text(dialog));
        const std::string problem = (*state.check)(name);
        if (!problem.empty()) {
            SetDlgItemTextW(dialog, problem_id, utf16_of(problem).c_str());
            // The name is selected, so that what is typed next replaces it.
            SetFocus(GetDlgItem(dialog, field_id));
            SendDlgItemMessageW(dialog, field_id, EM_SETSEL, 0, -1);
            return TRUE;
        }
        state.name = name;
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

bool ask_for_source_name(HWND owner, const source_name_check& check, std::string& name)
{
    const DWORD style = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    dialog_template form(style, dialog_width, dialog_height, source_dialog_title);
    const short inner = dialog_width - 2 * margin;
    form.add_control(static_class, SS_LEFT, margin, margin, inner, 20, 0xFFFF,
                     source_dialog_prompt);
    form.add_control(edit_class, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, margin, 32, inner, 13,
                     field_id, "");
    form.add_control(static_class, SS_LEFT, margin, 49, inner, 18, problem_id, "");
    const short buttons_y = dialog_height - margin - button_height;
    form.add_control(button_class, BS_DEFPUSHBUTTON | WS_TABSTOP,
                     dialog_width - 2 * (margin + button_width), buttons_y, button_width,
                     button_height, IDOK, "OK");
    form.add_control(button_class, BS_PUSHBUTTON | WS_TABSTOP, dialog_width - margin - button_width,
                     buttons_y, button_width, button_height, IDCANCEL, "Cancel");
    dialog_state state{&check, name};
    const INT_PTR answer =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), form.get(), owner, dialog_procedure,
                                reinterpret_cast<LPARAM>(&state));
    if (answer != IDOK)
        return false;
    name = state.name;
    return true;
}
