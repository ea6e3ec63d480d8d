/*
 * Ties each command word of kwtool to a summary line and to the function that runs it. The
 * functions share one signature, so a caller can look up a name and call through the row's pointer
 * with the remaining arguments. One row has a null pointer, so a caller must deal with that name
 * before it calls through the table.
 */
#include "tools/kwtool/commands.h"

namespace kw::tool {

std::span<const Command> commands() {
    // The span handed out does not own the rows, so the table has to be static; a local array
    // would be gone when the caller reads it.
    static const Command table[] = {
        {"help", "list the commands", nullptr},  // handled by main
        {"asm", "assemble a robot program text file into program bytes", asm_command},
        {"disasm", "print a robot program as text", disasm_command},
        {"export", "write a board, picture, charset, palette or sound effects (-o OUT, --board N)",
         export_command},
        {"import",
         "read a board, picture, charset, palette, sfx or world's boards into a world (-o OUT)",
         import_command},
        {"help-check", "check a help file or help sources for faults", help_check_command},
        {"info", "what a world or saved game holds (--json, --password PW)", info_command},
        {"new", "write a new empty world (--title TEXT for a title board)", new_command},
        {"pack", "build a world file from a source tree (-o WORLD, --protect MODE --password PW)",
         pack_command},
        {"render",
         "draw a board as the game shows it into a PNG or PCX picture (--board N, "
         "-o OUT, --password PW)",
         render_command},
        {"run",
         "play a world headless for some cycles (--cycles N, --keys SCRIPT, --seed S, "
         "--screen OUT, --state OUT.json)",
         run_command},
        {"screen",
         "run a screen of the user-interface toolkit from a key script and print its text "
         "dump (--keys SCRIPT, --text TEXT)",
         screen_command},
        {"session",
         "run the whole program headless from a key script (--dir DIR, --keys SCRIPT, "
         "--seed S, --config FILE, --max-ticks N, --text OUT.txt, --screen OUT.png, "
         "--result OUT.json, -- PROGRAM ARGS)",
         session_command},
        {"unpack", "write a world as a source tree for kwtool pack (--password PW)",
         unpack_command},
    };
    // The span takes its length from the array, so a new row needs no count changed.
    return table;
}

}  // namespace kw::tool
