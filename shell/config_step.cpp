/*
 * Runs the sound configuration at start-up: loads the saved settings, shows them, and lets the
 * user keep them, change them through a chain of menus, or leave with ESC. A first run goes
 * straight to the menus. The menus write their choices into config_, which is saved only after the
 * last one is answered. Each way out of configure_sound first completes the derived sound
 * settings, and the later speed and volume update works from the same config_.
 */
#include "shell/config_step.h"

#include <cctype>
#include <cstdio>

#include "platform/files.h"
#include "ui/key_input.h"
#include "ui/toolkit.h"
#include "ui/windows.h"

namespace kw {
namespace {

constexpr uint8_t HEADING = 127;
constexpr uint8_t LABEL = 122;
constexpr uint8_t VALUE = 123;
constexpr uint8_t NORMAL = 121;
constexpr uint8_t FORCED = 125;

constexpr int VALUE_COLUMN = 43;
constexpr int CARD_COLUMN = 59;
constexpr int PORT_ROW = 20;
constexpr int IRQ_ROW = 21;
constexpr int DMA_ROW = 22;

// The middle box of the start-up screen, where the panel and the menus go.
constexpr int BOX_LEFT = 2;
constexpr int BOX_TOP = 4;
constexpr int BOX_RIGHT = 77;
constexpr int BOX_BOTTOM = 16;

bool port_autodetect(int16_t port) {
    return port == -1;
}
bool line_autodetect(int16_t value) {
    return value == 255;
}

}  // namespace

void ConfigFileStep::text(int column, int row, std::string_view s, uint8_t color) {
    tk_.screen.draw_text_line(s, column, row, color, tk_.page(), false);
}

ConfigurationResult ConfigFileStep::configure_sound(const StartOptions& options) {
    config_ = startup_config(options);
    ConfigurationResult result;
    // An empty path means there is no file: the menus run as on a first run, and the write steps
    // below are skipped.
    const ConfigRead read = path_.empty()
                                ? ConfigRead::FIRST_RUN
                                : read_config(files_, path_, options.sound_settings_given, config_);
    result.first_run = read == ConfigRead::FIRST_RUN;
    bool menus = result.first_run;
    if (!menus) {
        // Brings an older file to the current form.
        if (!path_.empty()) (void)write_config(files_, path_, config_);
        show_panel();
        show_sound_card();
        text(3, 10, "Press C to configure, ESC to exit, or any other key to continue.", HEADING);
        // get_key may return KEY_NONE when there is no key, so the loop asks again until a real
        // one arrives.
        int key;
        do key = get_key(tk_);
        while (key == KEY_NONE);
        if (key == KEY_ESC) {
            // On ESC the caller gets escaped set and result.sound left at its default, while
            // config_ still holds the loaded settings.
            result.escaped = true;
            finish_sound_settings(config_);
            return result;
        }
        menus = key == 'C' || key == 'c';
    }
    if (menus) {
        // ESC in a menu returns before the write below, so choices already made stay in config_
        // but do not reach the file.
        if (!run_menus(options)) {
            result.escaped = true;
            finish_sound_settings(config_);
            return result;
        }
        if (!path_.empty()) (void)write_config(files_, path_, config_);
    }
    // Must come before sound_setup_of, which copies the music_on worked out here.
    finish_sound_settings(config_);
    result.sound = sound_setup_of(config_);
    return result;
}

void ConfigFileStep::update_config() {
    // The kw:: is needed: inside the class the plain name finds this member, which hides the free
    // function.
    if (!path_.empty()) (void)kw::update_config(files_, path_, config_);
}

void ConfigFileStep::show_panel() {
    text(3, 5, "Current configuration-", HEADING);
    text(5, 6, "Device for digitized music and sound:", LABEL);
    text(VALUE_COLUMN, 6, device_panel_name(config_.device), VALUE);
    // Quality and channel count are shown only for devices that offer those menus; run_menus sets
    // both itself for the other two.
    if (config_.device != DEVICE_NONE && config_.device != DEVICE_NO_DIGITAL_SFX) {
        text(7, 7, "Sound quality for digitized output:", LABEL);
        text(VALUE_COLUMN, 7, quality_name(config_.quality), VALUE);
        text(9, 8, "Number of digitized sfx channels:", LABEL);
        // One character is enough because sfx_pairs stays within 0 to 4; the zero ends the string
        // for the conversion to a view.
        const char digit[2] = {static_cast<char>('0' + config_.sfx_pairs), 0};
        text(VALUE_COLUMN, 8, digit, VALUE);
    }
    text(17, 9, "PC speaker sound effects:", LABEL);
    text(VALUE_COLUMN, 9, config_.speaker_sfx ? "On" : "Off", VALUE);
}

// The sound card's settings on the right of the start-up screen.
void ConfigFileStep::show_sound_card() {
    struct Line {
        int row;
        int16_t value;
        bool autodetect;
        bool hex;
    };
    const Line lines[] = {
        {PORT_ROW, config_.port, port_autodetect(config_.port), true},
        {IRQ_ROW, config_.irq, line_autodetect(config_.irq), false},
        {DMA_ROW, config_.dma, line_autodetect(config_.dma), false},
    };
    for (const Line& l : lines) {
        // What an earlier report left there goes first.
        tk_.screen.fill_cells(BOX_RIGHT - CARD_COLUMN, CARD_COLUMN, l.row, ' ', NORMAL, tk_.page());
        if (l.autodetect) {
            text(CARD_COLUMN, l.row, "Autodetect", NORMAL);
            continue;
        }
        char buffer[16];
        if (l.hex) {
            // The 16-bit cast keeps a negative port to four hex digits instead of a sign-extended
            // value. A port of 560 is shown as "230h".
            std::snprintf(buffer, sizeof buffer, "%xh",
                          static_cast<unsigned>(static_cast<uint16_t>(l.value)));
        } else {
            std::snprintf(buffer, sizeof buffer, "%d", l.value);
        }
        text(CARD_COLUMN, l.row, buffer, FORCED);
    }
}

bool ConfigFileStep::run_menus(const StartOptions& options) {
    // Entering the menus drops the port, interrupt and DMA channel read from the file and returns
    // them to autodetect, unless the command line gave sound settings. The redraw below then shows
    // the values that will be saved.
    if (!options.sound_settings_given) {
        config_.port = -1;
        config_.irq = 255;
        config_.dma = 255;
    }
    show_sound_card();
    // The device comes first because it decides which menus follow. The two special cases fill in
    // quality and channel pairs themselves, so no values from an earlier device remain.
    if (!device_menu()) return false;
    if (config_.device == DEVICE_NONE) {
        config_.quality = 0;
        config_.sfx_pairs = 0;
    } else if (config_.device == DEVICE_NO_DIGITAL_SFX) {
        config_.quality = 2;
        config_.sfx_pairs = 0;
    } else {
        // The || stops at the first ESC, so the channel menu does not open after the quality menu
        // was left.
        if (!quality_menu() || !channel_menu()) return false;
    }
    return speaker_menu();
}

void ConfigFileStep::open_menu_window() {
    draw_window(tk_, BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM, FrameColors{120, 127, 113}, false,
                true);
}

// Waits for one of the choices and returns it in upper case, or KEY_ESC. Letters in choices must
// be upper case, since the key is converted before the search: 'b' matches "ABC" and returns 'B'.
int ConfigFileStep::menu_key(std::string_view choices) {
    for (;;) {
        int key = get_key(tk_);
        // Skipped before the beep, otherwise waiting without a key would sound it over and over.
        if (key == KEY_NONE) continue;
        if (key == KEY_ESC) return KEY_ESC;
        // Keeps toupper within the range it is defined for, and stops a larger key code from
        // matching a choice once cut to a char.
        if (key > 0 && key < 256) {
            const int upper = std::toupper(key);
            if (choices.find(static_cast<char>(upper)) != std::string_view::npos) return upper;
        }
        tk_.error_beep();
    }
}

bool ConfigFileStep::device_menu() {
    open_menu_window();
    text(3, 5, "Devices for digitized music and sound-", HEADING);
    for (int d = 0; d < DEVICE_COUNT; ++d) {
        std::string line(1, static_cast<char>('A' + d));
        line += ") ";
        std::string_view name = device_name(static_cast<uint8_t>(d));
        // The full name is too long for the right column, so it is split here and the rest is
        // drawn separately at row 9.
        if (d == DEVICE_NO_DIGITAL_SFX) name = "Gravis Ultra-Sound (cannot play";
        line += name;
        // Devices 0 to 3 fill rows 6 to 9 on the left; 4 to 6 start again at row 6 in column 40,
        // so device 5 lands on row 7.
        if (d < 4) {
            text(5, 6 + d, line, LABEL);
        } else {
            text(40, 6 + d - 4, line, LABEL);
        }
    }
    // Column 43 lies past the three characters of "G) ", which lines this text up with the name
    // above it.
    text(43, 9, "digital sound effects)", LABEL);
    text(3, 13, "Choose an output device or press ESC to exit.", HEADING);
    // The letters must cover exactly DEVICE_COUNT devices, because the key becomes the device
    // number: 'A' gives 0 and 'G' gives 6.
    const int key = menu_key("ABCDEFG");
    if (key == KEY_ESC) return false;
    config_.device = static_cast<uint8_t>(key - 'A');
    return true;
}

bool ConfigFileStep::quality_menu() {
    open_menu_window();
    text(3, 5, "Choose music quality (higher quality requires more processor power)", HEADING);
    for (int q = 0; q < 3; ++q) {
        std::string line(1, static_cast<char>('A' + q));
        line += ") ";
        line += quality_name(static_cast<uint16_t>(q));
        text(5, 6 + q, line, LABEL);
    }
    text(3, 15, "Choose a music quality or press ESC to exit.", HEADING);
    const int key = menu_key("ABC");
    if (key == KEY_ESC) return false;
    // 'A' to 'C' become 0 to 2, the same indexes quality_name was given for the list.
    config_.quality = static_cast<uint16_t>(key - 'A');
    return true;
}

bool ConfigFileStep::channel_menu() {
    open_menu_window();
    text(3, 5, "Choose number of digitized sound effect channels-", HEADING);
    text(3, 7, "1, 2, 3, or 4, or ESC to exit.", HEADING);
    text(3, 8, "(higher requires more memory and is slower)", FORCED);
    const int key = menu_key("1234");
    if (key == KEY_ESC) return false;
    // The digit itself is the count, so '3' stores 3. Zero cannot be chosen here; run_menus sets
    // it for devices that skip this menu.
    config_.sfx_pairs = static_cast<uint8_t>(key - '0');
    return true;
}

bool ConfigFileStep::speaker_menu() {
    open_menu_window();
    text(3, 5, "PC speaker sound effects-", HEADING);
    text(3, 7, "Press 1 for On, 2 for Off, or ESC to exit.", HEADING);
    const int key = menu_key("12");
    if (key == KEY_ESC) return false;
    // menu_key lets only '1', '2' or ESC through, and ESC has already returned, so anything but
    // '1' here means off.
    config_.speaker_sfx = key == '1';
    return true;
}

}  // namespace kw
