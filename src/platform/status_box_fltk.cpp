#include "platform/status_box_fltk.h"

Fl_Box* make_status_box(int x, int y, int width)
{
    Fl_Box* box = new Fl_Box(x, y, width, status_box_height);
    box->box(FL_THIN_UP_BOX);
    box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    box->labelsize(13);
    return box;
}

void set_status_text(Fl_Box* box, const std::string& text)
{
    // A leading blank keeps the text off the bar's edge, as on Windows.
    box->copy_label((" " + text).c_str());
    box->redraw();
}
