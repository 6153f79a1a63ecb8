// The source dialog as an FLTK window: a prompt, the text field, a line for
// the problem, and OK (Return) and Cancel (Escape).
#include "platform/source_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>

namespace {

const int dialog_width = 480;
const int dialog_height = 165;
const int margin = 10;
const int line_height = 25;
const int button_width = 90;

// The dialog's state while it is open, shared with its buttons' callbacks.
struct open_dialog {
    Fl_Window* window;
    Fl_Input* field;
    Fl_Box* problem;
    const source_name_check* check;
    bool taken = false;
};

void on_ok(Fl_Widget*, void* data)
{
    open_dialog& dialog = *static_cast<open_dialog*>(data);
    const std::string problem = (*dialog.check)(dialog.field->value());
    if (!problem.empty()) {
        dialog.problem->copy_label(problem.c_str());
        dialog.problem->redraw();
        // The name is selected, so that what is typed next replaces it.
        Fl::focus(dialog.field);
        dialog.field->position(dialog.field->size(), 0);
        return;
    }
    dialog.taken = true;
    dialog.window->hide();
}

void on_cancel(Fl_Widget*, void* data)
{
    static_cast<open_dialog*>(data)->window->hide();
}

}  // namespace

bool ask_for_source_name(HWND, const source_name_check& check, std::string& name)
{
    Fl_Window window(dialog_width, dialog_height, source_dialog_title);
    const int field_y = margin + 2 * line_height;
    Fl_Box prompt(margin, margin, dialog_width - 2 * margin, 2 * line_height, source_dialog_prompt);
    prompt.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    Fl_Input field(margin, field_y, dialog_width - 2 * margin, line_height);
    field.value(name.c_str());
    Fl_Box problem(margin, field_y + line_height, dialog_width - 2 * margin, line_height);
    problem.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    problem.labelcolor(FL_RED);
    const int buttons_y = dialog_height - margin - line_height;
    Fl_Return_Button ok(dialog_width - 2 * (margin + button_width), buttons_y, button_width,
                        line_height, "OK");
    Fl_Button cancel(dialog_width - margin - button_width, buttons_y, button_width, line_height,
                     "Cancel");
    window.end();

    open_dialog dialog{&window, &field, &problem, &check};
    ok.callback(on_ok, &dialog);
    cancel.callback(on_cancel, &dialog);
    // Escape and the close box cancel, as the window's callback does.
    window.callback(on_cancel, &dialog);
    window.set_modal();
    window.show();
    Fl::focus(&field);
    while (window.shown())
        Fl::wait();
    if (dialog.taken)
        name = field.value();
    return dialog.taken;
}
