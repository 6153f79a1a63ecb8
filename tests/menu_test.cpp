#include "menu.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <string>
#include <utility>
#include <vector>

namespace {

struct menu_call {
    std::string menu_title;
    std::string item_title;
    bool is_submenu;
};

struct menu_case {
    const char* name;
    std::vector<menu_call> calls;
    // The bar as the window would show it: "title{entries}" for a submenu,
    // "text=id" for a command.
    std::string bar;
    std::vector<std::pair<unsigned int, std::string>> command_names;
    // The popup a record made for itself, by the record's id, rendered like
    // the bar; popups that joined no menu are only reachable this way.
    std::vector<std::pair<unsigned int, std::string>> own_popups;
};

const menu_call file_exit = {"&File", "Exit", false};
const menu_call help_about = {"&Help", "About", false};
const std::string program_bar = "&File{Exit=9000},&Help{About=9001}";

std::string render(HMENU menu)
{
    std::string shown;
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        char text[64];
        GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
        if (position > 0)
            shown += ",";
        if (HMENU submenu = GetSubMenu(menu, position))
            shown += std::string(text) + "{" + render(submenu) + "}";
        else
            shown += std::string(text) + "=" + std::to_string(GetMenuItemID(menu, position));
    }
    return shown;
}

const menu::cmdref* record_with_id(const menu& built, unsigned int id)
{
    for (const menu::cmdref* record = built.head; record->next; record = record->next) {
        if (static_cast<unsigned int>(record->id) == id)
            return record;
    }
    return nullptr;
}

const menu_case menu_cases[] = {
    {"fresh", {}, "", {{9000, ""}, {0, ""}, {8999, ""}}, {}},
    {"program",
     {file_exit, help_about},
     program_bar,
     {{9000, "&File_Exit"}, {9001, "&Help_About"}, {9002, ""}},
     {{9000, "Exit=9000"}}},
    {"third_item_joins_file",
     {file_exit, help_about, {"&File", "Open", false}},
     "&File{Exit=9000,Open=9002},&Help{About=9001}",
     {{9002, "&File_Open"}, {9003, ""}},
     {{9002, ""}}},
    {"submenu_entry_then_its_command",
     {file_exit, help_about, {"&File", "Recent", true}, {"Recent", "One", false}},
     "&File{Exit=9000,Recent{One=9003}},&Help{About=9001}",
     {{9002, "&File_Recent"}, {9003, "Recent_One"}},
     {{9002, "One=9003"}}},
    {"item_of_a_joined_command_goes_to_its_unattached_popup",
     {file_exit, help_about, {"&File", "Open", false}, {"Open", "Deep", false}},
     "&File{Exit=9000,Open=9002},&Help{About=9001}",
     {{9002, "&File_Open"}, {9003, "Open_Deep"}},
     {{9002, "Deep=9003"}, {9003, ""}}},
    {"titles_are_case_sensitive",
     {file_exit, help_about, {"&file", "Open", false}},
     "&File{Exit=9000},&Help{About=9001},&file{Open=9002}",
     {{9002, "&file_Open"}},
     {}},
    {"ampersand_counts_like_any_character",
     {file_exit, {"File", "Open", false}},
     "&File{Exit=9000},File{Open=9001}",
     {{9001, "File_Open"}},
     {}},
    {"titles_end_at_nul",
     {file_exit, {std::string("&File\0x", 7), "Open", false}},
     "&File{Exit=9000,Open=9001}",
     {{9001, std::string("&File\0x", 7) + "_Open"}},
     {}},
    {"top_level_submenu_records_its_menu_title_only",
     {{"Tools", "Options", true}, {"Options", "Colour", false}},
     "Options{Colour=9001}",
     {{9000, "Tools_Options"}, {9001, "Options_Colour"}},
     {}},
    {"first_match_decides",
     {{"A", "B", false}, {"C", "A", false}, {"A", "D", false}},
     "A{B=9000,D=9002},C{A=9001}",
     {{9002, "A_D"}},
     {}},
    {"same_pair_twice",
     {file_exit, file_exit},
     "&File{Exit=9000,Exit=9001}",
     {{9000, "&File_Exit"}, {9001, "&File_Exit"}},
     {}},
};

class MenuCase : public testing::TestWithParam<menu_case> {};

TEST_P(MenuCase, BuildsTheBarAndNamesTheCommands)
{
    const menu_case& c = GetParam();
    menu built;
    for (const menu_call& call : c.calls)
        built.addMenuItem(call.menu_title, call.item_title, call.is_submenu);

    EXPECT_EQ(render(built.hMenu), c.bar);
    for (const auto& [id, name] : c.command_names)
        EXPECT_EQ(built.getCommand(id), name) << "id " << id;
    for (const auto& [id, popup] : c.own_popups) {
        const menu::cmdref* record = record_with_id(built, id);
        ASSERT_NE(record, nullptr) << "id " << id;
        EXPECT_EQ(render(record->hPopup), popup) << "id " << id;
    }
}

TEST_P(MenuCase, KeepsOneRecordPerCallInOrderAndOneSpare)
{
    const menu_case& c = GetParam();
    menu built;
    for (const menu_call& call : c.calls)
        built.addMenuItem(call.menu_title, call.item_title, call.is_submenu);

    const menu::cmdref* record = built.head;
    std::int32_t id = 9000;
    for (const menu_call& call : c.calls) {
        ASSERT_NE(record->next, nullptr);
        EXPECT_EQ(record->id, id++);
        EXPECT_EQ(record->menuTitle, call.menu_title);
        EXPECT_EQ(record->itemTitle, call.item_title);
        EXPECT_NE(record->hPopup, nullptr);
        record = record->next;
    }
    EXPECT_EQ(record->next, nullptr);
    EXPECT_EQ(record->menuTitle, "");
    EXPECT_EQ(record->itemTitle, "");
    EXPECT_EQ(built.nextId, id);
}

INSTANTIATE_TEST_SUITE_P(Menu, MenuCase, testing::ValuesIn(menu_cases),
                         [](const testing::TestParamInfo<menu_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
