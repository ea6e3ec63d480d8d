// The robot editor: the full-screen editor in which an author writes a
// robot's program. It keeps no program text of its own. The line under the
// cursor is the text of its bytes, edited in the wide text field; leaving the
// field assembles the text and puts the new bytes in the old line's place,
// the program growing and shrinking in its slot of robot memory. The lines
// around it are drawn from their bytes. A marked block of whole lines goes
// through a clipboard file (so a block moves between robots), and programs
// go out to and come in from text files.
//
// The program in robot memory is a valid program after every step: every
// write is checked to leave whole, framed lines, and nothing read from a file
// or the clipboard is written unless the assembler would have made it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "robot/disassembler.h"

namespace kw {

class Toolkit;
struct Context;
class EditorHooks;

constexpr int ROBOT_MACROS = 5;
constexpr int ROBOT_MACRO_MAX = 20;
constexpr int EXPORT_NAME_MAX = 12;
// Typing into the line stops at this many characters.
constexpr int ROBOT_LINE_TYPING_MAX = 240;

// What the robot editor keeps from one opening to the next while the program
// runs (never saved).
struct RobotEditorMemory {
    DisplayOptions options;
    std::array<std::string, ROBOT_MACROS> macros{"CHAR ", "COLOR ", "GOTO ", "SEND ",
                                                 ":PLAYERSHOT^"};
    std::string export_name = "EXPORT.TXT";
    int last_color = 15;
    int last_char = 219;
    uint8_t block_choice = 0;   // Copy, Cut, Clear, Export block
    uint8_t export_choice = 0;  // Entire robot, Current block
    // The clipboard file: in the directory the program started in, whatever
    // directory is current later. The shell sets the full path.
    std::string clipboard_path = "~ROBOCLP.TMP";
};

// The editor's state while it is open, for whoever drives it.
struct RobotEditorState {
    int slot = 0;
    size_t current_offset = 1;
    int current_line = 1;
    long block_start = -1;
    long block_end = -1;
    int cursor = 0;
};

class RobotEditor {
public:
    RobotEditor(Toolkit& tk, Context& ctx, EditorHooks& hooks, RobotEditorMemory& memory, int slot);
    // Runs the editor until Esc; the screen it found is put back.
    void run();
    const RobotEditorState& state() const { return s_; }

private:
    enum class Store : uint8_t { DONE, REFUSED, KEPT };
    std::span<const uint8_t> program();
    size_t program_length() const;
    bool at_end(size_t offset);
    bool in_block(size_t offset) const;
    bool is_blank_line(size_t offset);
    uint32_t size_limit() const;
    // Puts `insert` in place of `remove` bytes at `offset`; false when the
    // program cannot grow (nothing changed) or the result would not be
    // whole lines (refused, nothing changed).
    bool splice(size_t offset, size_t remove, std::span<const uint8_t> insert);
    void move_marks(size_t from, bool inclusive, long by);
    void count_line();
    void draw_fixed_rows();
    void draw_header();
    void draw_lines();
    void draw_row(int row, std::optional<size_t> offset);
    std::string typing_aid(int key, const std::string& text);
    std::string color_text();
    std::string char_text();
    std::string param_text(const std::string& text);
    std::string glyph_text();
    Store store_line(const std::string& text, const std::string& shown);
    bool act(int key);
    void up();
    void down();
    bool delete_line_at(size_t offset);
    void mark_start();
    void mark_end();
    void block_dialog();
    bool allowed_to_export();
    // Writes the block's bytes to the clipboard; false (after its report)
    // when the password is refused or the file cannot be written.
    bool copy_block(std::span<const uint8_t> bytes);
    void paste();
    void export_dialog(uint8_t choice);
    void import();
    void options_dialog();

    Toolkit& tk_;
    Context& ctx_;
    EditorHooks& hooks_;
    RobotEditorMemory& m_;
    RobotEditorState s_;
};

// Opens the editor on robot slot 0..200 and returns when the user leaves it.
void edit_robot(Toolkit& tk, Context& ctx, EditorHooks& hooks, RobotEditorMemory& memory, int slot);

}  // namespace kw
