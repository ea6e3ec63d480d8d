// Every help topic the program can open: the help contexts its screens set
// and the topics of the message box's reports (a report code's high byte).
// The shipped help must place each of them; the help check reports any that
// it does not.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kw {

// Holds a compile-time table that pairs topic numbers with a short note on where each comes up;
// there is no code to run. The rows rise by number without repeats, first the report topics in
// hexadecimal and then the screens' contexts in decimal from 71. Gaps such as 0x0E and 75 are
// numbers not listed as used, so a row's position says nothing about its topic.
struct HelpTopicUse {
    // As wide as the topics the help compiler accepts, 0 to 65535. Three-digit anchor labels in
    // the help sources are decimal, so a hexadecimal row has to be converted to find its anchor:
    // 0x22 is 34 and is opened by the label "034".
    uint16_t topic;
    // A view of a string literal, which lives as long as the program, so a row owns nothing and
    // can be copied freely.
    std::string_view what;
};

// The array's length is deduced from the rows, so adding one needs no count to be changed; for
// that deduction each row has to name its type. A report belongs under the high byte of its code:
// 0x2201 and 0x2202 both lead to the row 0x22. Being inline, the table can be included from
// several source files and still be one object.
inline constexpr std::array HELP_TOPICS_USED{
    HelpTopicUse{0, "a report without a code"},
    HelpTopicUse{0x01, "Attempt to overwrite board in storage"},
    HelpTopicUse{0x02, "Out of memory and/or disk space"},
    HelpTopicUse{0x03, "Error storing current board"},
    HelpTopicUse{0x04, "Attempt to load nonexistent board"},
    HelpTopicUse{0x05, "Out of robot memory"},
    HelpTopicUse{0x06, "Low on memory; Music code compromised"},
    HelpTopicUse{0x07, "Error accessing boards"},
    HelpTopicUse{0x08, "No available sensors"},
    HelpTopicUse{0x09, "No available robots"},
    HelpTopicUse{0x0A, "No available scrolls"},
    HelpTopicUse{0x0B, "No available boards"},
    HelpTopicUse{0x0C, "Error saving world"},
    HelpTopicUse{0x0D, "Error loading world"},
    HelpTopicUse{0x0F, "the music's internal warning"},
    HelpTopicUse{0x10, "Invalid password"},
    HelpTopicUse{0x11, "Overlay mode is not on"},
    HelpTopicUse{0x14, "Error exporting text"},
    HelpTopicUse{0x15, "Error importing board"},
    HelpTopicUse{0x17, "No files found to select from"},
    HelpTopicUse{0x19, "Error importing ANSi"},
    HelpTopicUse{0x1D, "Too many boards"},
    HelpTopicUse{0x1E, "All sensors in use"},
    HelpTopicUse{0x1F, "Windowing code bug"},
    HelpTopicUse{0x21, "not a saved game"},
    HelpTopicUse{0x22, "Code/message is too large to fit into robot memory"},
    HelpTopicUse{0x24, "Bad robot command"},
    HelpTopicUse{0x25, "Invalid thing for parameters"},
    HelpTopicUse{0x26, "Error accessing clipboard file"},
    HelpTopicUse{0x27, "Error exporting robot"},
    HelpTopicUse{0x28, "Error importing robot"},
    HelpTopicUse{0x29, "Line too long to import"},
    HelpTopicUse{0x2A, "Out of memory for SAM"},
    HelpTopicUse{0x2C, "Error swapping to next world"},
    HelpTopicUse{0x31, "only via a swap from another game"},
    HelpTopicUse{0x32, "Music is off"},
    HelpTopicUse{0x33, "Error loading module"},
    HelpTopicUse{0x35, "Error loading SAM"},
    HelpTopicUse{0x36, "KWTBLANK.FIL not found"},
    HelpTopicUse{0x37, "Error opening module file"},
    HelpTopicUse{0x38, "Sound card I/O address detection failure"},
    HelpTopicUse{0x39, "Sound card IRQ or DMA detection failure"},
    HelpTopicUse{0x3A, "Error initializing sound card/music code"},
    HelpTopicUse{0x3B, "Error loading MSE music driver"},
    HelpTopicUse{0x3C, "Error loading MSE music driver, later error numbers"},
    HelpTopicUse{0x3D, "MVSOUND.SYS must be loaded"},
    HelpTopicUse{0x3E, "Cannot overwrite player"},
    HelpTopicUse{71, "the first start-up"},
    HelpTopicUse{72, "the title screen"},
    HelpTopicUse{73, "the editor's block commands"},
    HelpTopicUse{74, "the overlay's object type"},
    HelpTopicUse{76, "saving a world"},
    HelpTopicUse{77, "exporting"},
    HelpTopicUse{78, "importing"},
    HelpTopicUse{79, "the character editor"},
    HelpTopicUse{80, "the world editor"},
    HelpTopicUse{81, "editing the overlay"},
    HelpTopicUse{82, "status counters"},
    HelpTopicUse{83, "board exits"},
    HelpTopicUse{84, "board size and viewport"},
    HelpTopicUse{85, "board info"},
    HelpTopicUse{86, "global info"},
    HelpTopicUse{87, "the robot editor"},
    HelpTopicUse{88, "global info, page 2"},
    HelpTopicUse{89, "the character table"},
    HelpTopicUse{90, "the damage table"},
    HelpTopicUse{91, "playing a game"},
    HelpTopicUse{92, "the game settings"},
    HelpTopicUse{93, "the palette editor"},
    HelpTopicUse{94, "the sensor form"},
    HelpTopicUse{95, "the password"},
    HelpTopicUse{96, "saving a game"},
    HelpTopicUse{97, "the sound-effect editor"},
    HelpTopicUse{98, "dialogs on the title screen"},
};

}  // namespace kw
