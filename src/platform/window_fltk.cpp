// The Win32 window, menu, message and WGL calls of the application shell on
// FLTK and GLX. It provides what the shell uses and no more:
// - one posted-message queue for the window's thread; PeekMessageA takes at
//   most one message and never waits, pumping FLTK's pending events into the
//   queue when nothing matching is queued; WM_QUIT comes last, once the
//   queue is empty, as on Windows; MsgWaitForMultipleObjects, with no
//   handles, waits for the next event, posted message or the time-out
//   (INFINITE: none);
// - PostMessageA may be called from any thread: another thread's messages
//   wait in an inbox of their own, under a lock, and wake the window's
//   thread through FLTK's awake pipe;
// - the GL area asks to be painted (exposed, uncovered, shown) with a
//   WM_PAINT in the queue, and is painted by the application's loop;
// - a window is an FLTK window holding a menu bar built from the window's
//   menu and, below it, a GL area of the size given to CreateWindowExA: FLTK
//   cannot know the window manager's frame, so the size is the drawing
//   area's and one GL unit is one pixel. Of the creation messages only
//   WM_CREATE is sent, without a CREATESTRUCT;
// - a menu is the list of its entries as appended, which GetMenuItemCount,
//   GetMenuItemID, GetSubMenu, GetMenuStringA and GetMenuState (by
//   position) read back,
//   and DeleteMenu (by position) takes away, a submenu with its entry; a
//   checked entry shows a check mark, a separator a line under the entry
//   before it;
// - before the menu bar opens a menu, by mouse or key, the window gets a
//   WM_INITMENUPOPUP for each of the bar's menus (Windows sends it for the
//   one that opens), and the bar is then made again from the menus as they
//   are, so that a menu can change its entries then;
// - LoadImageA loads icons from .ico files only, through icon_file.cpp;
// - keys become WM_KEYDOWN with Win32 key codes before any widget sees them,
//   so FLTK's own key handling (Escape closing the window) never runs. Keys
//   with Alt held, keys while a menu is open and keys for another modal
//   window go to FLTK: those are the menu's mnemonics and the dialogs' keys;
// - the close box posts WM_CLOSE and leaves the window alone; a menu
//   command posts WM_COMMAND with its id;
// - the GL context is a GLX context on the GL area's visual; FLTK is kept
//   from making a context of its own current. The visual has no depth,
//   stencil or accumulation buffer, whatever the request says;
// - SwapBuffers never comes sooner than one refresh period after the one
//   before, where the driver does not wait for the retrace itself.
// Leaves out: child windows, GDI painting (BeginPaint, invalid regions), window
// messages other than those above, resources (menus, icons and cursors
// from the executable), cursors other than the arrow, menu changes at other
// times than WM_INITMENUPOPUP, and message boxes other than one with an OK button.
#include "platform/window_api.h"

#include "platform/icon_file.h"
#include "platform/menu_text.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>
#include <GL/glx.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

struct menu_entry {
    UINT flags;
    UINT_PTR id_or_popup;
    std::string text;
};

struct menu_node {
    std::vector<menu_entry> entries;
};

struct icon {
    std::unique_ptr<Fl_RGB_Image> image;
};

struct device_context {
    shell_window* owner;
};

struct gl_context {
    GLXContext glx;
    // Zero where the driver waits for the retrace itself.
    std::chrono::steady_clock::duration swap_period;
    std::chrono::steady_clock::time_point last_swap;
};

namespace {

void post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// FLTK never draws into the GL area: frames come only from the application's
// loop, in the context the application made current. Where FLTK would draw,
// the window is told to paint.
class gl_area : public Fl_Gl_Window {
public:
    gl_area(int x, int y, int w, int h, shell_window* owner) : Fl_Gl_Window(x, y, w, h), owner_(owner)
    {
    }

protected:
    void flush() override { post(owner_, WM_PAINT, 0, 0); }
    void draw() override {}

private:
    shell_window* owner_;
};

// Tells the window that its menus are about to open, and takes them as
// they are then, before FLTK opens one.
class shell_menu_bar : public Fl_Menu_Bar {
public:
    shell_menu_bar(int x, int y, int w, int h, shell_window* owner)
        : Fl_Menu_Bar(x, y, w, h), owner_(owner)
    {
    }

protected:
    int handle(int event) override;

private:
    shell_window* owner_;
};

}  // namespace

struct shell_window {
    WNDPROC procedure;
    Fl_Window* frame;
    shell_menu_bar* bar;
    gl_area* area;
    // The menu bar's menu as the application made it.
    HMENU bar_menu = nullptr;
    // The status bar's line of text, below the GL area; the window itself
    // stands for the bar.
    Fl_Box* status_text = nullptr;
    device_context dc;
    // The menu as it was when the bar last took it; FLTK keeps pointers
    // into both, so neither may move until the bar takes the menu again.
    std::deque<std::string> labels;
    std::vector<Fl_Menu_Item> menu_items;
};

namespace {

const int menu_bar_height = 25;

// The window's thread owns these, as the system owns a thread's windows and
// message queue.
std::map<std::string, WNDCLASSA> classes;
std::vector<shell_window*> windows;
std::deque<MSG> queue;
bool quit_posted = false;
int quit_code = 0;

// Messages posted by other threads, until the window's thread takes them.
struct message_inbox {
    std::mutex lock;
    std::deque<MSG> messages;
};
message_inbox inbox;

void take_posted_messages()
{
    std::lock_guard<std::mutex> hold(inbox.lock);
    queue.insert(queue.end(), inbox.messages.begin(), inbox.messages.end());
    inbox.messages.clear();
}

void post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg = {};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    queue.push_back(msg);
}

bool is_window(HWND hwnd)
{
    return std::find(windows.begin(), windows.end(), hwnd) != windows.end();
}

shell_window* window_of(Fl_Window* widget)
{
    if (!widget)
        return nullptr;
    const Fl_Window* top = widget->top_window();
    for (shell_window* candidate : windows) {
        if (candidate->frame == top)
            return candidate;
    }
    return nullptr;
}

// Win32 virtual-key codes of the FLTK keys that have one.
struct key_code {
    int fltk;
    WPARAM win32;
};

const key_code named_keys[] = {
    {FL_BackSpace, 0x08}, {FL_Tab, 0x09},       {FL_Enter, 0x0D},     {FL_KP_Enter, 0x0D},
    {FL_Pause, 0x13},     {FL_Caps_Lock, 0x14}, {FL_Escape, 0x1B},    {' ', 0x20},
    {FL_Page_Up, 0x21},   {FL_Page_Down, 0x22}, {FL_End, 0x23},       {FL_Home, 0x24},
    {FL_Left, 0x25},      {FL_Up, 0x26},        {FL_Right, 0x27},     {FL_Down, 0x28},
    {FL_Print, 0x2C},     {FL_Insert, 0x2D},    {FL_Delete, 0x2E},    {FL_Meta_L, 0x5B},
    {FL_Meta_R, 0x5C},    {FL_Menu, 0x5D},      {FL_Num_Lock, 0x90},  {FL_Scroll_Lock, 0x91},
    {FL_Shift_L, 0x10},   {FL_Shift_R, 0x10},   {FL_Control_L, 0x11}, {FL_Control_R, 0x11},
    {';', 0xBA},          {'=', 0xBB},          {',', 0xBC},          {'-', 0xBD},
    {'.', 0xBE},          {'/', 0xBF},          {'`', 0xC0},          {'[', 0xDB},
    {'\\', 0xDC},         {']', 0xDD},          {'\'', 0xDE},
};

// 0 for a key without a Win32 code.
WPARAM virtual_key(int key)
{
    if (key >= 'a' && key <= 'z')
        return static_cast<WPARAM>(key - 'a' + 'A');
    if (key >= '0' && key <= '9')
        return static_cast<WPARAM>(key);
    if (key > FL_F && key <= FL_F + 24)
        return static_cast<WPARAM>(0x6F + (key - FL_F));
    if (key >= FL_KP + '0' && key <= FL_KP + '9')
        return static_cast<WPARAM>(0x60 + (key - FL_KP - '0'));
    for (const key_code& entry : named_keys) {
        if (entry.fltk == key)
            return entry.win32;
    }
    return 0;
}

bool keys_go_to(const shell_window& target)
{
    const bool menu_open = Fl::grab() != nullptr;
    const bool other_modal = Fl::modal() != nullptr && Fl::modal() != target.frame;
    const bool alt_held = (Fl::event_state() & FL_ALT) != 0;
    return !menu_open && !other_modal && !alt_held;
}

int dispatch_event(int event, Fl_Window* widget)
{
    shell_window* target = window_of(widget);
    if (target && event == FL_KEYDOWN && keys_go_to(*target)) {
        const WPARAM key = virtual_key(Fl::event_key());
        if (key)
            post(target, WM_KEYDOWN, key, 1);
        return 1;
    }
    return Fl::handle_(event, widget);
}

void on_close_box(Fl_Widget*, void* target)
{
    if (Fl::event() == FL_CLOSE)
        post(static_cast<shell_window*>(target), WM_CLOSE, 0, 0);
}

void on_menu_command(Fl_Widget* bar, void* id)
{
    const UINT_PTR command = reinterpret_cast<UINT_PTR>(id);
    post(static_cast<shell_window*>(bar->user_data()), WM_COMMAND, command & 0xffff, 0);
}

void add_menu_items(const menu_node& node, shell_window& target)
{
    // Where the entry before a separator is, to draw the line under it.
    std::optional<std::size_t> last_item;
    for (const menu_entry& entry : node.entries) {
        if (entry.flags & MF_SEPARATOR) {
            if (last_item)
                target.menu_items[*last_item].flags |= FL_MENU_DIVIDER;
            continue;
        }
        last_item = target.menu_items.size();
        target.labels.push_back(entry.text);
        Fl_Menu_Item item = {};
        item.text = target.labels.back().c_str();
        if (entry.flags & MF_CHECKED)
            item.flags = FL_MENU_TOGGLE | FL_MENU_VALUE;
        if (entry.flags & MF_POPUP) {
            item.flags = FL_SUBMENU;
            target.menu_items.push_back(item);
            if (const menu_node* popup = reinterpret_cast<const menu_node*>(entry.id_or_popup))
                add_menu_items(*popup, target);
            target.menu_items.push_back(Fl_Menu_Item{});
        } else {
            item.callback_ = on_menu_command;
            item.user_data_ = reinterpret_cast<void*>(entry.id_or_popup);
            target.menu_items.push_back(item);
        }
    }
}

// FLTK's items are made again from the menu, as it is now.
void take_menu(shell_window& target)
{
    target.menu_items.clear();
    target.labels.clear();
    add_menu_items(*target.bar_menu, target);
    target.menu_items.push_back(Fl_Menu_Item{});
    target.bar->menu(target.menu_items.data());
}

// A press on the bar or a key with Alt held (a mnemonic) may open a menu.
int shell_menu_bar::handle(int event)
{
    if (event == FL_PUSH || event == FL_SHORTCUT) {
        const HMENU bar = owner_->bar_menu;
        for (int position = 0; position < GetMenuItemCount(bar); ++position) {
            if (HMENU popup = GetSubMenu(bar, position))
                owner_->procedure(owner_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                                  position);
        }
        take_menu(*owner_);
    }
    return Fl_Menu_Bar::handle(event);
}

}  // namespace

// --- window classes and windows --------------------------------------------

WORD RegisterClassA(const WNDCLASSA* window_class)
{
    if (!window_class || !window_class->lpszClassName || classes.count(window_class->lpszClassName))
        return 0;
    classes[window_class->lpszClassName] = *window_class;
    return static_cast<WORD>(0xC000 + classes.size());
}

HWND CreateWindowExA(DWORD, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU menu_bar, HINSTANCE, LPVOID)
{
    const auto found = classes.find(class_name ? class_name : "");
    if (found == classes.end())
        return nullptr;
    Fl::event_dispatch(dispatch_event);
    // Sets up the pipe through which Fl::awake wakes Fl::wait from another
    // thread; the window's thread holds the lock, which Fl::wait lets go of
    // while it waits.
    Fl::lock();

    shell_window* created = new shell_window();
    created->procedure = found->second.lpfnWndProc;
    created->dc.owner = created;
    const int bar_height = menu_bar ? menu_bar_height : 0;

    created->frame = new Fl_Window(x, y, width, height + bar_height);
    created->frame->copy_label(title ? title : "");
    created->frame->xclass(found->first.c_str());
    created->frame->callback(on_close_box, created);
    if (const icon* class_icon = found->second.hIcon)
        created->frame->icon(class_icon->image.get());
    if (menu_bar) {
        created->bar_menu = menu_bar;
        created->bar = new shell_menu_bar(0, 0, width, bar_height, created);
        created->bar->user_data(created);
        take_menu(*created);
    }
    created->area = new gl_area(0, bar_height, width, height, created);
    created->area->end();
    created->frame->end();
    windows.push_back(created);

    created->procedure(created, WM_CREATE, 0, 0);
    if (style & WS_VISIBLE) {
        created->frame->show();
        created->area->show();
    }
    return created;
}

BOOL DestroyWindow(HWND hwnd)
{
    if (!is_window(hwnd))
        return FALSE;
    hwnd->procedure(hwnd, WM_DESTROY, 0, 0);
    windows.erase(std::find(windows.begin(), windows.end(), hwnd));
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [hwnd](const MSG& msg) { return msg.hwnd == hwnd; }),
                queue.end());
    delete hwnd->frame;
    delete hwnd;
    if (fl_display)
        XFlush(fl_display);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    if (!is_window(hwnd) || !rect)
        return FALSE;
    *rect = RECT{0, 0, hwnd->area->w(), hwnd->area->h()};
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int)
{
    if (!is_window(hwnd))
        return FALSE;
    const bool was_visible = hwnd->frame->shown();
    hwnd->frame->show();
    hwnd->area->show();
    return was_visible ? TRUE : FALSE;
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE)
        DestroyWindow(hwnd);
    return 0;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    {
        std::lock_guard<std::mutex> hold(inbox.lock);
        inbox.messages.push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
    }
    Fl::awake();
    return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR)
{
    // FLTK shows the arrow unless told otherwise; the handle only has to be
    // something a class can hold.
    static char arrow;
    return reinterpret_cast<HCURSOR>(&arrow);
}

HGDIOBJ GetStockObject(int)
{
    // The GL area covers the whole client area, so no brush is ever painted.
    static char stock_object;
    return &stock_object;
}

namespace {

std::string read_file(LPCSTR name)
{
    std::ifstream file(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// FLTK's copy scales the picture to the size the caller asked for.
Fl_RGB_Image* fltk_image(const icon_picture& picture, int width, int height)
{
    unsigned char* pixels = new unsigned char[picture.rgba.size()];
    std::copy(picture.rgba.begin(), picture.rgba.end(), pixels);
    auto image = std::make_unique<Fl_RGB_Image>(pixels, picture.width, picture.height, 4);
    image->alloc_array = 1;
    if (picture.width == width && picture.height == height)
        return image.release();
    return static_cast<Fl_RGB_Image*>(image->copy(width, height));
}

}  // namespace

HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int width, int height, UINT flags)
{
    if (type != IMAGE_ICON || !(flags & LR_LOADFROMFILE) || !name)
        return nullptr;
    const std::optional<icon_picture> picture = read_icon(read_file(name), width, height);
    if (!picture)
        return nullptr;
    icon* loaded = new icon();
    loaded->image.reset(fltk_image(*picture, width, height));
    return loaded;
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT)
{
    // fl_message shows the information icon and one button, and runs its own
    // loop until the box is closed.
    fl_message_title(caption ? caption : "");
    fl_message("%s", text ? text : "");
    return IDOK;
}

// --- messages --------------------------------------------------------------

namespace {

bool matches(const MSG& msg, HWND hwnd, UINT first, UINT last)
{
    const bool any_code = first == 0 && last == 0;
    return (!hwnd || msg.hwnd == hwnd) &&
           (any_code || (msg.message >= first && msg.message <= last));
}

std::deque<MSG>::iterator find_message(HWND hwnd, UINT first, UINT last)
{
    return std::find_if(queue.begin(), queue.end(),
                        [&](const MSG& msg) { return matches(msg, hwnd, first, last); });
}

}  // namespace

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove)
{
    take_posted_messages();
    if (find_message(hwnd, first, last) == queue.end() && fl_display) {
        Fl::check();
        take_posted_messages();
    }
    const auto found = find_message(hwnd, first, last);
    if (found != queue.end()) {
        *msg = *found;
        if (remove & PM_REMOVE)
            queue.erase(found);
        return TRUE;
    }
    if (quit_posted && !hwnd &&
        matches(MSG{nullptr, WM_QUIT, 0, 0, 0, {0, 0}}, hwnd, first, last)) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quit_code), 0, 0, {0, 0}};
        if (remove & PM_REMOVE)
            quit_posted = false;
        return TRUE;
    }
    return FALSE;
}

DWORD MsgWaitForMultipleObjects(DWORD, const HANDLE*, BOOL, DWORD milliseconds, DWORD)
{
    take_posted_messages();
    if (!queue.empty() || quit_posted || !fl_display)
        return 0;
    if (milliseconds == INFINITE)
        Fl::wait();
    else
        Fl::wait(milliseconds / 1000.0);
    return 0;
}

BOOL TranslateMessage(const MSG*)
{
    // No character messages: the window procedure reads key codes only.
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg || !is_window(msg->hwnd))
        return 0;
    return msg->hwnd->procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exit_code)
{
    quit_posted = true;
    quit_code = exit_code;
}

// --- the status bar ----------------------------------------------------------

namespace {

const int status_bar_pixels = 22;

}  // namespace

// The bar lies below the GL area, in the window that grows to hold it: it
// covers none of the area GL draws into.
HWND create_status_bar(HWND window)
{
    if (!is_window(window) || window->status_text)
        return nullptr;
    const int width = window->area->w();
    const int top = window->area->y() + window->area->h();
    window->frame->size(width, window->frame->h() + status_bar_pixels);
    window->frame->begin();
    window->status_text = new Fl_Box(0, top, width, status_bar_pixels);
    window->status_text->box(FL_THIN_UP_BOX);
    window->status_text->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    window->status_text->labelsize(13);
    window->frame->end();
    return window;
}

int status_bar_cover(HWND)
{
    return 0;
}

void show_status(HWND bar, const std::string& text)
{
    if (!is_window(bar) || !bar->status_text)
        return;
    // A leading blank keeps the text off the bar's edge, as on Windows.
    bar->status_text->copy_label((" " + text).c_str());
    bar->status_text->redraw();
}

// --- menus -----------------------------------------------------------------

HMENU CreateMenu()
{
    return new menu_node();
}

HMENU CreatePopupMenu()
{
    return new menu_node();
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id_or_popup, LPCSTR text)
{
    if (!menu)
        return FALSE;
    menu->entries.push_back(menu_entry{flags, id_or_popup, text ? text : ""});
    return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCSTR text)
{
    if (!menu || !(flags & MF_BYPOSITION))
        return FALSE;
    const std::size_t at = std::min<std::size_t>(position, menu->entries.size());
    menu->entries.insert(menu->entries.begin() + static_cast<std::ptrdiff_t>(at),
                         menu_entry{flags & ~MF_BYPOSITION, id_or_popup, text ? text : ""});
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    if (!menu || !(flags & MF_BYPOSITION) || position >= menu->entries.size())
        return FALSE;
    const auto entry = menu->entries.begin() + static_cast<std::ptrdiff_t>(position);
    if (entry->flags & MF_POPUP)
        delete reinterpret_cast<menu_node*>(entry->id_or_popup);
    menu->entries.erase(entry);
    return TRUE;
}

// FLTK takes UTF-8 as it is.
BOOL append_menu_text(HMENU menu, UINT flags, UINT_PTR id_or_popup, const std::string& text)
{
    return AppendMenuA(menu, flags, id_or_popup, text.c_str());
}

int GetMenuItemCount(HMENU menu)
{
    return menu ? static_cast<int>(menu->entries.size()) : -1;
}

namespace {

const menu_entry* entry_at(HMENU menu, int position)
{
    if (!menu || position < 0 || position >= static_cast<int>(menu->entries.size()))
        return nullptr;
    return &menu->entries[static_cast<std::size_t>(position)];
}

}  // namespace

UINT GetMenuItemID(HMENU menu, int position)
{
    const menu_entry* entry = entry_at(menu, position);
    if (!entry || (entry->flags & MF_POPUP))
        return static_cast<UINT>(-1);
    return static_cast<UINT>(entry->id_or_popup);
}

HMENU GetSubMenu(HMENU menu, int position)
{
    const menu_entry* entry = entry_at(menu, position);
    if (!entry || !(entry->flags & MF_POPUP))
        return nullptr;
    return reinterpret_cast<HMENU>(entry->id_or_popup);
}

// By position only: nothing here looks an entry up by its command id.
int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int size, UINT flags)
{
    const menu_entry* entry =
        (flags & MF_BYPOSITION) ? entry_at(menu, static_cast<int>(item)) : nullptr;
    if (!entry)
        return 0;
    const int length = static_cast<int>(entry->text.size());
    if (!text || size <= 0)
        return length;
    const int copied = std::min(length, size - 1);
    std::memcpy(text, entry->text.data(), static_cast<std::size_t>(copied));
    text[copied] = '\0';
    return copied;
}

// By position only, as GetMenuStringA; the flags the entry was made with.
UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    const menu_entry* entry =
        (flags & MF_BYPOSITION) ? entry_at(menu, static_cast<int>(item)) : nullptr;
    return entry ? entry->flags : static_cast<UINT>(-1);
}

// --- device contexts and GL --------------------------------------------------

namespace {

// No depth, stencil or accumulation buffer, whatever the request asks: the
// shell never enables the depth test, and with a software rasteriser every
// extra buffer costs memory and a clear on each frame.
int display_mode(const PIXELFORMATDESCRIPTOR& request)
{
    int mode = FL_RGB;
    if (request.dwFlags & PFD_DOUBLEBUFFER)
        mode |= FL_DOUBLE;
    if (request.cAlphaBits)
        mode |= FL_ALPHA;
    return mode;
}

using swap_clock = std::chrono::steady_clock;

// The screen's refresh rate as X reports it, 0 where it reports none (a
// virtual screen has no rate).
int refresh_rate()
{
    int event_base = 0;
    int error_base = 0;
    if (!XRRQueryExtension(fl_display, &event_base, &error_base))
        return 0;
    XRRScreenConfiguration* screen = XRRGetScreenInfo(fl_display, DefaultRootWindow(fl_display));
    if (!screen)
        return 0;
    const int rate = XRRConfigCurrentRate(screen);
    XRRFreeScreenConfigInfo(screen);
    return rate;
}

swap_clock::duration refresh_period()
{
    const int fallback_rate = 60;
    const int rate = refresh_rate();
    const swap_clock::duration second = std::chrono::seconds(1);
    return second / (rate > 0 ? rate : fallback_rate);
}

bool has_extension(const char* list, const std::string& name)
{
    std::istringstream words(list ? list : "");
    return std::find(std::istream_iterator<std::string>(words),
                     std::istream_iterator<std::string>(),
                     name) != std::istream_iterator<std::string>();
}

// Windows drivers wait for the vertical retrace by default; ask GLX for the
// same where the driver offers it. False where it does not.
bool ask_for_swap_interval(Window drawable)
{
    typedef void (*swap_interval_ext)(Display*, GLXDrawable, int);
    typedef int (*swap_interval_mesa)(unsigned int);
    const char* extensions = glXQueryExtensionsString(fl_display, DefaultScreen(fl_display));
    if (has_extension(extensions, "GLX_EXT_swap_control")) {
        if (auto set = reinterpret_cast<swap_interval_ext>(
                glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")))) {
            set(fl_display, drawable, 1);
            return true;
        }
    } else if (has_extension(extensions, "GLX_MESA_swap_control")) {
        if (auto set = reinterpret_cast<swap_interval_mesa>(
                glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA"))))
            return set(1) == 0;
    }
    return false;
}

gl_context* current_context = nullptr;

}  // namespace

HDC GetDC(HWND hwnd)
{
    return is_window(hwnd) ? &hwnd->dc : nullptr;
}

int ReleaseDC(HWND, HDC)
{
    return 1;
}

// A pixel format index here is the FLTK display mode plus one, so that 0
// stays the failure it is on Windows.
int ChoosePixelFormat(HDC, const PIXELFORMATDESCRIPTOR* request)
{
    if (!request || request->iPixelType != PFD_TYPE_RGBA)
        return 0;
    const int mode = display_mode(*request);
    return Fl_Gl_Window::can_do(mode) ? mode + 1 : 0;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*)
{
    if (!dc || format <= 0)
        return FALSE;
    return dc->owner->area->mode(format - 1) ? TRUE : FALSE;
}

HGLRC wglCreateContext(HDC dc)
{
    if (!dc || !dc->owner->area->shown())
        return nullptr;
    XWindowAttributes attributes;
    XGetWindowAttributes(fl_display, fl_xid(dc->owner->area), &attributes);
    XVisualInfo wanted = {};
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    XVisualInfo* visual = XGetVisualInfo(fl_display, VisualIDMask, &wanted, &count);
    if (!visual)
        return nullptr;
    const GLXContext glx = glXCreateContext(fl_display, visual, nullptr, True);
    XFree(visual);
    return glx ? new gl_context{glx, {}, {}} : nullptr;
}

BOOL wglMakeCurrent(HDC dc, HGLRC context)
{
    if (!fl_display)
        return FALSE;
    if (!dc || !context) {
        current_context = nullptr;
        return glXMakeCurrent(fl_display, None, nullptr) ? TRUE : FALSE;
    }
    const Window drawable = fl_xid(dc->owner->area);
    if (!glXMakeCurrent(fl_display, drawable, context->glx))
        return FALSE;
    context->swap_period =
        ask_for_swap_interval(drawable) ? swap_clock::duration::zero() : refresh_period();
    current_context = context;
    return TRUE;
}

BOOL wglDeleteContext(HGLRC context)
{
    if (!context || !fl_display)
        return FALSE;
    glXDestroyContext(fl_display, context->glx);
    if (current_context == context)
        current_context = nullptr;
    delete context;
    return TRUE;
}

BOOL SwapBuffers(HDC dc)
{
    if (!dc || !fl_display)
        return FALSE;
    // Where the driver does not wait for the retrace, the loop would draw
    // as fast as the rasteriser allows; wait out the refresh period here
    // instead, as a driver that waits would.
    if (current_context) {
        std::this_thread::sleep_until(current_context->last_swap + current_context->swap_period);
        current_context->last_swap = swap_clock::now();
    }
    glXSwapBuffers(fl_display, fl_xid(dc->owner->area));
    return TRUE;
}
