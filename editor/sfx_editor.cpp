#include "editor/sfx_editor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>

#include "sound/note_string.h"
#include "ui/dialog.h"
#include "ui/key_input.h"
#include "ui/text_entry.h"
#include "world/world.h"
#include "world/world_file.h"

namespace kw {

namespace {

constexpr uint8_t BUILTIN_MODE = 0;
constexpr uint8_t CUSTOM_MODE = 1;

// The page form's buttons, and where its fields start.
constexpr int PAGE_DONE = 0;
constexpr int PAGE_NEXT = 1;
constexpr int PAGE_PREVIOUS = 2;
constexpr int FIRST_FIELD = 4;
constexpr int LABEL_WIDTH = 9;
constexpr int NOTES_LENGTH = SFX_FIELD - 1;

// OK with the mode chosen, or Cancel / Esc (the mode is then as it was).
bool choose_mode(Toolkit& tk, uint8_t& mode) {
    uint8_t choice = mode;
    std::array<DialogElement, 3> elements{{
        {DE_RADIO, 2, 2, "Default internal SFX\nCustom SFX", 2, 20, &choice},
        {DE_BUTTON, 5, 5, "OK", 0, 0, {}},
        {DE_BUTTON, 15, 5, "Cancel", DIALOG_ESC, 0, {}},
    }};
    DialogRecord form{26, 7, 53, 14, "Choose SFX mode", elements, 0};
    if (run_dialog(tk, form, true, 0) != 0) return false;
    mode = choice;
    return true;
}

// Editing starts from the built-in sounds.
void copy_builtin_effects(World& world) {
    for (int n = 0; n < SFX_COUNT; ++n) {
        std::string_view notes = builtin_sfx(n).substr(0, NOTES_LENGTH);
        std::memset(world.custom_sfx[n], 0, SFX_FIELD);
        std::memcpy(world.custom_sfx[n], notes.data(), notes.size());
    }
}

// The three pages, from the first, until Done or Esc. The fields edit the
// world's strings in place.
void edit_pages(Toolkit& tk, World& world) {
    std::array<std::string, SFX_COUNT> labels;
    for (int n = 0; n < SFX_COUNT; ++n) {
        labels[n] = std::string(builtin_sfx_name(n));
        labels[n].resize(LABEL_WIDTH, ' ');
    }
    std::array<DialogElement, FIRST_FIELD + SFX_PAGE_SIZE> elements{};
    elements[0] = {DE_BUTTON, 16, 22, "Next", PAGE_NEXT, 0, {}};
    elements[1] = {DE_BUTTON, 36, 22, "Previous", PAGE_PREVIOUS, 0, {}};
    elements[2] = {DE_BUTTON, 60, 22, "Done", PAGE_DONE, 0, {}};
    elements[3] = {DE_TEXT, 23, 20, "Press Alt+T to test a sound effect", 0, 0, {}};
    DialogRecord form{0, 0, 79, 24, "Edit custom SFX", {}, 0};
    int page = 0;
    while (true) {
        const int first = page * SFX_PAGE_SIZE;
        const int count = std::min(SFX_PAGE_SIZE, SFX_COUNT - first);
        for (int i = 0; i < count; ++i) {
            const int n = first + i;
            // Whatever a loaded world held, the field ends inside itself.
            world.custom_sfx[n][NOTES_LENGTH] = '\0';
            elements[FIRST_FIELD + i] = {DE_INPUT,
                                         1,
                                         static_cast<uint8_t>(2 + i),
                                         labels[n],
                                         NOTES_LENGTH,
                                         FILTER_SOUND,
                                         std::span<char>(world.custom_sfx[n], SFX_FIELD)};
        }
        form.elements = std::span<DialogElement>(elements.data(), FIRST_FIELD + count);
        form.focus = FIRST_FIELD;
        const int result = run_dialog(tk, form, false, 1);
        if (result == PAGE_NEXT) {
            page = (page + 1) % SFX_PAGES;
        } else if (result == PAGE_PREVIOUS) {
            page = (page + SFX_PAGES - 1) % SFX_PAGES;
        } else {
            return;
        }
    }
}

}  // namespace

void edit_sfx(Toolkit& tk, World& world) {
    const bool was_custom = world.custom_sfx_on != 0;
    push_help_context(tk, SFX_EDITOR_HELP);
    uint8_t mode = was_custom ? CUSTOM_MODE : BUILTIN_MODE;
    if (choose_mode(tk, mode)) {
        if (was_custom && mode == BUILTIN_MODE) {
            // The strings stay in memory but are no longer used or saved;
            // declining keeps the custom effects and opens no pages.
            if (confirm_box(tk, "Delete current custom SFX?") == 0) world.custom_sfx_on = 0;
        } else {
            if (!was_custom && mode == CUSTOM_MODE) {
                world.custom_sfx_on = 1;
                copy_builtin_effects(world);
            }
            if (world.custom_sfx_on) edit_pages(tk, world);
        }
    }
    pop_help_context(tk);
}

}  // namespace kw
