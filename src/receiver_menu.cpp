#include "receiver_menu.h"

#include <iterator>

#include "platform/menu_text.h"

namespace {

// Each kind of item has a range of its own: the ports and sources listed
// last time come and go, the fixed items keep their ids.
const UINT automatic_command = 9200;
const UINT other_source_command = 9201;
const UINT first_speed_command = 9210;  // "Automatic", then receiver_speed_items
const UINT first_source_command = 9300;
const UINT last_source_command = 9399;

// Slowest first, as a user reads a list of speeds.
const unsigned long speed_items[] = {4800, 9600, 19200, 38400, 57600, 115200, 230400};
const UINT speed_commands = static_cast<UINT>(std::size(speed_items)) + 1;

void clear(HMENU menu)
{
    // Deleting an entry that opens a submenu destroys the submenu too.
    while (GetMenuItemCount(menu) > 0)
        DeleteMenu(menu, 0, MF_BYPOSITION);
}

// A port's own name shows its ampersands rather than marking a letter.
std::string shown_as_is(const std::string& label)
{
    std::string shown;
    for (char c : label)
        shown += c == '&' ? std::string("&&") : std::string(1, c);
    return shown;
}

unsigned long speed_of(UINT command)
{
    const UINT item = command - first_speed_command;
    return item == 0 ? find_the_speed : speed_items[item - 1];
}

}  // namespace

const char receiver_menu_title[] = "&Receiver";
// The ampersands mark the letters that choose an item from the keyboard.
const char automatic_item[] = "&Automatic";
const char other_source_item[] = "&Other source\xE2\x80\xA6";
const char speed_item[] = "&Speed";

receiver_menu::receiver_menu(HMENU bar, UINT position) : popup_(CreatePopupMenu())
{
    InsertMenuA(bar, position, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup_),
                receiver_menu_title);
}

void receiver_menu::add_item(HMENU menu, UINT command, const std::string& text, bool checked)
{
    append_menu_text(menu, MF_STRING | (checked ? MF_CHECKED : 0), command, text);
}

void receiver_menu::rebuild(const receiver_choice& current,
                            const std::vector<serial_port_entry>& ports,
                            const std::vector<std::string>& recent)
{
    clear(popup_);
    sources_.clear();
    add_item(popup_, automatic_command, automatic_item, current.port.empty());

    const std::size_t most_sources = last_source_command - first_source_command + 1;
    bool current_listed = false;
    const auto add_source = [&](const std::string& port, const std::string& label) {
        if (sources_.size() == most_sources)
            return;
        const bool checked =
            !current.port.empty() && port_name_of(port) == port_name_of(current.port);
        current_listed = current_listed || checked;
        add_item(popup_, first_source_command + static_cast<UINT>(sources_.size()),
                 shown_as_is(label), checked);
        sources_.push_back(port);
    };
    if (!ports.empty())
        AppendMenuA(popup_, MF_SEPARATOR, 0, nullptr);
    for (const serial_port_entry& port : ports)
        add_source(port.name, port.label);
    // A source given on the command line or typed in, and no longer among
    // the ports, is still shown, checked, as what is being read.
    if (!recent.empty() || (!current.port.empty() && !is_listed(current.port, ports)))
        AppendMenuA(popup_, MF_SEPARATOR, 0, nullptr);
    for (const std::string& source : recent)
        add_source(source, source);
    if (!current.port.empty() && !current_listed)
        add_source(current.port, current.port);

    AppendMenuA(popup_, MF_SEPARATOR, 0, nullptr);
    add_item(popup_, other_source_command, other_source_item, false);
    HMENU speeds = CreatePopupMenu();
    for (UINT item = 0; item < speed_commands; ++item) {
        const unsigned long speed = speed_of(first_speed_command + item);
        add_item(speeds, first_speed_command + item,
                 speed == find_the_speed ? automatic_item : std::to_string(speed),
                 speed == current.baud);
    }
    AppendMenuA(popup_, MF_POPUP, reinterpret_cast<UINT_PTR>(speeds), speed_item);
}

receiver_request receiver_menu::request_of(UINT command) const
{
    receiver_request request;
    if (command == automatic_command) {
        request.kind = receiver_request::read_port;
    } else if (command == other_source_command) {
        request.kind = receiver_request::ask_for_source;
    } else if (command >= first_speed_command && command < first_speed_command + speed_commands) {
        request.kind = receiver_request::set_speed;
        request.baud = speed_of(command);
    } else if (command >= first_source_command &&
               command - first_source_command < sources_.size()) {
        request.kind = receiver_request::read_port;
        request.port = sources_[command - first_source_command];
    }
    return request;
}
